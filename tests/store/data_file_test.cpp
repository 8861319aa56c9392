/*
 * Loads, saves and creates data files, and checks the results against fixtures, a separate OpenSSL
 * unseal and the password check. A file is a row of 372-byte sealed blocks, the header first and
 * then one block per entry. Reading gives the entries in file order, and loading into a TPassList
 * sorts them by account; saving writes the list's order back. Each operation reports through a
 * DataFileResult, whose outcome, reason and counts the tests compare. The fixtures are only read:
 * a test that overwrites one works on a copy in its scratch directory.
 */
#include "data_file.h"

#include "data_file_at_path.h"
#include "list_contents.h"
#include "openssl_unseal.h"
#include "password_check.h"
#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"
#include "testing/file_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using StoreDataFile = ScratchDirTest;

using Names = std::vector<std::string>;

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

// The fixtures of tests/data/store, made by tests/store/make_fixtures.sh with
// the openssl tool, and what each must load to.
struct FixtureCase {
    const char* File;
    const char* Password;
    Names Expected; // account/username in list order
    // Bytes behind the last whole block, too few to make another one.
    std::size_t IgnoredBytes;
    // Counts entries, not fields: an entry with several texts shortened to make room for a
    // terminator adds one.
    std::size_t CutEntries;
};

// The numbers are padded to three digits so that text order equals counting order; unpadded,
// "Entry 10" would sort before "Entry 2". The longest text, "Entry 249/user249", takes 17
// characters of the 40.
Names ManyNames() {
    Names names;
    char text[40];
    for (int n = 0; n < 250; ++n) {
        std::snprintf(text, sizeof text, "Entry %03d/user%d", n, n);
        names.push_back(text);
    }
    return names;
}

TEST_F(StoreDataFile, FixturesLoadToTheirEntriesInAccountOrder) {
    // Mail, mail and MAIL have equal keys and stay in file order. A file below one block is no
    // failure: the 200 bytes of short.dat are all ignored and the load succeeds with no entries.
    // In unterminated.dat a 32-byte field yields at most 31 characters, the last byte being kept
    // for the terminator.
    const FixtureCase cases[] = {
        {"out_of_order.dat",
         "Sesame",
         {"a b/space", "a1/digit", "aa/double", "Alpha/al", "a_b/under", "beta/bee", "Mail/first",
          "mail/second", "MAIL/third", "zeta/zed"},
         0,
         0},
        {"upper_half.dat",
         "abc",
         {"Zebra/u2", "zz~/u6", "z\xE9/u5", "~tilde/u4", "\xC9t\xC9/u3", "\xE9t\xE9/u1"},
         0,
         0},
        {"partial_block.dat", "correct horse battery", {"first/one", "second/two"}, 100, 0},
        {"header_only.dat", "Sesame", {}, 0, 0},
        {"short.dat", "Sesame", {}, 200, 0},
        {"many.dat", "Sesame", ManyNames(), 0, 0},
        {"unterminated.dat",
         "Sesame",
         {Repeat('A', 31) + "/" + Repeat('u', 31), "after/" + Repeat('v', 31)},
         0,
         1},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.File);
        TPassList list;
        const DataFileResult result =
            LoadFileIntoList(FixturePath(c.File), MasterPassword(c.Password), list);
        ASSERT_TRUE(result.IsOk()) << result.Reason.Reason;
        EXPECT_EQ(Contents(list), c.Expected);
        EXPECT_EQ(result.Entries, c.Expected.size());
        EXPECT_EQ(result.IgnoredBytes, c.IgnoredBytes);
        EXPECT_EQ(result.CutEntries, c.CutEntries);
    }
}

TEST_F(StoreDataFile, EveryFieldComesBackByteForByte) {
    TPassList list;
    ASSERT_TRUE(LoadFileIntoList(FixturePath("out_of_order.dat"), MasterPassword("Sesame"), list));
    // Position 6 in account order, behind the six names from "a b" to "beta".
    const TPassListEntry& mail = list.EntryAt(6);
    EXPECT_EQ(FieldText(mail.account), "Mail");
    EXPECT_EQ(FieldText(mail.username), "first");
    EXPECT_EQ(FieldText(mail.password), "m1");
    EXPECT_EQ(FieldText(mail.notes), "line one\r\nline two");

    TPassList upper;
    ASSERT_TRUE(LoadFileIntoList(FixturePath("upper_half.dat"), MasterPassword("abc"), upper));
    const TPassListEntry& ete = upper.EntryAt(5);
    EXPECT_EQ(FieldText(ete.password), "p\xE4ss");
    EXPECT_EQ(FieldText(ete.notes), "caf\xE9");

    TPassList cut;
    ASSERT_TRUE(LoadFileIntoList(FixturePath("unterminated.dat"), MasterPassword("Sesame"), cut));
    // Each field ends within its width, so a C-string read stops inside it.
    EXPECT_EQ(std::strlen(cut.EntryAt(0).account), 31u);
    // Password fields are 32 bytes wide and notes 256, each with its last byte given to the
    // terminator.
    EXPECT_EQ(std::strlen(cut.EntryAt(0).password), 31u);
    EXPECT_EQ(std::strlen(cut.EntryAt(0).notes), 255u);
    // The entry behind the cut one is whole, so shortening a text does not reach into the next
    // entry.
    EXPECT_EQ(FieldText(cut.EntryAt(1).notes), Repeat('m', 255));
    EXPECT_EQ(FieldText(cut.EntryAt(1).password), "ok");
}

// The buffer is filled block by block without sorting: zeta, last in the list above, comes first
// here.
TEST_F(StoreDataFile, ReadDataFileKeepsFileOrder) {
    EntryBuffer entries;
    const DataFileResult result =
        ReadDataFile(FixturePath("out_of_order.dat"), MasterPassword("Sesame"), entries);
    ASSERT_TRUE(result.IsOk());
    ASSERT_EQ(entries.Size(), 10u);
    EXPECT_EQ(FieldText(entries[0].account), "zeta");
    EXPECT_EQ(FieldText(entries[9].account), "MAIL");
}

TEST_F(StoreDataFile, LoadAddsToWhatTheListHolds) {
    TPassList list;
    list.Insert(MakeEntry("mail", "already"));
    list.Insert(MakeEntry("zz", "already"));
    ASSERT_TRUE(LoadFileIntoList(FixturePath("out_of_order.dat"), MasterPassword("Sesame"), list));
    // Among equal keys the entry already in the list stays ahead, so mail/already precedes the
    // three loaded ones.
    EXPECT_EQ(Contents(list), (Names{"a b/space", "a1/digit", "aa/double", "Alpha/al", "a_b/under",
                                     "beta/bee", "mail/already", "Mail/first", "mail/second",
                                     "MAIL/third", "zeta/zed", "zz/already"}));
}

TEST_F(StoreDataFile, MissingAndUnreadableFilesAreToldApart) {
    TPassList list;
    list.Insert(MakeEntry("kept"));
    const DataFileResult missing =
        LoadFileIntoList(PathIn("pass.dat"), MasterPassword("Sesame"), list);
    EXPECT_EQ(missing.Outcome, DataFileOutcome::Missing);
    EXPECT_EQ(missing.Reason.Errno, ENOENT);

    // A directory opens but cannot be read.
    const DataFileResult unreadable = LoadFileIntoList(Directory, MasterPassword("Sesame"), list);
    EXPECT_EQ(unreadable.Outcome, DataFileOutcome::IoFailed);
    EXPECT_EQ(unreadable.Reason.Errno, EISDIR);
    EXPECT_NE(unreadable.Reason.Reason.find(Directory), std::string::npos);
    // Neither failure touches the list: the entry put in beforehand is still its only one.
    EXPECT_EQ(Contents(list), (Names{"kept/"}));
}

// The plaintext that a saved block must unseal to: the fields, zeros behind them.
std::vector<std::uint8_t> EntryPlaintext(const std::string& account, const std::string& username,
                                         const std::string& password, const std::string& notes) {
    // The fields start at 0, 32, 64 and 96, and the notes end at 96 + 256 = 352, so the last 16 of
    // the 368 bytes stay zero. Texts are copied without a terminator, which the zero fill
    // supplies; each must be shorter than its field.
    std::vector<std::uint8_t> plain(368, 0);
    std::memcpy(plain.data(), account.data(), account.size());
    std::memcpy(plain.data() + 32, username.data(), username.size());
    std::memcpy(plain.data() + 64, password.data(), password.size());
    std::memcpy(plain.data() + 96, notes.data(), notes.size());
    return plain;
}

TEST_F(StoreDataFile, SavedBlocksUnsealWithOpensslToTheExactLayout) {
    TPassList list;
    list.Insert(MakeEntry("mail", "lower", "p1", "one\r\ntwo"));
    list.Insert(MakeEntry("Mail", "upper", "p\xE4", "caf\xE9"));
    list.Insert(MakeEntry("Bank", "me", "secret", ""));
    TPassListEntry full = MakeEntry("Full"); // every byte of the notes used: cut at the width
    std::memset(full.notes, 'n', sizeof full.notes);
    list.Insert(full);

    std::array<char, MasterPasswordSize> password = MasterPassword("abc");
    password[20] = 'J'; // junk behind the terminator is not written
    const std::string path = PathIn("pass.dat");
    const DataFileResult saved = ReplaceDataFile(path, password, list);
    ASSERT_TRUE(saved.IsOk()) << saved.Reason.Reason;
    EXPECT_EQ(saved.Entries, 4u);

    // The same layout kept in memory, as a locked window holds its list.
    std::vector<std::uint8_t> sealed;
    ASSERT_TRUE(SealDataFileImage(path, password, list, sealed));

    std::vector<std::uint8_t> header(368, 0);
    // The seven bytes are the three letters and the four bytes behind them. The junk at index 20
    // must not show up, so the rest of the header is zero.
    std::memcpy(header.data(), "abc\x10\x10\x10\x10", 7);
    // Blocks follow list order, not the order of insertion: Bank went in third and comes first.
    // The keys of mail and Mail are equal, so those two keep the order in which they were
    // inserted.
    const std::vector<std::vector<std::uint8_t>> expected = {
        header,
        EntryPlaintext("Bank", "me", "secret", ""),
        EntryPlaintext("Full", "", "", Repeat('n', 255)),
        EntryPlaintext("mail", "lower", "p1", "one\r\ntwo"),
        EntryPlaintext("Mail", "upper", "p\xE4", "caf\xE9"),
    };
    const std::vector<std::uint8_t> file = ReadBytes(path);
    // The cast gives both pointers one type, without which the braced list has no element type to
    // deduce.
    for (const std::vector<std::uint8_t>* blocks :
         {&file, static_cast<const std::vector<std::uint8_t>*>(&sealed)}) {
        const char* what = blocks == &file ? "saved" : "sealed in memory";
        // One header and four entries. The size is asserted because the loop below reads at fixed
        // offsets, up to block 4 at byte 1488.
        ASSERT_EQ(blocks->size(), 372u * 5) << what;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(OpensslUnseal(blocks->data() + 372 * k, password), expected[k])
                << what << ", block " << k;
        }
    }
    // Every seal draws new IV prefixes, so equal contents must still give different bytes. The
    // sizes were asserted equal above, which keeps this three-iterator comparison within both
    // buffers.
    EXPECT_FALSE(std::equal(file.begin(), file.end(), sealed.begin())) << "a block sealed twice";
}

TEST_F(StoreDataFile, SaveAndLoadGiveBackTheList) {
    TPassList list;
    ASSERT_TRUE(LoadFileIntoList(FixturePath("many.dat"), MasterPassword("Sesame"), list));
    list.Insert(MakeEntry("mail", "1"));
    list.Insert(MakeEntry("Mail", "2"));
    const std::string path = PathIn("pass.dat");
    ASSERT_TRUE(ReplaceDataFile(path, MasterPassword("Sesame"), list));
    // 250 loaded entries, two inserted ones and the header make 253 blocks.
    EXPECT_EQ(ReadBytes(path).size(), 372u * 253);

    // The file is written in list order, so the two sides can be compared position by position.
    EXPECT_EQ(ReadBack(path, "Sesame"), EntriesOf(list));
}

TEST_F(StoreDataFile, SaveCutsTheFileToItsEntries) {
    const std::string path = PathIn("pass.dat");
    // The copy starts at 3 * 372 + 100 = 1216 bytes, and each save below must leave a shorter file
    // than the one before it.
    std::filesystem::copy_file(FixturePath("partial_block.dat"), path);
    const auto password = MasterPassword("correct horse battery");
    TPassList list;
    ASSERT_TRUE(LoadFileIntoList(path, password, list));
    ASSERT_TRUE(ReplaceDataFile(path, password, list));
    EXPECT_EQ(ReadBytes(path).size(), 372u * 3); // the partial block is gone

    list.RemoveAt(0);
    ASSERT_TRUE(ReplaceDataFile(path, password, list));
    EXPECT_EQ(ReadBytes(path).size(), 372u * 2); // no stale block at the end

    TPassList empty;
    ASSERT_TRUE(ReplaceDataFile(path, password, empty));
    EXPECT_EQ(ReadBytes(path).size(), 372u);
}

TEST_F(StoreDataFile, FirstFileHoldsTheHeaderOnly) {
    const std::string path = PathIn("pass.dat");
    const auto password = MasterPassword("ab");
    ASSERT_TRUE(CreateDataFile(path, password));
    const std::vector<std::uint8_t> file = ReadBytes(path);
    ASSERT_EQ(file.size(), 372u);
    std::vector<std::uint8_t> header(368, 0);
    // The expected header starts with the first seven bytes of the password array, taken as
    // MasterPassword built them, not just with the two letters.
    std::memcpy(header.data(), password.data(), 7);
    EXPECT_EQ(OpensslUnseal(file.data(), password), header);
    // The whole permission mask is compared, so any access for group or others fails the test.
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The check takes the bare text with zeros behind it, as typed, and not the array that
    // MasterPassword builds.
    std::array<char, MasterPasswordSize> typed{};
    std::memcpy(typed.data(), "ab", 2);
    EXPECT_TRUE(CheckPassword(path, typed).IsMatch());
}

TEST_F(StoreDataFile, NewMasterPasswordOpensTheSavedFileAlone) {
    const std::string path = PathIn("pass.dat");
    TPassList list;
    ASSERT_TRUE(LoadFileIntoList(FixturePath("out_of_order.dat"), MasterPassword("Sesame"), list));
    ASSERT_TRUE(ReplaceDataFile(path, MasterPassword("Open sesame"), list));

    std::array<char, MasterPasswordSize> typed{};
    std::memcpy(typed.data(), "Sesame", 6);
    EXPECT_EQ(CheckPassword(path, typed).Outcome, PasswordCheckOutcome::WrongPassword);
    // The new text is longer than the old one and covers it completely, so the array needs no
    // clearing in between.
    std::memcpy(typed.data(), "Open sesame", 11);
    EXPECT_TRUE(CheckPassword(path, typed).IsMatch());
    EXPECT_EQ(ReadBack(path, "Open sesame"), EntriesOf(list));
}

// A list that cannot grow is full, not out of memory, and takes nothing.
TEST_F(StoreDataFile, AListThatCannotHoldTheFileIsFullAndTakesNothing) {
    // Ten entries do not fit this list. The load is all or nothing: not even the first entry may
    // remain.
    TPassList list(1, 0);
    const DataFileResult result =
        LoadFileIntoList(FixturePath("out_of_order.dat"), MasterPassword("Sesame"), list);
    EXPECT_EQ(result.Outcome, DataFileOutcome::ListFull);
    // No system call failed, so there is no error number to report, only the text.
    EXPECT_EQ(result.Reason.Errno, 0);
    EXPECT_TRUE(result.Reason.Is(StatusOutcome::Other));
    EXPECT_EQ(result.Reason.Reason, "the account list is full");
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(StoreDataFile, AFailedSaveLeavesTheOldFileAndSaysWhy) {
    const std::string path = PathIn("pass.dat");
    std::filesystem::copy_file(FixturePath("out_of_order.dat"), path);
    const std::vector<std::uint8_t> before = ReadBytes(path);
    TPassList list;
    list.Insert(MakeEntry("new"));

    for (FileStep step : ReplaceSteps) {
        SCOPED_TRACE(FileStepName(step));
        // A new plan in each round makes exactly one step fail, so every step of the replacement
        // is tried by itself.
        FileFaultPlan plan;
        plan.Fail(step, ENOSPC);
        const DataFileResult result = ReplaceDataFile(path, MasterPassword("Sesame"), list);
        EXPECT_EQ(result.Outcome, DataFileOutcome::IoFailed);
        EXPECT_EQ(result.Reason.Errno, ENOSPC);
        EXPECT_FALSE(result.Reason.Reason.empty());
        // Until the replacement has fully succeeded the old file must stand byte for byte,
        // whichever step fails.
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Directory),
                                std::filesystem::directory_iterator()),
                  1); // no temporary file left behind
    }

    const DataFileResult noDirectory =
        ReplaceDataFile(PathIn("missing/pass.dat"), MasterPassword("Sesame"), list);
    // For a save, ENOENT is a failed write; the Missing outcome belongs to a load that finds no
    // file.
    EXPECT_EQ(noDirectory.Outcome, DataFileOutcome::IoFailed);
    EXPECT_EQ(noDirectory.Reason.Errno, ENOENT);
}

} // namespace
