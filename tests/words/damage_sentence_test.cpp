// The sentences about a damaged pass.dat: the window's at load and at save,
// wardlock-cli check's and its refusal to change one.

#include "damage_sentence.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// Fills in the two counts the damage sentences are made from and leaves the other fields at their
// defaults.
DataFileResult Damaged(std::size_t ignoredBytes, std::size_t cutEntries) {
    DataFileResult read;
    read.IgnoredBytes = ignoredBytes;
    read.CutEntries = cutEntries;
    return read;
}

// The two counts are independent, and each one above zero adds its own part. The window gives the
// numbers and joins the parts with "and"; the error line leaves the numbers out and joins them
// with a comma. With 372-byte blocks, 371 is the longest tail that is still not a whole entry. The
// verb follows the count: 1 entry has, 3 entries have.
TEST(DamageSentence, EveryMixOfDamageInBothForms) {
    const char copy[] = "pass.dat.damaged-20260101-120000";
    const struct {
        std::size_t IgnoredBytes, CutEntries;
        const char* Window; // before ". Before it is next saved, …"
        const char* Line;
    } cases[] = {
        {5, 0, "pass.dat is damaged: its last 5 bytes are not a whole entry and cannot be read",
         "./pass.dat is damaged: a partial block at the end"},
        {0, 1, "pass.dat is damaged: 1 entry has a field without an end, cut short",
         "./pass.dat is damaged: fields without terminator"},
        {0, 3, "pass.dat is damaged: 3 entries have a field without an end, cut short",
         "./pass.dat is damaged: fields without terminator"},
        {371, 2,
         "pass.dat is damaged: its last 371 bytes are not a whole entry and cannot be read, and "
         "2 entries have a field without an end, cut short",
         "./pass.dat is damaged: a partial block at the end, fields without terminator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const DataFileResult read = Damaged(c.IgnoredBytes, c.CutEntries);
        EXPECT_EQ(DamagedFileSentence("pass.dat", read, ShownIn::MessageBox, copy),
                  std::string(c.Window) +
                      ". Before it is next saved, a copy of it as it is now will be kept as "
                      "pass.dat.damaged-20260101-120000.");
        // No copy name is passed: the error line says nothing of a copy to be kept.
        EXPECT_EQ(DamagedFileSentence("./pass.dat", read, ShownIn::ErrorLine), c.Line);
    }
}

// The command in brackets defaults to "wardlock-cli check". For another file it is passed in full
// with -f, so that the command shown examines the file the sentence is about.
TEST(DamageSentence, RefusalAndFailedCopy) {
    EXPECT_EQ(DamagedFileRefusedSentence("./pass.dat", "nothing was imported"),
              "./pass.dat is damaged (wardlock-cli check tells how); nothing was imported");
    EXPECT_EQ(DamagedFileRefusedSentence("pass_conflict-20270103-161319.dat", "nothing was merged",
                                         "wardlock-cli -f pass_conflict-20270103-161319.dat check"),
              "pass_conflict-20270103-161319.dat is damaged (wardlock-cli -f "
              "pass_conflict-20270103-161319.dat check tells how); nothing was merged");
    // The system's text for ENOSPC ends the sentence; the step "writing the copy" is not shown.
    EXPECT_EQ(DamagedCopyFailedSentence("pass.dat", "pass.dat.damaged-20260101-120000",
                                        Status::FromErrno(ENOSPC, "writing the copy")),
              "pass.dat was not saved: the copy of the damaged file could not be kept as "
              "pass.dat.damaged-20260101-120000: No space left on device");
    // The first copy name is the one found taken, the second the one used instead; swapping them
    // would send the user to another program's file.
    EXPECT_EQ(DamagedCopyMovedSentence("pass.dat", "pass.dat.damaged-20260101-120000-00ff",
                                       "pass.dat.damaged-20260101-120000-3a3a"),
              "pass.dat.damaged-20260101-120000-00ff was taken by another file, so the copy of "
              "the damaged pass.dat was kept as pass.dat.damaged-20260101-120000-3a3a.");
}

} // namespace
