// What the look before the password finds at a data file's path: each kind of
// thing that can stand there, made for real, and a file that cannot be opened.

#include "data_file_probe.h"
#include "testing/file_faults.h"

#include "data_file.h"
#include "other_user.h"
#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// `size` bytes after `start` that no format claims: control bytes among them, as in ciphertext.
std::vector<std::uint8_t> Filled(std::size_t size, std::vector<std::uint8_t> start = {}) {
    // Counting goes on from the end of `start`, so a signature stays in front and a `start` of
    // `size` bytes or more comes back uncut. From nothing the bytes run 7, 158, 53 (309 - 256),
    // and because 151 is odd, 256 positions in a row take every byte value once.
    for (std::size_t i = start.size(); i < size; ++i) {
        start.push_back(static_cast<std::uint8_t>(i * 151 + 7));
    }
    return start;
}

const std::vector<std::uint8_t> GzipMagic = {0x1f, 0x8b, 0x08};

TEST(DataFileProbe, NamesWhatStandsAtThePath) {
    ScratchDir dir;
    const std::string path = dir.Path("pass.dat");
    struct Case {
        const char* What;
        std::function<std::string()> Make; // makes the thing, gives the path to look at
        DataFileFound Found;
        // Bytes in the file; zero where no regular file was reached.
        long long Size;
        // Judged apart from Found: a signature can be named here while Found still says data file.
        ForeignKind Foreign;
    };
    const Case cases[] = {
        {"a data file",
         [&] {
             // One entry makes two blocks, since a header block comes before the entries.
             SaveEntries(path, "pw", {MakeEntry("Bank", "jo", "secret")});
             return path;
         },
         DataFileFound::DataFile, 2 * static_cast<long long>(DataBlockSize), ForeignKind::None},
        {"nothing", [&] { return path; }, DataFileFound::Missing, 0, ForeignKind::None},
        {"no folder on the way", [&] { return dir.Path("nowhere/pass.dat"); },
         DataFileFound::Missing, 0, ForeignKind::None},
        {"a file where a folder should be",
         [&] {
             // A regular file in the middle of a path fails with ENOTDIR, not ENOENT, so the
             // expected answer is that nothing could be examined, not that the file is missing.
             WriteText(dir.Path("file"), "x");
             return dir.Path("file/pass.dat");
         },
         DataFileFound::NotExamined, 0, ForeignKind::None},
        {"a folder",
         [&] {
             std::filesystem::create_directory(path);
             return path;
         },
         DataFileFound::Folder, 0, ForeignKind::None},
        {"a FIFO",
         [&] {
             // Nothing ever writes to this FIFO, so a probe that opened it in blocking mode would
             // hang here. EXPECT is used because ASSERT returns void and cannot stand in a lambda
             // that returns a string.
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         DataFileFound::Special, 0, ForeignKind::None},
        {"shorter than a block",
         [&] {
             WriteBytes(path, Filled(DataBlockSize - 1));
             return path;
         },
         DataFileFound::Short, static_cast<long long>(DataBlockSize) - 1, ForeignKind::None},
        {"plainly text",
         [&] {
             WriteText(path, std::string(1000, 'x'));
             return path;
         },
         DataFileFound::Foreign, 1000, ForeignKind::Text},
        {"a signature a short file cannot have by chance",
         [&] {
             // At 100 bytes the file is also shorter than a block; the signature takes precedence
             // over Short.
             WriteBytes(path, Filled(100, GzipMagic));
             return path;
         },
         DataFileFound::Foreign, 100, ForeignKind::Gzip},
        {"a signature a data file may start with by chance",
         [&] {
             // Three whole blocks are a possible data file, and the first bytes of a block are a
             // random IV prefix that can equal any signature. The kind is therefore reported only
             // beside the verdict.
             WriteBytes(path, Filled(3 * DataBlockSize, GzipMagic));
             return path;
         },
         DataFileFound::DataFile, 3 * static_cast<long long>(DataBlockSize), ForeignKind::Gzip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The cases share one path and the thing left there may be a folder, so it is cleared
        // before each Make. The case for nothing at the path depends on this.
        std::filesystem::remove_all(path);
        std::filesystem::remove(dir.Path("file"));
        const DataFileProbe probe = ProbeDataFile(c.Make());
        EXPECT_EQ(probe.Found, c.Found);
        EXPECT_EQ(probe.Size, c.Size);
        EXPECT_EQ(probe.Foreign.Kind, c.Foreign);
    }
}

// The walk reads a /proc/self/fd link as text, which names nothing once the
// file is gone: the file the descriptor holds is what is judged.
TEST(DataFileProbe, AFileReachedOnlyThroughADescriptorIsDeleted) {
    ScratchDir dir;
    const std::string path = dir.Path("gone.dat");
    SaveEntries(path, "pw", {});
    // The descriptor has to be open before the unlink, because it alone keeps the file's contents
    // alive afterwards.
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_EQ(ProbeDataFile("/proc/self/fd/" + std::to_string(fd)).Found, DataFileFound::Deleted);
    ::close(fd);
}

TEST(DataFileProbe, AFileThatCannotBeOpenedSaysWhy) {
    ScratchDir dir;
    const std::string path = dir.Path("pass.dat");
    SaveEntries(path, "pw", {});
    FileFaultPlan faults;
    // Permission bits do not stop root, while an injected EACCES fails the open whoever runs the
    // test.
    faults.Fail(FileStep::OpenRead, EACCES);
    const DataFileProbe probe = ProbeDataFile(path);
    EXPECT_EQ(probe.Found, DataFileFound::NotOpened);
    EXPECT_EQ(probe.Reason.Errno, EACCES);
    EXPECT_EQ(probe.Reason.Reason, path + " could not be opened: Permission denied");
}

// Only the read behind the password names a refused link, as every read does.
TEST(DataFileProbe, ALinkOfAnotherUserIsLeftToTheRead) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a link to another user";
    }
    ScratchDir dir;
    SaveEntries(dir.Path("theirs.dat"), "pw", {});
    const std::string link = dir.Path("pass.dat");
    ASSERT_EQ(::symlink("theirs.dat", link.c_str()), 0);
    // lchown changes the link itself; chown would follow it and give away theirs.dat instead.
    ASSERT_EQ(::lchown(link.c_str(), OtherUid, OtherUid), 0);
    const DataFileProbe probe = ProbeDataFile(link);
    EXPECT_EQ(probe.Found, DataFileFound::LinkRefused);
    EXPECT_TRUE(probe.Reason.Is(StatusOutcome::LinkRefused)) << probe.Reason.Reason;
}

} // namespace
