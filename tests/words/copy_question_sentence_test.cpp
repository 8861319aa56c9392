// What the window asks and tells about a conflict copy it offers to merge.

#include "copy_question_sentence.h"

#include "test_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Path and name are the same here, so these tests do not tell which of the two is quoted.
const ConflictCopy Syncthing{"pass.sync-conflict-20270103-161319-UNRTABE.dat",
                             "pass.sync-conflict-20270103-161319-UNRTABE.dat", SyncTool::Syncthing,
                             "20270103161319"};
// "José's" in UTF-8 on disk, in Windows-1252 in the window.
const ConflictCopy Dropbox{"pass (Jos\xC3\xA9's conflicted copy 2027-01-03).dat",
                           "pass (Jos\xC3\xA9's conflicted copy 2027-01-03).dat", SyncTool::Dropbox,
                           "20270103"};

// The question is built from the whole list of copies but names the first alone, with the count
// before it: {Dropbox, Syncthing} asks about "2 conflict copies" and quotes Dropbox's. The name's
// é, two bytes C3 A9 on disk, must arrive as the one byte E9.
TEST(CopyQuestionSentence, NamesTheCopyItsToolAndWhatMergeDoes) {
    const struct {
        std::vector<ConflictCopy> Copies;
        std::string Expected;
    } cases[] = {
        {{Syncthing},
         "pass.dat has a conflict copy made by Syncthing: "
         "\"pass.sync-conflict-20270103-161319-UNRTABE.dat\".\n\nMerge it into this list? "
         "Wardlock then saves pass.dat and removes the copy. Not Now asks again at the next "
         "start."},
        {{Dropbox, Syncthing},
         "pass.dat has 2 conflict copies, the first made by Dropbox: \"pass (Jos\xE9's conflicted "
         "copy 2027-01-03).dat\".\n\nMerge it into this list? Wardlock then saves pass.dat and "
         "removes the copy. Not Now asks again at the next start."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopyQuestionSentence(c.Copies), c.Expected);
    }
    // Asks about one given copy, so it takes a ConflictCopy and not the list.
    EXPECT_EQ(CopyPasswordSentence(Dropbox),
              "\"pass (Jos\xE9's conflicted copy 2027-01-03).dat\" does not open with this master "
              "password. Type the master password it was saved with to merge it.");
}

TEST(CopyQuestionSentence, TheNoteAfterTheSaveNamesWhatTheCopyBrought) {
    // Expected after the first sentence only where the copy brought something; the null earlier
    // version passed to the merge below is what this text explains.
    const std::string added = "No earlier version of pass.dat is known to compare the two with, "
                              "so every entry of both is kept. The copy added 1 account.";
    const struct {
        std::vector<const char*> Copy;
        bool Removed;
        std::string Expected;
    } cases[] = {
        {{"one", "theirs"},
         true,
         "\"pass.sync-conflict-20270103-161319-UNRTABE.dat\" was merged into pass.dat and "
         "removed. " +
             added},
        {{"one", "theirs"},
         false,
         "\"pass.sync-conflict-20270103-161319-UNRTABE.dat\" was merged into pass.dat and kept. " +
             added},
        {{"one"},
         true,
         "\"pass.sync-conflict-20270103-161319-UNRTABE.dat\" holds nothing that pass.dat lacks "
         "and was removed."},
    };
    // The list starts anew in each case with the entry "one". A copy of "one" and "theirs" adds
    // one account, hence "added 1 account"; a copy of "one" alone adds none, and the note ends
    // after its first sentence.
    for (const auto& c : cases) {
        TPassList list;
        ASSERT_TRUE(list.Insert(MakeEntry("one", "u", "p", "")));
        std::vector<TPassListEntry> copy;
        for (const char* name : c.Copy) {
            // The same username, password and notes as in the list, so that "one" counts as the
            // same entry on both sides and not as a change.
            copy.push_back(MakeEntry(name, "u", "p", ""));
        }
        const CopyMerge merge = MergeConflictCopy(list, copy, nullptr);
        EXPECT_EQ(CopyMergedNote(Syncthing, merge, c.Removed), c.Expected);
    }
}

} // namespace
