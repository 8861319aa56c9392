// The command line read through the option and command tables: what each
// option sets wherever it stands, and the usage errors, each with its words.

#include "arguments.h"
#include "clipboard.h"
#include "file_versions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Checks ParseArguments inside the test process, without running the tool. Two tables hold command
// lines as lists of words, and one parameterized test reads the rows of both: an empty Error means
// the line must parse, after which Holds inspects the fields it set, while a non-empty Error must
// occur within the reported message. Two instantiations feed the tables to that test, so a new
// case needs just a row. A separate test holds the usage text against the command names and
// against the constants for its limits.
struct ParseCase {
    const char* Name;
    // The views point into string literals, which live as long as the program, so copies of a case
    // that GoogleTest keeps stay valid. A row that built its argument as a temporary std::string
    // would leave a view on freed memory.
    std::vector<std::string_view> Args;
    std::string Error; // a part of the usage error; empty when the line is right
    // Called only after a successful parse. The default accepts whatever was parsed, which lets
    // the rows of UsageErrors end after their third member.
    std::function<bool(const CliArguments&)> Holds = [](const CliArguments&) { return true; };
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failed case would be shown as the raw bytes of the struct, and the row could not be told from
// its output.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.Name;
}

// Holds no state of its own: the base class supplies GetParam, and a new object is made for each
// row, so no row can depend on one before it.
class ParseArgumentsTable : public ::testing::TestWithParam<ParseCase> {};

// The branch is taken from the row's Error and not from the table it stands in, so a row put in
// the wrong table is still judged correctly.
TEST_P(ParseArgumentsTable, ReadsAsTheTablesSay) {
    const ParseCase& c = GetParam();
    const ParsedArguments parsed = ParseArguments(c.Args);
    if (c.Error.empty()) {
        // ASSERT ends the case here, so Holds never looks at the fields of a line that was
        // refused, which would add a second and misleading failure to the first.
        ASSERT_TRUE(parsed.Ok) << parsed.Error;
        EXPECT_TRUE(c.Holds(parsed.Arguments));
    } else {
        EXPECT_FALSE(parsed.Ok);
        // A part of the message is enough, so a row can give just the words that tell its error
        // from others. The option is quoted in the spelling that was typed: with -f first and
        // --file second, the message names --file.
        EXPECT_THAT(parsed.Error, ::testing::HasSubstr(c.Error));
    }
}

// Lines that must parse. Several come in pairs that differ only in where an option stands or in
// how its value is attached, such as "--generate 12" and "--generate=12", and both members of a
// pair must set the same fields.
const ParseCase Accepted[] = {
    {"-f before the command",
     {"-f", "other.dat", "list"},
     "",
     [](const CliArguments& a) { return a.Command == CliCommand::List && a.File == "other.dat"; }},
    {"-f after the command",
     {"list", "-f", "other.dat"},
     "",
     [](const CliArguments& a) { return a.File == "other.dat"; }},
    {"--file=FILE at the end",
     {"show", "Mail", "--file=x.dat"},
     "",
     [](const CliArguments& a) { return a.File == "x.dat" && a.Account == "Mail"; }},
    {"--file FILE between arguments",
     {"show", "--file", "x.dat", "Mail"},
     "",
     [](const CliArguments& a) { return a.File == "x.dat" && a.Account == "Mail"; }},
    {"without -f: pass.dat",
     {"list"},
     "",
     [](const CliArguments& a) { return a.File == "pass.dat"; }},
    {"--generate alone: the default length",
     {"add", "X", "--generate"},
     "",
     [](const CliArguments& a) {
         // Length is filled even though none was typed. The value of --generate is optional: "12"
         // after it is taken as a length, while "X" after it, as in a later row, stays the ACCOUNT
         // and the default length applies.
         return a.Generate && a.Length == DefaultGeneratedLength && a.Account == "X";
     }},
    {"--generate LEN",
     {"add", "X", "--generate", "12"},
     "",
     [](const CliArguments& a) { return a.Generate && a.Length == 12; }},
    {"--generate=LEN is the same length",
     {"add", "X", "--generate=12"},
     "",
     [](const CliArguments& a) { return a.Generate && a.Length == 12; }},
    {"--generate=31, the longest",
     {"add", "X", "--generate=31"},
     "",
     [](const CliArguments& a) { return a.Length == MaxGeneratedLength; }},
    {"--generate takes no name for a number",
     {"add", "--generate", "X"},
     "",
     [](const CliArguments& a) { return a.Length == DefaultGeneratedLength && a.Account == "X"; }},
    {"--format=csv",
     {"export", "--format=csv"},
     "",
     [](const CliArguments& a) { return a.Format == FileFormat::Csv && a.ToStandardOutput(); }},
    {"-o and --force",
     {"export", "--force", "--format", "xml", "-o", "out.xml"},
     "",
     [](const CliArguments& a) {
         // Here --force stands before the -o it depends on. The rule that --force needs -o OUT can
         // therefore be applied only once the whole line has been read; applied while reading from
         // left to right, it would refuse this line.
         return a.Format == FileFormat::Xml && a.Output == "out.xml" && a.Force;
     }},
    {"after -- a name may begin with a dash",
     {"show", "--", "-odd"},
     "",
     [](const CliArguments& a) { return a.Account == "-odd"; }},
    {"a second -- is a name",
     {"rm", "--yes", "--", "--"},
     "",
     [](const CliArguments& a) { return a.Account == "--" && a.Yes; }},
    {"-u takes a value that begins with a dash",
     {"edit", "M", "-u", "-x-"},
     "",
     [](const CliArguments& a) { return a.Username == "-x-"; }},
    {"--notes= takes an empty value",
     {"edit", "M", "--notes="},
     "",
     [](const CliArguments& a) { return a.Notes == ""; }},
    {"an empty ACCOUNT for add is left to the name rule",
     {"add", ""},
     "",
     [](const CliArguments& a) { return a.Account.empty(); }},
    {"--help anywhere",
     {"rm", "--yes=no", "--help"},
     "",
     [](const CliArguments& a) { return a.Command == CliCommand::Help; }},
    {"-L",
     {"generate", "-L", "7", "--no-symbols"},
     "",
     [](const CliArguments& a) { return a.Length == 7 && a.NoSymbols; }},
    {"init", {"init"}, "", [](const CliArguments& a) { return a.Command == CliCommand::Init; }},
    {"init -f FILE",
     {"init", "-f", "new.dat"},
     "",
     [](const CliArguments& a) { return a.Command == CliCommand::Init && a.File == "new.dat"; }},
    {"--nth N",
     {"rm", "T", "--nth", "2", "--yes"},
     "",
     [](const CliArguments& a) { return a.Nth == 2 && a.Account == "T"; }},
    {"--nth=N before the command",
     {"--nth=3", "edit", "T", "-u", "x"},
     "",
     [](const CliArguments& a) { return a.Command == CliCommand::Edit && a.Nth == 3; }},
    {"without --nth: none picked",
     {"show", "T"},
     "",
     [](const CliArguments& a) { return a.Nth == 0 && !a.ShowProtected; }},
    {"-s", {"show", "T", "-s"}, "", [](const CliArguments& a) { return a.ShowProtected; }},
    {"--show-protected",
     {"show", "--show-protected", "T"},
     "",
     [](const CliArguments& a) { return a.ShowProtected; }},
    {"--password-fd N",
     {"list", "--password-fd", "3"},
     "",
     [](const CliArguments& a) { return a.PasswordFd == 3; }},
    {"without --password-fd: standard input",
     {"list"},
     "",
     [](const CliArguments& a) { return a.PasswordFd == StandardInput; }},
    {"-o - is standard output",
     {"export", "--format", "csv", "-o", "-"},
     "",
     [](const CliArguments& a) { return a.ToStandardOutput(); }},
    {"merge: every copy beside the file",
     {"merge"},
     "",
     [](const CliArguments& a) {
         // No file name is a valid line for merge and leaves Copies empty, unlike show or restore,
         // where a missing argument is a usage error. The two switches must be off unless they are
         // given.
         return a.Command == CliCommand::Merge && a.Copies.empty() && !a.DryRun && !a.Keep;
     }},
    {"merge of the files named, options among them",
     {"merge", "a.dat", "--keep", "b (1).dat", "--dry-run", "--", "-c.dat"},
     "",
     [](const CliArguments& a) {
         // The names keep the order they were typed in, with the options between them taken out.
         // After "--" the word "-c.dat" is a name and no longer an option.
         return a.Copies == std::vector<std::string>{"a.dat", "b (1).dat", "-c.dat"} && a.Keep &&
                a.DryRun;
     }},
    {"versions of another file",
     {"versions", "-f", "other.dat"},
     "",
     [](const CliArguments& a) {
         return a.Command == CliCommand::Versions && a.File == "other.dat";
     }},
    {"restore N without asking",
     {"restore", "--yes", "3"},
     "",
     [](const CliArguments& a) {
         // Version stays text, hence the comparison with "3" and not 3. The parser has still
         // checked its range: the other table has "0" and "two" refused with "N from 1 to 100".
         return a.Command == CliCommand::Restore && a.Version == "3" && a.Yes;
     }},
    {"show -a repeated: each field in the order given",
     {"show", "M", "-a", "username", "-a", "password", "-a", "username"},
     "",
     [](const CliArguments& a) {
         // Fields is a sequence and not a set: three -a give three elements, with Username both
         // first and last. For clip a second -a is an error instead, as its row in the other table
         // shows.
         return a.Fields == std::vector<ShowField>{ShowField::Username, ShowField::Password,
                                                   ShowField::Username};
     }},
    {"-q before the command",
     {"-q", "add", "X"},
     "",
     [](const CliArguments& a) { return a.Quiet; }},
    {"--quiet for generate",
     {"generate", "--quiet"},
     "",
     [](const CliArguments& a) { return a.Quiet; }},
    {"edit --generate=LEN",
     {"edit", "M", "--generate=12"},
     "",
     [](const CliArguments& a) { return a.Generate && a.Length == 12 && !a.AskPassword; }},
    {"import - from standard input",
     {"import", "--format", "csv", "-"},
     "",
     [](const CliArguments& a) { return a.Input == StandardInputName; }},
    {"export --spreadsheet-safe",
     {"export", "--spreadsheet-safe", "--format", "csv"},
     "",
     [](const CliArguments& a) { return a.SpreadsheetSafe; }},
    {"help alone",
     {"help"},
     "",
     [](const CliArguments& a) { return a.Command == CliCommand::Help && a.HelpTopic.empty(); }},
    {"help COMMAND",
     {"help", "show"},
     "",
     [](const CliArguments& a) { return a.Command == CliCommand::Help && a.HelpTopic == "show"; }},
    {"-V", {"-V"}, "", [](const CliArguments& a) { return a.Command == CliCommand::Version; }},
};
// GoogleTest numbers these cases by their position, as in
// Accepted/ParseArgumentsTable.ReadsAsTheTablesSay/0, so a row inserted in the middle renumbers
// those behind it. The row's Name appears as the printed parameter.
INSTANTIATE_TEST_SUITE_P(Accepted, ParseArgumentsTable, ::testing::ValuesIn(Accepted));

// Lines that must be refused. Limits such as "1 to 31" are written out here, so these rows have to
// be changed along with MaxGeneratedLength. The long -L value has more digits than a 64-bit
// integer can hold and must end in the same range error, not wrap round to some accepted length.
// "--force" with "-o -" gets the message for a missing -o, since "-" means standard output and
// there is no file to replace.
const ParseCase UsageErrors[] = {
    {"nothing", {}, "no command given"},
    {"an unknown command", {"lst"}, "unknown command \"lst\""},
    {"an unknown option before the command", {"-x", "list"}, "unknown option \"-x\""},
    {"an option the command does not take", {"list", "--yes"}, "list does not take \"--yes\""},
    {"an unknown option after the command",
     {"show", "M", "--bogus"},
     "show does not take \"--bogus\""},
    {"--yes=no", {"rm", "Z", "--yes=no"}, "--yes takes no value"},
    {"--force=no",
     {"export", "--format", "csv", "-o", "x", "--force=no"},
     "--force takes no value"},
    {"--password=secret", {"edit", "M", "--password=secret"}, "--password takes no value"},
    {"--url-to-notes=1",
     {"import", "--format", "csv", "--url-to-notes=1", "in.csv"},
     "--url-to-notes takes no value"},
    {"--no-symbols=yes", {"generate", "--no-symbols=yes"}, "--no-symbols takes no value"},
    {"--generate= with nothing", {"add", "X", "--generate="}, "--generate needs a length"},
    {"--generate=abc", {"add", "X", "--generate=abc"}, "--generate takes a length from 1 to 31"},
    {"--generate=0", {"add", "X", "--generate=0"}, "--generate takes a length from 1 to 31"},
    {"--generate 32", {"add", "X", "--generate", "32"}, "--generate takes a length from 1 to 31"},
    {"-L 0", {"generate", "-L", "0"}, "-L takes a length from 1 to 31"},
    {"-L 99999999999999999999999",
     {"generate", "-L", "99999999999999999999999"},
     "-L takes a length from 1 to 31"},
    {"-f without FILE", {"-f"}, "-f needs a FILE"},
    {"-f with an empty FILE", {"list", "-f", ""}, "-f needs a FILE"},
    {"--file= empty", {"list", "--file="}, "--file needs a FILE"},
    {"-f twice", {"-f", "a", "list", "-f", "b"}, "-f is given twice"},
    {"-f and --file", {"-f", "a", "list", "--file", "b"}, "--file is given twice"},
    {"-u twice", {"edit", "M", "-u", "a", "-u", "b"}, "-u is given twice"},
    {"--generate twice", {"add", "X", "--generate", "--generate"}, "--generate is given twice"},
    {"a value missing at the end", {"edit", "M", "--rename"}, "--rename needs a value"},
    {"-o without a name", {"export", "--format", "csv", "-o"}, "-o needs a file name"},
    {"-o with an empty name", {"export", "--format", "csv", "-o", ""}, "-o needs a file name"},
    {"an unknown format", {"export", "--format", "pdf"}, "unknown format \"pdf\" (csv or xml)"},
    {"an unknown field", {"show", "M", "-a", "url"}, "unknown field \"url\""},
    {"export without --format", {"export"}, "export needs --format"},
    {"--force without -o", {"export", "--format", "csv", "--force"}, "--force needs -o OUT"},
    {"import of XML", {"import", "--format", "xml", "in.xml"}, "import reads only --format csv"},
    {"import without IN", {"import", "--format", "csv"}, "import needs the CSV file to read"},
    {"import of two files", {"import", "--format", "csv", "a", "b"}, "import does not take \"b\""},
    {"list with an argument", {"list", "extra"}, "list takes no arguments, but got \"extra\""},
    {"show without ACCOUNT", {"show"}, "show needs exactly one ACCOUNT"},
    {"show of two names", {"show", "a", "b"}, "show does not take \"b\""},
    {"edit of an empty name", {"edit", "", "-u", "x"}, "edit needs exactly one ACCOUNT"},
    {"edit of nothing", {"edit", "M"}, "edit needs something to change"},
    {"search of an empty text", {"search", ""}, "the TEXT to search for is empty"},
    {"search of nothing", {"search"}, "search needs exactly one TEXT"},
    {"clip -a twice", {"clip", "M", "-a", "username", "-a", "password"}, "-a is given twice"},
    {"edit --password and --generate",
     {"edit", "M", "--password", "--generate"},
     "--password asks for the new password and --generate makes one: give one of them"},
    {"help of an unknown command", {"help", "lst"}, "unknown command \"lst\""},
    {"help of two commands", {"help", "show", "list"}, "help does not take \"list\""},
    {"--spreadsheet-safe for XML",
     {"export", "--format", "xml", "--spreadsheet-safe"},
     "--spreadsheet-safe is for --format csv"},
    {"-q for help", {"help", "-q"}, "help does not take \"-q\""},
    {"--version with a command", {"--version", "list"}, "unknown option \"--version\""},
    {"-o=x is no short form",
     {"export", "--format", "csv", "-o=x"},
     "export does not take \"-o=x\""},
    {"init with an argument", {"init", "x"}, "init takes no arguments, but got \"x\""},
    {"--nth 0", {"show", "T", "--nth", "0"}, "--nth takes a number from 1"},
    {"--nth of a word", {"show", "T", "--nth=two"}, "--nth takes a number from 1"},
    {"--nth for a command that does not take it",
     {"list", "--nth", "1"},
     "list does not take \"--nth\""},
    {"-s=1", {"show", "T", "--show-protected=1"}, "--show-protected takes no value"},
    {"-s for a command that does not take it", {"list", "-s"}, "list does not take \"-s\""},
    {"--password-fd of a word",
     {"list", "--password-fd", "x"},
     "--password-fd takes a file descriptor number"},
    {"--password-fd -1",
     {"list", "--password-fd=-1"},
     "--password-fd takes a file descriptor number"},
    {"--password-fd for generate",
     {"generate", "--password-fd", "3"},
     "generate does not take \"--password-fd\""},
    {"merge of an empty name", {"merge", "a.dat", ""}, "merge needs a file name, not an empty one"},
    {"--keep for another command", {"import", "--keep"}, "import does not take \"--keep\""},
    {"--keep=yes", {"merge", "--keep=yes"}, "--keep takes no value"},
    {"restore without N", {"restore"}, "restore needs exactly one N"},
    {"restore of version 0", {"restore", "0"}, "restore takes N from 1 to 100"},
    {"restore of no number", {"restore", "two"}, "restore takes N from 1 to 100"},
    {"--password-fd for versions",
     {"versions", "--password-fd", "3"},
     "versions does not take \"--password-fd\""},
    {"--force with -o -",
     {"export", "--format", "csv", "-o", "-", "--force"},
     "--force needs -o OUT"},
};
// The same test body over the second table. The prefix has to differ from the first
// instantiation's, because the suite name and the test name are the same for both.
INSTANTIATE_TEST_SUITE_P(UsageErrors, ParseArgumentsTable, ::testing::ValuesIn(UsageErrors));

// Every command and option of the tables is in --help, and no limit there is a
// number written apart from its constant.
TEST(UsageText, NamesEveryCommandAndTheLengthLimits) {
    // Taken once and searched by all the checks below, none of which depends on the order of the
    // text.
    const std::string usage = UsageText();
    for (const char* command : {"list", "show", "search", "add", "edit", "rm", "check", "export",
                                "import", "passwd", "merge", "versions", "restore"}) {
        // The "] " in front ties the match to a synopsis line, where the command follows the
        // bracketed "[-f FILE]". A bare word such as "list" or "check" could also be found in
        // ordinary prose and would prove nothing.
        EXPECT_THAT(usage, ::testing::HasSubstr(std::string("] ") + command)) << command;
    }
    // generate, and estimate below, are looked for directly behind the program name: their
    // synopsis has no "[-f FILE]", so the "] " search of the loop would not find them.
    EXPECT_THAT(usage, ::testing::HasSubstr("wardlock-cli generate [-L LEN]"));
    EXPECT_THAT(usage, ::testing::HasSubstr("] clip ACCOUNT [SECONDS]"));
    EXPECT_THAT(usage, ::testing::HasSubstr("wardlock-cli estimate [PASSWORD]"));
    // The expected words are built from the constants, so a usage text with a number typed by hand
    // fails as soon as the constant changes.
    EXPECT_THAT(usage, ::testing::HasSubstr("1 to " + std::to_string(MaxClipSeconds) +
                                            ", default " + std::to_string(DefaultClipSeconds)));
    // With the present maximum the text must contain "1 to 31, default " and then the default
    // length, the same bounds the length errors name.
    EXPECT_THAT(usage, ::testing::HasSubstr("1 to " + std::to_string(MaxGeneratedLength) +
                                            ", default " + std::to_string(DefaultGeneratedLength)));
    // The count of versions and the number always kept come from constants, but the 180 days are a
    // literal here: a change of that age limit has to be made in this line as well.
    EXPECT_THAT(usage, ::testing::HasSubstr("at most " + std::to_string(MaxKeptVersions) +
                                            ", none older than 180 days but the newest " +
                                            std::to_string(KeptAlways)));
}

} // namespace
