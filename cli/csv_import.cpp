#include "csv_import.h"

#include "account_name.h"
#include "ascii.h"
#include "csv.h"
#include "entry_fields.h"
#include "windows_1252.h"
#include "wipe_guard.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <vector>

namespace {

// The export's columns, then those that another manager's export adds: its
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
constexpr std::size_t RequiredColumns = Totp; // Group to Notes

constexpr std::array<std::string_view, ColumnCount> ColumnNames = {
    "Group", "Title", "Username", "Password",      "URL",
    "Notes", "TOTP",  "Icon",     "Last Modified", "Created"};

std::string Quoted(std::string_view columnName) {
    return "\"" + std::string(columnName) + "\"";
}

// "Group, Title, ... and Created"
std::string ColumnList() {
    std::string list;
    for (std::size_t i = 0; i < ColumnCount; ++i) {
        list += (i == 0 ? "" : i + 1 == ColumnCount ? " and " : ", ") + std::string(ColumnNames[i]);
    }
    return list;
}

// The field of `column` in Windows-1252, checked against what the entry can
// hold. An empty result is success; otherwise the reason.
std::string ConvertField(Column column, const SecretText& utf8, SecretText& out) {
    constexpr EntryField fields[] = {EntryField::Account,  EntryField::Account,
                                     EntryField::Username, EntryField::Password,
                                     EntryField::Url,      EntryField::Notes};
    return ConvertEntryField(fields[column], {ColumnNames[column], column == Notes}, View(utf8),
                             out);
}

void CopyText(char* field, std::size_t width, const SecretText& text) {
    std::memset(field, 0, width);
    std::copy(text.begin(), text.end(), field); // checked to fit with its terminator
}

} // namespace

CsvImport ParseImportCsv(std::string_view csv, const TPassList& existing, ImportOptions options) {
    CsvImport result;
    const auto fail = [&result](std::size_t line, const std::string& why) {
        result.Ok = false;
        result.Line = line;
        result.Reason = "line " + std::to_string(line) + ": " + why;
        result.Entries.clear();
        return std::move(result);
    };

    CsvReader reader(csv);
    std::vector<SecretText> fields;
    switch (reader.Next(fields)) {
    case CsvReader::Step::End:
        return fail(1, "there is no header row");
    case CsvReader::Step::Error:
        return fail(reader.Line(), reader.ErrorText());
    case CsvReader::Step::Record:
        break;
    }

    // Where each column stands in a row.
    std::array<std::size_t, ColumnCount> position;
    position.fill(ColumnCount);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string_view cell = View(fields[i]);
        std::size_t column = 0;
        while (column < ColumnCount && !SameIgnoringAsciiCase(cell, ColumnNames[column])) {
            ++column;
        }
        if (column == ColumnCount) {
            // Not quoted back: a file without a header row would show its first row here.
            return fail(reader.Line(), "column " + std::to_string(i + 1) +
                                           " of the header row is none of " + ColumnList());
        }
        if (position[column] != ColumnCount) {
            return fail(reader.Line(), "the header row names the column " +
                                           Quoted(ColumnNames[column]) + " twice");
        }
        position[column] = i;
    }
    for (std::size_t column = 0; column < RequiredColumns; ++column) {
        if (position[column] == ColumnCount) {
            return fail(reader.Line(),
                        "the header row lacks the column " + Quoted(ColumnNames[column]));
        }
    }

    const std::size_t headerSize = fields.size();

    // The imported entries by exact name, and the line each came from.
    std::vector<std::size_t> lines;
    const auto byName = [&result](std::size_t a, std::size_t b) {
        return FieldText(result.Entries[a].account) < FieldText(result.Entries[b].account);
    };
    std::set<std::size_t, decltype(byName)> names(byName);
    SecretText text[ColumnCount];
    for (;;) {
        const CsvReader::Step step = reader.Next(fields);
        if (step == CsvReader::Step::End) {
            break;
        }
        const std::size_t line = reader.Line();
        if (step == CsvReader::Step::Error) {
            return fail(line, reader.ErrorText());
        }
        if (fields.size() != headerSize) {
            return fail(line, "the row has " + std::to_string(fields.size()) +
                                  " fields, the header row " + std::to_string(headerSize));
        }
        // The group is left behind: Wardlock has no groups; so are the icon and the dates.
        for (const Column column : {Title, Username, Password, Notes}) {
            if (std::string why = ConvertField(column, fields[position[column]], text[column]);
                !why.empty()) {
                return fail(line, why);
            }
        }
        TPassListEntry entry;
        WipeGuard entryGuard(entry);
        CopyText(entry.account, sizeof entry.account, text[Title]);
        const NameProblem name =
            AccountNameProblem(View(text[Title]), "account name (Title)", existing, "in the file");
        if (name.Rule == AccountNameRule::Empty || name.Rule == AccountNameRule::FirstCharacter) {
            return fail(line, name.Reason);
        }
        // Before a clash with the file, as it always was.
        if (position[Totp] != ColumnCount && !fields[position[Totp]].empty()) {
            return fail(line, "the TOTP is not empty, and Wardlock entries have no TOTP");
        }
        if (!fields[position[Url]].empty()) {
            if (!options.UrlToNotes) {
                return fail(line, "the URL is not empty, and Wardlock entries have no URL "
                                  "(--url-to-notes keeps it in the notes)");
            }
            if (std::string why = ConvertField(Url, fields[position[Url]], text[Url]);
                !why.empty()) {
                return fail(line, why);
            }
            if (!AppendUrlLine(text[Notes], View(text[Url]))) {
                return fail(line, "the Notes with the URL as their last line would be longer "
                                  "than 255 characters in Windows-1252");
            }
        }
        const std::string shownName = "\"" + ToUtf8(FieldText(entry.account)) + "\"";
        if (name.Rule == AccountNameRule::InUse) {
            return fail(line, name.Reason);
        }
        CopyText(entry.username, sizeof entry.username, text[Username]);
        CopyText(entry.password, sizeof entry.password, text[Password]);
        CopyText(entry.notes, sizeof entry.notes, text[Notes]);
        result.Entries.push_back(entry);
        lines.push_back(line);
        if (const auto [earlier, added] = names.insert(result.Entries.size() - 1); !added) {
            return fail(line, "the account name " + shownName + " is already on line " +
                                  std::to_string(lines[*earlier]));
        }
    }
    result.Ok = true;
    return result;
}
