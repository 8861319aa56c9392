// The words of a merge: the save's note and the window's live notice, each
// sentence pinned.

#include "make_entry.h"
#include "merge_note.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = MergeConflictKind;

// Neither opening sentence ends in a space. The Details of a case bring their own, so a note with
// nothing more to tell stops at the full stop.
constexpr char Saved[] =
    "pass.dat had been changed by another program. Both sets of changes were kept.";
constexpr char Live[] = "pass.dat was changed by another program; the list now shows its changes.";

// One merge and the text its note adds after the opening sentence. The save and the live notice
// must add the same text, so a case states it once.
struct NoteCase {
    const char* What;
    // Filled by position: accounts added, changed and removed by the other program, then the
    // conflicts. A conflict holds its kind, the name both sides started from, this window's name
    // and the other program's; the side that removed the account has an empty name. So
    // {RenamedOnBoth, "Alpha", "Yankee", "Zulu"} reads "Yankee" and "Zulu" (was "Alpha").
    MergeReport Report;
    // The names the merged list holds twice. A name that a ChangedOnBoth conflict already tells is
    // left out of the closing sentence: with "e" in such a conflict, {"e", "n", "m"} tells "n" and
    // "m" alone.
    std::vector<std::string> Doubled;
    std::string Details; // what follows the first sentence
};

// clang-format off
const NoteCase Cases[] = {
    {"nothing to tell", {}, {}, ""},
    {"one addition", {1, 0, 0, {}}, {}, " The other program added 1 account."},
    {"every count", {2, 1, 3, {}}, {},
     " The other program added 2 accounts, changed 1 and removed 3."},
    {"changes and removals", {0, 1, 2, {}}, {},
     " The other program changed 1 account and removed 2."},
    {"removals alone", {0, 0, 4, {}}, {}, " The other program removed 4 accounts."},
    {"removed here, changed there", {0, 1, 0, {{Kind::RemovedHereChangedThere, "Bank", "", "Bank"}}}, {},
     " The other program changed 1 account. This account was removed in this window but changed "
     "by the other program, and is kept as the other program left it: \"Bank\"."},
    {"removed here, renamed there", {0, 1, 0, {{Kind::RemovedHereChangedThere, "Bank", "", "Bank2"}}}, {},
     " The other program changed 1 account. This account was removed in this window but changed "
     "by the other program, and is kept as the other program left it: \"Bank2\" (was \"Bank\")."},
    {"changed here, removed there, twice",
     {0, 0, 2, {{Kind::ChangedHereRemovedThere, "Bank", "Bank", ""},
                {Kind::ChangedHereRemovedThere, "Mail", "Mail", ""}}}, {},
     " The other program removed 2 accounts. These accounts were removed by the other program but "
     "changed in this window, and are kept as this window has them: \"Bank\", \"Mail\"."},
    {"renamed here, changed there",
     {0, 1, 0, {{Kind::RenamedHereChangedThere, "Alpha", "Alpha2", "Alpha"}}}, {},
     " The other program changed 1 account. This account was renamed in this window and changed "
     "by the other program; both versions are kept: \"Alpha2\" and \"Alpha\"."},
    {"changed here, renamed there",
     {0, 1, 0, {{Kind::ChangedHereRenamedThere, "Alpha", "Alpha", "Alpha3"}}}, {},
     " The other program changed 1 account. This account was changed in this window and renamed "
     "by the other program; both versions are kept: \"Alpha\" and \"Alpha3\"."},
    {"renamed on both", {0, 1, 0, {{Kind::RenamedOnBoth, "Alpha", "Yankee", "Zulu"}}}, {},
     " The other program changed 1 account. This account was renamed both in this window and by "
     "the other program; both names are kept: \"Yankee\" and \"Zulu\" (was \"Alpha\")."},
    {"changed on both, the doubled name not told again",
     {0, 2, 0, {{Kind::ChangedOnBoth, "b", "b", "b"}, {Kind::ChangedOnBoth, "c", "c", "c"}}},
     {"b", "c"},
     " The other program changed 2 accounts. These accounts were changed both in this window and "
     "by the other program; both versions of each are kept: \"b\", \"c\"."},
    {"a name both added", {1, 0, 0, {}}, {"n"},
     " The other program added 1 account. This account now appears twice: \"n\"."},
    {"every kind at once, in a fixed order",
     {1, 4, 1, {{Kind::ChangedOnBoth, "e", "e", "e"},
                {Kind::RenamedOnBoth, "d", "d1", "d2"},
                {Kind::ChangedHereRenamedThere, "c", "c", "c3"},
                {Kind::RenamedHereChangedThere, "b", "b2", "b"},
                {Kind::ChangedHereRemovedThere, "a", "a", ""},
                {Kind::RemovedHereChangedThere, "f", "", "f"}}},
     {"e", "n", "m"},
     " The other program added 1 account, changed 4 and removed 1."
     " This account was removed in this window but changed by the other program, and is kept as "
     "the other program left it: \"f\"."
     " This account was removed by the other program but changed in this window, and is kept as "
     "this window has it: \"a\"."
     " This account was renamed in this window and changed by the other program; both versions "
     "are kept: \"b2\" and \"b\"."
     " This account was changed in this window and renamed by the other program; both versions "
     "are kept: \"c\" and \"c3\"."
     " This account was renamed both in this window and by the other program; both names are "
     "kept: \"d1\" and \"d2\" (was \"d\")."
     " This account was changed both in this window and by the other program; both versions are "
     "kept: \"e\"."
     " These accounts now appear twice: \"n\", \"m\"."},
};
// clang-format on

TEST(MergeNote, SavedAndLiveTellTheSameDetails) {
    // In the case with every kind the conflicts stand in the reverse order of their sentences, so
    // a note that followed the report's order would fail. A zero count drops its verb, and the
    // word "account" goes with the first count told: {0, 1, 2} reads "changed 1 account and
    // removed 2".
    for (const NoteCase& c : Cases) {
        // Both expectations serve all cases, so the line of a failure does not tell which case it
        // was; the trace adds the name.
        SCOPED_TRACE(c.What);
        EntryMerge merge;
        merge.Report = c.Report;
        merge.Doubled = c.Doubled;
        EXPECT_EQ(MergeNote(merge, MergeNoteKind::Saved), Saved + c.Details);
        EXPECT_EQ(MergeNote(merge, MergeNoteKind::Live), Live + c.Details);
    }
}

// The old note, word for word, where the merge only doubled a name.
TEST(MergeNote, KeepsTheOldSentences) {
    // The report keeps its defaults, and neither counts nor conflicts are told. With no conflict
    // to tell them, both doubled names reach the closing sentence.
    EntryMerge merge;
    merge.Doubled = {"Bank", "Mail"};
    EXPECT_EQ(MergeNote(merge, MergeNoteKind::Saved),
              "pass.dat had been changed by another program. Both sets of changes were kept. "
              "These accounts now appear twice: \"Bank\", \"Mail\".");
}

// Merges shown one after another and then saved are told in one note.
TEST(MergeNote, SeveralMergesAddUp) {
    // The counts of the merges are added up: 1 + 2 added, 0 + 1 changed and 1 + 0 removed give
    // "added 3 accounts, changed 1 and removed 1". Conflicts of the same kind share one sentence,
    // in the order of the merges.
    std::vector<EntryMerge> merges(2);
    merges[0].Report = {1, 0, 1, {{Kind::ChangedOnBoth, "b", "b", "b"}}};
    merges[0].Doubled = {"b", "n"};
    merges[1].Report = {2, 1, 0, {{Kind::ChangedOnBoth, "c", "c", "c"}}};
    // Together the merges double "b", "n", "n" and "c". The conflicts tell "b" and "c", and "n" is
    // told once although both merges report it, hence the singular "This account".
    merges[1].Doubled = {"n", "c"};
    EXPECT_EQ(MergeNote(merges, MergeNoteKind::Saved),
              std::string(Saved) +
                  " The other program added 3 accounts, changed 1 and removed 1. These accounts "
                  "were changed both in this window and by the other program; both versions of "
                  "each are kept: \"b\", \"c\". This account now appears twice: \"n\".");
}

// From a real merge: the window removed Alpha while the other program changed
// its password and added an account.
TEST(MergeNote, FromAMerge) {
    // Beta is alike in all three lists and gives nothing to tell. Alpha is missing from mine and
    // has another password in theirs, so it counts as changed and is a conflict too. Cliadd, found
    // in theirs alone, is the one account added.
    const std::vector<TPassListEntry> base{MakeEntry("Alpha", "me", "1"), MakeEntry("Beta")};
    const std::vector<TPassListEntry> mine{MakeEntry("Beta")};
    const std::vector<TPassListEntry> theirs{MakeEntry("Alpha", "me", "2"), MakeEntry("Beta"),
                                             MakeEntry("Cliadd")};
    EXPECT_EQ(MergeNote(MergeEntries(base, mine, theirs), MergeNoteKind::Saved),
              std::string(Saved) +
                  " The other program added 1 account and changed 1. This account was removed in "
                  "this window but changed by the other program, and is kept as the other program "
                  "left it: \"Alpha\".");
}

// A conflict copy merged into the data file: the same details in the copy's
// words, after the caller's sentence that names the copy, naming the data file.
TEST(MergeNote, ACopysNoteNamesTheDataFileAndTheCopy) {
    EntryMerge merge;
    // Two ChangedHereRemovedThere conflicts draw the plural "These accounts were removed". The
    // counts are told as the report gives them and not worked out from the conflicts: "removed 1",
    // though two conflicts speak of a removal in the copy.
    merge.Report = {1,
                    4,
                    1,
                    {{Kind::ChangedOnBoth, "e", "e", "e"},
                     {Kind::RenamedOnBoth, "d", "d1", "d2"},
                     {Kind::ChangedHereRenamedThere, "c", "c", "c3"},
                     {Kind::RenamedHereChangedThere, "b", "b2", "b"},
                     {Kind::ChangedHereRemovedThere, "a", "a", ""},
                     {Kind::ChangedHereRemovedThere, "g", "g", ""},
                     {Kind::RemovedHereChangedThere, "f", "", "f"}}};
    merge.Doubled = {"e", "n"};
    // For a copy, the data file's name stands where "this window" stood, and "the copy" where the
    // other program did. With no opening sentence of its own, the note starts at the counts,
    // without a leading space.
    EXPECT_EQ(
        MergeNote(merge, MergeNoteKind::Copy, "sync/vault.dat"),
        "The copy added 1 account, changed 4 and removed 1."
        " This account was removed from sync/vault.dat but changed in the copy, and is kept as the "
        "copy has it: \"f\"."
        " These accounts were removed in the copy but changed in sync/vault.dat, and are kept as "
        "sync/vault.dat has them: \"a\", \"g\"."
        " This account was renamed in sync/vault.dat and changed in the copy; both versions are "
        "kept: \"b2\" and \"b\"."
        " This account was changed in sync/vault.dat and renamed in the copy; both versions are "
        "kept: \"c\" and \"c3\"."
        " This account was renamed both in sync/vault.dat and in the copy; both names are kept: "
        "\"d1\" and \"d2\" (was \"d\")."
        " This account was changed both in sync/vault.dat and in the copy; both versions are kept: "
        "\"e\"."
        " This account now appears twice: \"n\".");

    // With nothing to tell, a copy's note is empty, where a Saved note would still hold its
    // opening sentence.
    EntryMerge plain;
    EXPECT_EQ(MergeNote(plain, MergeNoteKind::Copy), "");
    // Without a base the note does open with a sentence of its own, before the counts. The call
    // names no file, and the text says pass.dat.
    plain.Report = {2, 0, 0, {}};
    plain.Doubled = {"Mail"};
    EXPECT_EQ(MergeNote(plain, MergeNoteKind::CopyWithoutBase),
              "No earlier version of pass.dat is known to compare the two with, so every entry of "
              "both is kept. The copy added 2 accounts. This account now appears twice: "
              "\"Mail\".");
}

// The names come from the file in Windows-1252; a terminal gets them in UTF-8.
TEST(MergeNote, AnErrorLineGivesNamesInUtf8) {
    EntryMerge merge;
    // A \x escape runs on through all hex digits that follow it. The space in "\xE9 1" and the u
    // in "\x80uro" end it, so each escape here stays a single byte.
    merge.Report = {0, 1, 0, {{Kind::RenamedOnBoth, "Caf\xE9", "Caf\xE9 1", "Caf\xE9 2"}}};
    merge.Doubled = {"\x80uro"};
    // For an error line the names are converted: byte 0xE9 becomes U+00E9, and byte 0x80 the euro
    // sign, U+20AC.
    EXPECT_EQ(MergeNote(merge, MergeNoteKind::Copy, "pass.dat", ShownIn::ErrorLine),
              "The copy changed 1 account. This account was renamed both in pass.dat and in the "
              "copy; both names are kept: \"Caf\u00e9 1\" and \"Caf\u00e9 2\" (was \"Caf\u00e9\"). "
              "This account now appears twice: \"\u20acuro\".");
    // Without the last argument the names keep their Windows-1252 bytes.
    EXPECT_EQ(MergeNote(merge, MergeNoteKind::Copy),
              "The copy changed 1 account. This account was renamed both in pass.dat and in the "
              "copy; both names are kept: \"Caf\xE9 1\" and \"Caf\xE9 2\" (was \"Caf\xE9\"). "
              "This account now appears twice: \"\x80uro\".");
}

} // namespace

// The two versions a merge kept of one account, told apart by whose they are.
TEST(MergeNote, TheTwoVersionsKeptAreToldApart) {
    // The first name is this window's and the second the other program's; true asks for the
    // sentence of this window's row. When both names are "ab", the name cannot tell the versions
    // apart, so the sentence has to say whose each one is.
    const struct {
        const char* What;
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"question", KeptTwiceQuestion("ab", "ab"),
         "Two versions of \"ab\" are kept: one from this window and one from the other program. "
         "Choose which to keep."},
        {"question, renamed", KeptTwiceQuestion("ab2", "ab"),
         "Two versions of one account are kept: \"ab2\" from this window and \"ab\" from the "
         "other program. Choose which to keep."},
        {"this window's row", KeptTwiceRowSentence("ab", "ab", true),
         "This \"ab\" is this window's version; the other \"ab\" is the other program's."},
        {"the other program's row", KeptTwiceRowSentence("ab", "ab", false),
         "This \"ab\" is the other program's version; the other \"ab\" is this window's."},
        {"this window's row, renamed", KeptTwiceRowSentence("ab2", "ab", true),
         "This \"ab2\" is this window's version; the other program's is \"ab\"."},
        {"the other program's row, renamed", KeptTwiceRowSentence("ab2", "ab", false),
         "This \"ab\" is the other program's version; this window's is \"ab2\"."},
        {"offer", SettleOfferSentence(), "Click here to choose which version to keep."},
        {"after a save", SettleMenuSentence(),
         "Edit > Settle Conflict shows both versions and keeps the one you choose."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Text, c.Expected) << c.What;
    }
}
