/*
 * Builds the whole CSV text in memory, a header row first and then one row per entry, with a
 * constant group name and an empty URL column.
 */
#include "csv_export.h"

#include "csv.h"
#include "windows_1252.h"

SecretText ExportCsv(std::span<const TPassListEntry> entries) {
    SecretText out;
    AppendCsvRecord(out, {"Group", "Title", "Username", "Password", "URL", "Notes"});
    SecretText account, username, password, notes;
    for (const TPassListEntry& entry : entries) {
        // AppendUtf8 adds to its buffer, so without clearing, a row would also carry the texts of
        // earlier entries.
        account.clear();
        username.clear();
        password.clear();
        notes.clear();
        AppendUtf8(account, FieldText(entry.account));
        AppendUtf8(username, FieldText(entry.username));
        AppendUtf8(password, FieldText(entry.password));
        AppendUtf8(notes, FieldText(entry.notes));
        AppendCsvRecord(
            out, {ExportGroupName, View(account), View(username), View(password), "", View(notes)});
    }
    return out;
}
