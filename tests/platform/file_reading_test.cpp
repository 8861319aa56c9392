#include "file_reading.h"
#include "testing/file_faults.h"

#include "scratch_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < sent.size()) {
            const ssize_t n = ::write(ends[1], sent.data() + done, sent.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(ends[1]);
    });
    std::string text;
    const Status read = ReadWholeFile("/proc/self/fd/" + std::to_string(ends[0]), text);
    writer.join();
    ::close(ends[0]);
    ASSERT_TRUE(read) << read.Reason;
    EXPECT_EQ(text, sent);
}

TEST(FileReadingTest, FailuresCarryTheErrorAndLeaveNothing) {
    ScratchDir dir;
    std::string text = "old";
    const Status missing = ReadWholeFile(dir.Path("absent"), text);
    EXPECT_EQ(missing.Error, ENOENT);
    EXPECT_EQ(missing.Reason,
              dir.Path("absent") + " could not be opened: No such file or directory");
    EXPECT_TRUE(text.empty());

    text = "old";
    const Status folder = ReadWholeFile(dir.Dir(), text);
    EXPECT_EQ(folder.Error, EISDIR);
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
        EXPECT_EQ(torn.Error, EIO);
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
    EXPECT_EQ(ReadFilePrefix(dir.Path("absent"), block, sizeof block, got).Error, ENOENT);
    EXPECT_EQ(got, 0u);
}

} // namespace
