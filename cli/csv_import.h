#pragma once
// Reading entries from a CSV file: a header row naming the columns (Title is
// the one that must be there; Group, Username, Password, URL and Notes, and
// the TOTP, Icon, Last Modified and Created of KeePassXC's export, may be, in
// any order), then one entry a row. Each row is checked as the Add dialog
// checks a name and against the widths of the fields; every refused row is
// named, and one refused row keeps the whole file out. Rows may share a name,
// as entries may. The rows are checked before the data file is opened; only
// the names already in it are looked at afterwards (MeetExisting).
//
// The controls that wardlock-cli's own export writes as pictures
// (control_pictures.h) are read back as the bytes they stand for, so that an
// export imported into an empty file gives back the same entries.
//
// The Group column holds KeePassXC's path from its root group
// ("Passwords/Work/Sub"): rows of its Recycle Bin are skipped, and a row of a
// group below the root keeps that group as the last line of its notes
// ("Group: Work/Sub").

#include "entry_list.h"
#include "pass_list.h"

#include <cstddef>
#include <cstdint>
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
    std::size_t UnlistedRefusals = 0;    // refusals beyond those
    std::size_t RefusedRows = 0;         // rows with at least one refusal
    EntryList Entries;                   // the rows in file order, when Ok; empty otherwise
    std::vector<std::size_t> EntryLines; // the line of each of Entries
    std::size_t RecycleBinRows = 0;      // skipped
    std::size_t GroupLines = 0;          // entries whose notes end with their group
    // Set by MeetExisting.
    std::size_t ExistingSkipped = 0;            // rows left out for a name already in the file
    std::vector<std::size_t> ReplacedPositions; // entries of the file to remove, ascending
    std::size_t SharingRows = 0;                // rows added beside an entry of their name
};

struct ImportOptions {
    bool UrlToNotes = false;  // a URL becomes the last line of the notes instead of a refusal
    bool NoGroupLine = false; // a group below the root is left out of the notes
};

// What becomes of a row whose account name an entry of the file already has.
enum class ExistingNames : std::uint8_t {
    Refuse,  // the row is refused, and with it the import
    Skip,    // the row is left out
    Replace, // every entry of the file with that name goes; the rows take their place
    Both,    // the row is added beside them
};

// `csv`: the UTF-8 text of the file. Throws std::bad_alloc when memory runs out.
CsvImport ParseImportCsv(std::string_view csv, ImportOptions options = {});

// Meets the rows of an Ok import with the entries already in the data file,
// names compared byte for byte. Under Refuse, each such row is refused (and
// Ok turns false); the others say what the import does with them.
void MeetExisting(CsvImport& rows, const TPassList& existing, ExistingNames mode);
