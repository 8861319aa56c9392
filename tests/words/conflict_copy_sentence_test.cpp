// What the two programs say about conflict copies found beside pass.dat.

#include "conflict_copy_sentence.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// The first string has the folder sync/ and the second has not, so the expected sentences show
// which was used: the message box quotes the bare name, the error line the path. The last string
// is the name's stamp with its separators left out: 20270103-161319 becomes 20270103161319.
const ConflictCopy Syncthing{"sync/pass.sync-conflict-20270103-161319-UNRTABE.dat",
                             "pass.sync-conflict-20270103-161319-UNRTABE.dat", SyncTool::Syncthing,
                             "20270103161319"};
// The date is written with dashes and a space here, yet gives the same 14 digits as the Syncthing
// copy. Dropbox's name below has a date without a time, so its stamp stops at 8 digits.
const ConflictCopy Nextcloud{"sync/pass (conflicted copy 2027-01-03 161319).dat",
                             "pass (conflicted copy 2027-01-03 161319).dat", SyncTool::Nextcloud,
                             "20270103161319"};
// "José’s": UTF-8 on disk; the typographic apostrophe is in Windows-1252, the é too.
const ConflictCopy Dropbox{"pass (Jos\xC3\xA9\xE2\x80\x99s conflicted copy 2027-01-03).dat",
                           "pass (Jos\xC3\xA9\xE2\x80\x99s conflicted copy 2027-01-03).dat",
                           SyncTool::Dropbox, "20270103"};
// One character of three UTF-8 bytes that Windows-1252 lacks. The message box must show a single
// "?" for it, not one for each byte.
const ConflictCopy Unnamable{"pass (\xE4\xB8\xAD's conflicted copy 2027-01-03).dat",
                             "pass (\xE4\xB8\xAD's conflicted copy 2027-01-03).dat",
                             SyncTool::Dropbox, "20270103"};

// One call of ConflictCopySentence and its result. Copies keeps its order, since the sentence
// names the first one; an empty Merger leaves out the closing clause about merging.
struct SentenceCase {
    std::vector<ConflictCopy> Copies;
    ShownIn Where;
    std::string File;
    std::string Merger;
    std::string Expected;
};

// More than one copy is told as a count plus the first: {Nextcloud, Syncthing} gives "2 conflict
// copies, the first made by Nextcloud or ownCloud". The number also picks "merges it" or "merges
// them". Message box text is Windows-1252 and ends in a full stop, so the Dropbox name's é and
// apostrophe become the bytes E9 and 92; an error line keeps the UTF-8 bytes and has no full stop.
TEST(ConflictCopySentence, NamesTheCopyAndItsTool) {
    const SentenceCase cases[] = {
        {{Syncthing},
         ShownIn::MessageBox,
         "pass.dat",
         "",
         "pass.dat has a conflict copy made by Syncthing: "
         "\"pass.sync-conflict-20270103-161319-UNRTABE.dat\"."},
        {{Nextcloud, Syncthing},
         ShownIn::MessageBox,
         "pass.dat",
         "",
         "pass.dat has 2 conflict copies, the first made by Nextcloud or ownCloud: "
         "\"pass (conflicted copy 2027-01-03 161319).dat\"."},
        {{Dropbox},
         ShownIn::MessageBox,
         "pass.dat",
         "",
         "pass.dat has a conflict copy made by Dropbox: "
         "\"pass (Jos\xE9\x92s conflicted copy 2027-01-03).dat\"."},
        {{Unnamable},
         ShownIn::MessageBox,
         "pass.dat",
         "",
         "pass.dat has a conflict copy made by Dropbox: "
         "\"pass (?'s conflicted copy 2027-01-03).dat\"."},
        // An error line names the path and the command that merges.
        {{Syncthing},
         ShownIn::ErrorLine,
         "sync/pass.dat",
         "wardlock-cli -f sync/pass.dat merge",
         "sync/pass.dat has a conflict copy made by Syncthing: "
         "\"sync/pass.sync-conflict-20270103-161319-UNRTABE.dat\"; "
         "wardlock-cli -f sync/pass.dat merge merges it"},
        {{Nextcloud, Syncthing, Dropbox},
         ShownIn::ErrorLine,
         "pass.dat",
         "wardlock-cli merge",
         "pass.dat has 3 conflict copies, the first made by Nextcloud or ownCloud: "
         "\"sync/pass (conflicted copy 2027-01-03 161319).dat\"; wardlock-cli merge merges them"},
        {{Dropbox},
         ShownIn::ErrorLine,
         "pass.dat",
         "",
         "pass.dat has a conflict copy made by Dropbox: "
         "\"pass (Jos\xC3\xA9\xE2\x80\x99s conflicted copy 2027-01-03).dat\""},
    };
    for (const SentenceCase& c : cases) {
        EXPECT_EQ(ConflictCopySentence(c.File, c.Copies, c.Where, c.Merger), c.Expected);
    }
}

// NothingNew picks the first half of the sentence and End the second, and the table holds all six
// pairs. A dry run with nothing new has no second half, because nothing would be done to either
// file.
TEST(ConflictCopySentence, HowAMergeEnded) {
    const std::string copy = "pass.sync-conflict-20270103-161319-UNRTABE.dat";
    struct EndCase {
        bool NothingNew;
        CopyMergeEnd End;
        std::string Expected;
    };
    const EndCase cases[] = {
        {false, CopyMergeEnd::Removed, "\"" + copy + "\" was merged into pass.dat and removed."},
        {false, CopyMergeEnd::Kept, "\"" + copy + "\" was merged into pass.dat and kept."},
        {false, CopyMergeEnd::DryRun, "\"" + copy + "\" would be merged into pass.dat."},
        {true, CopyMergeEnd::Removed,
         "\"" + copy + "\" holds nothing that pass.dat lacks and was removed."},
        {true, CopyMergeEnd::Kept,
         "\"" + copy + "\" holds nothing that pass.dat lacks and was kept."},
        {true, CopyMergeEnd::DryRun, "\"" + copy + "\" holds nothing that pass.dat lacks."},
    };
    for (const EndCase& c : cases) {
        EXPECT_EQ(CopyMergedSentence("pass.dat", copy, c.NothingNew, c.End), c.Expected);
    }
    // Of the Status, only the system's text for EACCES is shown; the step "removing ..." stays
    // out, as the sentence has already named the copy.
    EXPECT_EQ(
        CopyNotRemovedSentence("pass.dat", copy, Status::FromErrno(EACCES, "removing " + copy)),
        "pass.dat was saved, but \"" + copy + "\" could not be removed: Permission denied");
    // The path is told as given, with its folder, unlike the bare name a message box quotes for a
    // copy.
    EXPECT_EQ(NoConflictCopySentence("sync/pass.dat"),
              "sync/pass.dat has no conflict copies beside it.");
}

// The second argument tells whose password wins, true for the copy's; the third tells a dry run.
TEST(ConflictCopySentence, WhichMasterPasswordStays) {
    const std::string taken =
        " with the copy's master password, which was changed after the two parted.";
    // The dry run changes "now opens" to "would open", since pass.dat has not been written.
    EXPECT_EQ(NewerPasswordSentence("pass.dat", true, false), "pass.dat now opens" + taken);
    EXPECT_EQ(NewerPasswordSentence("pass.dat", true, true), "pass.dat would open" + taken);
    const std::string kept = "sync/pass.dat keeps its own master password, which was changed "
                             "after the copy parted from it.";
    // When pass.dat keeps its own password nothing changes for it, so a dry run and a real merge
    // share the same words.
    EXPECT_EQ(NewerPasswordSentence("sync/pass.dat", false, false), kept);
    EXPECT_EQ(NewerPasswordSentence("sync/pass.dat", false, true), kept);
}

} // namespace
