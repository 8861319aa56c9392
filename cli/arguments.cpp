/*
 * Turns the words of a wardlock-cli command line into a CliArguments or one usage error, and
 * builds the help text from the same tables. Options says which commands take an option and how
 * its value is read and stored; Commands gives each command its positional slots, help text and
 * final check. ParseArguments first walks the whole line to find the command's name, then walks
 * the rest again to apply the options, fill the slots and run the check. Both walks use
 * CommandLine, so they split options from values by the same rules. The first error ends the
 * parse, and its text is what the caller gets.
 */
#include "arguments.h"

#include "clipboard.h"
#include "file_versions.h"
#include "shown_text.h"

#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// The commands that take an option, as one bit each.
using CommandSet = std::uint32_t;

// Sets the bit at each command's enumerator value, so Of(a, b) has two bits set for two different
// commands. An enumerator of 32 or more would not fit CommandSet, and the constexpr tables would
// then fail to compile. At least one command must be given, since a fold over | has no value for
// an empty list.
template <typename... Command> constexpr CommandSet Of(Command... commands) {
    return ((CommandSet{1} << static_cast<unsigned>(commands)) | ...);
}

// An empty set holds no command, so the default Repeats of 0 in OptionRow means that the option
// may be given once at most.
constexpr bool Has(CommandSet set, CliCommand command) {
    return (set & Of(command)) != 0;
}

// Every command that reads or writes a data file, and so asks for its master password.
constexpr CommandSet WithDataFile = Of(
    CliCommand::Init, CliCommand::List, CliCommand::Show, CliCommand::Search, CliCommand::Check,
    CliCommand::Export, CliCommand::Import, CliCommand::Passwd, CliCommand::Add, CliCommand::Edit,
    CliCommand::Remove, CliCommand::Clip, CliCommand::Merge, CliCommand::Restore);
// Every command but help.
constexpr CommandSet AllCommands =
    WithDataFile | Of(CliCommand::Versions, CliCommand::Generate, CliCommand::Estimate);
// The commands whose synopsis shows -f: those above and versions, which reads
// the versions kept of the file rather than the file.
constexpr CommandSet WithFileOption = WithDataFile | Of(CliCommand::Versions);

// What follows an option's name.
enum class Takes : std::uint8_t {
    Nothing,        // --yes; "--yes=no" is a usage error
    Value,          // -o OUT, -o=OUT is not taken, --format=csv is
    OptionalNumber, // --generate [LEN]: the next argument when it is all digits, or =LEN
};

// Sets what the option stands for from `value` (empty for Takes::Nothing, and
// for an optional number not given). `name` is the option as it was typed.
// Returns the usage error, or an empty text.
using Setter = std::string (*)(CliArguments& a, std::string_view name, std::string_view value);

// A row drives three steps: Takes tells CommandLine which text is the value, Commands and Repeats
// let ParseCommandLine refuse the option, and Set then stores it. Set runs after the other two
// have passed, so a setter can take for granted that the option belongs to the command.
struct OptionRow {
    std::string_view Name;  // "--file"
    std::string_view Alias; // "-f", or empty
    CommandSet Commands;    // the commands that take it
    Takes Value;
    std::string_view Needs; // what a missing value is called: "-o needs a file name"
    Setter Set;
    CommandSet Repeats = 0; // the commands that take it more than once
};

// A number from `least` to `most`, digits only.
std::optional<std::size_t> NumberIn(std::string_view text, std::size_t least, std::size_t most) {
    std::size_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // from_chars stops at the first character that is not a digit, so "12a" leaves stop before end
    // and is refused. A sign is refused too, since the type is unsigned, and a number too large
    // for size_t comes back as an error, not as a wrapped value. Leading zeros pass: "007" is 7.
    if (text.empty() || error != std::errc() || stop != end || number < least || number > most) {
        return std::nullopt;
    }
    return number;
}

std::string LengthRange() {
    return "a length from 1 to " + std::to_string(MaxGeneratedLength);
}

// Serves both -L and --generate, which is why the message is built from the name as typed.
std::string SetLength(CliArguments& a, std::string_view name, std::string_view value) {
    const std::optional<std::size_t> length = NumberIn(value, 1, MaxGeneratedLength);
    if (!length) {
        return std::string(name) + " takes " + LengthRange();
    }
    a.Length = *length;
    return {};
}

std::string SetFormat(CliArguments& a, std::string_view, std::string_view value) {
    if (value == "csv") {
        a.Format = FileFormat::Csv;
    } else if (value == "xml") {
        a.Format = FileFormat::Xml;
    } else {
        return "unknown format " + Quoted(value) + " (csv or xml)";
    }
    // Records that a format was chosen, because a.Format holds some value either way. FormatNeeded
    // reads this flag to demand --format from export and import.
    a.FormatGiven = true;
    return {};
}

// The value a word stands for in `table`, if it is one of its words.
template <typename Value, std::size_t N>
std::optional<Value> Named(const std::pair<std::string_view, Value> (&table)[N],
                           std::string_view word) {
    // The match is exact, letter case included, so "Skip" is not "skip" and ends as an unknown
    // value in the caller.
    for (const auto& [name, value] : table) {
        if (name == word) {
            return value;
        }
    }
    return std::nullopt;
}

std::string SetExisting(CliArguments& a, std::string_view, std::string_view value) {
    constexpr std::pair<std::string_view, ExistingNames> modes[] = {
        {"refuse", ExistingNames::Refuse},
        {"skip", ExistingNames::Skip},
        {"replace", ExistingNames::Replace},
        {"both", ExistingNames::Both}};
    // A mode added to the table must be added to the error text below and to the --existing row of
    // Options as well, since both spell the words out by hand.
    const std::optional<ExistingNames> mode = Named(modes, value);
    if (!mode) {
        return "unknown value " + Quoted(value) + " for --existing (refuse, skip, replace or both)";
    }
    a.Existing = *mode;
    return {};
}

std::string SetField(CliArguments& a, std::string_view, std::string_view value) {
    constexpr std::pair<std::string_view, ShowField> fields[] = {{"account", ShowField::Account},
                                                                 {"username", ShowField::Username},
                                                                 {"password", ShowField::Password},
                                                                 {"notes", ShowField::Notes}};
    const std::optional<ShowField> field = Named(fields, value);
    if (!field) {
        return "unknown field " + Quoted(value) + " (account, username, password or notes)";
    }
    // Field keeps the last -a and Fields keeps them all in the order typed. With "-a username -a
    // password", Field is Password and Fields holds Username, then Password. clip may give -a
    // once, so its check can rely on Field alone.
    a.Field = *field;
    a.Fields.push_back(*field);
    return {};
}

std::string SetPasswordFd(CliArguments& a, std::string_view name, std::string_view value) {
    // The upper limit is the largest int, so the cast below cannot change the number. 0 is
    // allowed, as it is a valid descriptor.
    const std::optional<std::size_t> fd =
        NumberIn(value, 0, static_cast<std::size_t>(std::numeric_limits<int>::max()));
    if (!fd) {
        return std::string(name) + " takes a file descriptor number";
    }
    a.PasswordFd = static_cast<int>(*fd);
    return {};
}

std::string SetNth(CliArguments& a, std::string_view name, std::string_view value) {
    // Counting starts at 1, and 0 is refused because the lookups in account_lookup.h read an nth
    // of 0 as no choice made.
    const std::optional<std::size_t> nth =
        NumberIn(value, 1, std::numeric_limits<std::uint32_t>::max());
    if (!nth) {
        return std::string(name) + " takes a number from 1";
    }
    a.Nth = *nth;
    return {};
}

// An on/off option: on.
template <bool CliArguments::*Flag>
std::string SetFlag(CliArguments& a, std::string_view, std::string_view) {
    a.*Flag = true;
    return {};
}

// A text kept as given, an empty one too.
template <std::optional<std::string> CliArguments::*Text>
std::string SetText(CliArguments& a, std::string_view, std::string_view value) {
    // The optional tells "not given" from "given as empty": after -u "" the text is set and empty,
    // which edit counts as a change.
    a.*Text = std::string(value);
    return {};
}

// A value that must not be empty: a file name.
std::string NonEmpty(std::string& into, std::string_view name, std::string_view value,
                     std::string_view needs) {
    // Needed because an empty value passes CommandLine without an error, as in --file= or -f "".
    // The target is left as it was when the value is refused.
    if (value.empty()) {
        return std::string(name) + " needs " + std::string(needs);
    }
    into = value;
    return {};
}

// One row covers an option and its alias, so both spellings share one place in the "given twice"
// check. The order of the rows is the order in which CommandOptions and the help of a command list
// them. A new option needs a row here and, to show in the usage line, a change to the synopsis of
// its commands.
constexpr OptionRow Options[] = {
    // generate reads no file, but took -f before the command from the start.
    {"--file", "-f", WithFileOption | Of(CliCommand::Generate), Takes::Value, "a FILE",
     [](CliArguments& a, std::string_view name, std::string_view value) {
         return NonEmpty(a.File, name, value, "a FILE");
     }},
    {"--password-fd", "", WithDataFile, Takes::Value, "a file descriptor number", SetPasswordFd},
    {"--format", "", Of(CliCommand::Export, CliCommand::Import), Takes::Value,
     "a value (csv or xml)", SetFormat},
    {"-o", "", Of(CliCommand::Export), Takes::Value, "a file name",
     [](CliArguments& a, std::string_view name, std::string_view value) {
         return NonEmpty(a.Output, name, value, "a file name");
     }},
    {"--force", "", Of(CliCommand::Export), Takes::Nothing, "", SetFlag<&CliArguments::Force>},
    {"--spreadsheet-safe", "", Of(CliCommand::Export), Takes::Nothing, "",
     SetFlag<&CliArguments::SpreadsheetSafe>},
    {"--url-to-notes", "", Of(CliCommand::Import), Takes::Nothing, "",
     SetFlag<&CliArguments::UrlToNotes>},
    {"--no-group-line", "", Of(CliCommand::Import), Takes::Nothing, "",
     SetFlag<&CliArguments::NoGroupLine>},
    {"--existing", "", Of(CliCommand::Import), Takes::Value,
     "a value (refuse, skip, replace or both)", SetExisting},
    {"--dry-run", "", Of(CliCommand::Import, CliCommand::Merge), Takes::Nothing, "",
     SetFlag<&CliArguments::DryRun>},
    {"--keep", "", Of(CliCommand::Merge), Takes::Nothing, "", SetFlag<&CliArguments::Keep>},
    // show -a username -a password: each field on a line of its own, in that order.
    {"-a", "", Of(CliCommand::Show, CliCommand::Clip), Takes::Value, "a value", SetField,
     Of(CliCommand::Show)},
    {"--show-protected", "-s", Of(CliCommand::Show), Takes::Nothing, "",
     SetFlag<&CliArguments::ShowProtected>},
    {"--nth", "", Of(CliCommand::Show, CliCommand::Edit, CliCommand::Remove, CliCommand::Clip),
     Takes::Value, "a number", SetNth},
    {"-u", "", Of(CliCommand::Add, CliCommand::Edit), Takes::Value, "a value",
     SetText<&CliArguments::Username>},
    {"--notes", "", Of(CliCommand::Add, CliCommand::Edit), Takes::Value, "a value",
     SetText<&CliArguments::Notes>},
    {"--rename", "", Of(CliCommand::Edit), Takes::Value, "a value", SetText<&CliArguments::Rename>},
    {"--password", "", Of(CliCommand::Edit), Takes::Nothing, "",
     SetFlag<&CliArguments::AskPassword>},
    // --generate=LEN and --generate LEN are the same length.
    {"--generate", "", Of(CliCommand::Add, CliCommand::Edit), Takes::OptionalNumber,
     "a length after =",
     [](CliArguments& a, std::string_view name, std::string_view value) {
         // An empty value means that no number was typed, and a.Length keeps what it had.
         // "--generate=" does not get this far, because TakeInline has already marked it as an
         // error. "--generate=abc" does, and SetLength refuses it.
         a.Generate = true;
         return value.empty() ? std::string() : SetLength(a, name, value);
     }},
    {"-L", "", Of(CliCommand::Generate), Takes::Value, "a value", SetLength},
    {"--no-symbols", "", Of(CliCommand::Generate), Takes::Nothing, "",
     SetFlag<&CliArguments::NoSymbols>},
    {"--yes", "", Of(CliCommand::Remove, CliCommand::Restore), Takes::Nothing, "",
     SetFlag<&CliArguments::Yes>},
    {"--weak", "", Of(CliCommand::Check), Takes::Nothing, "", SetFlag<&CliArguments::Weak>},
    // Summaries are what -q leaves out; data, warnings and errors stay.
    {"--quiet", "-q", AllCommands, Takes::Nothing, "", SetFlag<&CliArguments::Quiet>},
};

// A positional argument of a command, stored in `Into`.
struct Positional {
    // A null Into also ends the list of slots: TakePositionals counts slots up to the first one,
    // so a used slot must not follow an unused one.
    std::string CliArguments::*Into = nullptr; // nullptr: no such argument
    bool Required = true;
    bool MayBeEmpty = false;       // add's ACCOUNT: the name rule refuses it with its own reason
    std::string_view Missing = {}; // "needs exactly one ACCOUNT"
    std::string_view Empty = {};   // the usage error for an empty one; empty: Missing's
};

// What the options of a command must agree on; the usage error or an empty text.
using Agreement = std::string (*)(const CliArguments& a);

// Positionals left out of a row are value-initialized and so count as no slot. Check runs after
// the options and the positional arguments are stored, so it can compare settings with each other
// whatever order they were typed in.
struct CommandRow {
    std::string_view Name;
    CliCommand Command;
    std::array<Positional, 2> Positionals;
    std::string_view Synopsis; // what follows the name in --help
    std::string_view Help;     // its lines in --help
    Agreement Check = nullptr;
    // Where the positional arguments past Positionals go; nullptr: none are taken.
    std::vector<std::string> CliArguments::*Rest = nullptr;
};

// Empty is not set here, so an empty ACCOUNT gets the same text as a missing one: show "" answers
// "show needs exactly one ACCOUNT".
constexpr Positional OneAccount = {&CliArguments::Account, true, false, "exactly one ACCOUNT"};

// clip copies what the window's Copy commands copy: the password or the user name.
std::string ClipAgrees(const CliArguments& a) {
    // SECONDS arrives as plain text from its positional slot, so its range is checked here. An
    // empty text stands for SECONDS left out and passes.
    if (!a.Seconds.empty() && !NumberIn(a.Seconds, 1, MaxClipSeconds)) {
        return "clip takes SECONDS from 1 to " + std::to_string(MaxClipSeconds);
    }
    // No word of SetField gives ShowField::All, so All can only be the value from before any -a,
    // and it must pass. The account and notes fields are valid for show but are refused here.
    if (a.Field != ShowField::All && a.Field != ShowField::Password &&
        a.Field != ShowField::Username) {
        return "clip copies the password or, with -a username, the user name";
    }
    return {};
}

std::string FormatNeeded(const CliArguments& a, std::string_view command) {
    return a.FormatGiven ? std::string() : std::string(command) + " needs --format";
}

// Declared ahead of the table because the check in the help row calls it, while its body needs the
// finished table.
const CommandRow* FindCommand(std::string_view name);

// The order of the rows is the order of the commands in the help text and in CommandNames.
// --version has no row, as ParseArguments answers it before any lookup here. Marks such as
// {seconds} in a help text are filled in by WithLimits when the text is printed, so the limits are
// not repeated by hand.
constexpr CommandRow Commands[] = {
    {"init", CliCommand::Init, {}, "", "a new data file under a new master password"},
    {"list", CliCommand::List, {}, "", "account names in account order"},
    {"show",
     CliCommand::Show,
     {OneAccount},
     " ACCOUNT [-a FIELD]... [-s] [--nth N]",
     "the entries named ACCOUNT, numbered when several;\n"
     "the password shows as PROTECTED unless -s;\n"
     "-a account|username|password|notes: that field alone\n"
     "(each on its own line when -a is repeated)"},
    {"search",
     CliCommand::Search,
     {Positional{&CliArguments::Text, true, false, "exactly one TEXT",
                 "the TEXT to search for is empty"}},
     " TEXT",
     "accounts whose name, user name or notes hold TEXT"},
    {"add",
     CliCommand::Add,
     {Positional{&CliArguments::Account, true, true, "exactly one ACCOUNT"}},
     " ACCOUNT [-u USER] [--notes TEXT] [--generate[=LEN]]",
     "a new entry; its password is asked for, or made"},
    {"edit",
     CliCommand::Edit,
     {OneAccount},
     " ACCOUNT [--rename NEW] [-u USER] [--notes TEXT] [--password|--generate[=LEN]] [--nth N]",
     "change an entry; a new password is asked for,\nor made",
     [](const CliArguments& a) {
         // The two options name different sources for the same password, so neither could win
         // without ignoring what the user asked for. This is tested first, since the test below
         // would accept the pair.
         if (a.AskPassword && a.Generate) {
             return std::string("--password asks for the new password and --generate makes one: "
                                "give one of them");
         }
         // The three texts are tested for being given, not for being non-empty, so edit Bank
         // --notes "" is a valid change that empties the notes.
         return a.Rename || a.Username || a.Notes || a.AskPassword || a.Generate
                    ? std::string()
                    : "edit needs something to change (--rename, -u, --notes, --password or "
                      "--generate)";
     }},
    {"rm", CliCommand::Remove, {OneAccount}, " ACCOUNT [--yes] [--nth N]", "remove an entry"},
    {"clip",
     CliCommand::Clip,
     {OneAccount, Positional{&CliArguments::Seconds, false}},
     " ACCOUNT [SECONDS] [-a username] [--nth N]",
     "the password (-a username: the user name) on\n"
     "the clipboard for SECONDS ({seconds})",
     ClipAgrees},
    {"check",
     CliCommand::Check,
     {},
     " [--weak]",
     "read the whole file and report on it;\n"
     "--weak: weak and shared passwords too"},
    {"export",
     CliCommand::Export,
     {},
     " --format csv|xml [--spreadsheet-safe] [-o OUT [--force]]",
     "all entries as CSV or XML; to standard output\nwithout -o or with -o -",
     [](const CliArguments& a) {
         // --force is about replacing an existing OUT, which means nothing when the entries go to
         // standard output.
         if (a.Force && a.ToStandardOutput()) {
             return std::string("--force needs -o OUT");
         }
         // With --format xml the option would have no meaning, so the pair is refused and not
         // passed over in silence.
         if (a.SpreadsheetSafe && a.Format != FileFormat::Csv) {
             return std::string("--spreadsheet-safe is for --format csv");
         }
         return FormatNeeded(a, "export");
     }},
    {"import",
     CliCommand::Import,
     {Positional{&CliArguments::Input, true, false, "the CSV file to read"}},
     " --format csv [--url-to-notes] [--no-group-line] [--existing=MODE] [--dry-run] IN",
     "add the rows of a CSV file, or only check them;\nMODE: refuse, skip, replace or both",
     [](const CliArguments& a) {
         // SetFormat accepts xml for both commands, because export writes it. That import reads
         // only CSV is therefore settled here, after making sure that a format was given at all.
         if (!a.FormatGiven) {
             return FormatNeeded(a, "import");
         }
         return a.Format == FileFormat::Csv ? std::string() : "import reads only --format csv";
     }},
    {"passwd", CliCommand::Passwd, {}, "", "seal the file under a new master password"},
    {"generate",
     CliCommand::Generate,
     {},
     " [-L LEN] [--no-symbols]",
     "a new password of LEN visible ASCII characters\n(LEN: {length})"},
    {"estimate",
     CliCommand::Estimate,
     {Positional{&CliArguments::EstimatedPassword, false}},
     " [PASSWORD]",
     "how soon a guesser would find PASSWORD\n(asked for when left out)"},
    {"merge",
     CliCommand::Merge,
     {},
     " [--dry-run] [--keep] [COPY...]",
     "merge a sync tool's conflict copies (or the\n"
     "COPY files) into the file, then remove them",
     nullptr,
     &CliArguments::Copies},
    {"versions",
     CliCommand::Versions,
     {},
     "",
     "the versions of the file kept on this computer,\n"
     "newest first, numbered"},
    {"restore",
     CliCommand::Restore,
     {Positional{&CliArguments::Version, true, false, "exactly one N"}},
     " N [--yes]",
     "put version N back in place of the file",
     [](const CliArguments& a) {
         // N is stored as text, and this check guarantees that it is a plain number in range
         // before the command runs. "0" and "2x" both end in the message below.
         return NumberIn(a.Version, 1, MaxKeptVersions)
                    ? std::string()
                    : "restore takes N from 1 to " + std::to_string(MaxKeptVersions);
     }},
    {"help",
     CliCommand::Help,
     {Positional{&CliArguments::HelpTopic, false}},
     " [COMMAND]",
     "this text, or what COMMAND takes",
     [](const CliArguments& a) {
         // The topic is optional, so an empty one passes. Any other must be a name from the table,
         // which makes "help help" valid and "help version" an unknown command.
         return a.HelpTopic.empty() || FindCommand(a.HelpTopic) != nullptr
                    ? std::string()
                    : "unknown command " + Quoted(a.HelpTopic);
     }},
};

// Names must match in full: "--forc" finds nothing. The alias is compared only where a row has
// one, so that an empty name could not match a row without an alias. The pointer returned leads
// into Options itself, and ParseCommandLine depends on that to work out the row's index.
const OptionRow* FindOption(std::string_view name) {
    for (const OptionRow& row : Options) {
        if (row.Name == name || (!row.Alias.empty() && row.Alias == name)) {
            return &row;
        }
    }
    return nullptr;
}

// Returns a pointer into the constant table, valid for the whole run, or nullptr for a name that
// is not spelled exactly as in its row.
const CommandRow* FindCommand(std::string_view name) {
    for (const CommandRow& row : Commands) {
        if (row.Name == name) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

namespace {

// One argument of the command line, read.
struct Token {
    // Positional is the default, so a freshly reset token needs no more than its Text to describe
    // a positional argument.
    enum class Kind : std::uint8_t { Positional, Option, Unknown } Is = Kind::Positional;
    // Set only when Is is Option. Readers must rule out the other two kinds before they follow it.
    const OptionRow* Option = nullptr;
    std::string_view Text;  // the option's name as typed, or the whole argument
    std::string_view Value; // the option's value, when it has one
    std::string Error;      // an option wrong in itself: a value where none goes, or none given
};

// Walks the arguments: options ("--name=VALUE" or "--name VALUE"), the
// positional arguments, and "--", after which every argument is positional
// (an account name may begin with a dash).
class CommandLine {
public:
    // Keeps a view of the arguments, not a copy, and the tokens hold views of the same texts. The
    // caller's array and its strings must outlive both.
    explicit CommandLine(std::span<const std::string_view> args) : Args(args) {}

    // The index of the next argument to read. Right after a positional argument was returned, that
    // argument is at Position() - 1.
    std::size_t Position() const { return K; }

    // The next argument into `token`; false at the end.
    bool Next(Token& token) {
        // Only the first "--" is swallowed. Once EndOfOptions is set, a second one is returned as
        // a positional argument like any other. A "--" that follows an option needing a value
        // never gets here, since TakeFollowing has already consumed it.
        if (K < Args.size() && !EndOfOptions && Args[K] == "--") {
            EndOfOptions = true;
            ++K;
        }
        if (K >= Args.size()) {
            return false;
        }
        // Clears what the previous call left, so that an old Value, Option or Error cannot cling
        // to the new argument.
        token = {};
        token.Text = Args[K++];
        // An empty argument and a lone "-" are positional. That lets "import --format csv -" name
        // standard input as IN.
        if (EndOfOptions || token.Text.size() < 2 || token.Text[0] != '-') {
            return true;
        }
        const std::string_view arg = token.Text;
        // Only names with two dashes are split, at the first "=". "--format=csv" becomes
        // "--format" and "csv", and "--notes=a=b" keeps "a=b" as its value. "-o=OUT" stays whole,
        // matches no row and is an unknown option.
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
        token.Text = arg.substr(0, equals);
        token.Option = FindOption(token.Text);
        if (token.Option == nullptr) {
            token.Is = Token::Kind::Unknown;
            // Puts the whole argument back, "=VALUE" included, so that the error quotes what was
            // typed.
            token.Text = arg;
            return true;
        }
        token.Is = Token::Kind::Option;
        if (equals != std::string_view::npos) {
            TakeInline(token, arg.substr(equals + 1));
        } else {
            TakeFollowing(token);
        }
        return true;
    }

private:
    static void TakeInline(Token& token, std::string_view value) {
        // Having the "=" is enough for the error, so "--yes=" is refused like "--yes=no".
        if (token.Option->Value == Takes::Nothing) {
            token.Error = std::string(token.Text) + " takes no value";
        } else if (token.Option->Value == Takes::OptionalNumber && value.empty()) {
            token.Error = std::string(token.Text) + " needs " + std::string(token.Option->Needs);
        }
        token.Value = value;
    }

    void TakeFollowing(Token& token) {
        const bool more = K < Args.size();
        if (token.Option->Value == Takes::Value) {
            if (more) {
                // Takes the next argument whatever it looks like, so "-u -x" gives the user name
                // "-x" and not a second option.
                token.Value = Args[K++];
            } else {
                token.Error =
                    std::string(token.Text) + " needs " + std::string(token.Option->Needs);
            }
        } else if (token.Option->Value == Takes::OptionalNumber && more && !Args[K].empty() &&
                   Args[K].find_first_not_of("0123456789") == std::string_view::npos) {
            token.Value = Args[K++];
        }
    }

    std::span<const std::string_view> Args;
    std::size_t K = 0;
    bool EndOfOptions = false;
};

// Returns fresh arguments with the error, so settings stored before the failure do not reach the
// caller.
ParsedArguments Wrong(std::string why) {
    return {false, std::move(why), {}};
}

// --help or -h anywhere before "--".
bool AsksForHelp(std::span<const std::string_view> args) {
    // Compares the arguments as they stand, without the walker, so help is given even when another
    // part of the line would be an error.
    for (const std::string_view arg : args) {
        if (arg == "--") {
            return false;
        }
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

// The position of the command's name: the first argument that is neither an
// option nor an option's value. The usage error when there is none.
std::string FindCommandName(std::span<const std::string_view> args, std::size_t& at) {
    // Walking with the option table keeps a value from being taken for the command: in "-f list
    // show" the file is "list" and the command is "show". Whether the command takes the options
    // before it cannot be judged yet, and ParseCommandLine does that on the second walk.
    CommandLine line(args);
    Token token;
    while (line.Next(token)) {
        if (token.Is == Token::Kind::Unknown) {
            return "unknown option " + Quoted(token.Text);
        }
        if (!token.Error.empty()) {
            return token.Error;
        }
        if (token.Is == Token::Kind::Positional) {
            // Next has already moved past the name, hence the step back. For "-f FILE list" the
            // position is 3 after the read and the name is at 2.
            at = line.Position() - 1;
            return {};
        }
    }
    return "no command given";
}

// The positional arguments into the command's slots.
std::string TakePositionals(const CommandRow& command, std::span<const std::string_view> given,
                            CliArguments& a) {
    const std::string name(command.Name);
    std::size_t slots = 0;
    // Stops at the first unused slot or at the end of the array. That gives two slots for clip,
    // one for show and none for list.
    while (slots < command.Positionals.size() && command.Positionals[slots].Into != nullptr) {
        ++slots;
    }
    // Arguments past the slots go to the Rest list of a command that has one. merge has no slots,
    // so each COPY ends up there.
    if (given.size() > slots && command.Rest != nullptr) {
        for (std::size_t i = slots; i < given.size(); ++i) {
            if (given[i].empty()) {
                return name + " needs a file name, not an empty one";
            }
            (a.*command.Rest).emplace_back(given[i]);
        }
        // Cuts off what Rest has taken, or the test for too many arguments below would refuse it.
        given = given.first(slots);
    }
    if (given.size() > slots) {
        // Quotes the first argument that did not fit: for "show a b" that is "b", at index 1,
        // right after the single slot.
        return slots == 0 ? name + " takes no arguments, but got " + Quoted(given[0])
                          : name + " does not take " + Quoted(given[slots]);
    }
    for (std::size_t i = 0; i < slots; ++i) {
        const Positional& slot = command.Positionals[i];
        // A slot with a text of its own for an empty argument answers first. search "" says that
        // the TEXT is empty, whereas search without an argument says that it needs exactly one
        // TEXT.
        if (i < given.size() && given[i].empty() && !slot.MayBeEmpty && !slot.Empty.empty()) {
            return std::string(slot.Empty);
        }
        // An argument left out and an empty one are treated alike here, unless the slot has
        // MayBeEmpty. For an optional slot both leave the field untouched, so estimate "" is the
        // same as estimate alone.
        if (i >= given.size() || (given[i].empty() && !slot.MayBeEmpty)) {
            if (slot.Required) {
                return name + " needs " + std::string(slot.Missing);
            }
            continue;
        }
        // Copies the text into the string that the slot points to, so the result does not depend
        // on the caller's argument array for it.
        a.*slot.Into = given[i];
    }
    return {};
}

// The arguments but the command's name, into `a`; the usage error when they are wrong.
std::string ParseCommandLine(const CommandRow& command, std::span<const std::string_view> rest,
                             CliArguments& a) {
    // Options are applied as they are met, while positional arguments are collected and stored
    // after the walk, since their number is known only then. The check of the command comes last,
    // because it needs both.
    CommandLine line(rest);
    std::vector<std::string_view> positional;
    // One flag for each row of Options, not for each spelling, so "-f a --file b" counts as given
    // twice.
    std::array<bool, std::size(Options)> given{};
    Token token;
    while (line.Next(token)) {
        if (token.Is == Token::Kind::Positional) {
            positional.push_back(token.Text);
            continue;
        }
        // Tested before the option's own error, so an option of another command is reported as not
        // taken even when its value is missing as well. The unknown kind must be ruled out first,
        // because its Option is null.
        if (token.Is == Token::Kind::Unknown || !Has(token.Option->Commands, command.Command)) {
            return std::string(command.Name) + " does not take " + Quoted(token.Text);
        }
        if (!token.Error.empty()) {
            return token.Error;
        }
        // The distance from the start of the table is the row's index. This holds because
        // FindOption returns pointers to rows of Options and never to copies.
        bool& seen = given[static_cast<std::size_t>(token.Option - Options)];
        // show lists itself in the Repeats of -a, so "show Bank -a username -a password" passes,
        // while a second -a for clip stops here.
        if (seen && !Has(token.Option->Repeats, command.Command)) {
            return std::string(token.Text) + " is given twice";
        }
        seen = true;
        if (std::string wrong = token.Option->Set(a, token.Text, token.Value); !wrong.empty()) {
            return wrong;
        }
    }
    if (std::string wrong = TakePositionals(command, positional, a); !wrong.empty()) {
        return wrong;
    }
    return command.Check != nullptr ? command.Check(a) : std::string();
}

// `text` with "{length}" replaced by the generated length's limits.
std::string WithLimits(std::string_view text) {
    std::string out(text);
    constexpr std::string_view Mark = "{length}";
    // Replaces the first mark of each kind and leaves a text without marks unchanged. Each text
    // passed in holds a given mark once at most; a second {length} in the same text would be
    // printed as it stands.
    if (const std::size_t at = out.find(Mark); at != std::string::npos) {
        out.replace(at, Mark.size(),
                    "1 to " + std::to_string(MaxGeneratedLength) + ", default " +
                        std::to_string(DefaultGeneratedLength));
    }
    constexpr std::string_view SecondsMark = "{seconds}";
    if (const std::size_t at = out.find(SecondsMark); at != std::string::npos) {
        out.replace(at, SecondsMark.size(),
                    "1 to " + std::to_string(MaxClipSeconds) + ", default " +
                        std::to_string(DefaultClipSeconds));
    }
    constexpr std::string_view BoundsMark = "{bounds}";
    if (const std::size_t at = out.find(BoundsMark); at != std::string::npos) {
        // The age limit is divided by 24 to print days, which holds as long as MaxKeptAge counts
        // hours.
        out.replace(at, BoundsMark.size(),
                    "at most " + std::to_string(MaxKeptVersions) + ", none older than " +
                        std::to_string(MaxKeptAge.count() / 24) + " days but the newest " +
                        std::to_string(KeptAlways));
    }
    return out;
}

// The usage lines of one command: its synopsis, then its help lines in a column.
void AppendUsage(std::string& text, const CommandRow& row) {
    constexpr std::size_t Column = 46;
    std::string line = "  wardlock-cli ";
    // generate accepts -f but is not in WithFileOption, so its usage line does not offer the
    // option.
    line += Has(WithFileOption, row.Command) ? "[-f FILE] " : "";
    line += std::string(row.Name) + std::string(row.Synopsis);
    // Pads up to the help column when at least two spaces fit. "  wardlock-cli [-f FILE] list" is
    // 29 characters and gets 17 spaces. A line of 45 or more, such as that of show, is ended, and
    // the help starts on a new line at the same column.
    line += line.size() + 1 < Column ? std::string(Column - line.size(), ' ')
                                     : "\n" + std::string(Column, ' ');
    const std::string help = WithLimits(row.Help);
    for (std::size_t start = 0; start < help.size();) {
        // The last help line has no line break, so find gives npos, and min turns that into the
        // end of the text. start then becomes size + 1 and the loop ends.
        const std::size_t end = std::min(help.find('\n', start), help.size());
        // The first help line continues the synopsis line, which is already padded. Only the later
        // ones need their own indent.
        if (start > 0) {
            line += std::string(Column, ' ');
        }
        line += help.substr(start, end - start) + "\n";
        start = end + 1;
    }
    text += line;
}

// Written by hand except for {length} and {bounds}, which WithLimits fills in. A change in what a
// command does has to be carried into this text as well.
constexpr std::string_view UsageNotes =
    "FILE is pass.dat in the current directory unless -f or --file names another.\n"
    "Options may stand anywhere after the program's name; after -- every argument\n"
    "is an ACCOUNT, TEXT, IN or COPY, even one that begins with a dash. An option\n"
    "that takes no value refuses one (--yes=no is a usage error).\n"
    "init asks for the new master password twice and never replaces a file; init and\n"
    "passwd give the estimate of its key, its first 7 characters, and warn when poor.\n"
    "The master password is read from the terminal without echo; when standard\n"
    "input is not a terminal, each password is one line of it (init: the new\n"
    "password twice; passwd: the current password, then the new one twice; add\n"
    "and edit --password: the master password, then the entry's password once).\n"
    "--password-fd N reads those lines from the open file descriptor N instead.\n"
    "ACCOUNT is matched exactly, letter case included. When several entries share\n"
    "the name, show numbers them and --nth N picks the Nth of them. show gives a\n"
    "password as PROTECTED; -s (--show-protected) shows it; -a FIELD, given once or\n"
    "more, gives those fields alone, one a line. rm asks before it removes; when\n"
    "standard input is not a terminal it needs --yes.\n"
    "--generate=LEN and --generate LEN both give the length: {length};\n"
    "the password made is printed first, alone on its line.\n"
    "clip refuses an empty field. It returns at once; the clipboard is cleared after\n"
    "SECONDS unless something else was copied meanwhile. It needs an X display\n"
    "(DISPLAY), which Wayland desktops offer too.\n"
    "A PASSWORD on the command line is visible to other users: leave it out to type it.\n"
    "CSV columns: \"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"; an import\n"
    "needs only \"Title\", also takes \"TOTP\" (empty), \"Icon\", \"Last Modified\" and\n"
    "\"Created\", and with --url-to-notes keeps a URL as the last line of the notes.\n"
    "It names every row it refuses and then writes all rows or none; rows of\n"
    "KeePassXC's Recycle Bin are skipped, and a sub-group is kept as the last line\n"
    "of the notes (\"Group: Work/Sub\"), unless --no-group-line leaves it out. A row\n"
    "whose name the file already holds is refused unless --existing says otherwise:\n"
    "skip leaves the row out, replace puts the rows in place of the entries of\n"
    "that name, both keeps them all. A CSV export writes each control character\n"
    "as its picture (ESC as U+241B), except the tabs and CR LF line breaks of the\n"
    "notes, and an import reads it back: the entries come back byte for byte.\n"
    "IN - is standard input; the master password then needs --password-fd.\n"
    "XML: the interchange layout that KeePassXC imports (keepassxc-cli import -p);\n"
    "an entry keeps its UUID from one export to the next.\n"
    "OUT is created with mode 0600; an existing OUT is replaced only with --force;\n"
    "pass.dat and pass.ini, here or beside the data file, are refused as OUT.\n"
    "--spreadsheet-safe puts a ' before a field that begins with =, +, -, @, a tab or\n"
    "a CR, so that a spreadsheet does not run it; such a file does not import back\n"
    "byte for byte. Without it the export is exact.\n"
    "merge takes the conflict copies Syncthing, Nextcloud, ownCloud or Dropbox left\n"
    "beside FILE, or the COPY files named; a copy that FILE's master password does\n"
    "not open asks for its own, once. Every difference is named; --dry-run writes\n"
    "nothing, --keep keeps the copies. Other commands name the copies they find on\n"
    "standard error; check lists them.\n"
    "versions lists the versions of FILE kept on this computer (in\n"
    "$XDG_STATE_HOME/wardlock, or ~/.local/state/wardlock): each file a program\n"
    "here read, saved, merged or restored; {bounds}.\n"
    "restore N puts version N back after asking (--yes: without asking), as a\n"
    "save: the file it replaces is kept too. A version sealed under another master\n"
    "password asks for it, and FILE is sealed under that one again.\n"
    "list, search, check and show give control characters in names and notes as\n"
    "\\xHH wherever their output goes; show -a and export give the bytes as stored,\n"
    "escaped only on a terminal. A closed output pipe ends a command quietly.\n"
    "A command that changes something ends with a summary of it on standard output;\n"
    "-q (--quiet) leaves summaries out. Warnings and errors go to standard error.\n"
    "help COMMAND gives the usage of one command and the options it takes.\n"
    "Exit status: 0 success, 1 the work failed, 2 a usage error.\n";

} // namespace

// Returns either Ok with a.Command and its settings, or an error text with default arguments. The
// views in args need to live only for the call as far as the stored texts go, since the setters
// and slots copy them into strings.
ParsedArguments ParseArguments(std::span<const std::string_view> args) {
    ParsedArguments parsed;
    CliArguments& a = parsed.Arguments;
    // Comes first, so that --help wins over any mistake elsewhere in the line.
    if (AsksForHelp(args)) {
        a.Command = CliCommand::Help;
        parsed.Ok = true;
        return parsed;
    }
    // Accepted only as the sole argument. With anything beside it, --version goes on to the walk,
    // which finds no such option in the table and reports it.
    if (args.size() == 1 && (args[0] == "--version" || args[0] == "-V")) {
        a.Command = CliCommand::Version;
        parsed.Ok = true;
        return parsed;
    }
    std::size_t at = 0;
    if (std::string error = FindCommandName(args, at); !error.empty()) {
        return Wrong(error);
    }
    const CommandRow* command = FindCommand(args[at]);
    if (command == nullptr) {
        return Wrong("unknown command " + Quoted(args[at]));
    }
    a.Command = command->Command;
    // The second walk gets the line without the command's name but otherwise in the same order. A
    // "--" typed before the name stays in, so the arguments after it are still positional.
    std::vector<std::string_view> rest(args.begin(), args.end());
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(at));
    if (std::string error = ParseCommandLine(*command, rest, a); !error.empty()) {
        return Wrong(error);
    }
    parsed.Ok = true;
    return parsed;
}

std::string UsageText() {
    std::string text = "Usage:\n";
    for (const CommandRow& row : Commands) {
        AppendUsage(text, row);
    }
    text += "  wardlock-cli --help | --version | -V\n\n";
    text += WithLimits(UsageNotes);
    return text;
}

// A name that is not in the table gives the full usage text and not an error.
std::string CommandUsageText(std::string_view command) {
    const CommandRow* row = FindCommand(command);
    if (row == nullptr) {
        return UsageText();
    }
    std::string text = "Usage:\n";
    AppendUsage(text, *row);
    // "Options: --file (-f), --password-fd, ...", in lines of at most 80 columns.
    constexpr std::size_t Width = 80;
    std::string line = "Options:";
    const std::vector<OptionSpelling> options = CommandOptions(command);
    for (std::size_t i = 0; i < options.size(); ++i) {
        std::string word(options[i].Name);
        word += options[i].Alias.empty() ? "" : " (" + std::string(options[i].Alias) + ")";
        word += i + 1 < options.size() ? "," : ".";
        // Counts the space before the word, so a printed line is at most 80 characters. After a
        // break the line restarts as one space, and with the space added below the continuation
        // lines are indented by two.
        if (line.size() + 1 + word.size() > Width) {
            text += line + "\n";
            line = " ";
        }
        line += " " + word;
    }
    // The last line is still unprinted when the loop ends. A command without options, which is
    // help, skips it, so no bare "Options:" appears.
    if (!options.empty()) {
        text += line + "\n";
    }
    return text + "wardlock-cli --help and man wardlock-cli say more.\n";
}

// Lists the options in table order, with -f for generate too, as the parser accepts it there. An
// unknown command gives an empty list.
std::vector<OptionSpelling> CommandOptions(std::string_view command) {
    std::vector<OptionSpelling> options;
    const CommandRow* row = FindCommand(command);
    for (const OptionRow& option : Options) {
        if (row != nullptr && Has(option.Commands, row->Command)) {
            // The last field is true only where a value must follow. For --generate, whose number
            // may be left out, it is false.
            options.push_back({option.Name, option.Alias, option.Value == Takes::Value});
        }
    }
    return options;
}

// The names in table order, as views of constant texts that stay valid for the whole run.
std::vector<std::string_view> CommandNames() {
    std::vector<std::string_view> names;
    for (const CommandRow& row : Commands) {
        names.push_back(row.Name);
    }
    return names;
}
