// A file another program is still writing in place: the probe of writers, the
// wait until it is quiet, and the replace that looks at the file it displaced
// again before removing it.

#include "file_quiet.h"
#include "file_system_ops.h"
#include "safe_replace.h"
#include "scratch_dir.h"
#include "test_files.h"
#include "testing/file_faults.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Another program's writes into `path`, in place through one descriptor: one
// part every `every`, `parts` of them, then the file is closed.
class SlowWriter {
public:
    SlowWriter(const std::string& path, int parts, std::chrono::milliseconds every)
        : Fd(::open(path.c_str(), O_WRONLY | O_APPEND)) {
        EXPECT_GE(Fd, 0);
        Writing = std::thread([this, parts, every] {
            for (int part = 0; part < parts; ++part) {
                std::this_thread::sleep_for(every);
                EXPECT_EQ(::write(Fd, "more", 4), 4);
            }
            ::close(Fd);
        });
    }
    ~SlowWriter() { Writing.join(); }
    SlowWriter(const SlowWriter&) = delete;
    SlowWriter& operator=(const SlowWriter&) = delete;

private:
    int Fd;
    std::thread Writing;
};

class FileQuietTest : public ScratchDirTest {};

TEST_F(FileQuietTest, TheProbeTellsAWriterThatHoldsTheFileOpen) {
    const std::string path = PathIn("pass.dat");
    WriteText(path, "data");
    const FileSystemOps& ops = SystemFileSystemOps();
    const int reader = ::open(path.c_str(), O_RDONLY);
    EXPECT_EQ(ops.ProbeWriters(path.c_str()), 0);
    const int writer = ::open(path.c_str(), O_WRONLY);
    errno = 0;
    EXPECT_EQ(ops.ProbeWriters(path.c_str()), -1);
    EXPECT_EQ(errno, EAGAIN);
    ::close(writer);
    EXPECT_EQ(ops.ProbeWriters(path.c_str()), 0);
    ::close(reader);
}

// A file just written: waited for only while a writer holds it, or, where the
// system cannot tell, until it has been left alone for QuietPeriod; never
// longer than the bound.
TEST_F(FileQuietTest, AFileJustWrittenIsWaitedForUntilItIsQuiet) {
    const struct {
        const char* Case;
        int Parts;
        bool ProbeFails;
        std::chrono::milliseconds Wait;
        bool Quiet;
        bool Told;
        std::chrono::milliseconds AtLeast;
    } cases[] = {
        {"nobody writes it", 0, false, DefaultQuietWait, true, false, 0ms},
        {"a writer pauses, goes on, closes", 3, false, DefaultQuietWait, true, true, 300ms},
        {"nobody writes it, the system cannot tell", 0, true, DefaultQuietWait, true, true,
         QuietPeriod - 100ms},
        {"a writer pauses and goes on, the system cannot tell", 3, true, DefaultQuietWait, true,
         true, 300ms + QuietPeriod - 100ms},
        {"a writer that never stops", 6, false, 300ms, false, true, 300ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const std::string path = PathIn("pass.dat");
        WriteText(path, "data");
        std::optional<FileFaultPlan> plan;
        if (c.ProbeFails) {
            plan.emplace();
            plan->Fail(FileStep::ProbeWriters, EINVAL, FaultRepeat::Always);
        }
        std::optional<SlowWriter> writer;
        if (c.Parts > 0) {
            writer.emplace(path, c.Parts, 100ms);
        }
        int told = 0;
        FileState state;
        const auto start = std::chrono::steady_clock::now();
        const Status quiet = WaitUntilQuiet(
            path, WatchedTimes::All, c.Wait, [&] { ++told; }, state);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(quiet.IsOk(), c.Quiet) << quiet.Reason;
        EXPECT_EQ(quiet.Errno, c.Quiet ? 0 : EWOULDBLOCK);
        EXPECT_EQ(told, c.Told ? 1 : 0);
        EXPECT_GE(took, c.AtLeast);
        writer.reset();
        if (c.Quiet) {
            EXPECT_EQ(state.Size, static_cast<off_t>(4 + 4 * c.Parts));
        }
    }
}

// The file the exchange displaced is still being written: the replace waits
// for it, finds it changed, and swaps it back; the writer's whole file is in
// place and nothing is left beside it.
TEST_F(FileQuietTest, ADisplacedFileStillBeingWrittenIsSwappedBack) {
    for (const bool probeFails : {false, true}) {
        SCOPED_TRACE(probeFails ? "the system cannot tell" : "the probe tells");
        const std::string path = PathIn("pass.dat");
        WriteText(path, "data");
        ExpectedFile expected;
        ASSERT_TRUE(ReadFileState(path, expected.State).IsOk());
        const std::vector<std::uint8_t> read = ReadBytes(path);
        expected.Bytes = read;
        expected.Identity = expected.State.Identity;
        int told = 0;
        expected.Writing = [&] { ++told; };
        std::optional<SlowWriter> writer;
        FileFaultPlan plan;
        if (probeFails) {
            plan.Fail(FileStep::ProbeWriters, EINVAL, FaultRepeat::Always);
        }
        plan.Before(FileStep::Exchange, [&] { writer.emplace(path, 2, 200ms); });
        Status flush;
        const Status put = ReplaceFileIfUnchanged(path, Bytes("mine"), expected, flush);
        writer.reset();
        EXPECT_TRUE(put.Is(StatusOutcome::ChangedMeanwhile)) << put.Reason;
        EXPECT_EQ(told, 1);
        EXPECT_EQ(ReadText(path), "datamoremore");
        EXPECT_EQ(Listing(Directory), std::vector<std::string>{"pass.dat"});
    }
}

} // namespace
