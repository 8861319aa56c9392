// list, show and search: the entries as the main window would show them.

#include "account_lookup.h"
#include "ascii.h"
#include "data_file_access.h"
#include "shown_text.h"
#include "windows_1252.h"

#include <algorithm>

namespace {

constexpr std::string_view Indent = "           "; // under the values

// "Label:" and the value in UTF-8 beside it, one line of output per line of
// the value (a stored CR LF becomes LF), later lines indented under the first.
void AppendLabelled(SecretText& out, std::string_view label, std::string_view value, bool escape) {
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
        if (escape) {
            AppendEscaped(out, rest.substr(0, end), LineBreaks::Escaped);
        } else {
            Append(out, rest.substr(0, end));
        }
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
CommandOutcome WriteOneField(const CommandContext& context, const TPassListEntry& entry) {
    std::string_view text;
    LineBreaks breaks = LineBreaks::Escaped;
    switch (context.Arguments.Field) {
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
    SecretText out;
    AppendShown(out, text, context.OutIsTerminal, breaks);
    out.push_back('\n');
    return WriteOutput(context, View(out));
}

// True when `text` holds `wanted` with case folded as the account order folds it.
bool ContainsFolded(std::string_view text, std::string_view wanted) {
    const auto same = [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); };
    return std::search(text.begin(), text.end(), wanted.begin(), wanted.end(), same) != text.end();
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
        AppendShown(out, FieldText(list.EntryAt(i).account), context.OutIsTerminal);
        out.push_back('\n');
    }
    return WriteOutput(context, View(out));
}

CommandOutcome RunShow(const CommandContext& context) {
    const std::string& path = context.Arguments.File;
    const std::string& wanted = context.Arguments.Account;
    OpenedDataFile file;
    if (CommandOutcome opened = OpenDataFile(context, file); !opened.IsOk()) {
        return opened;
    }
    const TPassList& list = file.List;
    if (context.Arguments.Field != ShowField::All) {
        std::size_t position = 0;
        if (CommandOutcome found = FindOneAccount(list, wanted, path, position); !found.IsOk()) {
            return found;
        }
        return WriteOneField(context, list.EntryAt(position));
    }

    const std::vector<std::size_t> found = ExactMatches(list, wanted);
    if (found.empty()) {
        return NoSuchAccount(list, wanted, path);
    }
    SecretText out;
    const bool escape = context.OutIsTerminal;
    for (const std::size_t i : found) {
        const TPassListEntry& entry = list.EntryAt(i);
        if (i != found.front()) {
            out.push_back('\n');
        }
        AppendLabelled(out, "Account:", FieldText(entry.account), escape);
        AppendLabelled(out, "User name:", FieldText(entry.username), escape);
        AppendLabelled(out, "Password:", FieldText(entry.password), escape);
        AppendLabelled(out, "Notes:", FieldText(entry.notes), escape);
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
        if (ContainsFolded(FieldText(entry.account), View(wanted)) ||
            ContainsFolded(FieldText(entry.username), View(wanted)) ||
            ContainsFolded(FieldText(entry.notes), View(wanted))) {
            AppendShown(out, FieldText(entry.account), context.OutIsTerminal);
            out.push_back('\n');
        }
    }
    if (out.empty()) {
        return CommandOutcome::Failed("no account in " + path + " holds \"" + text + "\"");
    }
    return WriteOutput(context, View(out));
}
