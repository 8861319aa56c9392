// wardlock-cli end to end: the built binary, run in a fresh directory with
// passwords on standard input, on data files sealed by the openssl tool
// (tests/data/store, made by tests/store/make_fixtures.sh) and by the store.

#include "cli_harness.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <sstream>

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Runs the built tool as a separate process in a scratch directory and judges it from outside, by
// exit status, standard output, error text, file bytes and directory listing. A test first puts a
// data file there, copied from a fixture or sealed through the store by SaveEntries, then starts
// the tool with the passwords as lines of standard input. ReadBack opens the result under the
// expected password, to compare entries and not sealed bytes. Exit 0 is success, 1 work that was
// refused or failed, and 2 a usage error. Tests of failures also compare bytes and names, so a
// partial write or a leftover file shows.
class CliCommands : public ::testing::Test {
protected:
    // Copies a fixture into the scratch directory as `name`.
    std::string Copy(const std::string& fixture, const std::string& name = "pass.dat") {
        // copy_file without options throws when the target exists, so a name can be copied to once
        // in a test. Tests that need the same content again keep the bytes and put them back with
        // WriteText.
        std::filesystem::copy_file(FixturePath(fixture), Dir.Path(name));
        return Dir.Path(name);
    }
    // The tool runs with the scratch directory as its working directory, so bare names such as
    // rows.csv resolve there and messages show them without a path. With the default input the
    // tool meets the end of its input at once, as if no password were given.
    CliRun Run(const std::vector<std::string>& args, const std::string& input = "") {
        return RunTool(Dir.Dir(), args, input);
    }

    // GoogleTest builds a new fixture object for each test, so this directory starts empty every
    // time and no file passes from one test to another.
    ScratchDir Dir;
};

// One run of a reading command. Out is compared whole even when Exit is 1, because check prints
// its report on a damaged file and fails all the same. Fixture is also the name the file gets in
// the scratch directory, which is why expected errors can say "in out_of_order.dat".
struct ReadCase {
    const char* Name;
    const char* Fixture;
    std::vector<std::string> Args;
    std::string Input;
    int Exit;
    std::string Out;
    std::string Err; // a part of the one error line; empty when none
};

// The last parts of the check report when there is nothing to tell. Since the output is compared
// whole, they have to be joined in the order the tool prints: CleanReportEnd, the lines on order
// and duplicates, this one, then NoConflictCopies.
const std::string NoXmlRefusals = "fields an XML export refuses: none\n"
                                  "fields KeePassXC would change: none\n";
const std::string NoConflictCopies = "conflict copies: none\n";
const std::string CleanReportEnd = "partial block at the end: none\n"
                                   "fields without terminator: none\n";

// Also fixes what counts as the password: the line end, LF or CR LF, is taken off, but a blank is
// not, so "Sesame\r\n" opens the file and "Sesame \n" does not. The file of 250 entries in reverse
// has 249 out of order, each one but the first.
TEST_F(CliCommands, ReadingCommandsOnIndependentFixtures) {
    const ReadCase cases[] = {
        {"list sorts into account order, equal keys in file order",
         "out_of_order.dat",
         {"list"},
         "Sesame\n",
         0,
         "a b\na1\naa\nAlpha\na_b\nbeta\nMail\nmail\nMAIL\nzeta\n",
         ""},
        {"list converts Windows-1252 to UTF-8; a padded short password",
         "upper_half.dat",
         {"list"},
         "abc\n",
         0,
         "Zebra\nzz~\nz\u00e9\n~tilde\n\u00c9t\u00c9\n\u00e9t\u00e9\n",
         ""},
        {"a header-only file lists nothing", "header_only.dat", {"list"}, "Sesame\n", 0, "", ""},
        {"a CR LF line end is not part of the password",
         "header_only.dat",
         {"list"},
         "Sesame\r\n",
         0,
         "",
         ""},
        {"show labels the fields, notes lines indented",
         "out_of_order.dat",
         {"show", "Mail", "-s"},
         "Sesame\n",
         0,
         "Account:   Mail\nUser name: first\nPassword:  m1\nNotes:     line one\n"
         "           line two\n",
         ""},
        {"show hides the password unless -s is given",
         "out_of_order.dat",
         {"show", "Mail"},
         "Sesame\n",
         0,
         "Account:   Mail\nUser name: first\nPassword:  PROTECTED\nNotes:     line one\n"
         "           line two\n",
         ""},
        {"show matches the exact name only",
         "out_of_order.dat",
         {"show", "--show-protected", "mail"},
         "Sesame\n",
         0,
         "Account:   mail\nUser name: second\nPassword:  m2\nNotes:\n",
         ""},
        {"show takes a UTF-8 name",
         "upper_half.dat",
         {"show", "\u00e9t\u00e9", "-s"},
         "abc\n",
         0,
         "Account:   \u00e9t\u00e9\nUser name: u1\nPassword:  p\u00e4ss\nNotes:     caf\u00e9\n",
         ""},
        {"show of an unknown name fails",
         "out_of_order.dat",
         {"show", "Nobody"},
         "Sesame\n",
         1,
         "",
         "there is no account named \"Nobody\" in out_of_order.dat"},
        {"show of a name that differs only in letter case fails with a hint",
         "out_of_order.dat",
         {"show", "MAil"},
         "Sesame\n",
         1,
         "",
         "no account \"MAil\"; did you mean \"Mail\", \"mail\" or \"MAIL\"?"},
        {"check of a sound file out of order",
         "out_of_order.dat",
         {"check"},
         "Sesame\n",
         0,
         "header: present, master password right\nentries: 10\n" + CleanReportEnd +
             "entries out of account order: 5 (first: entry 2, \"Mail\")\n"
             "exact duplicate names: none\n" +
             NoXmlRefusals + NoConflictCopies,
         ""},
        {"check of 250 entries in reverse order",
         "many.dat",
         {"check"},
         "Sesame\n",
         0,
         "header: present, master password right\nentries: 250\n" + CleanReportEnd +
             "entries out of account order: 249 (first: entry 2, \"Entry 248\")\n"
             "exact duplicate names: none\n" +
             NoXmlRefusals + NoConflictCopies,
         ""},
        {"check finds a partial block",
         "partial_block.dat",
         {"check"},
         "correct horse battery\n",
         1,
         "header: present, master password right\nentries: 2\n"
         "partial block at the end: 100 bytes, ignored\n"
         "partial block readable fields: account name \"third\", user name \"three\"\n"
         "fields without terminator: none\n"
         "entries out of account order: none\nexact duplicate names: none\n" +
             NoXmlRefusals + NoConflictCopies,
         "partial_block.dat is damaged: a partial block at the end"},
        {"check finds fields without terminator",
         "unterminated.dat",
         {"check"},
         "Sesame\n",
         1,
         "header: present, master password right\nentries: 2\n"
         "partial block at the end: none\nfields without terminator: 1 entry, cut at the "
         "field width\nentries out of account order: none\nexact duplicate names: none\n" +
             NoXmlRefusals + NoConflictCopies,
         "is damaged: fields without terminator"},
        {"a file shorter than one block is damaged",
         "short.dat",
         {"check"},
         "Sesame\n",
         1,
         "",
         "is damaged: it is shorter than one block (200 bytes)"},
        {"a wrong password",
         "out_of_order.dat",
         {"list"},
         "sesame\n",
         1,
         "",
         "wrong master password"},
        {"the full password must match, not its key",
         "out_of_order.dat",
         {"check"},
         "Sesame \n",
         1,
         "",
         "wrong master password"},
        {"no password on standard input",
         "out_of_order.dat",
         {"list"},
         "",
         1,
         "",
         "no password was given"},
        {"a password longer than 31 characters",
         "out_of_order.dat",
         {"list"},
         std::string(32, 'x') + "\n",
         1,
         "",
         "longer than 31 characters"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Hides the fixture's Dir on purpose of the listing below: each case gets a directory that
        // holds its one file and nothing from the case before.
        ScratchDir dir;
        const std::string file = dir.Path(c.Fixture);
        std::filesystem::copy_file(FixturePath(c.Fixture), file);
        // The file is named with -f in front of the command, as it keeps its fixture name and
        // would not be found under the default pass.dat.
        std::vector<std::string> args = {"-f", c.Fixture};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const CliRun run = RunTool(dir.Dir(), args, c.Input);
        EXPECT_EQ(run.Exit, c.Exit);
        EXPECT_EQ(run.Out, c.Out);
        // A case without an expected error demands an entirely empty error stream, so a stray
        // warning fails it too.
        if (c.Err.empty()) {
            EXPECT_EQ(run.Err, "");
        } else {
            EXPECT_TRUE(OneErrorLine(run, c.Err));
        }
        EXPECT_EQ(ReadText(file), ReadText(FixturePath(c.Fixture))); // reading writes nothing
        // Catches files the tool might leave beside the data, such as a temporary or a lock, which
        // the comparison of the bytes above would miss.
        EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{c.Fixture});
    }
}

// The header of the first file and the entry blocks of all files, in turn:
// blocks sealed under one password combine into any order.
void CombineBlocks(const std::string& to, const std::vector<std::string>& from) {
    // The header is the first block, taken from the first file alone. With blocks of 200 bytes,
    // two files of a header and two entries each give 200 + 400 + 400 = 1000 bytes. The list must
    // not be empty, since front() on an empty vector is undefined.
    std::string combined = ReadText(from.front()).substr(0, DataBlockSize);
    for (const std::string& file : from) {
        // A header-only file adds nothing here, as substr at exactly the end gives an empty
        // string. A file shorter than one block would make it throw.
        combined += ReadText(file).substr(DataBlockSize);
    }
    WriteText(to, combined);
}

TEST_F(CliCommands, CheckReportsExactDuplicates) {
    SaveEntries(Dir.Path("a.dat"), "Sesame", {MakeEntry("Mail", "one"), MakeEntry("zoo")});
    SaveEntries(Dir.Path("b.dat"), "Sesame", {MakeEntry("Mail", "two"), MakeEntry("mail")});
    // The combined file holds Mail, zoo, Mail, mail in that order, and the entry numbers expected
    // below are positions in it, counted from 1.
    CombineBlocks(Dir.Path("pass.dat"), {Dir.Path("a.dat"), Dir.Path("b.dat")});
    const CliRun run = Run({"check"}, "Sesame\n");
    EXPECT_EQ(run.Exit, 0) << run.Err; // they load; nothing is damaged
    EXPECT_THAT(run.Out, HasSubstr("entries: 4\n"));
    // An entry is compared with the one just before it. Entry 3, "Mail", comes after "zoo" and
    // counts; entry 4, "mail", follows a "Mail" of equal key and does not, though it too stands
    // behind "zoo". Hence 1 and not 2.
    EXPECT_THAT(run.Out, HasSubstr("entries out of account order: 1 (first: entry 3, \"Mail\")\n"));
    // Names are duplicates only when they match byte for byte: "mail" has the same sort key as
    // "Mail" but is left out of the list.
    EXPECT_THAT(run.Out, HasSubstr("exact duplicate names: \"Mail\" (entries 1, 3)\n"));

    const CliRun show = Run({"show", "Mail"}, "Sesame\n");
    // With several matches each is headed by its number among the entries of that name, not by its
    // place in the file: the second is 2 of 2 although it is entry 3. The blocks are separated by
    // an empty line. A single match, as in the reading cases, has no such heading.
    EXPECT_EQ(show.Out, "Entry:     1 of 2\nAccount:   Mail\nUser name: one\nPassword:\nNotes:\n\n"
                        "Entry:     2 of 2\nAccount:   Mail\nUser name: two\nPassword:\nNotes:\n");
}

TEST_F(CliCommands, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"lst"},
        {"-x", "list"},
        {"-f"},
        {"-f", "a", "-f", "b", "list"},
        {"list", "extra"},
        {"rm", "beta", "--yes=no"},
        {"export", "--format", "csv", "-o", "out.csv", "--force=no"},
        {"add", "X", "--generate=12x"},
        {"show"},
        {"show", "a", "b"},
        {"export"},
        {"export", "--format", "pdf"},
        {"export", "--format"},
        {"export", "--format", "csv", "-o"},
        {"export", "--format", "csv", "--force"},
        {"export", "--format", "csv", "extra"},
        {"import", "--format", "xml", "rows.xml"},
        {"import", "--format", "csv"},
        {"import", "rows.csv"},
        {"import", "--format", "csv", "a.csv", "b.csv"},
        {"passwd", "new"},
        {"--version", "list"},
    };
    // A sound file is present and each run gets its right password, so exit 2 can come from
    // nothing but the command line.
    Copy("out_of_order.dat");
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const CliRun run = Run(args, "Sesame\n");
        EXPECT_EQ(run.Exit, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_TRUE(OneErrorLine(run, "(see wardlock-cli --help)"));
        // Two of the lines name an output file or force a replacement; the listing shows that a
        // refused line creates nothing, out.csv included.
        EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.dat"});
    }
    // -f after the command names the file as before it.
    const CliRun after = Run({"list", "-f", "pass.dat"}, "Sesame\n");
    EXPECT_EQ(after.Exit, 0) << after.Err;
    EXPECT_THAT(after.Out, HasSubstr("zeta\n"));
    const CliRun help = Run({"--help"});
    EXPECT_EQ(help.Exit, 0);
    EXPECT_THAT(help.Out, HasSubstr("wardlock-cli [-f FILE] export --format csv|xml"));
    const CliRun version = Run({"--version"});
    EXPECT_EQ(version.Exit, 0);
    EXPECT_THAT(version.Out, StartsWith("wardlock-cli "));
    // The spellings other tools taught: help [COMMAND] and -V.
    EXPECT_EQ(Run({"help"}).Out, help.Out);
    // The short spellings are compared with the whole output of the long ones, so the two cannot
    // drift apart.
    EXPECT_EQ(Run({"-V"}).Out, version.Out);
    const CliRun show = Run({"help", "show"});
    EXPECT_EQ(show.Exit, 0);
    EXPECT_THAT(show.Out, StartsWith("Usage:\n  wardlock-cli [-f FILE] show ACCOUNT"));
    EXPECT_THAT(show.Out, HasSubstr("--show-protected (-s), --nth"));
    // Help for one command lists the options that command takes. show does not take --yes, so its
    // presence would mean that the general list was printed.
    EXPECT_EQ(show.Out.find("--yes"), std::string::npos);
    EXPECT_TRUE(OneErrorLine(Run({"help", "lst"}), "unknown command \"lst\""));
}

TEST_F(CliCommands, MissingFileIsNeverCreated) {
    WriteText(Dir.Path("rows.csv"), "Group,Title,Username,Password,URL,Notes\r\nG,a,b,c,,d\r\n");
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"list"}, {"import", "--format", "csv", "rows.csv"}, {"passwd"}}) {
        SCOPED_TRACE(args[0]);
        // Three lines are enough even for passwd, which reads the old password and the new one
        // twice, and rows.csv holds a valid row. The missing data file is then the one thing left
        // that can stop these runs.
        const CliRun run = Run(args, "Sesame\nnew-one\nnew-one\n");
        EXPECT_EQ(run.Exit, 1);
        EXPECT_TRUE(OneErrorLine(run, "pass.dat does not exist"));
        EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"rows.csv"});
    }
}

TEST_F(CliCommands, FailuresWriteNothing) {
    const std::string file = Copy("out_of_order.dat");
    WriteText(Dir.Path("rows.csv"), "Group,Title,Username,Password,URL,Notes\r\nG,new,b,c,,d\r\n");
    // The exact bytes are kept, not the entries: sealing the same entries again would count as a
    // write too.
    const std::string before = ReadText(file);
    struct Case {
        std::vector<std::string> Args;
        std::string Input;
        std::string Err;
    };
    // The passwd cases fail at different steps. Two empty lines agree with each other, so they
    // pass a comparison and need their own rule against an empty password. With just one line for
    // the new password, its repetition finds the end of the input and the error is that no
    // password was given.
    const Case cases[] = {
        {{"import", "--format", "csv", "rows.csv"}, "wrong\n", "wrong master password"},
        {{"passwd"}, "wrong\nnew-one\nnew-one\n", "wrong master password"},
        {{"export", "--format", "csv", "-o", "out.csv"}, "wrong\n", "wrong master password"},
        {{"passwd"}, "Sesame\nnew-one\nnew-two\n", "the new passwords do not match"},
        {{"passwd"}, "Sesame\n\n\n", "the new password must not be empty"},
        {{"passwd"}, "Sesame\nnew-one\n", "no password was given"},
        {{"import", "--format", "csv", "absent.csv"}, "Sesame\n", "absent.csv could not be opened"},
        {{"export", "--format", "csv", "-o", "no/such/dir.csv"},
         "Sesame\n",
         "could not be created"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Err);
        const CliRun run = Run(c.Args, c.Input);
        EXPECT_EQ(run.Exit, 1);
        EXPECT_TRUE(OneErrorLine(run, c.Err));
        EXPECT_EQ(ReadText(file), before);
        // Two cases name an output file, one behind a wrong password and one in a directory that
        // does not exist. Neither may leave a file, not even an empty one.
        EXPECT_EQ(Listing(Dir.Dir()), (std::vector<std::string>{"pass.dat", "rows.csv"}));
    }
}

TEST_F(CliCommands, DamagedFilesAreNotRewritten) {
    const std::string file = Copy("partial_block.dat");
    WriteText(Dir.Path("rows.csv"), "Group,Title,Username,Password,URL,Notes\r\nG,new,b,c,,d\r\n");
    const std::string before = ReadText(file);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"import", "--format", "csv", "rows.csv"}, {"passwd"}}) {
        // The password is the right one for this fixture and the new one is repeated correctly, so
        // the refusal comes from the partial block at the end of the file.
        const CliRun run = Run(args, "correct horse battery\nnew-one\nnew-one\n");
        EXPECT_EQ(run.Exit, 1);
        EXPECT_TRUE(OneErrorLine(run, "pass.dat is damaged"));
        EXPECT_EQ(ReadText(file), before);
    }
    // What loads can still be read out.
    const CliRun list = Run({"list"}, "correct horse battery\n");
    EXPECT_EQ(list.Exit, 0);
    // Only whole entries are listed. The readable start of the cut block, which check reports as
    // "third", is not shown as an account.
    EXPECT_EQ(list.Out, "first\nsecond\n");
}

TEST_F(CliCommands, CsvExportIsExact) {
    // The strings hold the bytes as the store keeps them, in Windows-1252: \xE9 is the accented e
    // and \x80 the euro sign. A hex escape runs on through following hex digits, so "\x80uro"
    // works because u is not one; a letter from a to f there would be swallowed.
    SaveEntries(Dir.Path("pass.dat"), "Sesame",
                {MakeEntry("Bank", "jo", "p\"w,1", "PIN\r\nline two"),
                 MakeEntry("caf\xE9", "\x80uro", "", "\x81\x8D\x8F\x90\x9D")});
    // Without -o the CSV itself is the standard output, so no summary line may be mixed into it;
    // the comparison of the whole output covers that as well.
    const CliRun run = Run({"export", "--format", "csv"}, "Sesame\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    // Quotes doubled, CR LF kept inside a field, every byte of Windows-1252 as UTF-8
    // (the five it leaves undefined as U+E000 plus the byte, which the import reads back).
    EXPECT_EQ(run.Out, GoldenText("cli/two_entries.csv"));
    EXPECT_EQ(run.Err, "");
}

// A field a spreadsheet would run, as the export writes it, gets a ' in
// front, and only then: the default export of the same file stays exact.
TEST_F(CliCommands, SpreadsheetSafeExportDisarmsFormulasOnRequest) {
    // The values mix fields that begin with =, +, - or @ with fields that hold such a character
    // further in, as in "a=b", or at the start of a later line of the notes.
    SaveEntries(Dir.Path("pass.dat"), "Sesame",
                {MakeEntry("=HYPERLINK(\"x\")", "+1", "-2", "@SUM(A1)"),
                 // A tab outside the notes is written as its picture, and so runs nothing.
                 MakeEntry("a=b", "\tjo", "p@ss", "\tnote"),
                 MakeEntry("x-y", "", "", "\r\nsecond line"),
                 MakeEntry("z", "'quoted", "", "line\r\n=not first")});
    const CliRun safe = Run({"export", "--format", "csv", "--spreadsheet-safe"}, "Sesame\n");
    ASSERT_EQ(safe.Exit, 0) << safe.Err;
    EXPECT_EQ(safe.Out, GoldenText("cli/spreadsheet_safe.csv"));
    const CliRun exact = Run({"export", "--format", "csv"}, "Sesame\n");
    ASSERT_EQ(exact.Exit, 0) << exact.Err;
    // Without the option the bytes stay as stored, apart from the CSV quoting: =HYPERLINK("x") has
    // its inner quotes doubled within an outer pair. The empty field before the notes is the URL
    // column, which entries have no value for.
    EXPECT_THAT(exact.Out, HasSubstr("\"=HYPERLINK(\"\"x\"\")\",\"+1\",\"-2\",\"\",\"@SUM(A1)\""));
    // The option has no meaning for XML and is refused as a usage error, not silently ignored.
    EXPECT_EQ(Run({"export", "--format", "xml", "--spreadsheet-safe"}, "Sesame\n").Exit, 2);
}

TEST_F(CliCommands, XmlExportHoldsEveryEntry) {
    SaveEntries(Dir.Path("pass.dat"), "Sesame",
                {MakeEntry("Bank", "jo", "a<b&c", "x\r\ny"), MakeEntry("Mail")});
    const CliRun run = Run({"export", "--format", "xml"}, "Sesame\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_THAT(run.Out, StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
    EXPECT_THAT(run.Out, HasSubstr("<Value ProtectInMemory=\"True\">a&lt;b&amp;c</Value>"));
    // The carriage return is written as a character reference because an XML reader turns a
    // literal CR LF into a single LF. Written plainly, the line break of the notes would come back
    // changed.
    EXPECT_THAT(run.Out, HasSubstr("<Value>x&#13;\ny</Value>"));
    EXPECT_THAT(run.Out, HasSubstr("<Value>Mail</Value>"));
    EXPECT_THAT(run.Out, HasSubstr("</KeePassFile>\n"));

    // A control character that XML cannot carry stops the export; nothing is
    // written. The field is named, and check names every such field.
    SaveEntries(Dir.Path("pass.dat"), "Sesame",
                {MakeEntry("Bell", "", "", "ring\x07"), MakeEntry("Back", "sp\x08", "\x01")});
    const CliRun refused = Run({"export", "--format", "xml", "-o", "out.xml"}, "Sesame\n");
    EXPECT_EQ(refused.Exit, 1);
    // Three fields are at fault, the user name and password of Back and the notes of Bell: one is
    // named and the other two are counted. Back comes first although Bell was given first, because
    // the entries are taken in account order.
    EXPECT_TRUE(OneErrorLine(refused,
                             "the user name of \"Back\" holds U+0008, which XML cannot carry "
                             "(and 2 more fields; wardlock-cli check lists them); nothing was "
                             "exported"));
    EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.dat"});
    const CliRun check = Run({"check"}, "Sesame\n");
    EXPECT_EQ(check.Exit, 0) << check.Err; // the file is sound
    // The report names the code point for the user name and the notes, but for the password says
    // just "a control character", so that no part of a password is printed.
    EXPECT_THAT(check.Out, HasSubstr("fields an XML export refuses: the user name of \"Back\" "
                                     "holds U+0008; the password of \"Back\" holds a control "
                                     "character; the notes of \"Bell\" hold U+0007\n"));
}

TEST_F(CliCommands, CsvExportImportsBackToTheSameEntries) {
    // Every byte the window can type above ASCII: all but the five that stand
    // for control characters (which an import refuses, as the window does).
    std::string upperHalf;
    // The range has 128 bytes, and without the five excluded ones 123 remain. The first 31 become
    // a user name below, the next 31 a password, and the whole string the notes.
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) {
            upperHalf += static_cast<char>(b);
        }
    }
    std::string fullNotes;
    while (fullNotes.size() < 253) {
        fullNotes += "ab\r\n";
    }
    // The loop stops at 256 bytes, 64 times "ab\r\n". Cutting to 253 leaves 63 whole lines and a
    // single "a", and the CR LF added next brings it to 255, the longest notes allowed. A plain
    // cut of the pattern at 255 would end in "ab\r" and split the last line break.
    fullNotes.resize(253);
    fullNotes += "\r\n"; // 255 bytes, the last line break whole
    const std::vector<TPassListEntry> entries = {
        MakeEntry(std::string(31, 'N'), std::string(31, 'u'), std::string(31, 'p'), fullNotes),
        MakeEntry("Mail", " spaced ", "\"quoted\", comma", "line one\r\nline two"),
        MakeEntry("mail", "", "", "tab\there"),
        MakeEntry("9 lives", upperHalf.substr(0, 31), upperHalf.substr(31, 31), upperHalf),
        MakeEntry("Z\xFF\x80", "", "p", "\r\n\r\n"),
    };
    SaveEntries(Dir.Path("pass.dat"), "Sesame", entries);
    const CliRun exported = Run({"export", "--format", "csv", "-o", "out.csv"}, "Sesame\n");
    ASSERT_EQ(exported.Exit, 0) << exported.Err;
    EXPECT_EQ(exported.Out, "5 entries written to out.csv\n");

    // The target is sealed under another password, so the files differ in every sealed part and
    // the comparison below has to go through ReadBack on both sides.
    ASSERT_TRUE(CreateDataFile(Dir.Path("new.dat"), MasterPassword("other")).IsOk());
    const CliRun imported =
        Run({"-f", "new.dat", "import", "--format", "csv", "out.csv"}, "other\n");
    ASSERT_EQ(imported.Exit, 0) << imported.Err;
    EXPECT_EQ(imported.Out, "5 entries added to new.dat\n");
    EXPECT_EQ(ReadBack(Dir.Path("new.dat"), "other"), ReadBack(Dir.Path("pass.dat"), "Sesame"));

    // And the same CSV once more: every name is now taken, and each is named.
    const CliRun again = Run({"-f", "new.dat", "import", "--format", "csv", "out.csv"}, "other\n");
    EXPECT_EQ(again.Exit, 1);
    // "9 lives" is the fourth entry of the list above but the first row after the header, because
    // digits sort before letters.
    EXPECT_THAT(again.Err, StartsWith("wardlock-cli: out.csv, line 2: an account named \"9 lives\" "
                                      "is already in the file (--existing=skip, replace or both "
                                      "says what to do with it)\n"));
    EXPECT_THAT(again.Err, HasSubstr("\nwardlock-cli: out.csv, line 3: an account named \"Mail\" "
                                     "is already in the file (--existing=skip, replace or both "
                                     "says what to do with it)\n"));
    EXPECT_THAT(again.Err, EndsWith("\nwardlock-cli: out.csv: 5 rows refused; nothing was "
                                    "imported\n"));
    // Five refused rows and one summary make six lines. A name printed with a raw line break, or a
    // reason left out, would change the count.
    EXPECT_EQ(std::count(again.Err.begin(), again.Err.end(), '\n'), 6) << again.Err;
}

// A file made by the independent fixture script, with names that repeat,
// every control character a field can hold, every byte from 0x80 up and
// fields full to their width: its CSV export imported into a new file gives
// back the same entries byte for byte, in the same order, and the CSV itself
// holds no control character but the notes' tabs and CR LF line breaks.
TEST_F(CliCommands, CsvRoundTripOfEveryByteTheFormatHolds) {
    Copy("round_trip.dat");
    const CliRun exported = Run({"export", "--format", "csv", "-o", "out.csv"}, "Sesame\n");
    ASSERT_EQ(exported.Exit, 0) << exported.Err;
    const std::string csv = ReadText(Dir.Path("out.csv"));
    for (std::size_t i = 0; i < csv.size(); ++i) {
        // Plain char may be signed, and then a byte from 0x80 up would be negative and fail the
        // test against 0x20 although it is a valid part of UTF-8.
        const auto c = static_cast<unsigned char>(csv[i]);
        // CR and LF are accepted only as a pair: CR when LF follows, LF when CR precedes. The
        // index checks keep both looks inside the string, so a CR as the last byte counts as a
        // lone one and fails.
        const bool crLf = c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n';
        const bool lf = c == '\n' && i > 0 && csv[i - 1] == '\r';
        EXPECT_TRUE(c >= 0x20 || c == '\t' || crLf || lf) << "byte " << i << ": " << int(c);
        // DEL lies above 0x20 and passes the check before, so it needs its own.
        EXPECT_NE(c, 0x7F) << i;
    }
    // U+0081 in UTF-8 is C2 81. The export writes byte 0x81 as U+E081 instead, which is EE 82 81.
    EXPECT_EQ(csv.find("\xC2\x81"), std::string::npos); // the C1 controls are not written raw

    ASSERT_TRUE(CreateDataFile(Dir.Path("new.dat"), MasterPassword("other")).IsOk());
    const CliRun imported =
        Run({"-f", "new.dat", "import", "--format", "csv", "out.csv"}, "other\n");
    ASSERT_EQ(imported.Exit, 0) << imported.Err;
    EXPECT_EQ(imported.Out, "6 entries added to new.dat\n");
    const Entries original = ReadBack(Dir.Path("pass.dat"), "Sesame");
    // The count is fixed first, since two empty readings would compare equal below and the test
    // would pass without proving anything.
    ASSERT_EQ(original.size(), 6u);
    EXPECT_EQ(ReadBack(Dir.Path("new.dat"), "other"), original);
}

TEST_F(CliCommands, ExportFileIsPrivateAndNeverOverwrittenUnasked) {
    SaveEntries(Dir.Path("pass.dat"), "Sesame", {MakeEntry("Bank", "jo", "secret")});
    const std::string expected = Run({"export", "--format", "csv"}, "Sesame\n").Out;
    const auto exportTo = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"export", "--format", "csv"};
        args.insert(args.end(), extra.begin(), extra.end());
        // With an umask of 0 the system takes no permission bits away, so the 0600 expected below
        // must be what the tool itself asks for. Under a strict umask a file requested with 0666
        // could look private by luck.
        return RunTool(Dir.Dir(), args, "Sesame\n", 0); // umask 000
    };

    const CliRun created = exportTo({"-o", "out.csv"});
    EXPECT_EQ(created.Exit, 0) << created.Err;
    EXPECT_EQ(ReadText(Dir.Path("out.csv")), expected);
    EXPECT_EQ(ModeOf(Dir.Path("out.csv")), 0600u);

    WriteText(Dir.Path("old.csv"), "keep me");
    ::chmod(Dir.Path("old.csv").c_str(), 0644);
    const CliRun refused = exportTo({"-o", "old.csv"});
    EXPECT_EQ(refused.Exit, 1);
    EXPECT_TRUE(OneErrorLine(refused, "old.csv already exists (--force replaces it)"));
    EXPECT_EQ(ReadText(Dir.Path("old.csv")), "keep me");
    EXPECT_EQ(ModeOf(Dir.Path("old.csv")), 0644u);

    const CliRun forced = exportTo({"-o", "old.csv", "--force"});
    EXPECT_EQ(forced.Exit, 0) << forced.Err;
    EXPECT_EQ(ReadText(Dir.Path("old.csv")), expected);
    // The file had 0644 before. Writing new content into the existing file would have kept that
    // mode, so --force has to set the permissions as well as the content.
    EXPECT_EQ(ModeOf(Dir.Path("old.csv")), 0600u); // plaintext is never left readable to others

    // A dangling link is an existing name too: nothing is made where it points.
    std::filesystem::create_symlink(Dir.Path("elsewhere.csv"), Dir.Path("link.csv"));
    // An ordinary open that creates files follows a dangling link and makes its target. The
    // refusal has to treat the link itself as the existing name, which a test for the target's
    // existence would miss.
    const CliRun linked = exportTo({"-o", "link.csv"});
    EXPECT_EQ(linked.Exit, 1);
    // exists follows links, so this asks about the target.
    EXPECT_FALSE(std::filesystem::exists(Dir.Path("elsewhere.csv")));
}

TEST_F(CliCommands, ImportRefusesBadRowsAndWritesNothing) {
    const std::string file = Copy("out_of_order.dat");
    const std::string before = ReadText(file);
    const std::string header = "Group,Title,Username,Password,URL,Notes\r\n";
    struct Case {
        std::string Rows;
        std::string Err;
        std::string Then = {}; // a second refused row, when there is one
    };
    const Case cases[] = {
        {"G,ok,,,,\r\nG,_bad,,,,\r\n",
         "line 3: the account name (Title) must start with a letter A-Z, a-z or a digit 0-9"},
        {"G,beta,,,,\r\n", "line 2: an account named \"beta\" is already in the file"},
        {"G,new,,,,\r\n\"G\",\"two\nlines\",,,,\r\nG,_new,,,,\r\n",
         "line 3: the Title holds a line break",
         "line 5: the account name (Title) must start with a letter A-Z, a-z or a digit 0-9"},
        {"G,new,,,,\r\nG,\"x\",\"multi\nline\",,,\r\n", "line 3: the Username holds a line break"},
        {"G,new,,,,\r\nG,other,,,,\"a\r\nb\"\r\nG,_new,,,,\r\n",
         "line 5: the account name (Title) must start with a letter"},
        {"G," + std::string(32, 'L') + ",,,,\r\n", "line 2: the Title is 32 characters long"},
        {"G,ok,,," + std::string(1, 'u') + ",\r\n", "line 2: the URL is not empty"},
        {"G,ok,,,,\"" + std::string(254, 'n') + "\n\"\r\n",
         "line 2: the Notes are 256 characters long in Windows-1252 (a line break counts as 2)"},
        {"G,\u4e2d,,,,\r\n", "line 2: the Title holds U+4E2D, which Windows-1252 cannot hold"},
        {"G,ok,,\u4e2d,,\r\n",
         "line 2: the Password holds a character that Windows-1252 cannot hold"},
        {"G,ok,,,,\"unclosed\r\n", "line 2: a quoted field is not closed"},
    };
    WriteText(Dir.Path("rows.csv"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Err);
        WriteText(Dir.Path("rows.csv"), header + c.Rows);
        const CliRun run = Run({"import", "--format", "csv", "rows.csv"}, "Sesame\n");
        EXPECT_EQ(run.Exit, 1);
        // The form of the error depends on the count. A single refused row gives one line that
        // also says nothing was imported; two give a line each and then a summary with the number.
        if (c.Then.empty()) {
            EXPECT_TRUE(OneErrorLine(run, "rows.csv, " + c.Err));
            EXPECT_THAT(run.Err, HasSubstr("nothing was imported"));
        } else {
            EXPECT_EQ(run.Err, "wardlock-cli: rows.csv, " + c.Err + "\nwardlock-cli: rows.csv, " +
                                   c.Then +
                                   "\nwardlock-cli: rows.csv: 2 rows refused; nothing was "
                                   "imported\n");
        }
        EXPECT_EQ(ReadText(file), before);
        EXPECT_EQ(Listing(Dir.Dir()), (std::vector<std::string>{"pass.dat", "rows.csv"}));
    }
}

// The rows are checked before the master password is asked for: here none is given.
TEST_F(CliCommands, ImportChecksTheRowsBeforeThePassword) {
    Copy("out_of_order.dat");
    WriteText(Dir.Path("rows.csv"), "Title,Notes\r\nok,\r\n_bad,\r\n");
    // The input is empty, so a tool that asked for the password first would fail with "no password
    // was given" and never reach the row. The file also shows that Title and Notes are enough as
    // columns.
    const CliRun run = Run({"import", "--format", "csv", "rows.csv"}, "");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "wardlock-cli: rows.csv, line 3: the account name (Title) must start with a "
                       "letter A-Z, a-z or a digit 0-9; nothing was imported\n");
}

// A row whose name the file holds: refused by default, or skipped, put in place
// of the file's entries of that name, or added beside them.
TEST_F(CliCommands, ImportMeetsTheNamesOfTheFileAsAsked) {
    const std::vector<TPassListEntry> held = {MakeEntry("Bank", "b"), MakeEntry("Mail", "old")};
    // Two of the three rows have the same name, so the cases also show how rows of one import
    // treat each other.
    WriteText(Dir.Path("rows.csv"), "Title,Username\r\nMail,new\r\nZed,z\r\nMail,newer\r\n");
    struct Case {
        std::vector<std::string> Option;
        int Exit;
        std::string Out;
        Entries After;
    };
    const Entries before = {{"Bank", "b"}, {"Mail", "old"}};
    // With skip, both Mail rows are dropped and Zed alone is added. With replace, the one held
    // Mail goes and all three rows come in: the second Mail row does not replace the first, it
    // stands behind it. With both, three are added, and the two of them that are named Mail count
    // as sharing a name. The order of equal names is the held entry first, then the rows as the
    // CSV has them.
    const Case cases[] = {
        {{}, 1, "", before},
        {{"--existing=refuse"}, 1, "", before},
        {{"--existing=skip"},
         0,
         "1 entry added to pass.dat; 2 rows skipped, their names already in pass.dat\n",
         {{"Bank", "b"}, {"Mail", "old"}, {"Zed", "z"}}},
        {{"--existing", "replace"},
         0,
         "3 entries added to pass.dat in place of 1 entry of the same names\n",
         {{"Bank", "b"}, {"Mail", "new"}, {"Mail", "newer"}, {"Zed", "z"}}},
        {{"--existing=both"},
         0,
         "3 entries added to pass.dat; 2 entries share their names with one already there "
         "(--nth tells them apart)\n",
         {{"Bank", "b"}, {"Mail", "old"}, {"Mail", "new"}, {"Mail", "newer"}, {"Zed", "z"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Option));
        // The file is sealed anew for each case, because the successful imports change it.
        SaveEntries(Dir.Path("pass.dat"), "Sesame", held);
        std::vector<std::string> args = {"import", "--format", "csv", "rows.csv"};
        args.insert(args.end(), c.Option.begin(), c.Option.end());
        const CliRun run = Run(args, "Sesame\n");
        EXPECT_EQ(run.Exit, c.Exit) << run.Err;
        EXPECT_EQ(run.Out, c.Out);
        if (c.Exit != 0) {
            EXPECT_EQ(run.Err, "wardlock-cli: rows.csv, line 2: an account named \"Mail\" is "
                               "already in the file (--existing=skip, replace or both says what to "
                               "do with it)\n"
                               "wardlock-cli: rows.csv, line 4: an account named \"Mail\" is "
                               "already in the file (--existing=skip, replace or both says what to "
                               "do with it)\n"
                               "wardlock-cli: rows.csv: 2 rows refused; nothing was imported\n");
        }
        EXPECT_EQ(ReadBack(Dir.Path("pass.dat"), "Sesame"), c.After);
    }
    // An unknown value is a usage error found from the command line, so no password is needed to
    // get there.
    const CliRun unknown = Run({"import", "--format", "csv", "rows.csv", "--existing=keep"}, "");
    EXPECT_EQ(unknown.Exit, 2);
    EXPECT_THAT(unknown.Err, HasSubstr("unknown value \"keep\" for --existing (refuse, skip, "
                                       "replace or both)"));
}

// --existing=replace puts each row where an edit would put it: behind the
// entries of equal key that stay, every entry of the name taken out.
TEST_F(CliCommands, ImportReplacePutsRowsWhereAnEditWould) {
    struct Case {
        const char* What;
        std::vector<TPassListEntry> Held;
        std::string Rows;
        std::string Out;
        Entries After;
    };
    // In the first case "Mail" and "MAIL" have equal keys. The old Mail is taken out and the new
    // one goes behind MAIL; overwriting it in place would have left it in front. In the second
    // case both entries named Mail go though there is one row, so the message counts 1 added and 2
    // replaced.
    const Case cases[] = {
        {"behind an equal key",
         {MakeEntry("Mail", "old"), MakeEntry("MAIL", "x"), MakeEntry("zoo")},
         "Title,Username\r\nMail,new\r\n",
         "1 entry added to pass.dat in place of 1 entry of the same names\n",
         {{"MAIL", "x"}, {"Mail", "new"}, {"zoo"}}},
        {"two entries of the name, one row",
         {MakeEntry("Mail", "1"), MakeEntry("Mail", "2"), MakeEntry("zoo")},
         "Title,Username\r\nMail,new\r\n",
         "1 entry added to pass.dat in place of 2 entries of the same names\n",
         {{"Mail", "new"}, {"zoo"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        SaveEntries(Dir.Path("pass.dat"), "Sesame", c.Held);
        WriteText(Dir.Path("rows.csv"), c.Rows);
        const CliRun run =
            Run({"import", "--format", "csv", "rows.csv", "--existing=replace"}, "Sesame\n");
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(ReadBack(Dir.Path("pass.dat"), "Sesame"), c.After);
    }
}

// --dry-run reads and checks as the import does, says what it would add, and
// writes nothing; every refused row is named, beyond the listed ones counted.
TEST_F(CliCommands, ImportDryRunChecksAndWritesNothing) {
    const std::string file = Copy("header_only.dat");
    const std::string before = ReadText(file);
    WriteText(Dir.Path("rows.csv"), "Group,Title,Notes\r\n"
                                    "Passwords/Work,Bank,pin\r\n"
                                    "Passwords/Recycle Bin,Old,\r\n"
                                    "Passwords,Mail,\r\n");
    // The password is needed here too: a dry run opens the data file and checks against its names,
    // and differs from an import in not writing.
    const CliRun dry = Run({"import", "--format", "csv", "--dry-run", "rows.csv"}, "Sesame\n");
    ASSERT_EQ(dry.Exit, 0) << dry.Err;
    // Of three rows the one in the Recycle Bin is left out. "Passwords/Work" leaves "Work" to keep
    // in the notes, while "Passwords" alone leaves nothing, so one entry keeps its group.
    EXPECT_EQ(dry.Out, "2 entries would be added to pass.dat; 1 row of the Recycle Bin skipped; 1 "
                       "entry keeps its group as the last line of the notes; nothing was written "
                       "(--dry-run)\n");
    EXPECT_EQ(ReadText(file), before);
    // The same command without the switch must come to the same counts, which is what makes the
    // dry run a forecast of it.
    const CliRun real = Run({"import", "--format", "csv", "rows.csv"}, "Sesame\n");
    ASSERT_EQ(real.Exit, 0) << real.Err;
    EXPECT_EQ(real.Out, "2 entries added to pass.dat; 1 row of the Recycle Bin skipped; 1 entry "
                        "keeps its group as the last line of the notes\n");
    // The notes "pin" get CR LF and "Group: Work" appended. Mail has no such line.
    EXPECT_EQ(ReadBack(file, "Sesame"),
              (Entries{{"Bank", "", "", "pin\r\nGroup: Work"}, {"Mail"}}));

    std::string bad = "Title\n";
    for (int i = 0; i < 120; ++i) {
        bad += "_" + std::to_string(i) + "\n";
    }
    WriteText(Dir.Path("rows.csv"), bad);
    // The import above changed the file, so its first bytes are put back before the refused run is
    // compared with them.
    WriteText(file, before);
    const CliRun refused = Run({"import", "--format", "csv", "--dry-run", "rows.csv"}, "Sesame\n");
    EXPECT_EQ(refused.Exit, 1);
    EXPECT_THAT(refused.Err, StartsWith("wardlock-cli: rows.csv, line 2: the account name (Title) "
                                        "must start with a letter"));
    EXPECT_THAT(refused.Err, EndsWith("\nwardlock-cli: rows.csv: 120 rows refused (20 more "
                                      "reasons not listed); nothing was imported\n"));
    EXPECT_EQ(std::count(refused.Err.begin(), refused.Err.end(), '\n'), 101);
    EXPECT_EQ(ReadText(file), before);
    // Only import takes it.
    EXPECT_EQ(Run({"export", "--format", "csv", "--dry-run"}, "Sesame\n").Exit, 2);
}

TEST_F(CliCommands, ImportAddsRowsInAccountOrder) {
    SaveEntries(Dir.Path("pass.dat"), "Sesame", {MakeEntry("Mail", "me"), MakeEntry("zoo")});
    // Excel-style: a byte order mark, LF line ends, columns in another order.
    WriteText(Dir.Path("rows.csv"), "\xEF\xBB\xBFTitle,Notes,Password,Username,URL,Group\n"
                                    "mail,\"one\ntwo\",s3cret,you,,Other\n"
                                    "\n"
                                    "Caf\u00e9 " +
                                        std::string(26, '\xC3') + ",,,,,\n");
    // 26 lone lead bytes are not UTF-8: that row is refused before any is added.
    CliRun run = Run({"import", "--format", "csv", "rows.csv"}, "Sesame\n");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(OneErrorLine(run, "line 5: the Title is not valid UTF-8"));

    // The accented e takes two bytes in UTF-8, so this name is 32 bytes in the CSV and 31 in the
    // data file. It is accepted, which shows that the width is measured after conversion.
    const std::string name31 = "Caf\u00e9" + std::string(27, 'x'); // 31 bytes in Windows-1252
    WriteText(Dir.Path("rows.csv"), "\xEF\xBB\xBFTitle,Notes,Password,Username,URL,Group\n"
                                    "mail,\"one\ntwo\",s3cret,you,,Other\n"
                                    "\n" +
                                        name31 + ",,,,,\n");
    run = Run({"import", "--format", "csv", "rows.csv"}, "Sesame\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, "2 entries added to pass.dat\n");
    // The LF within the notes is stored as CR LF. The rows are sorted in among the held entries,
    // with "mail" behind "Mail", whose key is equal.
    EXPECT_EQ(ReadBack(Dir.Path("pass.dat"), "Sesame"),
              (Entries{{"Caf\xE9" + std::string(27, 'x')},
                       {"Mail", "me"},
                       {"mail", "you", "s3cret", "one\r\ntwo"},
                       {"zoo"}}));
}

TEST_F(CliCommands, PasswdReplacesTheMasterPassword) {
    const std::string file = Copy("out_of_order.dat");
    // The listing is taken before the change, so that the one under the new password can be
    // compared with it.
    const std::string names = Run({"list"}, "Sesame\n").Out;
    const CliRun changed = Run({"passwd"}, "Sesame\nabc\nabc\n");
    ASSERT_EQ(changed.Exit, 0) << changed.Err;
    // The new key's estimate with the summary, and a warning: a guesser finds "abc" at once.
    EXPECT_EQ(changed.Out, "pass.dat is sealed under the new master password\n"
                           "master password key (its first 7 characters): 2 bits, poor\n");
    // A poor password is a warning and not a refusal: the exit status is 0, and the text goes to
    // the error stream while the summary stays on standard output.
    EXPECT_TRUE(OneErrorLine(changed, "the new master password is weak: the 7 characters that "
                                      "make its key are easy to guess"));
    // The entries are sealed anew in place of the old blocks, so the number of blocks and the size
    // of the file stay the same.
    EXPECT_EQ(std::filesystem::file_size(file),
              std::filesystem::file_size(FixturePath("out_of_order.dat")));

    EXPECT_EQ(Run({"list"}, "abc\n").Out, names);
    const CliRun old = Run({"list"}, "Sesame\n");
    EXPECT_EQ(old.Exit, 1);
    EXPECT_TRUE(OneErrorLine(old, "wrong master password"));
    // The short password is padded as the dialogs pad it: the store opens it the same way.
    EXPECT_EQ(ReadBack(file, "abc").size(), 10u);

    // A typed password is UTF-8; the dialogs hand on Windows-1252 bytes, and so must this.
    ASSERT_EQ(Run({"passwd"}, "abc\nn\u00e9w\nn\u00e9w\n").Exit, 0);
    // The typed name of four UTF-8 bytes becomes the three bytes n, E9, w. The store is given
    // those directly; had the tool sealed under the UTF-8 bytes, this would not open.
    EXPECT_EQ(ReadBack(file, "n\xE9w").size(), 10u);
    EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.dat"});
}

TEST_F(CliCommands, NoSecretIsPrintedButByShow) {
    const std::string master = "Master-Secret-42";
    const std::string secret = "Entry-Secret-99";
    SaveEntries(Dir.Path("pass.dat"), master, {MakeEntry("Bank", "jo", secret, "notes")});
    WriteText(Dir.Path("rows.csv"), "Group,Title,Username,Password,URL,Notes\r\n"
                                    "G,Other,u," +
                                        secret + "\u4e2d,,n\r\n");
    // Covers the ways a secret could slip into a message: a wrong password that is itself a
    // secret, a CSV row refused because of its password, a new password repeated wrongly and one
    // that is too long. The runs share one file, and both passwd runs fail, so the master password
    // stays valid for the ones after them.
    const std::vector<std::pair<std::vector<std::string>, std::string>> runs = {
        {{"list"}, master + "\n"},
        {{"check"}, master + "\n"},
        {{"list"}, secret + "\n"},
        {{"export", "--format", "csv", "-o", "out.csv"}, master + "\n"},
        {{"import", "--format", "csv", "rows.csv"}, master + "\n"},
        {{"passwd"}, master + "\n" + secret + "\nother\n"},
        {{"passwd"}, master + "\n" + std::string(40, 'x') + "\n"},
        {{"show", "Bank"}, secret + "\n"},
        {{"show", "Bank"}, master + "\n"}, // PROTECTED without -s
    };
    for (const auto& [args, input] : runs) {
        SCOPED_TRACE(args[0]);
        const CliRun run = Run(args, input);
        // Each string is looked for in both streams, whatever the run's exit status.
        for (const std::string& s : {master, secret, std::string(40, 'x')}) {
            EXPECT_EQ(run.Out.find(s), std::string::npos);
            EXPECT_EQ(run.Err.find(s), std::string::npos);
        }
    }
    // Shows that the search above can find something: the same command does print the secret once
    // -s asks for it.
    EXPECT_THAT(Run({"show", "Bank", "-s"}, master + "\n").Out, HasSubstr(secret)); // asked for
    // -a prints the bare value and a line end, without label or PROTECTED; naming the field counts
    // as asking, so -s is not needed.
    EXPECT_EQ(Run({"show", "Bank", "-a", "password"}, master + "\n").Out, secret + "\n");
}

TEST_F(CliCommands, CoreDumpsAreOff) {
    Copy("header_only.dat");
    int input[2];
    // The pipe holds the tool at its password prompt while the test looks at the running process.
    // Run would be of no use here, as it gives a result after the tool has ended.
    ASSERT_EQ(::pipe(input), 0);
    const pid_t pid = ::fork();
    // The child leaves through exec or _exit, never by returning, so it cannot go on to run the
    // remaining tests as a second test process. It closes its copy of the write end, for otherwise
    // its own input would never reach an end.
    if (pid == 0) {
        ::dup2(input[0], 0);
        ::close(input[1]);
        if (::chdir(Dir.Dir().c_str()) != 0) {
            ::_exit(126);
        }
        ::execl(WARDLOCK_CLI, WARDLOCK_CLI, "list", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    // The tool waits for its password; by then it has set its limits.
    const auto coreLimits = [pid] {
        // Linux lists the limits of a process here, one a line. If the file cannot be read yet or
        // has no such line, the result is "none" and the loop below tries again.
        std::istringstream limits(ReadText("/proc/" + std::to_string(pid) + "/limits"));
        for (std::string line; std::getline(limits, line);) {
            if (line.starts_with("Max core file size")) {
                // "Max core file size" is 18 characters long, so what remains starts with the soft
                // and the hard limit, followed by the unit. Both must be 0: with a hard limit
                // above that, the process could raise the soft one again.
                std::istringstream values(line.substr(18));
                std::string soft, hard;
                values >> soft >> hard;
                return soft + " " + hard;
            }
        }
        return std::string("none");
    };
    std::string limits;
    // The child needs time to start and set its limits, so they are read up to 500 times, 10 ms
    // apart, about five seconds at most. A fast start ends the loop at once.
    for (int tries = 0; tries < 500 && limits != "0 0"; ++tries) {
        ::usleep(10000);
        limits = coreLimits();
    }
    EXPECT_EQ(limits, "0 0");
    // A file-size limit makes an export fail with its reason instead of killing the tool.
    std::istringstream procStatus(ReadText("/proc/" + std::to_string(pid) + "/status"));
    bool fileSizeIgnored = false;
    for (std::string line; std::getline(procStatus, line);) {
        if (line.starts_with("SigIgn:")) {
            // SigIgn is a mask in hexadecimal in which signal n has bit n - 1. Where SIGXFSZ is
            // 25, that is bit 24, the value 0x1000000. The process has to be alive for this, so it
            // comes before the pipe is closed.
            fileSizeIgnored =
                ((std::stoull(line.substr(7), nullptr, 16) >> (SIGXFSZ - 1)) & 1u) != 0;
        }
    }
    EXPECT_TRUE(fileSizeIgnored);
    ::close(input[1]);
    // Closing the last write end gives the tool the end of its input, on which it stops. Without
    // that waitpid would block for good; with it the child is also cleared from the process table.
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// The export of another manager, written by hand from its column list: its
// header adds "TOTP","Icon","Last Modified","Created" to the six columns.
TEST_F(CliCommands, ImportTakesTheOtherManagersExport) {
    const std::string file = Copy("header_only.dat");
    const std::string before = ReadText(file);
    std::filesystem::copy_file(TestDataPath("cli/other_manager.csv"), Dir.Path("other.csv"));
    std::filesystem::copy_file(TestDataPath("cli/other_manager_totp.csv"), Dir.Path("totp.csv"));

    // Without --url-to-notes the row with a URL is refused by its line (a quoted
    // line break before it counts).
    const CliRun refused = Run({"import", "--format", "csv", "other.csv"}, "Sesame\n");
    // Without --url-to-notes the whole import stops at the row with a URL, including the rows
    // before it, and the data file keeps its bytes for the next two runs.
    EXPECT_EQ(refused.Exit, 1);
    EXPECT_TRUE(OneErrorLine(refused,
                             "other.csv, line 5: the URL is not empty, and Wardlock entries "
                             "have no URL (--url-to-notes keeps it in the notes); nothing "
                             "was imported"));
    EXPECT_EQ(ReadText(file), before);

    // A one-time-password secret is one Wardlock cannot keep.
    const CliRun totp =
        Run({"import", "--format", "csv", "--url-to-notes", "totp.csv"}, "Sesame\n");
    // --url-to-notes is given here, so the TOTP column alone causes the refusal: no option moves
    // that value into the notes.
    EXPECT_EQ(totp.Exit, 1);
    EXPECT_TRUE(OneErrorLine(totp,
                             "totp.csv, line 2: the TOTP is not empty, and Wardlock entries have "
                             "no TOTP; nothing was imported"));
    EXPECT_EQ(ReadText(file), before);

    const CliRun imported =
        Run({"import", "--format", "csv", "--url-to-notes", "other.csv"}, "Sesame\n");
    ASSERT_EQ(imported.Exit, 0) << imported.Err;
    EXPECT_EQ(imported.Out, "3 entries added to pass.dat; 1 entry keeps its group as the last "
                            "line of the notes\n");
    // Forum has nothing in its notes but the URL line. Mail keeps its two lines and gets its group
    // as a third, and its quoted LF is stored as CR LF. Bank's group leaves no line.
    EXPECT_EQ(ReadBack(file, "Sesame"),
              (Entries{{"Bank", "jo", "s3cret", "PIN 1234"},
                       {"Forum", "jo_f", "", "URL: https://forum.example.org/login"},
                       {"Mail", "jo@example.org", "m@il pass", "two\r\nlines\r\nGroup: Mail"}}));
}

TEST_F(CliCommands, UrlToNotesKeepsTheUrlAsTheLastLine) {
    const std::string header = "Title,Username,Password,URL,Notes,Group\r\n";
    struct Case {
        std::string Row;
        std::string Notes; // empty: refused
    };
    const std::string url = "https://a.example/" + std::string(20, 'p');
    // The URL is 18 + 20 = 38 characters. With 255 - 2 - 5 - 38 = 210 letters of notes, the CR LF
    // and "URL: " make exactly 255, and one letter more is refused. Empty notes get no line break
    // in front of the URL, and notes that already end in one do not get a second.
    const Case cases[] = {
        {"A,,," + url + ",,G", "URL: " + url},
        {"A,,," + url + ",\"one\ntwo\",G", "one\r\ntwo\r\nURL: " + url},
        {"A,,," + url + ",\"ends\n\",G", "ends\r\nURL: " + url},
        {"A,,," + url + "," + std::string(255 - 2 - 5 - url.size(), 'n') + ",G",
         std::string(255 - 2 - 5 - url.size(), 'n') + "\r\nURL: " + url}, // 255 exactly
        {"A,,," + url + "," + std::string(256 - 2 - 5 - url.size(), 'n') + ",G", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Row);
        SaveEntries(Dir.Path("pass.dat"), "Sesame", {});
        WriteText(Dir.Path("rows.csv"), header + "B,,,,,G\r\n" + c.Row + "\r\n");
        const CliRun run =
            Run({"import", "--format", "csv", "rows.csv", "--url-to-notes"}, "Sesame\n");
        if (c.Notes.empty()) {
            EXPECT_EQ(run.Exit, 1);
            EXPECT_TRUE(OneErrorLine(run, "rows.csv, line 3: the Notes with the URL as their last "
                                          "line would be longer than 255 characters"));
            EXPECT_EQ(ReadBack(Dir.Path("pass.dat"), "Sesame"), Entries{});
        } else {
            ASSERT_EQ(run.Exit, 0) << run.Err;
            // A stands before B though its row came second, since imported rows are sorted into
            // account order.
            EXPECT_EQ(ReadBack(Dir.Path("pass.dat"), "Sesame"),
                      (Entries{{"A", "", "", c.Notes}, {"B"}}));
        }
    }
    // Only import takes it.
    EXPECT_EQ(Run({"export", "--format", "csv", "--url-to-notes"}, "Sesame\n").Exit, 2);
}

// The window cannot type control characters, so an import takes none either:
// in the notes only tab and line breaks.
TEST_F(CliCommands, ImportRefusesControlCharacters) {
    const std::string file = Copy("header_only.dat");
    const std::string before = ReadText(file);
    const std::string header = "Group,Title,Username,Password,URL,Notes\r\n";
    struct Case {
        std::string Rows;
        std::string Err; // empty: imported
    };
    // For the title the message names the code point, for the user name and the password it does
    // not. U+0090 is a control character above ASCII and is refused like the ones below it. The
    // last case holds what the notes may contain: a tab, a CR LF and a lone CR.
    const Case cases[] = {
        {"G,ok,,,,\r\nG,\"Esc\x1b[31m\",,,,\r\n",
         "line 3: the Title holds the control character U+001B"},
        {"G,ok,\"tab\there\",,,\r\n", "line 2: the Username holds a control character"},
        {"G,ok,,pw\x7f,,\r\n", "line 2: the Password holds a control character"},
        {"G,ok,,\"c1\u0090\",,\r\n", "line 2: the Password holds a control character"},
        {"G,ok,,,,\"ring\x07\"\r\n",
         "line 2: the Notes hold a control character other than tab and line breaks"},
        {"G,ok,,,,\"a\tb\r\nc\rd\"\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Rows);
        // Starts each case from the same empty list, so a successful import cannot add to the next
        // case's result.
        WriteText(file, before);
        WriteText(Dir.Path("rows.csv"), header + c.Rows);
        const CliRun run = Run({"import", "--format", "csv", "rows.csv"}, "Sesame\n");
        if (c.Err.empty()) {
            EXPECT_EQ(run.Exit, 0) << run.Err;
            // The lone CR between c and d counts as a line break and is stored as CR LF; the tab
            // stays as it is.
            EXPECT_EQ(ReadBack(file, "Sesame"), (Entries{{"ok", "", "", "a\tb\r\nc\r\nd"}}));
        } else {
            EXPECT_EQ(run.Exit, 1);
            // The error line is escaped even here: no control character reaches the terminal.
            EXPECT_TRUE(OneErrorLine(run, "rows.csv, " + c.Err));
            EXPECT_EQ(ReadText(file), before);
        }
    }
}

} // namespace
