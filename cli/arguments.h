#pragma once
// The command line of wardlock-cli, checked before anything is read. The
// options and the commands are two tables in arguments.cpp: a new option is
// one row of Options (its names, the commands that take it, whether it takes
// a value, what it sets), a new command one row of Commands.

#include "csv_import.h"
#include "data_file.h"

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

inline constexpr std::size_t DefaultGeneratedLength = 20;
inline constexpr std::size_t MaxGeneratedLength = 31; // what a password field holds
inline constexpr int StandardInput = 0;
// export -o: the name that stands for standard output.
inline constexpr std::string_view StandardOutputName = "-";

struct CliArguments {
    CliCommand Command = CliCommand::Help;
    std::string File = DataFileName;             // -f, --file
    int PasswordFd = StandardInput;              // --password-fd
    std::string Account;                         // show, add, edit, rm
    std::size_t Nth = 0;                         // --nth: one of equally named entries; 0: none
    ShowField Field = ShowField::All;            // show -a
    bool ShowProtected = false;                  // show -s
    std::string Text;                            // search
    FileFormat Format = FileFormat::Csv;         // export, import
    bool FormatGiven = false;                    // export, import --format
    std::string Output;                          // export -o; standard output when empty or "-"
    bool Force = false;                          // export --force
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
