/*
 * Takes a new master password through two reads of one input and, as a separate step, reports how
 * strong its key is. The first function pads the buffer when both readings agree; the second works
 * from the stored form, so it needs the padded or saved password, not the typed line.
 */
#include "new_master_password.h"

#include "pad_password.h"
#include "strength.h"

#include <cstring>

CommandOutcome ReadNewMasterPassword(PasswordInput& input,
                                     SecretBuffer<MasterPasswordSize>& password) {
    SecretBuffer<MasterPasswordSize> again;
    if (Status typed = input.Read("New master password: ", password.Span()); !typed) {
        return CommandOutcome::Failed(typed.Reason);
    }
    if (Status typed = input.Read("New master password again: ", again.Span()); !typed) {
        return CommandOutcome::Failed(typed.Reason);
    }
    // Two empty readings and a missing second one get their own messages. An empty first reading
    // with a filled second passes both tests and ends as a mismatch.
    if (password.Data()[0] == '\0' && again.Data()[0] == '\0') {
        return CommandOutcome::Failed("the new password must not be empty");
    }
    if (again.Data()[0] == '\0') {
        return CommandOutcome::Failed("the new password must be given twice for confirmation");
    }
    if (std::strcmp(password.Data(), again.Data()) != 0) {
        return CommandOutcome::Failed("the new passwords do not match");
    }
    // Padding comes after the compare, which must see the two texts as typed.
    PadPassword(password.Data());
    return {};
}

void ReportNewMasterKey(const CommandContext& context, const std::string& done,
                        std::string_view stored) {
    WriteNote(context, done + "\n" + MasterKeyLine(stored) + "\n");
    // Seven characters give no key more than 49 bits, which the scale of the
    // entries' passwords calls weak; only a poor one is worth a warning.
    if (EstimateStrength(MasterKeyCharacters(stored)).Class == StrengthClass::Poor) {
        WriteWarning("the new master password is weak: the 7 characters that make its key are "
                     "easy to guess; choose 7 that are not a word, a name or a pattern");
    }
}
