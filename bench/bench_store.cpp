// Load and save of the data file against the floor of the cipher: one key
// set-up and one 368-byte pass per block. Run from a Release build.
//
//   build-release/bench/bench_store
//
// The floor is measured twice, through TCrypt and with OpenSSL's DES calls
// directly; load and save report seconds per block ("per_block") so the
// three compare at every size. Load and save are timed by the wall clock.

#define OPENSSL_API_COMPAT 10101 // the DES interface, for the direct floor
#include <openssl/des.h>

#include "block_threads.h"
#include "data_file.h"
#include "data_file_at_path.h"
#include "entry_merge.h"
#include "file_merge.h"
#include "file_quiet.h"
#include "file_reading.h"
#include "file_session.h"
#include "file_versions.h"
#include "merge_base_choice.h"
#include "pad_password.h"
#include "pass_list.h"
#include "password_check.h"
#include "safe_replace.h"
#include "tcrypt.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::array<char, MasterPasswordSize>& Password() {
    static const std::array<char, MasterPasswordSize> password = [] {
        std::array<char, MasterPasswordSize> p{};
        std::memcpy(p.data(), "bench password", 14);
        PadPassword(p.data());
        return p;
    }();
    return password;
}

const std::string& BenchDirectory() {
    static const std::string directory = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wardlock-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        std::atexit([] { std::filesystem::remove_all(BenchDirectory()); });
        return pattern;
    }();
    return directory;
}

void Fill(char* field, std::size_t width, const std::string& text) {
    std::memset(field, 0, width);
    text.copy(field, width - 1);
}

void FillList(TPassList& list, std::size_t entries) {
    for (std::size_t i = 0; i < entries; ++i) {
        TPassListEntry entry;
        char name[32];
        std::snprintf(name, sizeof name, "Account %06zu", i);
        Fill(entry.account, sizeof entry.account, name);
        Fill(entry.username, sizeof entry.username, "user" + std::to_string(i) + "@example.org");
        Fill(entry.password, sizeof entry.password, "pw-" + std::to_string(i * 7919));
        Fill(entry.notes, sizeof entry.notes, "Some notes\r\nover two lines");
        list.Insert(entry); // in order: no moves, one comparison each
    }
}

std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A data file of `entries` entries, saved in account order, made once per size.
const std::string& OrderedFile(std::size_t entries) {
    static std::map<std::size_t, std::string> files;
    auto [it, fresh] = files.try_emplace(entries);
    if (fresh) {
        it->second = BenchDirectory() + "/ordered-" + std::to_string(entries) + ".dat";
        TPassList list;
        FillList(list, entries);
        if (!ReplaceDataFile(it->second, Password(), list)) {
            std::fprintf(stderr, "could not write %s\n", it->second.c_str());
            std::exit(1);
        }
    }
    return it->second;
}

// The same entry blocks in reverse account order (blocks seal on their own,
// so they can be reordered).
const std::string& ReversedFile(std::size_t entries) {
    static std::map<std::size_t, std::string> files;
    auto [it, fresh] = files.try_emplace(entries);
    if (fresh) {
        const std::vector<char> ordered = ReadAll(OrderedFile(entries));
        std::vector<char> reversed(ordered.begin(), ordered.begin() + DataBlockSize);
        for (std::size_t k = entries; k >= 1; --k) {
            const auto block = ordered.begin() + static_cast<std::ptrdiff_t>(k * DataBlockSize);
            reversed.insert(reversed.end(), block, block + DataBlockSize);
        }
        it->second = BenchDirectory() + "/reversed-" + std::to_string(entries) + ".dat";
        std::ofstream(it->second, std::ios::binary)
            .write(reversed.data(), static_cast<std::streamsize>(reversed.size()));
    }
    return it->second;
}

void PerBlock(benchmark::State& state, std::size_t blocks) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * blocks));
    state.counters["per_block"] = benchmark::Counter(static_cast<double>(blocks),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// Floor: unsealing one block through TCrypt (context, key set-up, 368-byte pass).
void BM_FloorUnsealTCrypt(benchmark::State& state) {
    const std::vector<char> file = ReadAll(OrderedFile(128));
    std::uint8_t sealed[DataBlockSize];
    std::memcpy(sealed, file.data() + DataBlockSize, DataBlockSize);
    std::uint8_t block[DataBlockSize];
    TCrypt crypt;
    for (auto _ : state) {
        std::memcpy(block, sealed, sizeof block);
        benchmark::DoNotOptimize(crypt.Unseal(block, DataBlockSize, Password().data()));
        benchmark::ClobberMemory();
    }
    PerBlock(state, 1);
}
BENCHMARK(BM_FloorUnsealTCrypt);

void BM_FloorSealTCrypt(benchmark::State& state) {
    std::uint8_t block[DataBlockSize] = {};
    TCrypt crypt;
    for (auto _ : state) {
        std::memset(block, 0, sizeof block);
        benchmark::DoNotOptimize(crypt.Seal(block, DataBlockSize, Password().data()));
        benchmark::ClobberMemory();
    }
    PerBlock(state, 1);
}
BENCHMARK(BM_FloorSealTCrypt);

// Floor: the same cipher work with OpenSSL's DES calls directly: two key
// schedules (password bytes 0..6 and a zero byte; eight zero bytes) and a
// 368-byte two-key EDE CBC pass.
void DirectPass(benchmark::State& state, int direction) {
    std::uint8_t in[368] = {};
    std::uint8_t out[368];
    for (auto _ : state) {
        DES_cblock key1 = {};
        DES_cblock key2 = {};
        std::memcpy(key1, Password().data(), 7);
        DES_key_schedule schedule1;
        DES_key_schedule schedule2;
        DES_set_key_unchecked(&key1, &schedule1);
        DES_set_key_unchecked(&key2, &schedule2);
        DES_cblock iv = {1, 2, 3, 4, 0, 0, 0, 0};
        DES_ede3_cbc_encrypt(in, out, sizeof in, &schedule1, &schedule2, &schedule1, &iv,
                             direction);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    PerBlock(state, 1);
}
void BM_FloorDecryptDirect(benchmark::State& state) {
    DirectPass(state, DES_DECRYPT);
}
void BM_FloorEncryptDirect(benchmark::State& state) {
    DirectPass(state, DES_ENCRYPT);
}
BENCHMARK(BM_FloorDecryptDirect);
BENCHMARK(BM_FloorEncryptDirect);

// The threads a load or save may use: `threads` of them, 0 for one per core.
// The plain load and save benchmarks stay on one core, the floor's terms.
// The block threads a benchmark may use, for as long as it runs: the others
// keep the default (every core).
class UseThreads {
public:
    UseThreads(benchmark::State& state, std::size_t threads) {
        SetBlockThreadLimit(threads);
        state.counters["runs"] = static_cast<double>(BlockRunsFor(state.range(0) + 1));
    }
    ~UseThreads() { SetBlockThreadLimit(0); }
    UseThreads(const UseThreads&) = delete;
    UseThreads& operator=(const UseThreads&) = delete;
};

void LoadFile(benchmark::State& state, const std::string& path, std::size_t threads = 1) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const UseThreads use(state, threads);
    for (auto _ : state) {
        TPassList list;
        const DataFileResult result = LoadFileIntoList(path, Password(), list);
        if (!result || list.Count() != entries) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(list.EntryAt(0));
    }
    PerBlock(state, entries);
}

void BM_LoadInOrder(benchmark::State& state) {
    LoadFile(state, OrderedFile(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_LoadInOrder)
    ->Arg(128)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LoadReversed(benchmark::State& state) {
    LoadFile(state, ReversedFile(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_LoadReversed)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Save builds the whole file and replaces it (written, flushed to disk, renamed);
// wall-clock time, so the wait for the disk counts.
void SaveFile(benchmark::State& state, std::size_t threads) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const UseThreads use(state, threads);
    TPassList list;
    FillList(list, entries);
    const std::string path = BenchDirectory() + "/save-" + std::to_string(entries) + ".dat";
    for (auto _ : state) {
        if (!ReplaceDataFile(path, Password(), list)) {
            state.SkipWithError("save failed");
            break;
        }
    }
    PerBlock(state, entries + 1);
}

void BM_Save(benchmark::State& state) {
    SaveFile(state, 1);
}
BENCHMARK(BM_Save)
    ->Arg(128)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A program's save through its file session (lock, read again, compare,
// replace), with the versions kept (range 1: the written file, its parent
// already kept) and without: what keeping versions adds to a save.
void BM_SessionSave(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const bool versions = state.range(1) != 0;
    TPassList list;
    FillList(list, entries);
    const std::string path = BenchDirectory() + "/session-save.dat";
    ::setenv("XDG_STATE_HOME", (BenchDirectory() + "/state").c_str(), 1);
    RecordVersionsAs(versions ? std::optional(VersionProgram::Cli) : std::nullopt);
    if (!ReplaceDataFile(path, Password(), list)) {
        state.SkipWithError("first save failed");
        return;
    }
    DataFileSession session(path);
    DataFileImage image;
    if (!ReadDataFileImage(path, image)) {
        state.SkipWithError("read failed");
        return;
    }
    session.SetBase(std::move(image));
    for (auto _ : state) {
        bool saved = session.Begin().IsOk();
        saved = saved && session.Reconcile(list, Password()).Change == FileChange::None;
        saved = saved && session.Commit(Password(), list).IsOk();
        session.End();
        if (!saved) {
            state.SkipWithError("save failed");
            break;
        }
    }
    RecordVersionsAs(std::nullopt);
    state.counters["versions"] = static_cast<double>(FileVersions::For(path).List().size());
    PerBlock(state, entries + 1);
}
BENCHMARK(BM_SessionSave)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What keeping one version costs, alone: the digest of a file of 10,000
// entries, its write, and the bounds kept (range 1: at the count, so each
// record also removes the oldest). Range 0 is the digest alone.
void BM_RecordVersion(benchmark::State& state) {
    const std::vector<char> file = ReadAll(OrderedFile(10000));
    DataFileImage image;
    image.Bytes.assign(file.begin(), file.end());
    const FileVersions versions(BenchDirectory() + "/record-" + std::to_string(state.range(0)));
    std::filesystem::create_directories(versions.Folder());
    const ContentDigest parent{};
    std::uint64_t count = 0;
    for (auto _ : state) {
        ++count; // a new file each time, as every save is
        std::memcpy(image.Bytes.data() + DataBlockSize, &count, sizeof count);
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(DigestOfContent(image.View()));
        } else {
            benchmark::DoNotOptimize(
                versions.RecordWrittenAfter(image, parent, VersionProgram::Cli));
        }
    }
    state.counters["versions"] = static_cast<double>(versions.List().size());
}
BENCHMARK(BM_RecordVersion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The look a writer's read and a save's exchange take at a file that may still
// be being written in place: its state, and for one changed within the last
// second (range 0: 1) the probe that no process has it open for writing.
// Neither ever waits here: what the ordinary path adds to a save.
void BM_QuietLook(benchmark::State& state) {
    const bool justWritten = state.range(0) != 0;
    const std::string path = BenchDirectory() + "/quiet.dat";
    std::ofstream(path) << "data";
    if (!justWritten) {
        std::this_thread::sleep_for(QuietPeriod + std::chrono::milliseconds(100));
    }
    for (auto _ : state) {
        FileState fileState;
        if (!ReadFileState(path, fileState)) {
            state.SkipWithError("no state");
            break;
        }
        if (justWritten) {
            std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now());
            if (!ReadFileState(path, fileState)) {
                state.SkipWithError("no state");
                break;
            }
        }
        benchmark::DoNotOptimize(MayBeBeingWritten(path, fileState, WatchedTimes::All));
    }
}
BENCHMARK(BM_QuietLook)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Load and save with the blocks on 1, 4 and one thread per core (threads 0),
// per block against the one-core floor above.
void ThreadArgs(benchmark::internal::Benchmark* bench) {
    for (const int entries : {128, 10000, 100000}) {
        for (const int threads : {1, 4, 0}) {
            bench->Args({entries, threads});
        }
    }
    bench->ArgNames({"entries", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_LoadOnThreads(benchmark::State& state) {
    LoadFile(state, OrderedFile(static_cast<std::size_t>(state.range(0))),
             static_cast<std::size_t>(state.range(1)));
}
BENCHMARK(BM_LoadOnThreads)->Apply(ThreadArgs);

void BM_SaveOnThreads(benchmark::State& state) {
    SaveFile(state, static_cast<std::size_t>(state.range(1)));
}
BENCHMARK(BM_SaveOnThreads)->Apply(ThreadArgs);

// The floor under a save that no thread can lower: the same number of bytes
// written, flushed to disk and renamed in, with no sealing.
void BM_ReplaceUnsealed(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t> bytes((entries + 1) * DataBlockSize, 0x5a);
    const std::string path = BenchDirectory() + "/unsealed-" + std::to_string(entries) + ".dat";
    for (auto _ : state) {
        if (!ReplaceFile(path, bytes)) {
            state.SkipWithError("replace failed");
            break;
        }
    }
    PerBlock(state, entries + 1);
}
BENCHMARK(BM_ReplaceUnsealed)
    ->Arg(128)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A merging save as the file session makes it, against a plain save of the
// same file. Three sides: the base (what was loaded, kept as a MergeBase),
// this window's list and the other program's file. Timed: read that file,
// check the password, open it, merge, put the result in a list, save it
// (every block sealed anew) and make the next base from it. BM_SaveMerged
// saves the same merged list with ReplaceDataFile. Both on every core.
enum class MergeScenario : std::uint8_t {
    OneChangeEach,     // one password changed here, another there
    EveryEntryChanged, // every password changed here, every note there: all kept twice
    TheirsAddedAsMany, // one change here; the other program added as many entries again
    EverySameChange,   // every password changed here and there the same way
};

using EntryEdit = std::function<void(TPassListEntry&, std::size_t)>;

std::vector<TPassListEntry> BenchEntries(std::size_t count, const EntryEdit& edit = {}) {
    TPassList list;
    FillList(list, count);
    std::vector<TPassListEntry> entries(list.Count());
    for (std::size_t i = 0; i < list.Count(); ++i) {
        entries[i] = list.EntryAt(i);
        if (edit) {
            edit(entries[i], i);
        }
    }
    return entries;
}

struct MergeSides {
    std::unique_ptr<MergeBase> Base;
    std::vector<TPassListEntry> BaseEntries;
    DataFileImage BaseImage; // the base as a file, for the file session
    TPassList Mine;
    std::string TheirsPath;
    TPassList Merged; // what the merge gives, for the plain save
};

const MergeSides& Sides(MergeScenario scenario, std::size_t count) {
    static std::map<std::pair<int, std::size_t>, std::unique_ptr<MergeSides>> made;
    auto& sides = made[{static_cast<int>(scenario), count}];
    if (sides != nullptr) {
        return *sides;
    }
    sides = std::make_unique<MergeSides>();
    const std::vector<TPassListEntry> base = BenchEntries(count);
    sides->Base = std::make_unique<MergeBase>(base);
    sides->BaseEntries = base;
    {
        TPassList baseList;
        (void)baseList.InsertMany(base);
        const std::string basePath = BenchDirectory() + "/base.dat";
        if (!ReplaceDataFile(basePath, Password(), baseList) ||
            !ReadDataFileImage(basePath, sides->BaseImage)) {
            std::fprintf(stderr, "could not write %s\n", basePath.c_str());
            std::exit(1);
        }
    }
    const bool every = scenario == MergeScenario::EveryEntryChanged;
    const bool same = scenario == MergeScenario::EverySameChange;
    const std::vector<TPassListEntry> mine =
        BenchEntries(count, [&](TPassListEntry& e, std::size_t i) {
            if (every || same || i == count / 3) {
                Fill(e.password, sizeof e.password, "mine-" + std::to_string(i));
            }
        });
    std::vector<TPassListEntry> theirs = BenchEntries(count, [&](TPassListEntry& e, std::size_t i) {
        if (same) {
            Fill(e.password, sizeof e.password, "mine-" + std::to_string(i));
        } else if (every || (scenario == MergeScenario::OneChangeEach && i == 2 * count / 3)) {
            Fill(e.notes, sizeof e.notes, "theirs-" + std::to_string(i));
        }
    });
    if (scenario == MergeScenario::TheirsAddedAsMany) {
        for (std::size_t i = 0; i < count; ++i) {
            TPassListEntry added = base[i];
            Fill(added.account, sizeof added.account, "Imported " + std::to_string(i));
            theirs.push_back(added);
        }
    }
    (void)sides->Mine.InsertMany(mine);
    TPassList theirsList;
    (void)theirsList.InsertMany(theirs);
    sides->TheirsPath = BenchDirectory() + "/theirs-" + std::to_string(static_cast<int>(scenario)) +
                        "-" + std::to_string(count) + ".dat";
    if (!ReplaceDataFile(sides->TheirsPath, Password(), theirsList)) {
        std::fprintf(stderr, "could not write %s\n", sides->TheirsPath.c_str());
        std::exit(1);
    }
    const EntryMerge merge = MergeEntries(*sides->Base, mine, theirs);
    (void)sides->Merged.InsertMany(merge.Entries.View());
    return *sides;
}

// One merging save; false when a step failed.
bool MergingSave(const MergeSides& sides, const std::string& path) {
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(sides.TheirsPath, file, FileKind::RegularOnly)) {
        return false;
    }
    std::array<char, MasterPasswordSize> password = Password();
    if (!CheckPasswordIn(file, sides.TheirsPath, password).IsMatch()) {
        return false;
    }
    EntryBuffer theirs;
    if (!DecodeDataFile(file, sides.TheirsPath, Password(), theirs)) {
        return false;
    }
    const EntryMerge merge = MergeEntries(*sides.Base, sides.Mine.View(), theirs.View());
    TPassList merged;
    if (!merged.InsertMany(merge.Entries.View()) || !ReplaceDataFile(path, Password(), merged)) {
        return false;
    }
    const MergeBase next(merged.View());
    benchmark::DoNotOptimize(next.Size());
    return true;
}

void BM_MergingSave(benchmark::State& state) {
    SetBlockThreadLimit(0); // the merge on every core
    const auto scenario = static_cast<MergeScenario>(state.range(0));
    const auto count = static_cast<std::size_t>(state.range(1));
    const MergeSides& sides = Sides(scenario, count);
    const std::string path = BenchDirectory() + "/merged.dat";
    for (auto _ : state) {
        if (!MergingSave(sides, path)) {
            state.SkipWithError("merging save failed");
            break;
        }
    }
    state.counters["entries"] = static_cast<double>(sides.Merged.Count());
}

// The same merging save through the window's own file session: lock, read
// again, check, merge into the list, save in place of the file read.
void BM_SessionMergingSave(benchmark::State& state) {
    SetBlockThreadLimit(0); // the merge on every core
    const auto scenario = static_cast<MergeScenario>(state.range(0));
    const MergeSides& sides = Sides(scenario, static_cast<std::size_t>(state.range(1)));
    const std::string path = BenchDirectory() + "/session.dat";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(sides.TheirsPath, path,
                                   std::filesystem::copy_options::overwrite_existing);
        DataFileSession session(path);
        session.SetBase(sides.BaseImage, sides.BaseEntries);
        TPassList list;
        (void)list.InsertMany(sides.Mine.View());
        state.ResumeTiming();
        bool saved = session.Begin().IsOk();
        saved = saved && session.Reconcile(list, Password()).Change == FileChange::Merged;
        saved = saved && session.Commit(Password(), list).IsOk();
        session.End();
        if (!saved) {
            state.SkipWithError("merging save failed");
            break;
        }
    }
}

void BM_SaveMerged(benchmark::State& state) {
    SetBlockThreadLimit(0); // the merge on every core
    const MergeSides& sides =
        Sides(static_cast<MergeScenario>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    const std::string path = BenchDirectory() + "/merged.dat";
    for (auto _ : state) {
        if (!ReplaceDataFile(path, Password(), sides.Merged)) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.counters["entries"] = static_cast<double>(sides.Merged.Count());
}

// The merge alone (no file), and the base a load or save makes.
void BM_MergeEntries(benchmark::State& state) {
    SetBlockThreadLimit(0); // the merge on every core
    const MergeSides& sides =
        Sides(static_cast<MergeScenario>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    EntryBuffer theirs;
    const std::vector<std::uint8_t> file = [&] {
        std::vector<std::uint8_t> bytes;
        (void)ReadWholeFile(sides.TheirsPath, bytes);
        return bytes;
    }();
    if (!DecodeDataFile(file, sides.TheirsPath, Password(), theirs)) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        const EntryMerge merge = MergeEntries(*sides.Base, sides.Mine.View(), theirs.View());
        benchmark::DoNotOptimize(merge.Entries.Size());
    }
}

void BM_MergeBase(benchmark::State& state) {
    const std::vector<TPassListEntry> entries =
        BenchEntries(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const MergeBase base(entries);
        benchmark::DoNotOptimize(base.Size());
    }
}

void MergeArgs(benchmark::internal::Benchmark* bench) {
    for (int scenario = 0; scenario < 4; ++scenario) {
        bench->Args({scenario, 10000});
    }
    bench->ArgNames({"scenario", "entries"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_SaveMerged)->Apply(MergeArgs);
BENCHMARK(BM_MergingSave)->Apply(MergeArgs);
BENCHMARK(BM_SessionMergingSave)->Apply(MergeArgs);
BENCHMARK(BM_MergeEntries)->Apply(MergeArgs);
BENCHMARK(BM_MergeBase)->Arg(10000)->Unit(benchmark::kMillisecond);

// A sync tool's conflict copy of 10,000 entries merged into a list of as
// many (file_merge.h), in the scenarios above (the copy is "theirs"): the
// merge into the list alone, with the base known and without one (every
// entry of both kept), and the whole store path of wardlock-cli merge and
// the window short of the save: the copy opened with its password (one
// unseal per block), the base looked for among the versions kept (none
// here), the merge into the list.
void BM_CopyMerge(benchmark::State& state) {
    SetBlockThreadLimit(0);
    const MergeSides& sides =
        Sides(static_cast<MergeScenario>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    const bool withBase = state.range(2) != 0;
    EntryBuffer copy;
    if (!ReadDataFile(sides.TheirsPath, Password(), copy)) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        TPassList list;
        (void)list.InsertMany(sides.Mine.View());
        state.ResumeTiming();
        const CopyMerge merged =
            MergeConflictCopy(list, copy.View(), withBase ? sides.Base.get() : nullptr);
        benchmark::DoNotOptimize(merged.NothingNew);
    }
}

void BM_CopyMergeFromFile(benchmark::State& state) {
    SetBlockThreadLimit(0);
    const MergeSides& sides =
        Sides(static_cast<MergeScenario>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    const FileVersions none(BenchDirectory() + "/no-versions");
    for (auto _ : state) {
        state.PauseTiming();
        TPassList list;
        (void)list.InsertMany(sides.Mine.View());
        state.ResumeTiming();
        std::array<char, MasterPasswordSize> password = Password();
        const CopyOpening copy = OpenConflictCopy(sides.TheirsPath, password);
        if (!copy.IsOpen()) {
            state.SkipWithError("open failed");
            break;
        }
        const CopyMerge merged = MergeConflictCopy(
            list, MergeSide{sides.BaseImage.View(), {}, Password(), 0}, copy, password, none);
        benchmark::DoNotOptimize(merged.NothingNew);
    }
}

void CopyMergeArgs(benchmark::internal::Benchmark* bench) {
    for (int scenario = 0; scenario < 4; ++scenario) {
        bench->Args({scenario, 10000, 0});
        bench->Args({scenario, 10000, 1});
    }
    bench->ArgNames({"scenario", "entries", "base"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_CopyMerge)->Apply(CopyMergeArgs);
BENCHMARK(BM_CopyMergeFromFile)->Apply(MergeArgs);

// The base chosen among the versions kept (merge_base_choice.h) for a copy
// of 10,000 entries: a chain of six saves kept here (each adding an entry),
// the copy parted from the third and added one of its own. Both walks of
// the chain run; each kept version is read and unsealed.
void BM_ChooseMergeBase(benchmark::State& state) {
    SetBlockThreadLimit(0);
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const std::string folder = BenchDirectory() + "/choice-" + std::to_string(count);
    std::filesystem::remove_all(folder);
    const FileVersions versions(folder + "/versions");
    TPassList list;
    FillList(list, count);
    const auto seal = [&](const std::string& name, DataFileImage& image) {
        return ReplaceDataFile(folder + "/" + name, Password(), list, &image.Bytes).IsOk();
    };
    std::filesystem::create_directories(folder);
    std::vector<DataFileImage> chain(6);
    EntryBuffer copyEntries;
    DataFileImage copy;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        TPassListEntry added;
        Fill(added.account, sizeof added.account, "Added " + std::to_string(i));
        (void)list.Insert(added);
        if (!seal("v.dat", chain[i])) {
            state.SkipWithError("save failed");
            return;
        }
        static_cast<void>(versions.RecordWritten(chain[i], i == 0 ? nullptr : &chain[i - 1],
                                                 VersionProgram::Cli));
        if (i == 2) {
            TPassListEntry theirs;
            Fill(theirs.account, sizeof theirs.account, "Theirs");
            TPassList copyList;
            (void)copyList.InsertMany(list.View());
            (void)copyList.Insert(theirs);
            if (!ReplaceDataFile(folder + "/copy.dat", Password(), copyList, &copy.Bytes) ||
                !DecodeDataFile(copy.View(), "copy.dat", Password(), copyEntries)) {
                state.SkipWithError("copy failed");
                return;
            }
        }
    }
    const std::vector<TPassListEntry> mine(list.View().begin(), list.View().end());
    const std::int64_t later = ModifiedNsOf(folder + "/copy.dat") + 1'000'000'000;
    const MergeSide file{chain.back().View(), mine, Password(), later};
    const MergeSide theirs{copy.View(), copyEntries.View(), Password(), later};
    for (auto _ : state) {
        const MergeBaseChoice choice = ChooseMergeBase(versions, file, theirs);
        if (choice.Version.Digest != DigestOfContent(chain[2].View())) {
            state.SkipWithError("another base");
            break;
        }
    }
}
BENCHMARK(BM_ChooseMergeBase)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
