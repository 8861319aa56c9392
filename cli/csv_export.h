#pragma once
// The entries as CSV with the columns that the common desktop password
// managers import: "Group","Title","Username","Password","URL","Notes".

#include "pass_list_entry.h"
#include "secret_text.h"

#include <span>

inline constexpr std::string_view ExportGroupName = "Wardlock";

// A header row, then one row per entry in the order given, every text in
// UTF-8 with its control characters as pictures (control_pictures.h); the
// notes keep their tabs and CR LF line breaks. The import reads it back byte
// for byte. Throws std::bad_alloc.
SecretText ExportCsv(std::span<const TPassListEntry> entries);
