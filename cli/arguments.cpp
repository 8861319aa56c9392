#include "arguments.h"

#include <optional>

namespace {

struct Command {
    std::string_view Name;
    CliCommand Value;
};

constexpr Command Commands[] = {
    {"list", CliCommand::List},     {"show", CliCommand::Show},     {"check", CliCommand::Check},
    {"export", CliCommand::Export}, {"import", CliCommand::Import}, {"passwd", CliCommand::Passwd},
};

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

ParsedArguments Wrong(std::string why) {
    return {false, std::move(why), {}};
}

// Reads "--format V" or "--format=V" at args[i]; advances past the value.
std::optional<std::string> FormatError(std::span<const std::string_view> args, std::size_t& i,
                                       FileFormat& format) {
    std::string_view value;
    if (args[i].starts_with("--format=")) {
        value = args[i].substr(9);
    } else if (i + 1 < args.size()) {
        value = args[++i];
    } else {
        return "--format needs a value (csv or xml)";
    }
    if (value == "csv") {
        format = FileFormat::Csv;
    } else if (value == "xml") {
        format = FileFormat::Xml;
    } else {
        return "unknown format " + Quoted(value) + " (csv or xml)";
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
    const std::span<const std::string_view> rest = args.subspan(i);
    const std::string commandName(name);

    switch (a.Command) {
    case CliCommand::List:
    case CliCommand::Check:
    case CliCommand::Passwd:
        if (!rest.empty()) {
            return Wrong(commandName + " takes no arguments, but got " + Quoted(rest[0]));
        }
        break;
    case CliCommand::Show:
        if (rest.size() != 1 || rest[0].empty()) {
            return Wrong("show needs exactly one ACCOUNT");
        }
        a.Account = rest[0];
        break;
    case CliCommand::Export:
    case CliCommand::Import: {
        bool formatGiven = false;
        bool outputGiven = false;
        bool inputGiven = false;
        for (std::size_t k = 0; k < rest.size(); ++k) {
            const std::string_view arg = rest[k];
            if (arg == "--format" || arg.starts_with("--format=")) {
                if (formatGiven) {
                    return Wrong("--format is given twice");
                }
                if (auto error = FormatError(rest, k, a.Format)) {
                    return Wrong(*error);
                }
                formatGiven = true;
            } else if (a.Command == CliCommand::Export && arg == "-o") {
                if (outputGiven) {
                    return Wrong("-o is given twice");
                }
                if (k + 1 == rest.size() || rest[k + 1].empty()) {
                    return Wrong("-o needs a file name");
                }
                a.Output = rest[++k];
                outputGiven = true;
            } else if (a.Command == CliCommand::Export && arg == "--force") {
                a.Force = true;
            } else if (a.Command == CliCommand::Import && !arg.starts_with("-") && !inputGiven) {
                a.Input = arg;
                inputGiven = true;
            } else {
                return Wrong(commandName + " does not take " + Quoted(arg));
            }
        }
        if (!formatGiven) {
            return Wrong(commandName + " needs --format");
        }
        if (a.Command == CliCommand::Export && a.Force && !outputGiven) {
            return Wrong("--force needs -o OUT");
        }
        if (a.Command == CliCommand::Import) {
            if (a.Format != FileFormat::Csv) {
                return Wrong("import reads only --format csv");
            }
            if (!inputGiven || a.Input.empty()) {
                return Wrong("import needs the CSV file to read");
            }
        }
        break;
    }
    case CliCommand::Help:
    case CliCommand::Version:
        break;
    }
    parsed.Ok = true;
    return parsed;
}

std::string_view UsageText() {
    return "Usage:\n"
           "  wardlock-cli [-f FILE] list                 account names in account order\n"
           "  wardlock-cli [-f FILE] show ACCOUNT         the entries named ACCOUNT, passwords "
           "included\n"
           "  wardlock-cli [-f FILE] check                read the whole file and report on it\n"
           "  wardlock-cli [-f FILE] export --format csv|xml [-o OUT [--force]]\n"
           "                                              all entries as CSV or XML\n"
           "  wardlock-cli [-f FILE] import --format csv IN\n"
           "                                              add the rows of a CSV file\n"
           "  wardlock-cli [-f FILE] passwd               seal the file under a new master "
           "password\n"
           "  wardlock-cli --help | --version\n"
           "\n"
           "FILE is pass.dat in the current directory unless -f names another.\n"
           "The master password is read from the terminal without echo; when standard\n"
           "input is not a terminal, each password is one line of it (passwd: the\n"
           "current password, then the new one twice).\n"
           "CSV columns: \"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\".\n"
           "XML: the interchange layout that desktop password managers import.\n"
           "OUT is created with mode 0600; an existing OUT is replaced only with --force.\n"
           "Exit status: 0 success, 1 the work failed, 2 a usage error.\n";
}
