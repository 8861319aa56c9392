#pragma once
// Reading entries from a CSV file with the columns of the export: a header row
// naming Group, Title, Username, Password, URL and Notes (in any order, with
// TOTP, Icon, Last Modified and Created allowed besides), then one entry a row. Each row is checked
// as the Add dialog checks a name and against the widths of the fields; the first bad row stops the
// import.

#include "entry_list.h"
#include "pass_list.h"

#include <cstddef>
#include <string>
#include <string_view>

struct [[nodiscard]] CsvImport {
    bool Ok = false;
    std::size_t Line = 0; // the line of the bad row (from 1), when not Ok
    std::string Reason;   // "line 4: the account name is empty"; never holds a password
    EntryList Entries;    // the rows in file order, when Ok; empty otherwise
};

struct ImportOptions {
    bool UrlToNotes = false; // a URL becomes the last line of the notes instead of a refusal
};

// `csv`: the UTF-8 text of the file. `existing`: the entries already in the
// data file, whose names a row may not repeat byte for byte. Throws
// std::bad_alloc when memory runs out.
CsvImport ParseImportCsv(std::string_view csv, const TPassList& existing,
                         ImportOptions options = {});
