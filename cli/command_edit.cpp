// add, edit and rm: one entry changed from the terminal, with the window's
// rules for names and texts, saved as every other command saves. generate:
// a new password alone.

#include "account_lookup.h"
#include "data_file_access.h"
#include "entry_fields.h"
#include "password_generator.h"
#include "shown_text.h"
#include "strength.h"
#include "windows_1252.h"
#include "wipe_guard.h"

#include <cstring>
#include <optional>

namespace {

// The texts given on the command line, converted and checked before the data
// file is opened: a typing slip costs no password.
struct GivenTexts {
    SecretText Account; // add's ACCOUNT, edit's --rename
    SecretText Username;
    SecretText Notes;
};

// Stops at the first text that fails, with `untouched` ending the sentence, as in "...; nothing
// was added". An edit without --rename passes an empty account through here, so an empty text must
// convert without complaint; the rules for names are applied later by AccountNameProblem, once the
// list is loaded.
CommandOutcome ConvertGiven(const CliArguments& arguments, const std::string& account,
                            const char* untouched, GivenTexts& texts) {
    struct Given {
        EntryField Field;
        FieldLabel Label;
        // Null when the option was not given, which is not the same as given but empty: an empty
        // user name still replaces the old one in RunEdit.
        const std::string* Text;
        SecretText* Out;
    };
    const Given given[] = {
        {EntryField::Account, {"account name"}, &account, &texts.Account},
        {EntryField::Username,
         {"user name"},
         arguments.Username ? &*arguments.Username : nullptr,
         &texts.Username},
        {EntryField::Notes,
         {"notes", true},
         arguments.Notes ? &*arguments.Notes : nullptr,
         &texts.Notes},
    };
    for (const Given& g : given) {
        if (g.Text == nullptr) {
            continue;
        }
        // An empty string from ConvertEntryField means success; anything else is the reason to
        // show.
        if (std::string why = ConvertEntryField(g.Field, g.Label, *g.Text, *g.Out); !why.empty()) {
            return CommandOutcome::Failed(why + "; " + untouched);
        }
    }
    return {};
}

// The entry's password: typed twice without echo on a terminal, else the
// next line of standard input (the one after the master password).
CommandOutcome ReadEntryPassword(const CommandContext& context,
                                 SecretBuffer<MasterPasswordSize>& password) {
    PasswordInput& input = context.Passwords;
    if (Status typed = input.Read("Password of the entry: ", password.Span()); !typed) {
        return CommandOutcome::Failed(typed.Reason);
    }
    // Piped input is read once only: asking again would take a further line from the script as the
    // repetition.
    if (input.FromTerminal()) {
        SecretBuffer<MasterPasswordSize> again;
        if (Status typed = input.Read("Password of the entry again: ", again.Span()); !typed) {
            return CommandOutcome::Failed(typed.Reason);
        }
        // Compares up to the terminator, so whatever lies behind it in the two buffers does not
        // matter.
        if (std::strcmp(password.Data(), again.Data()) != 0) {
            return CommandOutcome::Failed("the two passwords do not match");
        }
    }
    // Applies to typed and piped passwords alike. The cast keeps bytes from 0x80 up from turning
    // negative where char is signed.
    for (const char c : std::string_view(password.Data())) {
        if (IsControlByte(static_cast<unsigned char>(c))) {
            return CommandOutcome::Failed("the password holds a control character");
        }
    }
    return {};
}

// The lock of a command that asks the user something between its read and its save.
DataFileLock LockWhen(bool asksTheUser) {
    // While a person is thinking, the lock is not held and other writers need not wait. With no
    // question in between, it is held from the read through to the save.
    return asksTheUser ? DataFileLock::TakenAtSave : DataFileLock::HeldFromRead;
}

// The file opened to change it and the one entry named on the command line (--nth).
CommandOutcome OpenNamedEntry(const CommandContext& context, const std::string& untouched,
                              DataFileLock lock, OpenedDataFile& file, std::size_t& position) {
    if (CommandOutcome opened = OpenDataFileToChange(context, untouched, file, lock);
        !opened.IsOk()) {
        return opened;
    }
    const CliArguments& arguments = context.Arguments;
    // `position` may be used only after an OK outcome, and only until the list changes: a removal
    // or an insertion can shift the entries behind it.
    return FindOneAccount(file.List, arguments.Account, arguments.File, arguments.Nth, position);
}

// Used by both add and generate, so that length and symbols follow the same options. On failure
// the buffer must not be used as a password.
CommandOutcome Generated(const CliArguments& arguments,
                         SecretBuffer<MasterPasswordSize>& password) {
    if (!GeneratePassword(password.Span(), arguments.Length, !arguments.NoSymbols)) {
        return CommandOutcome::Failed("no random bytes could be had for the password");
    }
    return {};
}

// A new password for the entry: made with --generate, else asked for.
CommandOutcome NewPassword(const CommandContext& context,
                           SecretBuffer<MasterPasswordSize>& password) {
    return context.Arguments.Generate ? Generated(context.Arguments, password)
                                      : ReadEntryPassword(context, password);
}

// The entry's password after an edit: a new one, or the one it has.
CommandOutcome EditedPassword(const CommandContext& context, const TPassListEntry& entry,
                              SecretBuffer<MasterPasswordSize>& password) {
    if (context.Arguments.AskPassword || context.Arguments.Generate) {
        return NewPassword(context, password);
    }
    password.AssignText(entry.password);
    return {};
}

// The password alone on a line of standard output, for a script to take.
CommandOutcome WritePassword(const CommandContext& context,
                             const SecretBuffer<MasterPasswordSize>& password) {
    // The line is put together in a SecretText rather than a std::string because it holds the
    // password in the clear.
    SecretText out;
    Append(out, password.Data());
    out.push_back('\n');
    return WriteOutput(context, View(out));
}

// What add or edit did, after the password it made if it made one (the
// first line, for a script; -q leaves the summary out and the password alone).
CommandOutcome WriteSummary(const CommandContext& context,
                            const SecretBuffer<MasterPasswordSize>* generated,
                            const std::string& done) {
    if (generated != nullptr) {
        if (CommandOutcome written = WritePassword(context, *generated); !written.IsOk()) {
            return written;
        }
    }
    WriteNote(context, Escaped(done) + "\n");
    return {};
}

} // namespace

CommandOutcome RunAdd(const CommandContext& context) {
    const CliArguments& arguments = context.Arguments;
    const std::string& path = arguments.File;
    GivenTexts given;
    if (CommandOutcome converted =
            ConvertGiven(arguments, arguments.Account, "nothing was added", given);
        !converted.IsOk()) {
        return converted;
    }
    OpenedDataFile file;
    const DataFileLock lock = LockWhen(!arguments.Generate && context.Passwords.FromTerminal());
    if (CommandOutcome opened = OpenDataFileToChange(context, "nothing was added", file, lock);
        !opened.IsOk()) {
        return opened;
    }
    TPassList& list = file.List;
    if (const NameProblem name =
            AccountNameProblem(View(given.Account), "account name", list, "in " + path);
        name.Rule != AccountNameRule::Met) {
        return CommandOutcome::Failed(name.Reason + "; nothing was added");
    }
    SecretBuffer<MasterPasswordSize> password;
    if (CommandOutcome got = NewPassword(context, password); !got.IsOk()) {
        return got;
    }

    TPassListEntry entry;
    WipeGuard entryGuard(&entry, sizeof entry);
    SetEntryTexts(entry, View(given.Account), View(given.Username), password.Data(),
                  View(given.Notes));
    if (!list.Insert(entry)) {
        return CommandOutcome::Failed("the list is full; nothing was added");
    }
    if (CommandOutcome saved = ReplaceOpened(path, file, file.Master.Span(), list); !saved.IsOk()) {
        return saved;
    }
    const std::string done = Quoted(ToUtf8(FieldText(entry.account))) + " added to " + path;
    return WriteSummary(context, arguments.Generate ? &password : nullptr, done);
}

CommandOutcome RunEdit(const CommandContext& context) {
    const CliArguments& arguments = context.Arguments;
    const std::string& path = arguments.File;
    GivenTexts given;
    if (CommandOutcome converted = ConvertGiven(arguments, arguments.Rename.value_or(std::string()),
                                                "nothing was changed", given);
        !converted.IsOk()) {
        return converted;
    }
    OpenedDataFile file;
    std::size_t position = 0;
    const DataFileLock lock = LockWhen(arguments.AskPassword && context.Passwords.FromTerminal());
    if (CommandOutcome opened =
            OpenNamedEntry(context, "nothing was changed", lock, file, position);
        !opened.IsOk()) {
        return opened;
    }
    TPassList& list = file.List;
    TPassListEntry entry = list.EntryAt(position);
    WipeGuard entryGuard(&entry, sizeof entry);
    const std::string oldName(FieldText(entry.account));
    if (arguments.Rename) {
        if (const NameProblem name = AccountNameProblem(View(given.Account), "new account name",
                                                        list, "in " + path, oldName);
            name.Rule != AccountNameRule::Met) {
            return CommandOutcome::Failed(name.Reason + "; nothing was changed");
        }
    }
    SecretBuffer<MasterPasswordSize> password;
    if (CommandOutcome got = EditedPassword(context, entry, password); !got.IsOk()) {
        return got;
    }

    // In place, each field either kept or replaced; then the entry goes back
    // in behind its equal keys, as an edit in the window puts it.
    SecretText username;
    SecretText notes;
    Append(username, arguments.Username ? View(given.Username) : FieldText(entry.username));
    Append(notes, arguments.Notes ? View(given.Notes) : FieldText(entry.notes));
    SetEntryTexts(entry, arguments.Rename ? View(given.Account) : std::string_view(oldName),
                  View(username), password.Data(), View(notes));
    list.Replace(position, entry);
    if (CommandOutcome saved = ReplaceOpened(path, file, file.Master.Span(), list); !saved.IsOk()) {
        return saved;
    }
    std::string done = Quoted(ToUtf8(oldName)) + " changed in " + path;
    if (arguments.Rename && View(given.Account) != oldName) {
        done += ", now named " + Quoted(ToUtf8(FieldText(entry.account)));
    }
    return WriteSummary(context, arguments.Generate ? &password : nullptr, done);
}

CommandOutcome RunRemove(const CommandContext& context) {
    const CliArguments& arguments = context.Arguments;
    const std::string& path = arguments.File;
    if (!arguments.Yes && !context.Passwords.AnswersFromTerminal()) {
        return {ExitUsage, "rm asks before it removes, and standard input is not a terminal: "
                           "--yes removes without asking"};
    }
    OpenedDataFile file;
    std::size_t position = 0;
    if (CommandOutcome opened = OpenNamedEntry(context, "nothing was removed",
                                               LockWhen(!arguments.Yes), file, position);
        !opened.IsOk()) {
        return opened;
    }
    TPassList& list = file.List;
    const std::string name = Quoted(ToUtf8(FieldText(list.EntryAt(position).account)));
    if (!arguments.Yes) {
        if (CommandOutcome asked =
                AskFirst(context, "Remove " + Escaped(name) + "? [y/N] ", "nothing was removed");
            !asked.IsOk()) {
            return asked;
        }
    }
    list.RemoveAt(position);
    if (CommandOutcome saved = ReplaceOpened(path, file, file.Master.Span(), list); !saved.IsOk()) {
        return saved;
    }
    WriteNote(context, Escaped(name + " removed from " + path) + "\n");
    return {};
}

CommandOutcome RunGenerate(const CommandContext& context) {
    SecretBuffer<MasterPasswordSize> password;
    if (CommandOutcome made = Generated(context.Arguments, password); !made.IsOk()) {
        return made;
    }
    // Beside the password, not after it: a script takes standard output whole.
    if (!context.Arguments.Quiet) {
        WriteWarning("estimated strength: " + StrengthText(EstimateStrength(password.Data())));
    }
    return WritePassword(context, password);
}
