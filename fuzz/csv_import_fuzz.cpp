// wardlock-cli's CSV import on arbitrary text: it either takes every row or
// none, names the lines it refused (in order, within the listing cap), and
// every entry it takes has a name that starts with a letter or digit and is
// not yet in the file, and every field within its width. What it takes
// exports and imports back to the same entries, whatever bytes they hold.

#include "csv_export.h"
#include "csv_import.h"
#include "fuzz_support.h"
#include "make_entry.h"
#include "pass_list.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The entries already in the file, as the seeds expect them.
const TPassList& Existing() {
    static TPassList list;
    if (list.Count() == 0) {
        for (const char* name : {"Mail", "Bank", "9 lives", "\xc4rger"}) {
            list.Insert(MakeEntry(name));
        }
    }
    return list;
}

template <std::size_t Width> bool Ended(const char (&field)[Width]) {
    return std::memchr(field, '\0', Width) != nullptr;
}

bool AlphanumericStart(std::string_view name) {
    const unsigned char c = static_cast<unsigned char>(name.front());
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view csv(reinterpret_cast<const char*>(data), size);
    CsvImport imported = ParseImportCsv(csv);
    if (imported.Ok) {
        MeetExisting(imported, Existing(), ExistingNames::Refuse);
    }
    if (!imported.Ok) {
        FUZZ_CHECK(imported.Entries.empty());
        FUZZ_CHECK(!imported.Refusals.empty() && imported.RefusedRows >= 1);
        FUZZ_CHECK(imported.Refusals.size() <= MaxListedRefusals + 1);
        std::size_t lastLine = 1;
        for (const ImportRefusal& refusal : imported.Refusals) {
            FUZZ_CHECK(refusal.Line >= lastLine);
            lastLine = refusal.Line;
            const std::string prefix = "line " + std::to_string(refusal.Line) + ": ";
            FUZZ_CHECK(refusal.Reason.size() > prefix.size() &&
                       refusal.Reason.compare(0, prefix.size(), prefix) == 0);
        }
        return 0;
    }
    FUZZ_CHECK(imported.Refusals.empty() && imported.RefusedRows == 0);
    FUZZ_CHECK(imported.GroupLines <= imported.Entries.size());

    for (const TPassListEntry& entry : imported.Entries) {
        FUZZ_CHECK(Ended(entry.account) && Ended(entry.username) && Ended(entry.password) &&
                   Ended(entry.notes));
        const std::string_view name = FieldText(entry.account);
        FUZZ_CHECK(!name.empty() && AlphanumericStart(name));
        FUZZ_CHECK(!Existing().AccountExists(entry.account));
    }

    // Exported and imported again, into an empty file: the same entries in the same order.
    const SecretText exported = ExportCsv(imported.Entries);
    const CsvImport again = ParseImportCsv(View(exported));
    FUZZ_CHECK(again.Ok);
    FUZZ_CHECK(again.Entries.size() == imported.Entries.size());
    for (std::size_t i = 0; i < again.Entries.size(); ++i) {
        FUZZ_CHECK(SameEntry(again.Entries[i], imported.Entries[i]));
    }
    return 0;
}
