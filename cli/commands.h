#pragma once
// The commands of wardlock-cli. Each returns its exit status and, on failure,
// the one line that goes to standard error.

#include "arguments.h"
#include "password_input.h"

#include <string>
#include <string_view>

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1; // the work failed: wrong password, damage, a bad row, I/O
inline constexpr int ExitUsage = 2;

struct [[nodiscard]] CommandOutcome {
    int Exit = ExitOk;
    std::string Error;  // without the "wardlock-cli: " in front; empty for a quiet end
    bool Ended = false; // the command stops here, though nothing failed

    static CommandOutcome Failed(std::string why) { return {ExitFailed, std::move(why)}; }
    // The reader of standard output went away (a closed pipe): nothing more
    // to do, and nothing to tell, as ls and cat end.
    static CommandOutcome ReaderGone() { return {ExitOk, {}, true}; }
    bool IsOk() const { return Exit == ExitOk && !Ended; }
};

struct CommandContext {
    const CliArguments& Arguments;
    PasswordInput& Passwords;
    int Out = 1;                // standard output
    bool OutIsTerminal = false; // text from a file reaches a terminal there: shown escaped
};

// All of `text` to the command's standard output; a failed write fails the
// command, and a closed pipe ends it quietly.
CommandOutcome WriteOutput(const CommandContext& context, std::string_view text);
// The closing note of a command whose work is done already: a lost note is no
// failure. Every summary of what a command did goes here, on standard output
// after the command's data; -q leaves it out.
void WriteNote(const CommandContext& context, std::string_view text);
// A line on standard error ("wardlock-cli: " in front, control characters
// escaped) that does not fail the command.
void WriteWarning(std::string_view line);
// Asks `question` ("… [y/N] ") on the terminal: Ok for a yes, otherwise the
// failure `untouched` ("nothing was removed").
CommandOutcome AskFirst(const CommandContext& context, const std::string& question,
                        const std::string& untouched);

CommandOutcome RunInit(const CommandContext& context);
CommandOutcome RunList(const CommandContext& context);
CommandOutcome RunShow(const CommandContext& context);
CommandOutcome RunSearch(const CommandContext& context);
CommandOutcome RunCheck(const CommandContext& context);
CommandOutcome RunExport(const CommandContext& context);
CommandOutcome RunImport(const CommandContext& context);
CommandOutcome RunPasswd(const CommandContext& context);
CommandOutcome RunAdd(const CommandContext& context);
CommandOutcome RunEdit(const CommandContext& context);
CommandOutcome RunRemove(const CommandContext& context);
CommandOutcome RunGenerate(const CommandContext& context);
CommandOutcome RunClip(const CommandContext& context);
CommandOutcome RunEstimate(const CommandContext& context);
CommandOutcome RunMerge(const CommandContext& context);
CommandOutcome RunVersions(const CommandContext& context);
CommandOutcome RunRestore(const CommandContext& context);
