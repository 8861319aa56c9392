// clip: one field of an entry on the desktop's clipboard for a while.

#include "account_lookup.h"
#include "clipboard.h"
#include "data_file_access.h"
#include "shown_text.h"
#include "windows_1252.h"

namespace {

// Reads the file, copies the field and lets the rest go (wiped) before the
// clipboard's process is started, so that it holds nothing but the field.
CommandOutcome TakeField(const CommandContext& context, ClipText& clip, std::string& account) {
    const CliArguments& arguments = context.Arguments;
    OpenedDataFile file;
    if (CommandOutcome opened = OpenDataFile(context, file); !opened.IsOk()) {
        return opened;
    }
    std::size_t position = 0;
    if (CommandOutcome found =
            FindOneAccount(file.List, arguments.Account, arguments.File, arguments.Nth, position);
        !found.IsOk()) {
        return found;
    }
    const TPassListEntry& entry = file.List.EntryAt(position);
    account = ToUtf8(FieldText(entry.account));
    const std::string_view field = arguments.Field == ShowField::Username
                                       ? FieldText(entry.username)
                                       : FieldText(entry.password);
    if (field.empty()) {
        // An empty clipboard would paste nothing where a password was wanted, unnoticed.
        return CommandOutcome::Failed(
            std::string(arguments.Field == ShowField::Username ? "the user name" : "the password") +
            " of " + Quoted(account) + " is empty; nothing was copied");
    }
    if (!FillClipText(field, clip)) {
        return CommandOutcome::Failed("the field is too long for the clipboard");
    }
    return {};
}

// Checked by the argument parser: 1 to MaxClipSeconds.
int ClipSeconds(const CliArguments& arguments) {
    return arguments.Seconds.empty() ? DefaultClipSeconds : std::stoi(arguments.Seconds);
}

std::string SecondsText(int seconds) {
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

} // namespace

CommandOutcome RunClip(const CommandContext& context) {
    const CliArguments& arguments = context.Arguments;
    // Before the master password is asked for: there may be nowhere to put it.
    const ClipboardReach reach = FindClipboard();
    if (reach.Way == ClipboardWay::None) {
        return CommandOutcome::Failed(reach.Why);
    }
    ClipText clip;
    std::string account;
    if (CommandOutcome taken = TakeField(context, clip, account); !taken.IsOk()) {
        return taken;
    }
    if (Status placed = PlaceOnClipboard(reach, clip, ClipSeconds(arguments)); !placed) {
        return CommandOutcome::Failed(placed.Reason + "; nothing was copied");
    }
    const std::string what =
        arguments.Field == ShowField::Username ? "the user name" : "the password";
    // A message, not data: escaped wherever it goes, as the other notes are.
    const std::string name = Escaped(account);
    WriteNote(context, what + " of \"" + name + "\" is on the clipboard for " +
                           SecondsText(ClipSeconds(arguments)) +
                           ", unless something else is copied first\n");
    return {};
}
