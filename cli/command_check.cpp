// check: reads every block and reports what a load would find or pass over.

#include "account_order.h"
#include "conflict_copies.h"
#include "conflict_copy_sentence.h"
#include "damage_sentence.h"
#include "data_file_access.h"
#include "entry_fields.h"
#include "shown_text.h"
#include "weak_report.h"
#include "windows_1252.h"
#include "xml_export.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// The report quotes names from the file: escaped when `escape` is set.
std::string QuotedName(const TPassListEntry& entry, bool escape) {
    const std::string name = ToUtf8(FieldText(entry.account));
    return Quoted(escape ? Escaped(name) : name);
}

// Entries that sort before the entry in front of them: the file was not
// written in account order (a load sorts them; nothing is lost).
std::string OrderLine(const EntryBuffer& entries, bool escape) {
    std::size_t count = 0;
    std::size_t first = 0;
    for (std::size_t i = 1; i < entries.Size(); ++i) {
        if (SortsBefore(entries[i], entries[i - 1])) {
            if (count++ == 0) {
                first = i;
            }
        }
    }
    if (count == 0) {
        return "none";
    }
    return std::to_string(count) + " (first: entry " + std::to_string(first + 1) + ", " +
           QuotedName(entries[first], escape) + ")";
}

// Names held by more than one entry, byte for byte; entries counted from 1 in file order.
std::string DuplicateLine(const EntryBuffer& entries, bool escape) {
    std::vector<std::size_t> order(entries.Size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto name = [&entries](std::size_t i) { return FieldText(entries[i].account); };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return name(a) < name(b); });
    std::string line;
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        while (j < order.size() && name(order[j]) == name(order[i])) {
            ++j;
        }
        if (j - i > 1) {
            line +=
                (line.empty() ? "" : "; ") + QuotedName(entries[order[i]], escape) + " (entries";
            for (std::size_t k = i; k < j; ++k) {
                line += (k == i ? " " : ", ") + std::to_string(order[k] + 1);
            }
            line += ")";
        }
        i = j;
    }
    return line.empty() ? "none" : line;
}

// What can still be read of a partial block: the cipher gives up its first
// bytes, so a name near the start is often whole.
std::string PartialBlockLine(const PartialBlock& partial, bool escape) {
    const auto field = [escape](bool whole, const std::string& text) {
        const std::string utf8 = ToUtf8(text);
        return whole ? "\"" + (escape ? Escaped(utf8) : utf8) + "\"" : std::string("not whole");
    };
    return "partial block readable fields: account name " +
           field(partial.AccountWhole, partial.Account) + ", user name " +
           field(partial.UsernameWhole, partial.Username) + "\n";
}

// Every field found (an XmlRefusal or a KeePassXcChange), each in `text`'s
// words with its entry's name, so that one run finds them all.
template <typename Found, typename Text>
std::string FieldsLine(const std::vector<Found>& found, const EntryBuffer& entries, bool escape,
                       Text text) {
    std::string line;
    for (const Found& field : found) {
        line += (line.empty() ? "" : "; ") + text(field, QuotedName(entries[field.Entry], escape));
    }
    return line.empty() ? "none" : line;
}

// The conflict copies a sync tool left beside the file, each with its tool.
std::string ConflictCopyLine(const std::string& path) {
    std::vector<ConflictCopy> copies;
    if (Status listed = FindConflictCopies(path, copies); !listed) {
        return "not looked for: " + listed.Reason;
    }
    std::string line;
    for (const ConflictCopy& copy : copies) {
        line += (line.empty() ? "" : "; ") + Quoted(Escaped(copy.Path)) + " (" +
                SyncToolName(copy.Tool) + ")";
    }
    return line.empty() ? "none" : line;
}

} // namespace

CommandOutcome RunCheck(const CommandContext& context) {
    const std::string& path = context.Arguments.File;
    // A report for people and line tools: escaped wherever it goes.
    const bool escape = true;
    SecretBuffer<MasterPasswordSize> master;
    DataFileSession session;
    if (CommandOutcome unlocked =
            UnlockDataFile(path, context.Passwords, master, session, DataFileLock::None);
        !unlocked.IsOk()) {
        return unlocked;
    }
    EntryBuffer entries;
    DataFileResult read;
    if (CommandOutcome got = ReadEntries(path, master, session, entries, read); !got.IsOk()) {
        return got;
    }

    std::string report = "header: present, master password right\n";
    report += "entries: " + std::to_string(read.Entries) + "\n";
    report += "partial block at the end: " +
              (read.IgnoredBytes > 0 ? std::to_string(read.IgnoredBytes) + " bytes, ignored"
                                     : std::string("none")) +
              "\n";
    if (read.IgnoredBytes > 0) {
        report +=
            PartialBlockLine(ReadPartialBlock(session.LoadedImage().View(), master.Span()), escape);
    }
    report += "fields without terminator: " +
              (read.CutEntries > 0 ? EntryCount(read.CutEntries) + ", cut at the field width"
                                   : std::string("none")) +
              "\n";
    report += "entries out of account order: " + OrderLine(entries, escape) + "\n";
    report += "exact duplicate names: " + DuplicateLine(entries, escape) + "\n";
    report += "fields an XML export refuses: " +
              FieldsLine(FindXmlRefusals(entries.View()), entries, escape, XmlRefusalText) + "\n";
    // Found before the trip: what would not come back from KeePassXC as it is.
    report +=
        "fields KeePassXC would change: " +
        FieldsLine(FindKeePassXcChanges(entries.View()), entries, escape, KeePassXcChangeText) +
        "\n";
    report += "conflict copies: " + ConflictCopyLine(path) + "\n";
    if (context.Arguments.Weak) {
        report += WeakReport(entries.View(), {master.Data(), master.size()}, escape);
    }
    if (CommandOutcome written = WriteOutput(context, report); !written.IsOk()) {
        return written;
    }

    if (IsDamaged(read)) {
        return CommandOutcome::Failed(DamagedFileSentence(path, read, ShownIn::ErrorLine));
    }
    return {};
}
