#include "arguments.h"

#include <optional>
#include <string>
#include <vector>

namespace {

struct Command {
    std::string_view Name;
    CliCommand Value;
};

constexpr Command Commands[] = {
    {"list", CliCommand::List},         {"show", CliCommand::Show},
    {"search", CliCommand::Search},     {"check", CliCommand::Check},
    {"export", CliCommand::Export},     {"import", CliCommand::Import},
    {"passwd", CliCommand::Passwd},     {"add", CliCommand::Add},
    {"edit", CliCommand::Edit},         {"rm", CliCommand::Remove},
    {"generate", CliCommand::Generate}, {"clip", CliCommand::Clip},
    {"estimate", CliCommand::Estimate},
};

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

ParsedArguments Wrong(std::string why) {
    return {false, std::move(why), {}};
}

// A length for a generated password: 1 to 31.
std::optional<std::size_t> GeneratedLength(std::string_view text) {
    if (text.empty() || text.size() > 2 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t length = std::stoul(std::string(text));
    if (length < 1 || length > MaxGeneratedLength) {
        return std::nullopt;
    }
    return length;
}

// Walks the arguments after the command: options (with "--name=VALUE" or
// "--name VALUE"), the positional arguments, and "--", after which every
// argument is positional (an account name may begin with a dash).
class CommandLine {
public:
    explicit CommandLine(std::span<const std::string_view> rest) : Rest(rest) {}

    bool AtEnd() const { return K >= Rest.size(); }
    std::string_view Current() const { return Rest[K]; }
    bool OptionsEnded() const { return EndOfOptions; }
    void Advance() { ++K; }

    // Consumes "--" once; true when it was there.
    bool TakeEndOfOptions() {
        if (!EndOfOptions && Rest[K] == "--") {
            EndOfOptions = true;
            ++K;
            return true;
        }
        return false;
    }

    bool IsOption(std::string_view name) const {
        const std::string_view arg = Rest[K];
        return !EndOfOptions &&
               (arg == name || (name.starts_with("--") && arg.starts_with(name) &&
                                arg.size() > name.size() && arg[name.size()] == '='));
    }

    // The value of the option at the current argument, which is consumed with it.
    std::optional<std::string_view> Value(std::string_view name) {
        const std::string_view arg = Rest[K++];
        if (arg.size() > name.size()) {
            return arg.substr(name.size() + 1);
        }
        if (K == Rest.size()) {
            return std::nullopt;
        }
        return Rest[K++];
    }

    // The next argument when it is a number (add --generate [LEN]).
    std::optional<std::string_view> NumberFollows() {
        if (K < Rest.size() && !Rest[K].empty() &&
            Rest[K].find_first_not_of("0123456789") == std::string_view::npos) {
            return Rest[K++];
        }
        return std::nullopt;
    }

private:
    std::span<const std::string_view> Rest;
    std::size_t K = 0;
    bool EndOfOptions = false;
};

std::optional<ShowField> FieldNamed(std::string_view name) {
    struct Named {
        std::string_view Name;
        ShowField Field;
    };
    constexpr Named fields[] = {{"account", ShowField::Account},
                                {"username", ShowField::Username},
                                {"password", ShowField::Password},
                                {"notes", ShowField::Notes}};
    for (const Named& f : fields) {
        if (f.Name == name) {
            return f.Field;
        }
    }
    return std::nullopt;
}

// clip ACCOUNT [SECONDS], -a username or password.
std::optional<std::string> ClipPositional(const std::vector<std::string_view>& positional,
                                          bool fieldGiven, CliArguments& a) {
    if (positional.empty() || positional.size() > 2 || positional[0].empty()) {
        return "clip needs an ACCOUNT, and SECONDS at most";
    }
    a.Account = positional[0];
    if (positional.size() == 2) {
        const std::string_view seconds = positional[1];
        if (seconds.empty() || seconds.size() > 4 ||
            seconds.find_first_not_of("0123456789") != std::string_view::npos ||
            std::stoi(std::string(seconds)) < 1 ||
            std::stoi(std::string(seconds)) > MaxClipSeconds) {
            return "clip takes SECONDS from 1 to " + std::to_string(MaxClipSeconds);
        }
        a.ClipSeconds = std::stoi(std::string(seconds));
    }
    if (fieldGiven && a.Field != ShowField::Password && a.Field != ShowField::Username) {
        return "clip copies the password or, with -a username, the user name";
    }
    return std::nullopt;
}

// The arguments after the command name, into `a`; the usage error when they are wrong.
std::optional<std::string> ParseCommandArguments(std::string_view name,
                                                 std::span<const std::string_view> rest,
                                                 CliArguments& a) {
    const std::string commandName(name);
    const bool export_ = a.Command == CliCommand::Export;
    const bool import = a.Command == CliCommand::Import;
    const bool addOrEdit = a.Command == CliCommand::Add || a.Command == CliCommand::Edit;
    std::vector<std::string_view> positional;
    bool formatGiven = false;
    bool outputGiven = false;
    bool fieldGiven = false;
    bool lengthGiven = false;
    CommandLine line(rest);
    // "-u VALUE": once, with a value.
    const auto once =
        [&line](std::string_view option, bool given,
                std::optional<std::string_view>& value) -> std::optional<std::string> {
        if (given) {
            return std::string(option) + " is given twice";
        }
        value = line.Value(option);
        if (!value) {
            return std::string(option) + " needs a value";
        }
        return std::nullopt;
    };
    while (!line.AtEnd()) {
        if (line.TakeEndOfOptions()) {
            continue;
        }
        std::optional<std::string_view> value;
        const std::string_view arg = line.Current();
        if ((export_ || import) && line.IsOption("--format")) {
            if (formatGiven) {
                return "--format is given twice";
            }
            value = line.Value("--format");
            if (!value) {
                return "--format needs a value (csv or xml)";
            }
            if (*value == "csv") {
                a.Format = FileFormat::Csv;
            } else if (*value == "xml") {
                a.Format = FileFormat::Xml;
            } else {
                return "unknown format " + Quoted(*value) + " (csv or xml)";
            }
            formatGiven = true;
        } else if (export_ && line.IsOption("-o")) {
            if (outputGiven) {
                return "-o is given twice";
            }
            value = line.Value("-o");
            if (!value || value->empty()) {
                return "-o needs a file name";
            }
            a.Output = *value;
            outputGiven = true;
        } else if (export_ && line.IsOption("--force")) {
            a.Force = true;
            line.Advance();
        } else if (import && line.IsOption("--url-to-notes")) {
            a.UrlToNotes = true;
            line.Advance();
        } else if ((a.Command == CliCommand::Show || a.Command == CliCommand::Clip) &&
                   line.IsOption("-a")) {
            if (auto error = once("-a", fieldGiven, value)) {
                return error;
            }
            const std::optional<ShowField> field = FieldNamed(*value);
            if (!field) {
                return "unknown field " + Quoted(*value) +
                       " (account, username, password or notes)";
            }
            a.Field = *field;
            fieldGiven = true;
        } else if (addOrEdit && line.IsOption("-u")) {
            if (auto error = once("-u", a.Username.has_value(), value)) {
                return error;
            }
            a.Username = std::string(*value);
        } else if (addOrEdit && line.IsOption("--notes")) {
            if (auto error = once("--notes", a.Notes.has_value(), value)) {
                return error;
            }
            a.Notes = std::string(*value);
        } else if (a.Command == CliCommand::Edit && line.IsOption("--rename")) {
            if (auto error = once("--rename", a.Rename.has_value(), value)) {
                return error;
            }
            a.Rename = std::string(*value);
        } else if (a.Command == CliCommand::Edit && line.IsOption("--password")) {
            a.AskPassword = true;
            line.Advance();
        } else if (a.Command == CliCommand::Add && line.IsOption("--generate")) {
            if (a.Generate) {
                return "--generate is given twice";
            }
            line.Advance();
            a.Generate = true;
            if (const std::optional<std::string_view> length = line.NumberFollows()) {
                const std::optional<std::size_t> checked = GeneratedLength(*length);
                if (!checked) {
                    return "--generate takes a length from 1 to 31";
                }
                a.Length = *checked;
            }
        } else if (a.Command == CliCommand::Generate && line.IsOption("-L")) {
            if (auto error = once("-L", lengthGiven, value)) {
                return error;
            }
            const std::optional<std::size_t> checked = GeneratedLength(*value);
            if (!checked) {
                return "-L takes a length from 1 to 31";
            }
            a.Length = *checked;
            lengthGiven = true;
        } else if (a.Command == CliCommand::Generate && line.IsOption("--no-symbols")) {
            a.NoSymbols = true;
            line.Advance();
        } else if (a.Command == CliCommand::Check && line.IsOption("--weak")) {
            a.Weak = true;
            line.Advance();
        } else if (a.Command == CliCommand::Remove && line.IsOption("--yes")) {
            a.Yes = true;
            line.Advance();
        } else if (!line.OptionsEnded() && arg.starts_with("-") && arg.size() > 1) {
            return commandName + " does not take " + Quoted(arg);
        } else {
            positional.push_back(arg);
            line.Advance();
        }
    }

    switch (a.Command) {
    case CliCommand::List:
    case CliCommand::Check:
    case CliCommand::Passwd:
    case CliCommand::Generate:
        if (!positional.empty()) {
            return commandName + " takes no arguments, but got " + Quoted(positional[0]);
        }
        break;
    case CliCommand::Show:
    case CliCommand::Add:
    case CliCommand::Edit:
    case CliCommand::Remove:
        // An empty name to add is refused by the name rule, with its own reason.
        if (positional.size() != 1 || (positional[0].empty() && a.Command != CliCommand::Add)) {
            return commandName + " needs exactly one ACCOUNT";
        }
        a.Account = positional[0];
        break;
    case CliCommand::Search:
        if (positional.size() != 1 || positional[0].empty()) {
            return "search needs exactly one TEXT";
        }
        a.Text = positional[0];
        break;
    case CliCommand::Export:
        if (!positional.empty()) {
            return "export does not take " + Quoted(positional[0]);
        }
        break;
    case CliCommand::Import:
        if (positional.size() > 1) {
            return "import does not take " + Quoted(positional[1]);
        }
        if (!positional.empty()) {
            a.Input = positional[0];
        }
        break;
    case CliCommand::Clip:
        if (std::optional<std::string> error = ClipPositional(positional, fieldGiven, a)) {
            return error;
        }
        break;
    case CliCommand::Estimate:
        if (positional.size() > 1) {
            return "estimate does not take " + Quoted(positional[1]);
        }
        if (!positional.empty()) {
            a.EstimatedPassword = std::string(positional[0]);
        }
        break;
    case CliCommand::Help:
    case CliCommand::Version:
        break;
    }
    if ((export_ || import) && !formatGiven) {
        return commandName + " needs --format";
    }
    if (export_ && a.Force && !outputGiven) {
        return "--force needs -o OUT";
    }
    if (import) {
        if (a.Format != FileFormat::Csv) {
            return "import reads only --format csv";
        }
        if (a.Input.empty()) {
            return "import needs the CSV file to read";
        }
    }
    if (a.Command == CliCommand::Edit && !a.Rename && !a.Username && !a.Notes && !a.AskPassword) {
        return "edit needs something to change (--rename, -u, --notes or --password)";
    }
    return std::nullopt;
}

} // namespace

ParsedArguments ParseArguments(std::span<const std::string_view> args) {
    ParsedArguments parsed;
    CliArguments& a = parsed.Arguments;
    for (const std::string_view arg : args) {
        if (arg == "--help" || arg == "-h") {
            a.Command = CliCommand::Help;
            parsed.Ok = true;
            return parsed;
        }
    }
    if (args.size() == 1 && args[0] == "--version") {
        a.Command = CliCommand::Version;
        parsed.Ok = true;
        return parsed;
    }

    std::size_t i = 0;
    bool fileGiven = false;
    for (; i < args.size() && args[i].starts_with("-"); ++i) {
        if (args[i] != "-f") {
            return Wrong("unknown option " + Quoted(args[i]));
        }
        if (fileGiven) {
            return Wrong("-f is given twice");
        }
        if (i + 1 == args.size() || args[i + 1].empty()) {
            return Wrong("-f needs a FILE");
        }
        a.File = args[++i];
        fileGiven = true;
    }
    if (i == args.size()) {
        return Wrong("no command given");
    }
    const std::string_view name = args[i++];
    const Command* command = nullptr;
    for (const Command& c : Commands) {
        if (c.Name == name) {
            command = &c;
        }
    }
    if (command == nullptr) {
        return Wrong("unknown command " + Quoted(name));
    }
    a.Command = command->Value;
    if (std::optional<std::string> error = ParseCommandArguments(name, args.subspan(i), a)) {
        return Wrong(*error);
    }
    parsed.Ok = true;
    return parsed;
}

std::string_view UsageText() {
    return "Usage:\n"
           "  wardlock-cli [-f FILE] list                 account names in account order\n"
           "  wardlock-cli [-f FILE] show ACCOUNT [-a FIELD]\n"
           "                                              the entries named ACCOUNT, passwords "
           "included;\n"
           "                                              -a account|username|password|notes: "
           "that field alone\n"
           "  wardlock-cli [-f FILE] clip ACCOUNT [SECONDS] [-a username]\n"
           "                                              the password (or user name) on the "
           "clipboard,\n"
           "                                              cleared after SECONDS (default 30)\n"
           "  wardlock-cli [-f FILE] search TEXT          accounts whose name, user name or "
           "notes hold TEXT\n"
           "  wardlock-cli [-f FILE] add ACCOUNT [-u USER] [--notes TEXT] [--generate [LEN]]\n"
           "                                              a new entry; its password is asked "
           "for, or made\n"
           "  wardlock-cli [-f FILE] edit ACCOUNT [--rename NEW] [-u USER] [--notes TEXT] "
           "[--password]\n"
           "                                              change an entry\n"
           "  wardlock-cli [-f FILE] rm ACCOUNT [--yes]   remove an entry\n"
           "  wardlock-cli [-f FILE] check [--weak]       read the whole file and report on it;\n"
           "                                              --weak: weak and reused passwords too\n"
           "  wardlock-cli [-f FILE] export --format csv|xml [-o OUT [--force]]\n"
           "                                              all entries as CSV or XML\n"
           "  wardlock-cli [-f FILE] import --format csv [--url-to-notes] IN\n"
           "                                              add the rows of a CSV file\n"
           "  wardlock-cli [-f FILE] passwd               seal the file under a new master "
           "password\n"
           "  wardlock-cli generate [-L LEN] [--no-symbols]\n"
           "                                              a new password of LEN (1 to 31, "
           "default 20)\n"
           "                                              visible ASCII characters\n"
           "  wardlock-cli estimate [PASSWORD]            how strong a password is (asked for when "
           "left out)\n"
           "  wardlock-cli --help | --version\n"
           "\n"
           "FILE is pass.dat in the current directory unless -f names another.\n"
           "The master password is read from the terminal without echo; when standard\n"
           "input is not a terminal, each password is one line of it (passwd: the\n"
           "current password, then the new one twice; add and edit --password: the\n"
           "master password, then the entry's password once).\n"
           "ACCOUNT is matched exactly, letter case included. rm asks before it removes;\n"
           "when standard input is not a terminal it needs --yes.\n"
           "CSV columns: \"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"; an "
           "import\n"
           "also takes \"TOTP\" (empty), \"Icon\", \"Last Modified\" and \"Created\", and with\n"
           "--url-to-notes keeps a URL as the last line of the notes.\n"
           "XML: the interchange layout that desktop password managers import.\n"
           "OUT is created with mode 0600; an existing OUT is replaced only with --force.\n"
           "On a terminal, control characters in names and notes are shown as \\xHH.\n"
           "Exit status: 0 success, 1 the work failed, 2 a usage error.\n";
}
