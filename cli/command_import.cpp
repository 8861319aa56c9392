// import: adds the rows of a CSV file, all of them or none.

#include "cli_files.h"
#include "csv_import.h"
#include "data_file_access.h"
#include "entry_fields.h"
#include "file_reading.h"

#include <cerrno>

namespace {

// More than any real export: a larger file is refused before it is read, and
// the import's memory stays a few times the file's size.
constexpr std::size_t MaxImportMiB = 64;
constexpr std::size_t MaxImportBytes = MaxImportMiB << 20;

// import -: the rows come from standard input, read to its end.
bool FromStandardInput(const CliArguments& arguments) {
    return arguments.Input == StandardInputName;
}

// What the messages call the input.
std::string InputName(const CliArguments& arguments) {
    return FromStandardInput(arguments) ? "standard input" : arguments.Input;
}

CommandOutcome ReadCsv(const CliArguments& arguments, SecretText& csv) {
    const std::string path = FromStandardInput(arguments) ? "/dev/stdin" : arguments.Input;
    // Wiped as it grows and when it goes.
    const Status read = ReadWholeFile(path, csv, FileKind::Any, nullptr, MaxImportBytes);
    if (IsFileTooLarge(read)) {
        return CommandOutcome::Failed(InputName(arguments) + " is larger than " +
                                      std::to_string(MaxImportMiB) +
                                      " MiB, more than any real export; nothing was imported");
    }
    if (!read) {
        return CommandOutcome::Failed(read.Reason);
    }
    return {};
}

std::string RowCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " row" : " rows");
}

// Every refusal on a line of its own; one alone is the command's error line.
CommandOutcome Refused(const std::string& input, const CsvImport& rows) {
    if (rows.Refusals.size() == 1 && rows.UnlistedRefusals == 0) {
        return CommandOutcome::Failed(input + ", " + rows.Refusals.front().Reason +
                                      "; nothing was imported");
    }
    for (const ImportRefusal& refusal : rows.Refusals) {
        WriteWarning(input + ", " + refusal.Reason);
    }
    std::string summary = input + ": " + RowCount(rows.RefusedRows) + " refused";
    if (rows.UnlistedRefusals > 0) {
        summary += " (" + std::to_string(rows.UnlistedRefusals) + " more reasons not listed)";
    }
    return CommandOutcome::Failed(summary + "; nothing was imported");
}

// "3 entries added to pass.dat; 1 row of the Recycle Bin skipped; ..."
std::string Summary(const CsvImport& rows, const std::string& path, bool dryRun) {
    std::string done =
        EntryCount(rows.Entries.size()) + (dryRun ? " would be added to " : " added to ") + path;
    if (!rows.ReplacedPositions.empty()) {
        done += " in place of " + EntryCount(rows.ReplacedPositions.size()) + " of the same names";
    }
    if (rows.ExistingSkipped > 0) {
        done += "; " + RowCount(rows.ExistingSkipped) + " skipped, their names already in " + path;
    }
    if (rows.SharingRows > 0) {
        done += "; " +
                (rows.SharingRows == 1
                     ? std::string("1 entry shares its name")
                     : std::to_string(rows.SharingRows) + " entries share their names") +
                " with one already there (--nth tells them apart)";
    }
    if (rows.RecycleBinRows > 0) {
        done += "; " + RowCount(rows.RecycleBinRows) + " of the Recycle Bin skipped";
    }
    if (rows.GroupLines > 0) {
        done +=
            "; " +
            (rows.GroupLines == 1 ? std::string("1 entry keeps its group")
                                  : std::to_string(rows.GroupLines) + " entries keep their group") +
            " as the last line of the notes";
    }
    return done + (dryRun ? "; nothing was written (--dry-run)\n" : "\n");
}

// A dry run reads the file as the import would, without the writers' lock.
CommandOutcome OpenForImport(const CommandContext& context, bool dryRun, OpenedDataFile& file) {
    if (!dryRun) {
        return OpenDataFileToChange(context, "nothing was imported", file);
    }
    if (CommandOutcome opened = OpenDataFile(context, file); !opened.IsOk()) {
        return opened;
    }
    return RefuseIfDamaged(context.Arguments.File, file.Read, "nothing was imported");
}

} // namespace

CommandOutcome RunImport(const CommandContext& context) {
    const CliArguments& arguments = context.Arguments;
    const std::string& path = arguments.File;
    const bool dryRun = arguments.DryRun;

    // Standard input cannot be both the rows and the lines of the passwords.
    if (FromStandardInput(arguments) && arguments.PasswordFd == StandardInput &&
        !context.Passwords.FromTerminal()) {
        return {ExitUsage, "import - reads the rows from standard input, so the master password "
                           "needs --password-fd N"};
    }
    SecretText csv;
    if (CommandOutcome read = ReadCsv(arguments, csv); !read.IsOk()) {
        return read;
    }
    // Every row is checked before the master password is asked for.
    CsvImport rows = ParseImportCsv(View(csv), {arguments.UrlToNotes, arguments.NoGroupLine});
    if (!rows.Ok) {
        return Refused(InputName(arguments), rows);
    }
    OpenedDataFile file;
    if (CommandOutcome opened = OpenForImport(context, dryRun, file); !opened.IsOk()) {
        return opened;
    }
    TPassList& list = file.List;
    MeetExisting(rows, list, arguments.Existing);
    if (!rows.Ok) {
        return Refused(InputName(arguments), rows);
    }
    const bool changes = !rows.Entries.empty() || !rows.ReplacedPositions.empty();
    if (changes && !dryRun) {
        if (!list.ReplaceMany(rows.ReplacedPositions, rows.Entries)) {
            return CommandOutcome::Failed("the entries do not fit in the list; nothing was "
                                          "imported");
        }
        if (CommandOutcome saved = ReplaceOpened(path, file, file.Master.Span(), list);
            !saved.IsOk()) {
            return saved;
        }
    }
    WriteNote(context, Summary(rows, path, dryRun));
    return {};
}
