#pragma once
// The command line of wardlock-cli, checked before anything is read. The
// options and the commands are two tables in arguments.cpp: a new option is
// one row of Options (its names, the commands that take it, whether it takes
// a value, what it sets), a new command one row of Commands.

#include "csv_import.h"
#include "data_file.h"
#include "password_generator.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class CliCommand : std::uint8_t {
    Help,
    Version,
    Init,
    List,
    Show,
    Search,
    Check,
    Export,
    Import,
    Passwd,
    Add,
    Edit,
    Remove,
    Generate,
    Clip,
    Estimate,
    Merge,
    Versions,
    Restore
};
enum class FileFormat : std::uint8_t { Csv, Xml };
// show -a: one field alone, or the whole entry; clip -a: the password unless username.
enum class ShowField : std::uint8_t { All, Account, Username, Password, Notes };

inline constexpr int StandardInput = 0;
// export -o: the name that stands for standard output; import's IN: for standard input.
inline constexpr std::string_view StandardOutputName = "-";
inline constexpr std::string_view StandardInputName = "-";

struct CliArguments {
    CliCommand Command = CliCommand::Help;
    std::string File = DataFileName;             // -f, --file
    int PasswordFd = StandardInput;              // --password-fd
    std::string Account;                         // show, add, edit, rm
    std::size_t Nth = 0;                         // --nth: one of equally named entries; 0: none
    ShowField Field = ShowField::All;            // clip -a; show -a: the last one given
    std::vector<ShowField> Fields;               // show -a, each in the order given
    bool ShowProtected = false;                  // show -s
    std::string Text;                            // search
    FileFormat Format = FileFormat::Csv;         // export, import
    bool FormatGiven = false;                    // export, import --format
    std::string Output;                          // export -o; standard output when empty or "-"
    bool Force = false;                          // export --force
    bool SpreadsheetSafe = false;                // export --spreadsheet-safe
    std::string Input;                           // import
    bool UrlToNotes = false;                     // import --url-to-notes
    bool NoGroupLine = false;                    // import --no-group-line
    ExistingNames Existing{};                    // import --existing; Refuse unless given
    bool DryRun = false;                         // import, merge --dry-run
    std::optional<std::string> Username;         // add, edit -u
    std::optional<std::string> Notes;            // add, edit --notes
    std::optional<std::string> Rename;           // edit --rename
    bool AskPassword = false;                    // edit --password
    bool Generate = false;                       // add --generate
    std::size_t Length = DefaultGeneratedLength; // generate -L, add --generate LEN
    bool NoSymbols = false;                      // generate --no-symbols
    bool Yes = false;                            // rm, restore --yes
    std::string Version;                         // restore N, checked: 1 for the newest
    std::string Seconds;                         // clip [SECONDS], checked; empty: the default
    std::string EstimatedPassword;               // estimate [PASSWORD]; empty: asked for
    bool Weak = false;                           // check --weak
    std::vector<std::string> Copies;             // merge [FILE...]; empty: every copy beside
    bool Keep = false;                           // merge --keep
    bool Quiet = false;                          // -q: no summary of what was done
    std::string HelpTopic;                       // help [COMMAND]; empty: every command

    bool ToStandardOutput() const { return Output.empty() || Output == StandardOutputName; }
};

struct [[nodiscard]] ParsedArguments {
    bool Ok = false;
    std::string Error; // what is wrong, for a usage message
    CliArguments Arguments;
};

// `args`: the arguments after the program name.
ParsedArguments ParseArguments(std::span<const std::string_view> args);

// The text of --help.
std::string UsageText();
// The text of help COMMAND: its usage lines and every option it takes.
std::string CommandUsageText(std::string_view command);

// One option as the command line knows it, for the help and the tests that
// hold the manual page and the shell completions to the table.
struct OptionSpelling {
    std::string_view Name;   // "--file"
    std::string_view Alias;  // "-f", or empty
    bool TakesValue = false; // the next argument is its value (--generate's length is optional)
};
// The options that `command` ("show") takes, in the table's order; empty for
// a command that is not one.
std::vector<OptionSpelling> CommandOptions(std::string_view command);
// Every command's name, in the order --help lists them.
std::vector<std::string_view> CommandNames();
