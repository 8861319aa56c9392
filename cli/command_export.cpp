// export: every entry, in account order, as CSV or in the XML interchange layout.

#include "cli_files.h"
#include "csv_export.h"
#include "data_file_access.h"
#include "entry_fields.h"
#include "shown_text.h"
#include "xml_export.h"

#include <vector>

CommandOutcome RunExport(const CommandContext& context) {
    const CliArguments& arguments = context.Arguments;
    OpenedDataFile file;
    if (CommandOutcome opened = OpenDataFile(context, file); !opened.IsOk()) {
        return opened;
    }
    const TPassList& list = file.List;
    const std::span<const TPassListEntry> entries(list.Count() > 0 ? &list.EntryAt(0) : nullptr,
                                                  list.Count());

    SecretText text;
    if (arguments.Format == FileFormat::Csv) {
        text = ExportCsv(entries);
    } else {
        XmlExport xml = ExportXml(entries);
        if (!xml.Ok) {
            return CommandOutcome::Failed(xml.Reason + "; nothing was exported");
        }
        text = std::move(xml.Xml);
    }

    if (arguments.ToStandardOutput()) {
        if (context.OutIsTerminal) { // shown, not kept: nothing in it may steer the terminal
            SecretText shown;
            AppendEscaped(shown, View(text), LineBreaks::Kept);
            return WriteOutput(context, View(shown));
        }
        return WriteOutput(context, View(text));
    }
    if (Status own = RefuseOwnFile(arguments.Output, arguments.File); !own) {
        return CommandOutcome::Failed(own.Reason);
    }
    if (Status written = WriteExportFile(arguments.Output, View(text), arguments.Force); !written) {
        return CommandOutcome::Failed(written.Reason);
    }
    const std::string done = EntryCount(list.Count()) + " written to " + arguments.Output + "\n";
    WriteNote(context, done);
    return {};
}
