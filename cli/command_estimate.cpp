// estimate: how soon a guesser would find a password, without storing it.

#include "shown_text.h"
#include "strength.h"
#include "windows_1252.h"

#include "commands.h"
#include "secret_buffer.h"

namespace {

// Typed at the terminal without echo, or one line of standard input.
CommandOutcome ReadPasswordToEstimate(const CommandContext& context,
                                      SecretBuffer<MasterPasswordSize>& password) {
    // The prompt is for one reading only: nothing is stored, so a typing slip needs no second
    // entry to catch it.
    if (Status read = context.Passwords.Read("Password to estimate: ", password.Span()); !read) {
        return CommandOutcome::Failed(read.Reason);
    }
    return {};
}

} // namespace

CommandOutcome RunEstimate(const CommandContext& context) {
    StrengthEstimate estimate;
    // An empty PASSWORD counts as none given.
    if (const std::string& given = context.Arguments.EstimatedPassword; !given.empty()) {
        WriteWarning("a password on the command line is visible to other users of this "
                     "computer; leave it out to type it");
        // Estimated in the bytes an entry would store, not as UTF-8: "é" is two bytes in UTF-8 but
        // one in Windows-1252, and would otherwise count as two characters.
        SecretText stored;
        // Both failures end the command, but the outcome tells malformed input apart from a valid
        // character that has no place in the code page.
        if (const Utf8Conversion converted = AppendWindows1252(stored, given); !converted.IsOk()) {
            return CommandOutcome::Failed(
                converted.Result == Utf8Conversion::Outcome::InvalidUtf8
                    ? "the password is not valid UTF-8"
                    : "the password holds a character that Windows-1252 cannot hold, so "
                      "Wardlock could not store it");
        }
        estimate = EstimateStrength(View(stored));
    } else {
        SecretBuffer<MasterPasswordSize> password;
        if (CommandOutcome read = ReadPasswordToEstimate(context, password); !read.IsOk()) {
            return read;
        }
        estimate = EstimateStrength(password.Data());
    }
    // Here the estimate is the result, so it goes to standard output; generate sends it as a
    // warning because the password takes that place.
    return WriteOutput(context, "estimated strength: " + StrengthText(estimate) + "\n");
}
