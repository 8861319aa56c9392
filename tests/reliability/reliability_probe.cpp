// A small helper for the crash sweep and the real-conditions run, on the
// store's own API:
//   reliability_probe seed FILE PASSWORD COUNT   write a file of COUNT entries
//   reliability_probe save FILE PASSWORD COUNT   load FILE, add COUNT entries, save
//   reliability_probe dump FILE PASSWORD         the entries, one a line, in hex
// The password comes from the command line: test passwords only.
// Exit status: 0 done, 1 the store reported a failure (its reason on stderr),
// 2 a usage error. A file that does not load whole (a partial block, a field
// without its terminator) fails `dump`.

#include "data_file.h"
#include "data_file_at_path.h"
#include "make_entry.h"
#include "pad_password.h"
#include "pass_list.h"
#include "process_hardening.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::array<char, MasterPasswordSize> Master(const char* text) {
    std::array<char, MasterPasswordSize> buffer{};
    std::strncpy(buffer.data(), text, buffer.size() - 1);
    PadPassword(buffer.data());
    return buffer;
}

TPassListEntry Numbered(const char* prefix, long i) {
    char account[TPassListEntry::AccountWidth];
    std::snprintf(account, sizeof account, "%s%04ld", prefix, i);
    const std::string n = std::to_string(i);
    return MakeEntry(account, "user" + n, "pw-" + n, "note " + n + "\r\nsecond line");
}

int Failed(const char* what, const DataFileResult& result) {
    std::fprintf(stderr, "reliability_probe: %s: %s\n", what, result.Reason.Reason.c_str());
    return 1;
}

void PrintHex(std::string_view text) {
    for (const char c : text) {
        std::printf("%02x", static_cast<unsigned char>(c));
    }
}

} // namespace

int main(int argc, char** argv) {
    static_cast<void>(HardenProcess()); // as both programs do first: a size limit fails a write
    if (argc < 4) {
        std::fprintf(stderr, "usage: reliability_probe seed|save|dump FILE PASSWORD [COUNT]\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::string path = argv[2];
    const std::array<char, MasterPasswordSize> password = Master(argv[3]);
    const long count = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 0;

    TPassList list;
    if (command == "seed") {
        for (long i = 0; i < count; ++i) {
            list.Insert(Numbered("Old", i));
        }
        const DataFileResult saved = ReplaceDataFile(path, password, list);
        return saved ? 0 : Failed("saving", saved);
    }
    if (command == "save") {
        if (const DataFileResult loaded = LoadFileIntoList(path, password, list); !loaded) {
            return Failed("loading", loaded);
        }
        for (long i = 0; i < count; ++i) {
            list.Insert(Numbered("New", i));
        }
        const DataFileResult saved = ReplaceDataFile(path, password, list);
        return saved ? 0 : Failed("saving", saved);
    }
    if (command == "dump") {
        const DataFileResult loaded = LoadFileIntoList(path, password, list);
        if (!loaded) {
            return Failed("loading", loaded);
        }
        if (loaded.IgnoredBytes != 0 || loaded.CutEntries != 0) {
            std::fprintf(
                stderr,
                "reliability_probe: %s is torn: %zu bytes of a partial block, %zu cut entries\n",
                path.c_str(), loaded.IgnoredBytes, loaded.CutEntries);
            return 1;
        }
        for (std::size_t i = 0; i < list.Count(); ++i) {
            const TPassListEntry& e = list.EntryAt(i);
            for (const std::string_view field : {FieldText(e.account), FieldText(e.username),
                                                 FieldText(e.password), FieldText(e.notes)}) {
                PrintHex(field);
                std::printf(" ");
            }
            std::printf("\n");
        }
        return 0;
    }
    std::fprintf(stderr, "reliability_probe: unknown command %s\n", command.c_str());
    return 2;
}
