#include "csv_export.h"

#include "control_pictures.h"
#include "csv.h"

namespace {

// The field as the export writes it into `out`, with a ' before what a
// spreadsheet would run when asked (looked for in what is written: a tab
// outside the notes is a picture already).
void AppendCell(SecretText& out, std::string_view windows1252, bool notes, CsvCells cells) {
    out.clear();
    AppendWithPictures(out, windows1252, notes);
    if (cells == CsvCells::SpreadsheetSafe && !out.empty() &&
        FormulaStarts.find(out.front()) != std::string_view::npos) {
        out.insert(out.begin(), '\'');
    }
}

} // namespace

SecretText ExportCsv(std::span<const TPassListEntry> entries, CsvCells cells) {
    SecretText out;
    AppendCsvRecord(out, {"Group", "Title", "Username", "Password", "URL", "Notes"});
    SecretText account, username, password, notes;
    for (const TPassListEntry& entry : entries) {
        AppendCell(account, FieldText(entry.account), false, cells);
        AppendCell(username, FieldText(entry.username), false, cells);
        AppendCell(password, FieldText(entry.password), false, cells);
        AppendCell(notes, FieldText(entry.notes), true, cells);
        AppendCsvRecord(
            out, {ExportGroupName, View(account), View(username), View(password), "", View(notes)});
    }
    return out;
}
