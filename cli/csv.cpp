/*
 * Reads CSV text one record at a time, moving a single position forward, and writes records with
 * every field quoted. Next skips empty lines, then picks the quoted or the plain reader by a
 * field's first character; both stop at a comma, a line break or the end, and Next decides from
 * that whether the record goes on. The first fault is stored and the position moved to the end, so
 * reading cannot resume after it.
 */
#include "csv.h"

CsvReader::CsvReader(std::string_view text) : Text(text) {
    if (Text.starts_with("\xEF\xBB\xBF")) {
        Pos = 3;
    }
}

bool CsvReader::AtLineBreak() const {
    return Pos < Text.size() && (Text[Pos] == '\n' || Text[Pos] == '\r');
}

// Call only when AtLineBreak() holds, since Text[Pos] is read without a bounds check. CR LF moves
// two bytes but counts one line.
void CsvReader::SkipLineBreak() {
    if (Text[Pos] == '\r' && Pos + 1 < Text.size() && Text[Pos + 1] == '\n') {
        ++Pos;
    }
    ++Pos;
    ++CurrentLine;
}

// The line is a parameter because an unclosed quote is reported where its field began, not where
// the text ran out. The reason must not be empty: Next recognises an earlier fault by it.
CsvReader::Step CsvReader::Fail(std::size_t line, std::string why) {
    RecordLine = line;
    Error = std::move(why);
    Pos = Text.size();
    return Step::Error;
}

// Past the opening quote up to and including the closing one.
bool CsvReader::ReadQuoted(SecretText* field) {
    const std::size_t startLine = CurrentLine;
    ++Pos;
    for (;;) {
        if (Pos >= Text.size()) {
            Fail(startLine, "a quoted field is not closed");
            return false;
        }
        const char c = Text[Pos];
        if (c == '"') {
            // A doubled quote is one literal quote, so "a""b" gives a"b; a single one closes the
            // field.
            if (Pos + 1 < Text.size() && Text[Pos + 1] == '"') {
                if (field != nullptr) {
                    field->push_back('"');
                }
                Pos += 2;
                continue;
            }
            ++Pos;
            break;
        }
        if (c == '\r' || c == '\n') {
            // Kept as it stands; only the line count needs the pair as one.
            const std::size_t from = Pos;
            SkipLineBreak();
            if (field != nullptr) {
                Append(*field, Text.substr(from, Pos - from));
            }
            continue;
        }
        if (field != nullptr) {
            field->push_back(c);
        }
        ++Pos;
    }
    if (Pos < Text.size() && Text[Pos] != ',' && !AtLineBreak()) {
        Fail(CurrentLine, "a character follows the closing quote of a field");
        return false;
    }
    return true;
}

// At a comma, a line break or the end this consumes nothing and succeeds with an empty field.
bool CsvReader::ReadPlain(SecretText* field) {
    const std::size_t from = Pos;
    while (Pos < Text.size() && Text[Pos] != ',' && !AtLineBreak()) {
        if (Text[Pos] == '"') {
            Fail(CurrentLine, "a quote inside a field that does not start with one");
            return false;
        }
        ++Pos;
    }
    if (field != nullptr) {
        Append(*field, Text.substr(from, Pos - from));
    }
    return true;
}

CsvReader::Step CsvReader::Next(std::vector<SecretText>& fields, std::size_t keep) {
    fields.clear();
    RecordFields = 0;
    if (!Error.empty()) {
        return Step::Error;
    }
    while (AtLineBreak()) {
        SkipLineBreak();
    }
    if (Pos >= Text.size()) {
        return Step::End;
    }
    RecordLine = CurrentLine;
    for (;;) {
        SecretText* field = nullptr;
        // Counts the field even when it is not stored: with keep at 2, the row a,b,c stores two
        // fields and FieldCount() gives 3.
        if (RecordFields++ < keep) {
            field = &fields.emplace_back();
        }
        const bool read =
            Pos < Text.size() && Text[Pos] == '"' ? ReadQuoted(field) : ReadPlain(field);
        if (!read) {
            fields.clear();
            RecordFields = 0;
            return Step::Error;
        }
        // A comma promises another field, even at the end of the text: "a," is a record of two
        // fields, the second empty.
        if (Pos < Text.size() && Text[Pos] == ',') {
            ++Pos;
            continue;
        }
        if (AtLineBreak()) {
            SkipLineBreak();
        }
        return Step::Record;
    }
}

void AppendCsvRecord(SecretText& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) {
            out.push_back(',');
        }
        first = false;
        out.push_back('"');
        for (const char c : field) {
            if (c == '"') {
                out.push_back('"');
            }
            out.push_back(c);
        }
        out.push_back('"');
    }
    Append(out, "\r\n");
}
