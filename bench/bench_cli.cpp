// wardlock-cli's commands on a data file of 10,000 entries, run through the
// command functions as the program runs them (password on a pipe, output to
// /dev/null), beside one load and one save of the same file: a command costs
// one load (list) or one load and one save (add), and nothing more; merge
// costs a load of each file and one save, and import of a CSV export the
// reading of its rows and one save.
//
//   build-release/bench/bench_cli

#include "arguments.h"
#include "commands.h"
#include "csv_export.h"
#include "data_file.h"
#include "data_file_at_path.h"
#include "make_entry.h"
#include "pad_password.h"
#include "pass_list.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr std::size_t Entries = 10000;
constexpr const char* Typed = "bench password";

// The stored file is sealed with this padded form, while RunCommand is given the plain text of
// Typed, so both must come from the same constant. Typed fills the first 14 of 32 bytes; the rest
// are zero until PadPassword works on the array.
const std::array<char, 32>& Password() {
    static const std::array<char, 32> password = [] {
        std::array<char, 32> p{};
        std::memcpy(p.data(), Typed, std::strlen(Typed));
        PadPassword(p.data());
        return p;
    }();
    return password;
}

const std::string& Directory() {
    static const std::string directory = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wardlock-bench-cli-XXXXXX").string();
        // mkdtemp replaces the six X characters in the string itself, so pattern holds the real
        // directory name when returned.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        std::atexit([] { std::filesystem::remove_all(Directory()); });
        return pattern;
    }();
    return directory;
}

// 10,000 entries in account order, written once; each benchmark works on a copy.
const std::string& Original() {
    static const std::string path = [] {
        const std::string file = Directory() + "/original.dat";
        TPassList list;
        for (std::size_t i = 0; i < Entries; ++i) {
            char name[32];
            // Zero padding makes text order match number order: 000009 sorts before 000010,
            // whereas a plain 9 would sort after 10.
            std::snprintf(name, sizeof name, "Account %06zu", i);
            list.Insert(MakeEntry(name, "user" + std::to_string(i) + "@example.org",
                                  "pw-" + std::to_string(i * 7919),
                                  "Some notes\r\nover two lines"));
        }
        if (!ReplaceDataFile(file, Password(), list)) {
            std::fprintf(stderr, "could not write %s\n", file.c_str());
            std::exit(1);
        }
        return file;
    }();
    return path;
}

// Overwrites the same pass.dat on each call, which undoes whatever an earlier benchmark saved
// there. The first call also builds the original; callers keep both out of their timed code.
std::string FreshCopy() {
    const std::string copy = Directory() + "/pass.dat";
    std::filesystem::copy_file(Original(), copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// Runs one command with `input` as its standard input; exits on failure.
void RunCommand(const CliArguments& arguments, const std::string& input) {
    using Command = CommandOutcome (*)(const CommandContext&);
    const Command run = arguments.Command == CliCommand::List     ? RunList
                        : arguments.Command == CliCommand::Add    ? RunAdd
                        : arguments.Command == CliCommand::Import ? RunImport
                                                                  : RunMerge;
    int in[2];
    if (::pipe(in) != 0 ||
        ::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        std::exit(1);
    }
    ::close(in[1]);
    static const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    PasswordInput passwords(in[0]);
    const CommandOutcome outcome = run({arguments, passwords, devNull});
    ::close(in[0]);
    if (!outcome.IsOk()) {
        std::fprintf(stderr, "%s\n", outcome.Error.c_str());
        std::exit(1);
    }
}

void BM_Load(benchmark::State& state) {
    const std::string file = FreshCopy();
    for (auto _ : state) {
        TPassList list;
        if (!LoadFileIntoList(file, Password(), list)) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadAndSave(benchmark::State& state) {
    const std::string file = FreshCopy();
    for (auto _ : state) {
        TPassList list;
        if (!LoadFileIntoList(file, Password(), list) || !ReplaceDataFile(file, Password(), list)) {
            state.SkipWithError("load or save failed");
        }
    }
}
BENCHMARK(BM_LoadAndSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliList(benchmark::State& state) {
    CliArguments arguments;
    arguments.Command = CliCommand::List;
    arguments.File = FreshCopy();
    for (auto _ : state) {
        RunCommand(arguments, std::string(Typed) + "\n");
    }
}
BENCHMARK(BM_CliList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliAdd(benchmark::State& state) {
    CliArguments arguments;
    arguments.Command = CliCommand::Add;
    arguments.Username = "someone";
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        arguments.File = FreshCopy(); // always 10,000 entries before the add
        arguments.Account = "New " + std::to_string(n++);
        state.ResumeTiming();
        // Two lines: the master password, then the password of the new entry.
        RunCommand(arguments, std::string(Typed) + "\nentry password\n");
    }
}
BENCHMARK(BM_CliAdd)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CSV export of the 10,000 entries, written once.
const std::string& ExportedCsv() {
    static const std::string path = [] {
        const std::string file = Directory() + "/export.csv";
        TPassList list;
        if (!LoadFileIntoList(Original(), Password(), list)) {
            std::exit(1);
        }
        const SecretText csv = ExportCsv(list.View());
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (out == nullptr || std::fwrite(csv.data(), 1, csv.size(), out) != csv.size() ||
            std::fclose(out) != 0) {
            std::fprintf(stderr, "could not write %s\n", file.c_str());
            std::exit(1);
        }
        return file;
    }();
    return path;
}

// wardlock-cli import of that export into a file of no entries: every row read
// and checked, then one save of the 10,000 entries; its floor is that save.
void BM_CliImport(benchmark::State& state) {
    CliArguments arguments;
    arguments.Command = CliCommand::Import;
    arguments.FormatGiven = true;
    arguments.Input = ExportedCsv();
    arguments.File = Directory() + "/empty.dat";
    const TPassList none;
    for (auto _ : state) {
        state.PauseTiming();
        if (!ReplaceDataFile(arguments.File, Password(), none)) {
            std::exit(1);
        }
        state.ResumeTiming();
        RunCommand(arguments, std::string(Typed) + "\n");
    }
}
BENCHMARK(BM_CliImport)->Unit(benchmark::kMillisecond)->UseRealTime();

// A Syncthing conflict copy of the 10,000 entries, one password changed and
// one entry added on the other computer, written once.
const std::string& ConflictCopy() {
    static const std::string path = [] {
        const std::string file = Directory() + "/copy.dat";
        TPassList list;
        if (!LoadFileIntoList(Original(), Password(), list)) {
            std::exit(1);
        }
        TPassListEntry changed = list.EntryAt(Entries / 2);
        SetEntryTexts(changed, FieldText(changed.account), FieldText(changed.username),
                      "changed there", FieldText(changed.notes));
        list.Replace(Entries / 2, changed);
        if (!list.Insert(MakeEntry("Added there", "someone", "pw")) ||
            !ReplaceDataFile(file, Password(), list)) {
            std::fprintf(stderr, "could not write %s\n", file.c_str());
            std::exit(1);
        }
        return file;
    }();
    return path;
}

// wardlock-cli merge: finds the copy, opens both files, merges, saves, removes
// the copy; its floor is two loads and one save of the merged 10,002 entries.
void BM_CliMerge(benchmark::State& state) {
    CliArguments arguments;
    arguments.Command = CliCommand::Merge;
    const std::string copy = Directory() + "/pass.sync-conflict-20270103-161319-UNRTABE.dat";
    for (auto _ : state) {
        state.PauseTiming();
        arguments.File = FreshCopy();
        std::filesystem::copy_file(ConflictCopy(), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        RunCommand(arguments, std::string(Typed) + "\n");
    }
}
BENCHMARK(BM_CliMerge)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MergeFloor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string file = FreshCopy();
        state.ResumeTiming();
        TPassList list;
        TPassList copy;
        if (!LoadFileIntoList(file, Password(), list) ||
            !LoadFileIntoList(ConflictCopy(), Password(), copy) || !list.Insert(copy.EntryAt(0)) ||
            !list.Insert(copy.EntryAt(1)) || !ReplaceDataFile(file, Password(), list)) {
            state.SkipWithError("load or save failed");
        }
    }
}
BENCHMARK(BM_MergeFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
