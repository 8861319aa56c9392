// export: every entry, in account order, as CSV or in the XML interchange layout.

#include "cli_files.h"
#include "csv_export.h"
#include "data_file_access.h"
#include "entry_fields.h"
#include "failure_sentence.h"
#include "shown_text.h"
#include "xml_export.h"

#include "file_system_ops.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace {

// The data file's modification time, which the XML gives every entry.
CommandOutcome ModifiedTime(const std::string& path, std::time_t& modified) {
    struct stat info {};
    if (CurrentFileSystemOps().Stat(path.c_str(), &info) != 0) {
        // The entries were already read by the time of this lookup, hence AfterRead. errno is
        // taken at once, before another call can overwrite it.
        return CommandOutcome::Failed(StatFailureSentence(path, errno, LookedUp::AfterRead));
    }
    modified = info.st_mtime;
    return {};
}

// Fills text only on success; when the time lookup or the XML conversion fails, text stays as the
// caller passed it.
CommandOutcome MakeXml(const std::string& path, std::span<const TPassListEntry> entries,
                       SecretText& text) {
    std::time_t modified = 0;
    if (CommandOutcome known = ModifiedTime(path, modified); !known.IsOk()) {
        return known;
    }
    XmlExport xml = ExportXml(entries, modified);
    if (!xml.Ok) {
        return CommandOutcome::Failed(xml.Reason + "; nothing was exported");
    }
    text = std::move(xml.Xml);
    return {};
}

} // namespace

// The whole export is built in memory before any output is touched, so a failed open or conversion
// leaves an existing output file as it was.
CommandOutcome RunExport(const CommandContext& context) {
    const CliArguments& arguments = context.Arguments;
    OpenedDataFile file;
    if (CommandOutcome opened = OpenDataFile(context, file); !opened.IsOk()) {
        return opened;
    }
    const TPassList& list = file.List;
    // A view into file.List, not a copy: file has to outlive it.
    const std::span<const TPassListEntry> entries = list.View();

    SecretText text;
    // Only the XML branch can fail; every format other than Csv takes it.
    if (arguments.Format == FileFormat::Csv) {
        text = ExportCsv(entries,
                         arguments.SpreadsheetSafe ? CsvCells::SpreadsheetSafe : CsvCells::Exact);
    } else if (CommandOutcome made = MakeXml(arguments.File, entries, text); !made.IsOk()) {
        return made;
    }

    if (arguments.ToStandardOutput()) {
        if (context.OutIsTerminal) { // shown, not kept: nothing in it may steer the terminal
            SecretText shown;
            AppendEscaped(shown, View(text), LineBreaks::Kept);
            return WriteOutput(context, View(shown));
        }
        // Piped or redirected output gets the same unescaped text that a file would.
        return WriteOutput(context, View(text));
    }
    // Checked whatever Force says, and before the cleanup and the write, so a refused export
    // changes nothing on disk.
    if (Status own = RefuseOwnFile(arguments.Output, arguments.File); !own) {
        return CommandOutcome::Failed(own.Reason);
    }
    RemoveStaleExportsBeside(arguments.Output);
    if (Status written = WriteExportFile(arguments.Output, View(text), arguments.Force); !written) {
        return CommandOutcome::Failed(written.Reason);
    }
    // Reached only after a successful write to a file; both standard output paths have returned
    // without this note.
    const std::string done = EntryCount(list.Count()) + " written to " + arguments.Output + "\n";
    WriteNote(context, done);
    return {};
}
