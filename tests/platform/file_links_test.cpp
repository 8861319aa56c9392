// The link rule of file_links.h, as the files Wardlock keeps meet it: in a
// sticky world-writable directory (as /tmp is), a link is followed only when
// it belongs to the user who follows it or to root, by every reader and
// writer alike. The cases with two users need root, to become them.

#include "file_links.h"
#include "file_reading.h"
#include "private_profile.h"
#include "safe_replace.h"

#include "other_user.h"
#include "scratch_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What a reader or a writer of the kept files does with "link": "followed"
// when it reached the target, otherwise the reason it gave (marked when it is
// no LinkRefused).
struct Use {
    const char* Name;
    std::function<Status(const std::string& link)> Run;
};

std::string Told(const Status& status) {
    if (status) {
        return "followed";
    }
    return status.Is(StatusOutcome::LinkRefused) ? status.Reason
                                                 : "not LinkRefused: " + status.Reason;
}

const std::vector<Use>& Uses() {
    static const std::vector<Use> uses = {
        {"ReplaceFile", [](const std::string& link) { return ReplaceFile(link, Bytes("new")); }},
        {"ReplaceWithNewFile",
         [](const std::string& link) { return ReplaceWithNewFile(link, Bytes("new")); }},
        {"ReadWholeFile",
         [](const std::string& link) {
             std::string text;
             return ReadWholeFile(link, text, FileKind::RegularOnly);
         }},
        {"ReadFilePrefix",
         [](const std::string& link) {
             std::uint8_t block[4];
             std::size_t got = 0;
             return ReadFilePrefix(link, block, sizeof block, got, FileKind::RegularOnly);
         }},
        {"WriteProfileString",
         [](const std::string& link) {
             return WriteProfileString(link, "settings", "autoSave", "1");
         }},
    };
    return uses;
}

struct LinkCase {
    const char* Name;
    uid_t Follower;
    uid_t LinkOwner;
    bool Followed;
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.Name;
}

const LinkCase LinkCases[] = {
    {"a user's own link", OtherUid, OtherUid, true},
    {"root's link, for a user", OtherUid, 0, true},
    {"another user's link, for a user", OtherUid, ThirdUid, false},
    {"a user's link, for root", 0, OtherUid, false},
    {"root's own link", 0, 0, true},
};

class FileLinksTest : public ::testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root, to become two users";
        }
        ASSERT_EQ(::chmod(Dir.Dir().c_str(), 01777), 0);
    }

    // `owner`'s link `name` to a settings file of `owner`'s that anyone may write.
    std::string PlantLinkOf(const std::string& name, uid_t owner, CallSite caller = {}) const {
        return PlantLink(Dir.Path(name), owner, owner, "[settings]\nautoSave=0\n", caller);
    }

    ScratchDir Dir{"/tmp"};
};

TEST_P(FileLinksTest, EveryReaderAndWriterFollowsALinkOnlyUnderTheRule) {
    const LinkCase& c = GetParam();
    for (const Use& use : Uses()) {
        SCOPED_TRACE(use.Name);
        // The target is the follower's own where it may be followed: a
        // replace in a sticky directory may only rename over one's own file.
        const std::string link = PlantLinkOf(use.Name, c.Followed ? c.Follower : c.LinkOwner);
        ASSERT_EQ(::lchown(link.c_str(), c.LinkOwner, c.LinkOwner), 0);
        const std::string target = link + ".target";
        const std::string before = ReadText(target);
        const std::vector<std::string> listed = Listing(Dir.Dir());

        const std::string told = RunAsUser(c.Follower, [&] { return Told(use.Run(link)); });

        if (c.Followed) {
            EXPECT_EQ(told, "followed");
            continue;
        }
        EXPECT_EQ(told, link + " is a symbolic link of another user; Wardlock does not follow it");
        EXPECT_EQ(ReadText(target), before);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(Listing(Dir.Dir()), listed) << "nothing new was made";
    }
}

// A link deeper in a chain is judged as the first one is, and named.
TEST_P(FileLinksTest, EveryLinkOfAChainIsJudged) {
    const LinkCase& c = GetParam();
    const std::string inner = PlantLinkOf("inner", c.Followed ? c.Follower : c.LinkOwner);
    ASSERT_EQ(::lchown(inner.c_str(), c.LinkOwner, c.LinkOwner), 0);
    const std::string outer = Dir.Path("outer");
    ASSERT_EQ(::symlink("inner", outer.c_str()), 0);
    ASSERT_EQ(::lchown(outer.c_str(), c.Follower, c.Follower), 0);

    const std::string told =
        RunAsUser(c.Follower, [&] { return Told(ReplaceFile(outer, Bytes("new"))); });

    EXPECT_EQ(told, c.Followed ? "followed"
                               : Dir.Dir() + "/inner is a symbolic link of another user; "
                                             "Wardlock does not follow it");
    EXPECT_EQ(ReadText(inner + ".target") == "new", c.Followed);
}

// A link among the directories of the path is judged as one at the end is,
// and named: given as a directory of the path, or met in a chain.
TEST_P(FileLinksTest, EveryLinkAmongTheDirectoriesIsJudged) {
    const LinkCase& c = GetParam();
    const uid_t fileOwner = c.Followed ? c.Follower : c.LinkOwner;
    const std::string real = Dir.Path("real");
    ASSERT_TRUE(std::filesystem::create_directory(real));
    ASSERT_EQ(::chown(real.c_str(), fileOwner, fileOwner), 0);
    const std::string folder = Dir.Path("folder");
    ASSERT_EQ(::symlink(real.c_str(), folder.c_str()), 0);
    ASSERT_EQ(::lchown(folder.c_str(), c.LinkOwner, c.LinkOwner), 0);
    const std::string outer = Dir.Path("outer");
    ASSERT_EQ(::symlink("folder/chained", outer.c_str()), 0);
    ASSERT_EQ(::lchown(outer.c_str(), c.Follower, c.Follower), 0);

    for (const Use& use : Uses()) {
        for (const std::string name : {use.Name, "chained"}) {
            const std::string path = name == "chained" ? outer : folder + "/" + name;
            SCOPED_TRACE(std::string(use.Name) + " at " + path);
            const std::string target = real + "/" + name;
            WriteText(target, "[settings]\nautoSave=0\n");
            ASSERT_EQ(::chown(target.c_str(), fileOwner, fileOwner), 0);
            ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
            const std::vector<std::string> listed = Listing(real);

            const std::string told = RunAsUser(c.Follower, [&] { return Told(use.Run(path)); });

            if (c.Followed) {
                EXPECT_EQ(told, "followed");
                continue;
            }
            EXPECT_EQ(told,
                      folder + " is a symbolic link of another user; Wardlock does not follow it");
            EXPECT_EQ(ReadText(target), "[settings]\nautoSave=0\n");
            EXPECT_EQ(Listing(real), listed) << "nothing new was made";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, FileLinksTest, ::testing::ValuesIn(LinkCases),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                             std::string name;
                             for (const char* p = info.param.Name; *p != '\0'; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

// A link that leads nowhere yet never chooses where a first data file, a
// damaged copy or an export is made, whoever owns it; a settings file (whose
// content is no secret) may still be made there, as before.
TEST(DanglingLinkTest, NoFirstFileAndNoExportIsMadeThroughOne) {
    ScratchDir dir;
    const std::string link = dir.Path("pass.dat");
    ASSERT_EQ(::symlink("elsewhere/pass.dat", link.c_str()), 0);
    std::filesystem::create_directory(dir.Path("elsewhere"));

    Status flush;
    const Status created = CreateFileOnce(link, Bytes("first"), flush);
    EXPECT_EQ(created.Reason, link + " is a symbolic link to " + dir.Dir() +
                                  "/elsewhere/pass.dat, which does not exist; a new file is "
                                  "not made through a link");
    const Status exported = ReplaceWithNewFile(link, Bytes("plain"));
    EXPECT_EQ(exported.Reason, created.Reason);
    EXPECT_TRUE(Listing(dir.Path("elsewhere")).empty());
    EXPECT_TRUE(std::filesystem::is_symlink(link));

    ASSERT_TRUE(ReplaceFile(link, Bytes("[settings]\n")));
    EXPECT_EQ(ReadText(dir.Path("elsewhere/pass.dat")), "[settings]\n");
}

// The replace of an export never touches the old file: it keeps its mode, its
// owner and its bytes (seen through a second name), and the new file is the
// running user's, private.
TEST(ReplaceWithNewFileTest, TheOldFileIsNeverChanged) {
    ScratchDir dir;
    const std::string path = dir.Path("out.csv");
    WriteText(path, "old\n");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const uid_t owner = ::geteuid() == 0 ? OtherUid : ::geteuid();
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    ASSERT_EQ(::link(path.c_str(), dir.Path("old-name").c_str()), 0);

    ASSERT_TRUE(ReplaceWithNewFile(path, Bytes("new\n")));

    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    EXPECT_EQ(ReadText(path), "new\n");
    EXPECT_EQ(now.st_mode & 07777, 0600u);
    EXPECT_EQ(now.st_uid, ::geteuid());
    struct stat old {};
    ASSERT_EQ(::stat(dir.Path("old-name").c_str(), &old), 0);
    EXPECT_EQ(ReadText(dir.Path("old-name")), "old\n");
    EXPECT_EQ(old.st_mode & 07777, 0644u);
    EXPECT_EQ(old.st_uid, owner);
}

} // namespace
