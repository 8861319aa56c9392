// What the list says while a large pass.dat fills it.

#include "opening_sentence.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

struct TOpeningCase {
    std::size_t Accounts;
    const char* Sentence;
};

// 1 takes the singular, 999 is the largest count without a comma, and 2,001 shows that zeros
// inside a group stay.
TEST(OpeningSentence, CountsTheAccountsInGroupsOfThree) {
    // The type is spelled out because a list of bare braces has no type to loop over.
    for (const TOpeningCase& c :
         {TOpeningCase{1, "Opening pass.dat: 1 account..."},
          TOpeningCase{999, "Opening pass.dat: 999 accounts..."},
          TOpeningCase{2001, "Opening pass.dat: 2,001 accounts..."},
          TOpeningCase{100000, "Opening pass.dat: 100,000 accounts..."},
          TOpeningCase{1234567, "Opening pass.dat: 1,234,567 accounts..."}}) {
        EXPECT_EQ(OpeningSentence(c.Accounts), c.Sentence);
    }
}

} // namespace
