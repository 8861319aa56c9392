#include "csv_import.h"

#include "account_name.h"
#include "ascii.h"
#include "csv.h"
#include "entry_fields.h"
#include "shown_text.h"
#include "windows_1252.h"
#include "wipe_guard.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

namespace {

// The export's columns, then those that KeePassXC's export adds: its
// one-time-password secret, which Wardlock cannot keep, and three it can do
// without.
enum Column : std::size_t {
    Group,
    Title,
    Username,
    Password,
    Url,
    Notes,
    Totp,
    Icon,
    LastModified,
    Created,
    ColumnCount
};
constexpr std::size_t Absent = ColumnCount; // the position of a column the header does not name

constexpr std::array<std::string_view, ColumnCount> ColumnNames = {
    "Group", "Title", "Username", "Password",      "URL",
    "Notes", "TOTP",  "Icon",     "Last Modified", "Created"};

// The group KeePassXC moves deleted entries and groups into.
constexpr std::string_view RecycleBinName = "Recycle Bin";

// "Group, Title, ... and Created"
std::string ColumnList() {
    std::string list;
    for (std::size_t i = 0; i < ColumnCount; ++i) {
        list += (i == 0 ? "" : i + 1 == ColumnCount ? " and " : ", ") + std::string(ColumnNames[i]);
    }
    return list;
}

// Where each column stands in a row, and how many fields a row has.
struct Header {
    std::array<std::size_t, ColumnCount> Position{};
    std::size_t Size = 0;
};

// The columns of the header row. An empty result is success; otherwise the reason.
std::string ReadHeader(const std::vector<SecretText>& fields, std::size_t size, Header& header) {
    header.Position.fill(Absent);
    header.Size = size;
    // The reader kept one field more than there are columns: with more fields
    // than columns, one of those kept is unknown or named twice.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string_view cell = View(fields[i]);
        std::size_t column = 0;
        while (column < ColumnCount && !SameIgnoringAsciiCase(cell, ColumnNames[column])) {
            ++column;
        }
        if (column == ColumnCount) {
            // Not quoted back: a file without a header row would show its first row here.
            return "column " + std::to_string(i + 1) + " of the header row is none of " +
                   ColumnList();
        }
        if (header.Position[column] != Absent) {
            return "the header row names the column " + Quoted(ColumnNames[column]) + " twice";
        }
        header.Position[column] = i;
    }
    if (header.Position[Title] == Absent) {
        return "the header row lacks the column " + Quoted(ColumnNames[Title]);
    }
    return {};
}

std::string ReadHeaderRow(CsvReader& reader, std::vector<SecretText>& fields, Header& header) {
    switch (reader.Next(fields, ColumnCount + 1)) {
    case CsvReader::Step::End:
        return "there is no header row";
    case CsvReader::Step::Error:
        return reader.ErrorText();
    case CsvReader::Step::Record:
        break;
    }
    return ReadHeader(fields, reader.FieldCount(), header);
}

// The group path below KeePassXC's root group, whose name the path starts
// with: empty for an entry of the root (and for Wardlock's own export).
std::string_view BelowRoot(std::string_view path) {
    const std::size_t slash = path.find('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
}

bool InRecycleBin(std::string_view belowRoot) {
    return belowRoot.starts_with(RecycleBinName) &&
           (belowRoot.size() == RecycleBinName.size() || belowRoot[RecycleBinName.size()] == '/');
}

void CopyText(char* field, std::size_t width, const SecretText& text) {
    std::memset(field, 0, width);
    std::copy(text.begin(), text.end(), field); // checked to fit with its terminator
}

void ListRefusal(CsvImport& result, std::size_t line, const std::string& why, bool alwaysListed) {
    if (result.Refusals.size() < MaxListedRefusals || alwaysListed) {
        result.Refusals.push_back({line, "line " + std::to_string(line) + ": " + why});
    } else {
        ++result.UnlistedRefusals;
    }
}

// Checks the rows one by one, keeping every refusal and the entries of the
// rows without one.
class RowChecker {
public:
    RowChecker(ImportOptions options, const Header& header, CsvImport& result)
        : Options(options), Head(header), Result(result) {}

    void Take(std::size_t line, const std::vector<SecretText>& fields, std::size_t size);
    void Refuse(std::size_t line, const std::string& why, bool alwaysListed = false);

private:
    const SecretText& Cell(Column column) const;
    bool Convert(Column column);
    void CheckName();
    void AddNotesLines(std::string_view group);
    void Keep(bool groupLine);

    // The names of the file are looked at once it is open (MeetExisting).
    const TPassList NoEntries{0, 0};
    const ImportOptions Options;
    const Header& Head;
    CsvImport& Result;
    std::size_t LastRefusedLine = 0;

    // The row being checked.
    std::size_t Line = 0;
    const std::vector<SecretText>* Fields = nullptr;
    bool Refused = false;
    std::array<SecretText, ColumnCount> Text; // converted to Windows-1252
};

// `alwaysListed`: the reason that stops the reading, listed beyond the cap.
void RowChecker::Refuse(std::size_t line, const std::string& why, bool alwaysListed) {
    Refused = true;
    if (line != LastRefusedLine) {
        ++Result.RefusedRows;
        LastRefusedLine = line;
    }
    ListRefusal(Result, line, why, alwaysListed);
}

const SecretText& RowChecker::Cell(Column column) const {
    static const SecretText none;
    const std::size_t position = Head.Position[column];
    return position == Absent ? none : (*Fields)[position];
}

// The field of `column` in Windows-1252, checked against what the entry can hold.
bool RowChecker::Convert(Column column) {
    constexpr EntryField fields[] = {EntryField::Group,    EntryField::Account,
                                     EntryField::Username, EntryField::Password,
                                     EntryField::Url,      EntryField::Notes};
    Text[column].clear();
    const std::string why =
        ConvertEntryField(fields[column], {ColumnNames[column], column == Notes},
                          View(Cell(column)), Text[column], FieldSource::OwnExport);
    if (!why.empty()) {
        Refuse(Line, why);
    }
    return why.empty();
}

// The name's rules; rows may repeat a name, as entries may.
void RowChecker::CheckName() {
    const NameProblem problem =
        AccountNameProblem(View(Text[Title]), "account name (Title)", NoEntries, "in the file");
    if (problem.Rule != AccountNameRule::Met) {
        Refuse(Line, problem.Reason);
    }
}

// What Wardlock keeps only in the notes: the URL (with --url-to-notes), then the group.
void RowChecker::AddNotesLines(std::string_view group) {
    if (!Cell(Url).empty()) {
        if (!Options.UrlToNotes) {
            Refuse(Line, "the URL is not empty, and Wardlock entries have no URL "
                         "(--url-to-notes keeps it in the notes)");
        } else if (Convert(Url) && !AppendNotesLine(Text[Notes], "URL: ", View(Text[Url]))) {
            Refuse(Line, "the Notes with the URL as their last line would be longer than 255 "
                         "characters in Windows-1252");
        }
    }
    if (group.empty() || Options.NoGroupLine) {
        return;
    }
    SecretText converted;
    if (std::string why =
            ConvertEntryField(EntryField::Group, {ColumnNames[Group]}, group, converted);
        !why.empty()) {
        Refuse(Line, why);
    } else if (!AppendNotesLine(Text[Notes], "Group: ", View(converted))) {
        Refuse(Line, "the Notes with the group as their last line would be longer than 255 "
                     "characters in Windows-1252 (--no-group-line leaves the group out)");
    }
}

void RowChecker::Keep(bool groupLine) {
    TPassListEntry entry;
    WipeGuard entryGuard(entry);
    CopyText(entry.account, sizeof entry.account, Text[Title]);
    CopyText(entry.username, sizeof entry.username, Text[Username]);
    CopyText(entry.password, sizeof entry.password, Text[Password]);
    CopyText(entry.notes, sizeof entry.notes, Text[Notes]);
    Result.Entries.push_back(entry);
    Result.EntryLines.push_back(Line);
    if (groupLine) {
        ++Result.GroupLines;
    }
}

void RowChecker::Take(std::size_t line, const std::vector<SecretText>& fields, std::size_t size) {
    Line = line;
    Fields = &fields;
    Refused = false;
    if (size != Head.Size) {
        Refuse(line, "the row has " + std::to_string(size) + " fields, the header row " +
                         std::to_string(Head.Size));
        return;
    }
    // Deleted in KeePassXC, whatever the row holds.
    const std::string_view group = BelowRoot(View(Cell(Group)));
    if (InRecycleBin(group)) {
        ++Result.RecycleBinRows;
        return;
    }
    // The icon and the dates are left behind; so is the root group's name.
    if (Convert(Title)) {
        CheckName();
    }
    Convert(Username);
    Convert(Password);
    const bool notesRead = Convert(Notes);
    if (!Cell(Totp).empty()) {
        Refuse(line, "the TOTP is not empty, and Wardlock entries have no TOTP");
    }
    if (notesRead) {
        AddNotesLines(group);
    }
    if (!Refused) {
        Keep(!group.empty() && !Options.NoGroupLine);
    }
}

} // namespace

CsvImport ParseImportCsv(std::string_view csv, ImportOptions options) {
    CsvImport result;
    CsvReader reader(csv);
    std::vector<SecretText> fields;
    Header header;
    RowChecker rows(options, header, result);
    if (std::string why = ReadHeaderRow(reader, fields, header); !why.empty()) {
        rows.Refuse(reader.Line(), why);
        return result;
    }
    std::size_t count = 0;
    for (;;) {
        const CsvReader::Step step = reader.Next(fields, header.Size);
        if (step == CsvReader::Step::End) {
            break;
        }
        if (step == CsvReader::Step::Error) {
            rows.Refuse(reader.Line(), reader.ErrorText(), true); // what follows cannot be read
            break;
        }
        if (++count > MaxImportRows) {
            rows.Refuse(reader.Line(),
                        "the file has more than " + std::to_string(MaxImportRows) +
                            " rows, more than any real export",
                        true);
            break;
        }
        rows.Take(reader.Line(), fields, reader.FieldCount());
    }
    result.Ok = result.RefusedRows == 0;
    if (!result.Ok) {
        result.Entries.clear();
        result.EntryLines.clear();
    }
    return result;
}

void MeetExisting(CsvImport& rows, const TPassList& existing, ExistingNames mode) {
    std::set<std::string> names; // of the rows that meet an entry of the file
    EntryList kept;
    for (std::size_t i = 0; i < rows.Entries.size(); ++i) {
        const TPassListEntry& entry = rows.Entries[i];
        if (!existing.AccountExists(entry.account)) {
            kept.push_back(entry);
            continue;
        }
        switch (mode) {
        case ExistingNames::Refuse:
            ++rows.RefusedRows;
            ListRefusal(rows, rows.EntryLines[i],
                        "an account named " + Quoted(ToUtf8(FieldText(entry.account))) +
                            " is already in the file (--existing=skip, replace or both says "
                            "what to do with it)",
                        false);
            break;
        case ExistingNames::Skip:
            ++rows.ExistingSkipped;
            break;
        case ExistingNames::Replace:
            names.emplace(FieldText(entry.account));
            kept.push_back(entry);
            break;
        case ExistingNames::Both:
            ++rows.SharingRows;
            kept.push_back(entry);
            break;
        }
    }
    for (std::size_t position = 0; position < existing.Count(); ++position) {
        if (names.contains(std::string(FieldText(existing.EntryAt(position).account)))) {
            rows.ReplacedPositions.push_back(position);
        }
    }
    rows.Ok = rows.RefusedRows == 0;
    rows.EntryLines.clear(); // no longer matches the entries kept
    rows.Entries = rows.Ok ? std::move(kept) : EntryList{};
}
