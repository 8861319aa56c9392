#include "file_reading.h"
#include "testing/file_faults.h"

#include "scratch_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>((i * 31 + 7) & 0xff);
    }
    return text;
}

// A writer on its own thread that sends all of `text` into `fd`, then closes it.
std::thread WriteAllAndClose(int fd, const std::string& text) {
    return std::thread([fd, &text] {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
}

// Sizes around the read chunk (64 KiB) and the one byte of room past the size.
TEST(FileReadingTest, WholeFilesComeBackByteForByte) {
    ScratchDir dir;
    for (const std::size_t size : {0u, 1u, 372u, 65535u, 65536u, 65537u, 300000u}) {
        SCOPED_TRACE(size);
        const std::string path = dir.Path("file");
        WriteText(path, Pattern(size));
        std::string text = "old";
        ASSERT_TRUE(ReadWholeFile(path, text));
        EXPECT_EQ(text, Pattern(size));
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        EXPECT_EQ(bytes, ReadBytes(path));
    }
}

// A pipe has no size to make room by: it is read on to its end in chunks.
TEST(FileReadingTest, FileWithoutASizeIsReadToItsEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string sent = Pattern(200000);
    std::thread writer = WriteAllAndClose(ends[1], sent);
    std::string text;
    const Status read = ReadWholeFile("/proc/self/fd/" + std::to_string(ends[0]), text);
    writer.join();
    ::close(ends[0]);
    ASSERT_TRUE(read) << read.Reason;
    EXPECT_EQ(text, sent);
}

// A limit refuses a larger regular file before any room is made for it, and
// a pipe once one byte too many has come; a file of the limit's size is read.
TEST(FileReadingTest, ALimitRefusesALargerFileEarly) {
    ScratchDir dir;
    const std::string path = dir.Path("file");
    constexpr std::size_t limit = 100000;
    std::size_t largest = 0;
    const auto read = [&](const std::string& from, std::string& text) {
        std::size_t used = 0;
        largest = 0;
        const Status status = ReadWholeFileInto(
            from,
            [&](std::size_t size) {
                largest = std::max(largest, size);
                text.resize(size);
                return text.data();
            },
            used, FileKind::Any, nullptr, limit);
        text.resize(status ? used : 0);
        return status;
    };
    std::string text;
    WriteText(path, Pattern(limit));
    ASSERT_TRUE(read(path, text));
    EXPECT_EQ(text, Pattern(limit));
    WriteText(path, Pattern(limit + 1));
    const Status tooLarge = read(path, text);
    EXPECT_EQ(tooLarge.Errno, EFBIG);
    EXPECT_EQ(tooLarge.Reason, path + " could not be read: File too large");
    EXPECT_EQ(largest, 0u);

    const auto oldPipeSignal = ::signal(SIGPIPE, SIG_IGN); // the writer may outlast the read
    for (const std::size_t size : {limit, limit + 1, 3 * limit}) {
        SCOPED_TRACE(size);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const std::string sent = Pattern(size);
        std::thread writer = WriteAllAndClose(ends[1], sent);
        const Status piped = read("/proc/self/fd/" + std::to_string(ends[0]), text);
        ::close(ends[0]); // a writer still blocked gets EPIPE
        writer.join();
        EXPECT_EQ(piped.Errno, size > limit ? EFBIG : 0) << piped.Reason;
        EXPECT_LE(largest, limit + 1);
    }
    ::signal(SIGPIPE, oldPipeSignal);
}

TEST(FileReadingTest, FailuresCarryTheErrorAndLeaveNothing) {
    ScratchDir dir;
    std::string text = "old";
    const Status missing = ReadWholeFile(dir.Path("absent"), text);
    EXPECT_EQ(missing.Errno, ENOENT);
    EXPECT_EQ(missing.Reason,
              dir.Path("absent") + " could not be opened: No such file or directory");
    EXPECT_TRUE(text.empty());

    text = "old";
    const Status folder = ReadWholeFile(dir.Dir(), text);
    EXPECT_EQ(folder.Errno, EISDIR);
    EXPECT_EQ(folder.Reason, dir.Dir() + " could not be read: Is a directory");
    EXPECT_TRUE(text.empty());

    // Through the file operations: a read that fails half way gives nothing.
    const std::string path = dir.Path("file");
    WriteText(path, Pattern(100000));
    std::vector<std::uint8_t> bytes(5, 1);
    {
        FileFaultPlan plan;
        plan.Fail(FileStep::Read, EIO, FaultRepeat::Once, 2);
        const Status torn = ReadWholeFile(path, bytes);
        EXPECT_EQ(torn.Errno, EIO);
        EXPECT_GT(plan.Calls(FileStep::Read), 1);
    }
    EXPECT_TRUE(bytes.empty());
}

// The size is only a hint: without it the file is read whole all the same.
TEST(FileReadingTest, AFileWhoseSizeCannotBeHadIsStillReadWhole) {
    ScratchDir dir;
    const std::string path = dir.Path("file");
    WriteText(path, Pattern(200000));
    std::string text;
    FileFaultPlan plan;
    plan.Fail(FileStep::StatOpen, EIO);
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(plan.Failures(FileStep::StatOpen), 1);
    EXPECT_EQ(text, Pattern(200000));
}

// The header check reads only the first block, and tells a short file by `got`.
TEST(FileReadingTest, PrefixReadsAtMostTheBufferSize) {
    ScratchDir dir;
    const std::string path = dir.Path("pass.dat");
    std::uint8_t block[372];
    std::size_t got = 0;
    for (const std::size_t size : {1000u, 372u, 100u, 0u}) {
        SCOPED_TRACE(size);
        WriteText(path, Pattern(size));
        ASSERT_TRUE(ReadFilePrefix(path, block, sizeof block, got));
        EXPECT_EQ(got, std::min<std::size_t>(size, sizeof block));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block), got), Pattern(size).substr(0, got));
    }
    EXPECT_EQ(ReadFilePrefix(dir.Path("absent"), block, sizeof block, got).Errno, ENOENT);
    EXPECT_EQ(got, 0u);
}

} // namespace
