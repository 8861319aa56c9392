#pragma once
// Reading entries from a CSV file: a header row naming the columns (Title is
// the one that must be there; Group, Username, Password, URL and Notes, and
// the TOTP, Icon, Last Modified and Created of KeePassXC's export, may be, in
// any order), then one entry a row. Each row is checked as the Add dialog
// checks a name and against the widths of the fields; every refused row is
// named, and one refused row keeps the whole file out.
//
// The Group column holds KeePassXC's path from its root group
// ("Passwords/Work/Sub"): rows of its Recycle Bin are skipped, and a row of a
// group below the root keeps that group as the last line of its notes
// ("Group: Work/Sub").

#include "entry_list.h"
#include "pass_list.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// More rows than any real export holds; a file with more is refused whole, so
// that its entries cannot outgrow the memory a few times the file's size.
inline constexpr std::size_t MaxImportRows = 100000;
// More refusals are counted, not listed: a file of wrong rows would otherwise
// cost memory for every line.
inline constexpr std::size_t MaxListedRefusals = 100;

struct ImportRefusal {
    std::size_t Line = 0; // from 1
    std::string Reason;   // "line 4: the account name is empty"; never holds a password
};

struct [[nodiscard]] CsvImport {
    bool Ok = false;
    // In line order, when not Ok: at most MaxListedRefusals, and the reason that
    // stopped the reading (a CSV fault, too many rows) beyond them.
    std::vector<ImportRefusal> Refusals;
    std::size_t UnlistedRefusals = 0; // refusals beyond those
    std::size_t RefusedRows = 0;      // rows with at least one refusal
    EntryList Entries;                // the rows in file order, when Ok; empty otherwise
    std::size_t RecycleBinRows = 0;   // skipped
    std::size_t GroupLines = 0;       // entries whose notes end with their group
};

struct ImportOptions {
    bool UrlToNotes = false; // a URL becomes the last line of the notes instead of a refusal
};

// `csv`: the UTF-8 text of the file. `existing`: the entries already in the
// data file, whose names a row may not repeat byte for byte. Throws
// std::bad_alloc when memory runs out.
CsvImport ParseImportCsv(std::string_view csv, const TPassList& existing,
                         ImportOptions options = {});
