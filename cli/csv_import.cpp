#include "csv_import.h"

#include "account_name.h"
#include "ascii.h"
#include "csv.h"
#include "windows_1252.h"
#include "wipe_guard.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <vector>

namespace {

enum Column : std::size_t { Group, Title, Username, Password, Url, Notes, ColumnCount };

constexpr std::array<std::string_view, ColumnCount> ColumnNames = {"Group",    "Title", "Username",
                                                                   "Password", "URL",   "Notes"};

std::string Quoted(std::string_view columnName) {
    return "\"" + std::string(columnName) + "\"";
}

bool HasLineBreak(const SecretText& text) {
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

// Every line break (CR LF, LF or CR) as the notes field stores one: CR LF.
SecretText StoredLineBreaks(const SecretText& text) {
    SecretText out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            Append(out, "\r\n");
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The field of `column` in Windows-1252, checked against what the entry can
// hold. An empty result is success; otherwise the reason. Only the account
// name may appear in a reason: the other fields can hold secrets.
std::string ConvertField(Column column, const SecretText& utf8, SecretText& out) {
    const std::string name(ColumnNames[column]);
    const bool plural = column == Notes; // "the Notes are"
    const std::string is = plural ? " are " : " is ";
    const std::string holds = plural ? " hold " : " holds ";
    SecretText converted;
    const Utf8Conversion conversion = AppendWindows1252(converted, View(utf8));
    if (conversion.Result == Utf8Conversion::Outcome::InvalidUtf8) {
        return "the " + name + is + "not valid UTF-8";
    }
    if (conversion.Result == Utf8Conversion::Outcome::Unrepresentable) {
        if (column == Title) {
            return "the Title holds " + CodePointName(conversion.CodePoint) +
                   ", which Windows-1252 cannot hold";
        }
        return "the " + name + holds + "a character that Windows-1252 cannot hold";
    }
    if (std::find(converted.begin(), converted.end(), '\0') != converted.end()) {
        return "the " + name + holds + "a NUL character";
    }
    std::size_t width = TPassListEntry::AccountWidth - 1;
    if (column == Notes) {
        converted = StoredLineBreaks(converted);
        width = TPassListEntry::NotesWidth - 1;
    } else if (HasLineBreak(converted)) {
        return "the " + name + " holds a line break";
    }
    if (converted.size() > width) {
        return "the " + name + is + std::to_string(converted.size()) +
               " characters long in Windows-1252" +
               (column == Notes ? " (a line break counts as 2)" : "") + ", at most " +
               std::to_string(width) + " fit";
    }
    out = std::move(converted);
    return {};
}

void CopyText(char* field, std::size_t width, const SecretText& text) {
    std::memset(field, 0, width);
    std::copy(text.begin(), text.end(), field); // checked to fit with its terminator
}

} // namespace

CsvImport ParseImportCsv(std::string_view csv, const TPassList& existing) {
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
                                           " of the header row is none of Group, Title, "
                                           "Username, Password, URL and Notes");
        }
        if (position[column] != ColumnCount) {
            return fail(reader.Line(), "the header row names the column " +
                                           Quoted(ColumnNames[column]) + " twice");
        }
        position[column] = i;
    }
    for (std::size_t column = 0; column < ColumnCount; ++column) {
        if (position[column] == ColumnCount) {
            return fail(reader.Line(),
                        "the header row lacks the column " + Quoted(ColumnNames[column]));
        }
    }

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
        if (fields.size() != ColumnCount) {
            return fail(line, "the row has " + std::to_string(fields.size()) +
                                  " fields, the header row " + std::to_string(ColumnCount));
        }
        // The group is left behind: Wardlock has no groups.
        for (const Column column : {Title, Username, Password, Url, Notes}) {
            if (std::string why = ConvertField(column, fields[position[column]], text[column]);
                !why.empty()) {
                return fail(line, why);
            }
        }
        TPassListEntry entry;
        WipeGuard entryGuard(entry);
        CopyText(entry.account, sizeof entry.account, text[Title]);
        const AccountNameRule rule = CheckAccountName(entry.account, existing);
        if (rule == AccountNameRule::Empty) {
            return fail(line, "the account name (Title) is empty");
        }
        if (rule == AccountNameRule::FirstCharacter) {
            return fail(line, "the account name (Title) must start with a letter A-Z, a-z or "
                              "a digit 0-9");
        }
        // Before a clash with the file, as it always was.
        if (!text[Url].empty()) {
            return fail(line, "the URL is not empty, and Wardlock entries have no URL");
        }
        const std::string shownName = "\"" + ToUtf8(FieldText(entry.account)) + "\"";
        if (rule == AccountNameRule::InUse) {
            return fail(line, "an account named " + shownName + " is already in the file");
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
