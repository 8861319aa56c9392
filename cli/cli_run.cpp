/*
 * Turns the argument array into one command call and that call's outcome into an exit status.
 * RunCli parses, checks the password descriptor, builds the one PasswordInput the command reads
 * from, and hands everything to Dispatch as a CommandContext. Commands send their result through
 * WriteOutput, side remarks through WriteNote and questions through AskFirst. A failure travels
 * back as a CommandOutcome and is printed once, at the end of RunCli.
 */
#include "cli_run.h"

#include "commands.h"
#include "secret_text.h"
#include "shown_text.h"
#include "write_all.h"

#include "file_system_ops.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <new>
#include <string>
#include <vector>

#ifndef WARDLOCK_VERSION
// Has to be a string literal: Dispatch joins it to its neighbours at compile time.
#define WARDLOCK_VERSION "unknown"
#endif

namespace {

// Always escaped: an error line may quote a name from the file or a row of an
// input file, and standard error is where a terminal most often is.
void PrintError(std::string_view line) {
    // Nowhere left to tell a failure of standard error itself.
    static_cast<void>(WriteAll(STDERR_FILENO, "wardlock-cli: " + Escaped(line) + "\n",
                               "standard error could not be written"));
}

// Help is the one case that breaks out of the switch, to the usage text below it; the others
// return their command's outcome directly.
CommandOutcome Dispatch(const CommandContext& context) {
    switch (context.Arguments.Command) {
    case CliCommand::Help:
        break;
    case CliCommand::Version:
        return WriteOutput(context, "wardlock-cli " WARDLOCK_VERSION "\n");
    case CliCommand::Init:
        return RunInit(context);
    case CliCommand::List:
        return RunList(context);
    case CliCommand::Show:
        return RunShow(context);
    case CliCommand::Search:
        return RunSearch(context);
    case CliCommand::Check:
        return RunCheck(context);
    case CliCommand::Export:
        return RunExport(context);
    case CliCommand::Import:
        return RunImport(context);
    case CliCommand::Passwd:
        return RunPasswd(context);
    case CliCommand::Add:
        return RunAdd(context);
    case CliCommand::Edit:
        return RunEdit(context);
    case CliCommand::Remove:
        return RunRemove(context);
    case CliCommand::Generate:
        return RunGenerate(context);
    case CliCommand::Clip:
        return RunClip(context);
    case CliCommand::Estimate:
        return RunEstimate(context);
    case CliCommand::Merge:
        return RunMerge(context);
    case CliCommand::Versions:
        return RunVersions(context);
    case CliCommand::Restore:
        return RunRestore(context);
    }
    // No topic gives the general usage, a topic that command's own.
    const std::string& topic = context.Arguments.HelpTopic;
    return WriteOutput(context, topic.empty() ? UsageText() : CommandUsageText(topic));
}

} // namespace

// A reader that closed the pipe early, as `head` does, gives EPIPE and becomes ReaderGone, apart
// from real write failures such as a full disk.
CommandOutcome WriteOutput(const CommandContext& context, std::string_view text) {
    if (Status written = WriteAll(context.Out, text, "standard output could not be written");
        !written) {
        return written.IsErrno(EPIPE) ? CommandOutcome::ReaderGone()
                                      : CommandOutcome::Failed(written.Reason);
    }
    return {};
}

void WriteWarning(std::string_view line) {
    PrintError(line);
}

// Success means yes. Only the five spellings below count, so an empty line or "yEs" declines.
// `untouched` ends the message both when the answer can't be read and when it is no, so the user
// learns what was left alone either way.
CommandOutcome AskFirst(const CommandContext& context, const std::string& question,
                        const std::string& untouched) {
    SecretText answer;
    if (Status read = context.Passwords.ReadAnswer(question.c_str(), answer); !read) {
        return CommandOutcome::Failed(read.Reason + "; " + untouched);
    }
    const std::string_view said = View(answer);
    if (said != "y" && said != "Y" && said != "yes" && said != "Yes" && said != "YES") {
        return CommandOutcome::Failed(untouched);
    }
    return {};
}

// A failed write is dropped, so a note can't turn finished work into a failure: RunClip calls this
// when the field is already on the clipboard.
void WriteNote(const CommandContext& context, std::string_view text) {
    if (context.Arguments.Quiet) {
        return;
    }
    static_cast<void>(WriteAll(context.Out, text, "standard output could not be written"));
}

int RunCli(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    // Starts at 1 to pass over the program name. The views point into argv, nothing is copied.
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    const ParsedArguments parsed = ParseArguments(args);
    if (!parsed.Ok) {
        PrintError(parsed.Error + " (see wardlock-cli --help)");
        return ExitUsage;
    }
    const int passwordFd = parsed.Arguments.PasswordFd;
    // Checked for every command, before any file is opened: a later open could be given the free
    // number, and passwords would then be read from that file.
    if (struct stat info{}; CurrentFileSystemOps().StatOpen(passwordFd, &info) != 0) {
        PrintError(passwordFd == STDIN_FILENO
                       ? "standard input is closed; passwords are read from it unless "
                         "--password-fd names another descriptor"
                       : "--password-fd " + std::to_string(passwordFd) +
                             " is not an open file descriptor (see wardlock-cli --help)");
        return ExitUsage;
    }
    PasswordInput passwords(passwordFd, STDIN_FILENO);
    CommandOutcome outcome;
    try {
        outcome =
            Dispatch({parsed.Arguments, passwords, STDOUT_FILENO, ::isatty(STDOUT_FILENO) == 1});
    } catch (const std::bad_alloc&) {
        outcome = CommandOutcome::Failed("out of memory; nothing was written");
    }
    // An outcome without a message prints nothing, but its exit status still counts.
    if (!outcome.Error.empty()) {
        PrintError(outcome.Error);
    }
    return outcome.Exit;
}
