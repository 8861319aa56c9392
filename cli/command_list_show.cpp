// list, show and search: the entries as the main window would show them.
// list, search and show's labelled view are for people and line tools: their
// control characters are escaped wherever the output goes. show -a gives one
// field as stored, for a script, escaped only on a terminal.

#include "account_lookup.h"
#include "data_file_access.h"
#include "entry_search.h"
#include "shown_text.h"
#include "windows_1252.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::string_view Indent = "           "; // under the values

// What the labelled view shows for a password that -s does not show.
constexpr std::string_view Protected = "PROTECTED";

// "Label:" and the value in UTF-8 beside it, one line of output per line of
// the value (a stored CR LF becomes LF), later lines indented under the first.
void AppendLabelled(SecretText& out, std::string_view label, std::string_view value) {
    Append(out, label);
    SecretText utf8;
    AppendUtf8(utf8, value);
    std::string_view rest = View(utf8);
    if (!rest.empty()) {
        Append(out, Indent.substr(std::min(label.size(), Indent.size())));
    }
    bool first = true;
    while (!rest.empty()) {
        std::size_t end = rest.find_first_of("\r\n");
        if (!first) {
            Append(out, Indent);
        }
        AppendEscaped(out, rest.substr(0, end), LineBreaks::Escaped);
        out.push_back('\n');
        first = false;
        if (end == std::string_view::npos) {
            return;
        }
        if (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') {
            ++end;
        }
        rest.remove_prefix(end + 1);
    }
    if (first) {
        out.push_back('\n');
    }
}

// One field alone, for a script: the text as stored (in UTF-8), then a line end.
void AppendOneField(SecretText& out, const CommandContext& context, const TPassListEntry& entry,
                    ShowField field) {
    std::string_view text;
    LineBreaks breaks = LineBreaks::Escaped;
    switch (field) {
    case ShowField::Account:
    case ShowField::All:
        text = FieldText(entry.account);
        break;
    case ShowField::Username:
        text = FieldText(entry.username);
        break;
    case ShowField::Password:
        text = FieldText(entry.password);
        break;
    case ShowField::Notes:
        text = FieldText(entry.notes);
        breaks = LineBreaks::Kept;
        break;
    }
    AppendShown(out, text, context.OutIsTerminal, breaks);
    out.push_back('\n');
}

// The labelled view of one entry; `number` (from 1) of `count` when several share its name.
void AppendEntry(SecretText& out, const TPassListEntry& entry, bool showPassword,
                 std::size_t number, std::size_t count) {
    if (number > 0) {
        AppendLabelled(out, "Entry:", std::to_string(number) + " of " + std::to_string(count));
    }
    AppendLabelled(out, "Account:", FieldText(entry.account));
    AppendLabelled(out, "User name:", FieldText(entry.username));
    const std::string_view password = FieldText(entry.password);
    // An empty password has nothing to hide, and says so.
    AppendLabelled(out, "Password:", showPassword || password.empty() ? password : Protected);
    AppendLabelled(out, "Notes:", FieldText(entry.notes));
}

} // namespace

CommandOutcome RunList(const CommandContext& context) {
    OpenedDataFile file;
    if (CommandOutcome opened = OpenDataFile(context, file); !opened.IsOk()) {
        return opened;
    }
    const TPassList& list = file.List;
    SecretText out;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        AppendShown(out, FieldText(list.EntryAt(i).account), true);
        out.push_back('\n');
    }
    return WriteOutput(context, View(out));
}

CommandOutcome RunShow(const CommandContext& context) {
    const CliArguments& arguments = context.Arguments;
    OpenedDataFile file;
    if (CommandOutcome opened = OpenDataFile(context, file); !opened.IsOk()) {
        return opened;
    }
    const TPassList& list = file.List;
    if (!arguments.Fields.empty()) {
        std::size_t position = 0;
        if (CommandOutcome found =
                FindOneAccount(list, arguments.Account, arguments.File, arguments.Nth, position);
            !found.IsOk()) {
            return found;
        }
        SecretText out;
        for (const ShowField field : arguments.Fields) {
            AppendOneField(out, context, list.EntryAt(position), field);
        }
        return WriteOutput(context, View(out));
    }
    std::vector<std::size_t> found;
    if (CommandOutcome got =
            FindAccounts(list, arguments.Account, arguments.File, arguments.Nth, found);
        !got.IsOk()) {
        return got;
    }
    const std::size_t named =
        arguments.Nth > 0 ? ExactMatches(list, arguments.Account).size() : found.size();
    SecretText out;
    for (std::size_t k = 0; k < found.size(); ++k) {
        if (k > 0) {
            out.push_back('\n');
        }
        AppendEntry(out, list.EntryAt(found[k]), arguments.ShowProtected,
                    named > 1 ? (arguments.Nth > 0 ? arguments.Nth : k + 1) : 0, named);
    }
    return WriteOutput(context, View(out));
}

CommandOutcome RunSearch(const CommandContext& context) {
    const std::string& path = context.Arguments.File;
    const std::string& text = context.Arguments.Text;
    OpenedDataFile file;
    if (CommandOutcome opened = OpenDataFile(context, file); !opened.IsOk()) {
        return opened;
    }
    const TPassList& list = file.List;
    // A text that Windows-1252 cannot hold is in no entry.
    SecretText wanted;
    const bool convertible = AppendWindows1252(wanted, text).IsOk();
    SecretText out;
    for (std::size_t i = 0; convertible && i < list.Count(); ++i) {
        const TPassListEntry& entry = list.EntryAt(i);
        if (EntryHolds(entry, View(wanted))) {
            AppendShown(out, FieldText(entry.account), true);
            out.push_back('\n');
        }
    }
    if (out.empty()) {
        return CommandOutcome::Failed("no account in " + path + " holds " + Quoted(text));
    }
    return WriteOutput(context, View(out));
}
