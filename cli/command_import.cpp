// import: adds the rows of a CSV file, all of them or none.

#include "cli_files.h"
#include "csv_import.h"
#include "data_file_access.h"

CommandOutcome RunImport(const CommandContext& context) {
    const CliArguments& arguments = context.Arguments;
    const std::string& path = arguments.File;

    SecretText csv;
    if (Status readCsv = ReadSecretFile(arguments.Input, csv); !readCsv) {
        return CommandOutcome::Failed(readCsv.Reason);
    }
    SecretBuffer<32> master;
    TPassList list;
    DataFileResult read;
    if (CommandOutcome loaded = LoadAccountList(path, context.Passwords, master, list, read);
        !loaded.IsOk()) {
        return loaded;
    }
    // Saving would drop a partial block and keep cut fields cut: leave that to the user.
    if (IsDamaged(read)) {
        return CommandOutcome::Failed(path + " is damaged (wardlock-cli check tells how); "
                                             "nothing was imported");
    }

    const CsvImport rows = ParseImportCsv(View(csv), list);
    if (!rows.Ok) {
        return CommandOutcome::Failed(arguments.Input + ", " + rows.Reason +
                                      "; nothing was imported");
    }
    if (!rows.Entries.empty()) {
        if (!list.InsertMany(rows.Entries)) {
            return CommandOutcome::Failed("the entries do not fit in the list; nothing was "
                                          "imported");
        }
        const DataFileResult saved = SaveData(path, master.Span(), list);
        if (!saved) {
            return CommandOutcome::Failed(path + " could not be saved: " + saved.Reason.Reason);
        }
    }
    const std::string done =
        std::to_string(rows.Entries.size()) + " entries added to " + path + "\n";
    WriteAll(context.Out, done, "standard output"); // saved already; a lost note is no failure
    return {};
}
