/*
 * Checks which AccountNameRule CheckAccountName reports for a candidate name, and in what order
 * the rules are tried: empty, then first character, then already in use. The table runs each case
 * against a fresh list of the same three entries, with an own name when an entry is being edited.
 * The last test swaps the list for a counting callback, which shows when the lookup is reached at
 * all.
 */
#include "account_name.h"

#include "test_entries.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Name also becomes the suffix of the generated test's name, so it must be unique in the table and
// hold no spaces or punctuation.
struct NameCase {
    const char* Name;
    const char* Candidate;
    const char* OwnName; // null when adding
    AccountNameRule Expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.Name;
}

class AccountNameTest : public testing::TestWithParam<NameCase> {};

// The list holds "Mail", "9 lives" and "\xE9t\xE9" (é t é in Windows-1252).
TEST_P(AccountNameTest, NamesTheFirstRuleThatFails) {
    const NameCase& c = GetParam();
    TPassList list;
    ASSERT_TRUE(list.Insert(MakeEntry("Mail")));
    ASSERT_TRUE(list.Insert(MakeEntry("9 lives")));
    ASSERT_TRUE(list.Insert(MakeEntry("\xE9t\xE9")));
    EXPECT_EQ(CheckAccountName(c.Candidate, list, c.OwnName), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccountNameTest,
    testing::Values(
        NameCase{"Empty", "", nullptr, AccountNameRule::Empty},
        NameCase{"EmptyWhenEditing", "", "Mail", AccountNameRule::Empty},
        NameCase{"Letter", "bank", nullptr, AccountNameRule::Met},
        NameCase{"Capital", "Zed", nullptr, AccountNameRule::Met},
        NameCase{"Digit", "0day", nullptr, AccountNameRule::Met},
        NameCase{"Space", " bank", nullptr, AccountNameRule::FirstCharacter},
        NameCase{"Punctuation", "_x", nullptr, AccountNameRule::FirstCharacter},
        NameCase{"AccentedLetter", "\xC9t\xE9", nullptr, AccountNameRule::FirstCharacter},
        // A name in use that breaks the first rule too: the first rule is named.
        NameCase{"AccentedAndInUse", "\xE9t\xE9", nullptr, AccountNameRule::FirstCharacter},
        NameCase{"InUse", "Mail", nullptr, AccountNameRule::InUse},
        NameCase{"InUseWithDigit", "9 lives", nullptr, AccountNameRule::InUse},
        NameCase{"OtherCaseIsFree", "mail", nullptr, AccountNameRule::Met},
        NameCase{"PrefixIsFree", "Mai", nullptr, AccountNameRule::Met},
        NameCase{"KeepsItsOwnName", "Mail", "Mail", AccountNameRule::Met},
        NameCase{"TakesAnotherEntrysName", "Mail", "9 lives", AccountNameRule::InUse},
        NameCase{"RenamedToAFreeName", "Post", "Mail", AccountNameRule::Met}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.Name; });

TEST(AccountName, AsksTheLookupOnlyWhenTheOtherRulesPass) {
    int asked = 0;
    // Claims that every name is taken, so a Met result for "own" means the own name was accepted
    // before the lookup was asked.
    const AccountLookup lookup = [&asked](const char*) {
        ++asked;
        return true;
    };
    EXPECT_EQ(CheckAccountName("", lookup), AccountNameRule::Empty);
    EXPECT_EQ(CheckAccountName("-x", lookup), AccountNameRule::FirstCharacter);
    EXPECT_EQ(CheckAccountName("own", lookup, "own"), AccountNameRule::Met);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(CheckAccountName("taken", lookup), AccountNameRule::InUse);
    EXPECT_EQ(asked, 1);
    // No list to clash with.
    EXPECT_EQ(CheckAccountName("taken", AccountLookup{}), AccountNameRule::Met);
}

} // namespace
