#pragma once
// Comma-separated values as RFC 4180 lays them out: fields in double quotes
// may hold commas, line breaks and doubled quotes. Records end at CR LF, LF
// or a lone CR; lines are counted the same way inside quoted fields.

#include "secret_text.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class CsvReader {
public:
    enum class Step : std::uint8_t { Record, End, Error };

    // `text` must outlive the reader. A UTF-8 byte order mark at its start is skipped.
    explicit CsvReader(std::string_view text);

    // The next record, its first `keep` fields in `fields` (the others are
    // read past but not kept, so a line of commas costs no memory). Empty lines
    // between records are skipped. After Error, ErrorText() says why and Line()
    // where; later calls return Error again.
    Step Next(std::vector<SecretText>& fields, std::size_t keep = SIZE_MAX);

    // The line (from 1) on which the last record, or the fault, begins.
    std::size_t Line() const { return RecordLine; }
    // How many fields the last record has, kept or not.
    std::size_t FieldCount() const { return RecordFields; }
    const std::string& ErrorText() const { return Error; }

private:
    bool AtLineBreak() const;
    void SkipLineBreak(); // past CR LF, LF or CR, counting the line
    Step Fail(std::size_t line, std::string why);
    // Into `field`, or past the field when it is null.
    bool ReadQuoted(SecretText* field);
    bool ReadPlain(SecretText* field);

    std::string_view Text;
    std::size_t Pos = 0;
    std::size_t CurrentLine = 1;
    std::size_t RecordLine = 1;
    std::size_t RecordFields = 0;
    std::string Error;
};

// Appends one record, every field quoted, ended by CR LF.
void AppendCsvRecord(SecretText& out, std::initializer_list<std::string_view> fields);
