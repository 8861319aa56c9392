// list and show: the entries as the main window would show them.

#include "data_file_access.h"
#include "windows_1252.h"

#include <algorithm>

namespace {

constexpr std::string_view Indent = "           "; // under the values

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
        Append(out, rest.substr(0, end));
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

} // namespace

CommandOutcome RunList(const CommandContext& context) {
    OpenedDataFile file;
    if (CommandOutcome opened = OpenDataFile(context, file); !opened.IsOk()) {
        return opened;
    }
    const TPassList& list = file.List;
    SecretText out;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        AppendUtf8(out, FieldText(list.EntryAt(i).account));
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
    // A name that Windows-1252 cannot hold matches no entry.
    SecretText name;
    const bool convertible = AppendWindows1252(name, wanted).IsOk();

    SecretText out;
    std::size_t shown = 0;
    for (std::size_t i = 0; convertible && i < list.Count(); ++i) {
        const TPassListEntry& entry = list.EntryAt(i);
        if (FieldText(entry.account) != View(name)) {
            continue;
        }
        if (shown++ > 0) {
            out.push_back('\n');
        }
        AppendLabelled(out, "Account:", FieldText(entry.account));
        AppendLabelled(out, "User name:", FieldText(entry.username));
        AppendLabelled(out, "Password:", FieldText(entry.password));
        AppendLabelled(out, "Notes:", FieldText(entry.notes));
    }
    if (shown == 0) {
        return CommandOutcome::Failed("there is no account named \"" + wanted + "\" in " + path);
    }
    return WriteOutput(context, View(out));
}
