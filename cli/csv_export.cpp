#include "csv_export.h"

#include "control_pictures.h"
#include "csv.h"

SecretText ExportCsv(std::span<const TPassListEntry> entries) {
    SecretText out;
    AppendCsvRecord(out, {"Group", "Title", "Username", "Password", "URL", "Notes"});
    SecretText account, username, password, notes;
    for (const TPassListEntry& entry : entries) {
        account.clear();
        username.clear();
        password.clear();
        notes.clear();
        AppendWithPictures(account, FieldText(entry.account), false);
        AppendWithPictures(username, FieldText(entry.username), false);
        AppendWithPictures(password, FieldText(entry.password), false);
        AppendWithPictures(notes, FieldText(entry.notes), true);
        AppendCsvRecord(
            out, {ExportGroupName, View(account), View(username), View(password), "", View(notes)});
    }
    return out;
}
