#include "csv_export.h"

#include "csv.h"
#include "windows_1252.h"

namespace {

// The field's UTF-8 into `out`, with a ' before a formula when asked.
void AppendCell(SecretText& out, std::string_view windows1252, CsvCells cells) {
    out.clear();
    if (cells == CsvCells::SpreadsheetSafe && !windows1252.empty() &&
        FormulaStarts.find(windows1252.front()) != std::string_view::npos) {
        out.push_back('\'');
    }
    AppendUtf8(out, windows1252);
}

} // namespace

SecretText ExportCsv(std::span<const TPassListEntry> entries, CsvCells cells) {
    SecretText out;
    AppendCsvRecord(out, {"Group", "Title", "Username", "Password", "URL", "Notes"});
    SecretText account, username, password, notes;
    for (const TPassListEntry& entry : entries) {
        AppendCell(account, FieldText(entry.account), cells);
        AppendCell(username, FieldText(entry.username), cells);
        AppendCell(password, FieldText(entry.password), cells);
        AppendCell(notes, FieldText(entry.notes), cells);
        AppendCsvRecord(
            out, {ExportGroupName, View(account), View(username), View(password), "", View(notes)});
    }
    return out;
}
