// What the window says at the start about a list it kept beside pass.dat
// when it was closed while locked.

#include "lock_sentence.h"

#include <gtest/gtest.h>

namespace {

TEST(LockSentenceTest, AKeptListNamesItsFileAndHowToBringItIn) {
    EXPECT_EQ(
        UnsavedCopySentence("pass.dat", "pass.dat.unsaved-20270103-204512-3f9a0c12d4e5b678"),
        "pass.dat.unsaved-20270103-204512-3f9a0c12d4e5b678 holds changes that were not saved when "
        "Wardlock "
        "was closed while locked: pass.dat had changed meanwhile. To bring them into "
        "pass.dat, run: wardlock-cli merge pass.dat.unsaved-20270103-204512-3f9a0c12d4e5b678");
}

} // namespace
