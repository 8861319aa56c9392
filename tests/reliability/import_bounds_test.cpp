// wardlock-cli's CSV import on inputs at and past its bounds (64 MiB, more
// rows than any real export, a line of commas, one huge field): each is
// refused, and the real program's peak memory (its own ru_maxrss, from wait4)
// stays within a small multiple of the input.

#include "scratch_dir.h"
#include "test_files.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#ifndef WARDLOCK_CLI
#error "WARDLOCK_CLI must name the wardlock-cli binary"
#endif

namespace {

using ::testing::HasSubstr;

constexpr std::size_t MiB = std::size_t{1} << 20;
constexpr std::size_t Limit = 64 * MiB;
// What the program needs before it reads anything (measured: about 4 MiB), with room.
constexpr long BaseKiB = 16 * 1024;
// The sanitizer build's shadow memory and quarantine of freed blocks are no
// measure of the program's own: there only the refusals are checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool PeakCounts = false;
#else
constexpr bool PeakCounts = true;
#endif

struct Measured {
    int Exit = -1;
    std::string Err;
    long PeakKiB = 0;
};

// Runs `wardlock-cli import --format csv IN` in `dir` with standard input from
// `stdinFd` and measures the child alone.
Measured RunImport(const ScratchDir& dir, const std::string& in, int stdinFd) {
    const std::string errPath = dir.Path("stderr");
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int out = ::open("/dev/null", O_WRONLY);
        if (err < 0 || out < 0 || ::chdir(dir.Dir().c_str()) != 0) {
            ::_exit(126);
        }
        ::dup2(stdinFd, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execl(WARDLOCK_CLI, WARDLOCK_CLI, "import", "--format", "csv", in.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Measured measured;
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
        measured.Exit = WEXITSTATUS(status);
    }
    measured.PeakKiB = usage.ru_maxrss;
    measured.Err = ReadText(errPath);
    return measured;
}

// A CSV of `size` bytes: `start`, then `unit` over and over, then `end`;
// written piece by piece, so that the test itself stays small (a forked child
// starts with its parent's resident pages, and they count in its peak).
void WriteCsv(const std::string& path, const std::string& start, const std::string& unit,
              std::size_t size, const std::string& end) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string piece;
    while (piece.size() < MiB) {
        piece += unit;
    }
    std::fwrite(start.data(), 1, start.size(), file);
    std::size_t left = size - start.size() - end.size();
    for (; left >= piece.size(); left -= piece.size()) {
        std::fwrite(piece.data(), 1, piece.size(), file);
    }
    std::fwrite(piece.data(), 1, left - left % unit.size(), file);
    std::fwrite(end.data(), 1, end.size(), file);
    std::fclose(file);
}

class ImportBounds : public ::testing::Test {
protected:
    ImportBounds() {
        std::filesystem::copy_file(FixturePath("header_only.dat"), Dir.Path("pass.dat"));
        WriteText(Dir.Path("password"), "Sesame\n");
    }

    Measured Import() {
        const int password = ::open(Dir.Path("password").c_str(), O_RDONLY);
        Measured measured = RunImport(Dir, "in.csv", password);
        ::close(password);
        return measured;
    }

    ScratchDir Dir;
};

TEST_F(ImportBounds, InputsPastTheBoundsAreRefusedWithinBoundedMemory) {
    struct Case {
        const char* Name;
        std::string Start, Unit;
        std::size_t Size;
        std::string End;
        std::string Err;
        long MaxKiB; // the bound on the peak, from the input's size
    };
    const long inputKiB = static_cast<long>(Limit / 1024);
    const Case cases[] = {
        {"a regular file one byte over the limit", "", ",", Limit + 1, "",
         "in.csv is larger than 64 MiB, more than any real export; nothing was imported",
         BaseKiB}, // refused before it is read
        {"a line of commas at the limit", "", ",", Limit, "",
         "line 1: column 1 of the header row is none of", BaseKiB + 2 * inputKiB},
        {"a header of one field at the limit", "Title,", "x", Limit, "\n",
         "line 1: column 2 of the header row is none of", BaseKiB + 4 * inputKiB},
        // Every row refused, far more than are listed.
        {"more rows than any real export", "Title\n", "_\n", Limit, "",
         "line 100002: the file has more than 100000 rows, more than any real export",
         BaseKiB + 2 * inputKiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteCsv(Dir.Path("in.csv"), c.Start, c.Unit, c.Size, c.End);
        ASSERT_EQ(std::filesystem::file_size(Dir.Path("in.csv")), c.Size);
        const Measured run = Import();
        std::filesystem::remove(Dir.Path("in.csv"));
        EXPECT_EQ(run.Exit, 1);
        EXPECT_THAT(run.Err, HasSubstr(c.Err));
        EXPECT_GT(run.PeakKiB, 0);
        if (PeakCounts) {
            EXPECT_LT(run.PeakKiB, c.MaxKiB) << "peak " << run.PeakKiB / 1024 << " MiB";
        }
        std::printf("%s: peak %ld KiB\n", c.Name, run.PeakKiB);
    }
}

// Through a pipe (a process substitution, as the README's recipe uses), the
// size is not known before: the read stops one byte past the limit.
TEST_F(ImportBounds, APipeIsReadNoFurtherThanTheLimit) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const auto oldPipeSignal = ::signal(SIGPIPE, SIG_IGN); // the writer outlasts the reader
    std::thread writer([&] {
        const std::string block(MiB, ',');
        for (std::size_t sent = 0; sent <= Limit; sent += block.size()) {
            if (::write(ends[1], block.data(), block.size()) !=
                static_cast<ssize_t>(block.size())) {
                break;
            }
        }
        ::close(ends[1]);
    });
    const Measured run = RunImport(Dir, "/dev/stdin", ends[0]); // refused before the password
    ::close(ends[0]);
    writer.join();
    ::signal(SIGPIPE, oldPipeSignal);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_THAT(run.Err, HasSubstr("/dev/stdin is larger than 64 MiB"));
    if (PeakCounts) {
        EXPECT_LT(run.PeakKiB, BaseKiB + 3 * static_cast<long>(Limit / 1024))
            << "peak " << run.PeakKiB / 1024 << " MiB";
    }
    std::printf("a pipe past the limit: peak %ld KiB\n", run.PeakKiB);
}

} // namespace
