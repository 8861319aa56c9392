#pragma once
// The entries as CSV with the columns that the common desktop password
// managers import: "Group","Title","Username","Password","URL","Notes".

#include "pass_list_entry.h"
#include "secret_text.h"

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr std::string_view ExportGroupName = "Wardlock";

// Exact: every field as stored. SpreadsheetSafe: a field a spreadsheet would
// take for a formula gets a ' in front, so the file no longer imports back as it was.
enum class CsvCells : std::uint8_t { Exact, SpreadsheetSafe };

// What a spreadsheet runs as a formula: a field beginning with one of these.
inline constexpr std::string_view FormulaStarts = "=+-@\t\r";

// A header row, then one row per entry in the order given, every text in
// UTF-8 with its control characters as pictures (control_pictures.h); the
// notes keep their tabs and CR LF line breaks. Exact, the import reads it back
// byte for byte; spreadsheet-safe, it does not. Throws std::bad_alloc.
SecretText ExportCsv(std::span<const TPassListEntry> entries, CsvCells cells = CsvCells::Exact);
