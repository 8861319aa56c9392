// import: adds the rows of a CSV file, all of them or none.

#include "cli_files.h"
#include "csv_import.h"
#include "data_file_access.h"
#include "entry_fields.h"
#include "file_reading.h"

CommandOutcome RunImport(const CommandContext& context) {
    const CliArguments& arguments = context.Arguments;
    const std::string& path = arguments.File;

    SecretText csv; // wiped as it grows and when it goes
    if (Status readCsv = ReadWholeFile(arguments.Input, csv); !readCsv) {
        return CommandOutcome::Failed(readCsv.Reason);
    }
    OpenedDataFile file;
    if (CommandOutcome opened = OpenDataFileToChange(context, "nothing was imported", file);
        !opened.IsOk()) {
        return opened;
    }
    TPassList& list = file.List;

    const CsvImport rows = ParseImportCsv(View(csv), list, {arguments.UrlToNotes});
    if (!rows.Ok) {
        return CommandOutcome::Failed(arguments.Input + ", " + rows.Reason +
                                      "; nothing was imported");
    }
    if (!rows.Entries.empty()) {
        if (!list.InsertMany(rows.Entries)) {
            return CommandOutcome::Failed("the entries do not fit in the list; nothing was "
                                          "imported");
        }
        if (CommandOutcome saved = SaveDataFile(path, file, file.Master.Span(), list);
            !saved.IsOk()) {
            return saved;
        }
    }
    const std::string done = EntryCount(rows.Entries.size()) + " added to " + path + "\n";
    WriteNote(context, done);
    return {};
}
