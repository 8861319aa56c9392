// The names of the files beside pass.dat: each name made is taken by its own
// rule and by no other, and a name one character off is taken by none; a sync
// tool's conflict copy tells its tool and its time.

#include "kept_file_names.h"

#include "path_parts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <string>

namespace {

// The rules that take a name beside pass.dat, as bits.
enum Rule : unsigned {
    // The seed of the mask and the whole answer for names no rule may take, such as pass.dat
    // itself, pass.ini and the lock file.
    None = 0,
    // Each rule has a bit of its own, so a name taken by two rules shows both: a temporary name
    // that also passed as an export would give 1 | 2 = 3.
    Temporary = 1,
    Export = 2,
    DamagedCopy = 4,
    UnsavedCopy = 8,
    SyncCopy = 16,
};

// Asks every rule about the same entry and ORs the answers, with no early exit, so an overlap
// between two rules stays visible to the caller. The entry is a bare file name as a directory
// listing gives it, without a path.
unsigned RulesTaking(const std::string& entry) {
    unsigned rules = None;
    // The answer is a process id, and 0 means the name is not taken. This rule is tied to one data
    // file, so the temporary file of another file would not set the bit.
    rules |= TemporaryCreator(entry, DataFileName) != 0 ? Temporary : None;
    // No data file name is passed here: an export may be written under any name, which is why the
    // out.csv case below is expected to set this bit too.
    rules |= ExportCreator(entry) != 0 ? Export : None;
    rules |= IsKeptCopyName(entry, KeptCopy::Damaged) ? DamagedCopy : None;
    rules |= IsKeptCopyName(entry, KeptCopy::Unsaved) ? UnsavedCopy : None;
    // Any tool but None sets the bit. Which tool it was is lost here; the ConflictCopyTool tests
    // further down check that.
    rules |= ConflictCopyTool(entry, DataFileName) != SyncTool::None ? SyncCopy : None;
    return rules;
}

// The first names come from the functions that make them, so a maker and its rule cannot drift
// apart unnoticed. The paths they return are cut to the last part by NameOf, since the rules look
// at bare entries.
TEST(KeptFileNamesTest, EachNameMadeIsTakenByItsOwnRuleAlone) {
    const struct {
        std::string Made;
        // The exact mask expected, not a minimum: a bit too many fails just like a missing one.
        unsigned Rules;
    } cases[] = {
        {NameOf(TemporaryName(".", DataFileName)), Temporary},
        {NameOf(ExportTemporaryName(".", DataFileName)), Export},
        {NameOf(ExportTemporaryName(".", "out.csv")), Export},
        {KeptCopyName(KeptCopyStemNow(KeptCopy::Damaged)), DamagedCopy},
        {KeptCopyName(KeptCopyStemNow(KeptCopy::Unsaved)), UnsavedCopy},
        {LockFileName(DataFileName), None},
        {DataFileName, None},
        {SettingsFileName, None},
        {"pass.sync-conflict-20270103-161319-UNRTABE.dat", SyncCopy},
        {"pass (conflicted copy 2027-01-03 161319).dat", SyncCopy},
        {"pass (Jo's conflicted copy 2027-01-03).dat", SyncCopy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Made);
        // Equality covers both halves of the promise. If a damaged copy were also taken as an
        // unsaved one, the mask would be 4 | 8 = 12 instead of 4.
        EXPECT_EQ(RulesTaking(c.Made), c.Rules);
    }
}

// What the other program and the tests look for, byte for byte.
TEST(KeptFileNamesTest, NamesKeepTheirForms) {
    EXPECT_STREQ(DataFileName, "pass.dat");
    EXPECT_STREQ(SettingsFileName, "pass.ini");
    // The suffix goes after the full path, so the lock file lies in the same directory as the file
    // it locks.
    EXPECT_EQ(LockFileName("/mnt/share/pass.dat"), "/mnt/share/pass.dat.lock");

    // Builds the expected stem independently of the code under test, in local time. For the marker
    // "damaged" at 20:15:00 on 3 January 2027 it gives pass.dat.damaged-20270103-201500.
    const auto stem = [](const char* marker, std::time_t when) {
        std::tm local{};
        localtime_r(&when, &local);
        // The stamp takes 8 + 1 + 6 = 15 characters and the closing null, so 32 leaves room.
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        return std::string("pass.dat.") + marker + "-" + stamp;
    };
    // The stems carry the current second, which the test cannot fix beforehand. The clock is read
    // on both sides of the two calls, and a stem may match either reading, so a tick in between
    // does not fail the test.
    const std::time_t before = std::time(nullptr);
    const std::string damaged = KeptCopyStemNow(KeptCopy::Damaged);
    const std::string unsaved = KeptCopyStemNow(KeptCopy::Unsaved);
    const std::time_t after = std::time(nullptr);
    EXPECT_TRUE(damaged == stem("damaged", before) || damaged == stem("damaged", after)) << damaged;
    EXPECT_TRUE(unsaved == stem("unsaved", before) || unsaved == stem("unsaved", after)) << unsaved;
}

// The stem goes in with a directory in front and must come back untouched, with only a dash and
// the random part added.
TEST(KeptFileNamesTest, AKeptCopyNameEndsInSixteenFreshHexDigits) {
    const std::string stem = "dir/pass.dat.damaged-20270103-201500";
    const std::string made = KeptCopyName(stem);
    // rfind from position 0 can match only at the start, so this is a prefix test. It is an ASSERT
    // because the checks below count positions from the end of the stem.
    ASSERT_EQ(made.rfind(stem + "-", 0), 0u) << made;
    // The search starts just past the dash. Finding nothing means lowercase hex digits only, but
    // an empty tail would pass as well, so the length check that follows is needed with it.
    EXPECT_EQ(made.find_first_not_of("0123456789abcdef", stem.size() + 1), std::string::npos);
    // Here the stem has 36 characters, so the name must have 36 + 1 + 16 = 53.
    EXPECT_EQ(made.size(), stem.size() + 1 + 16);
    EXPECT_NE(KeptCopyName(stem), made); // never the same twice
}

// Starts from one valid name for each kind and spoils one thing at a time: the random part with 15
// or 17 digits, a capital or a g in it, a letter in the date, another separator, something put in
// front. The entry with 202701032-04512 keeps the overall length, so it is refused only if the
// place of the dash is checked too.
TEST(KeptFileNamesTest, OnlyTheShapeOfAKeptCopyIsTaken) {
    const struct {
        std::string Entry;
        // The kind is part of the match: the same damaged name appears twice, taken as Damaged and
        // refused as Unsaved.
        KeptCopy Kind;
        bool Taken;
    } cases[] = {
        {"pass.dat.unsaved-20270103-204512-3f9a0c12d4e5b678", KeptCopy::Unsaved, true},
        {"pass.dat.damaged-20270103-204512-3f9a0c12d4e5b678", KeptCopy::Damaged, true},
        {"pass.dat.damaged-20270103-204512-3f9a0c12d4e5b678", KeptCopy::Unsaved, false},
        {"pass.dat.unsaved-20270103-204512", KeptCopy::Unsaved, false}, // no random part
        {"pass.dat.unsaved-20270103-204512-", KeptCopy::Unsaved, false},
        {"pass.dat.unsaved-20270103-204512-3f9a0c12d4e5b67", KeptCopy::Unsaved, false},
        {"pass.dat.unsaved-20270103-204512-3f9a0c12d4e5b6789", KeptCopy::Unsaved, false},
        {"pass.dat.unsaved-20270103-204512-3F9A0C12D4E5B678", KeptCopy::Unsaved, false},
        {"pass.dat.unsaved-20270103-204512-3f9a0c12d4e5b67g", KeptCopy::Unsaved, false},
        {"pass.dat.unsaved-2027010x-204512-3f9a0c12d4e5b678", KeptCopy::Unsaved, false},
        {"pass.dat.unsaved-202701032-04512-3f9a0c12d4e5b678", KeptCopy::Unsaved, false},
        {"pass.dat.unsaved-20270103_204512-3f9a0c12d4e5b678", KeptCopy::Unsaved, false},
        {"xpass.dat.unsaved-20270103-204512-3f9a0c12d4e5b678", KeptCopy::Unsaved, false},
        {"./pass.dat.unsaved-20270103-204512-3f9a0c12d4e5b678", KeptCopy::Unsaved, false},
        {"pass.ini.unsaved-20270103-204512-3f9a0c12d4e5b678", KeptCopy::Unsaved, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry);
        EXPECT_EQ(IsKeptCopyName(c.Entry, c.Kind), c.Taken);
    }
}

// The entries carry this process's own id, so the expected creator is known. In
// .my.export-notes.export-… the marker text also occurs inside the file's own name, and the id
// must still be read from the later one. An id of 0 is refused, as 0 is the answer for "not
// taken".
TEST(KeptFileNamesTest, AnExportTemporaryOfAnyFileIsTakenAndNothingNearIt) {
    const std::string pid = std::to_string(::getpid());
    const struct {
        std::string Entry;
        // The process id read out of the name, or 0 where the entry must be refused.
        pid_t Creator;
    } cases[] = {
        {".out.csv.export-" + pid + "-0-1f", ::getpid()},
        {".my.export-notes.export-" + pid + "-12-a0", ::getpid()},
        {"out.csv.export-" + pid + "-0-1f", 0}, // not hidden: none of ours
        {".export-" + pid + "-0-1f", 0},
        {".out.csv.export-" + pid + "-0-xyz", 0},
        {".out.csv.export-" + pid + "-0-", 0},
        {".out.csv.export-0-0-1f", 0},
        {".out.csv.tmp-" + pid + "-0-1f", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry);
        EXPECT_EQ(ExportCreator(c.Entry), c.Creator);
    }
}

// Goes the whole way round: a name is made, its directory cut off, and the creator read back from
// what is left. After that come names that each miss the form.
TEST(KeptFileNamesTest, ANameTellsItsCreatorAndNothingElseDoes) {
    const std::string made = TemporaryName("/some/dir", "pass.dat");
    // Must hold before the next step, which cuts the directory off by its length alone.
    ASSERT_EQ(made.rfind("/some/dir/.pass.dat.tmp-", 0), 0u) << made;
    const std::string entry = made.substr(std::string("/some/dir/").size());
    EXPECT_EQ(TemporaryCreator(entry, "pass.dat"), ::getpid());
    EXPECT_NE(TemporaryName("/some/dir", "pass.dat"), made); // never the same twice
    const std::string exported = ExportTemporaryName("/some/dir", "out.csv");
    EXPECT_EQ(exported.rfind("/some/dir/.out.csv.export-" + std::to_string(::getpid()) + "-", 0),
              0u)
        << exported;

    // A real id in most of the near misses makes sure they are refused for their shape or file
    // name and not for a bad id; the one with id 0 tests the id itself.
    const std::string pid = std::to_string(::getpid());
    // The elements of the braced list must all have one type for the loop to deduce it, hence
    // std::string around the bare literals.
    for (const std::string& other :
         {std::string(".pass.ini.tmp-") + pid + "-0-1a", ".pass.dat.tmp-" + pid + "-x",
          ".pass.dat.tmp-" + pid + "-0-", "pass.dat.tmp-" + pid + "-0-1a", std::string("pass.dat"),
          std::string(".pass.dat.tmp-0-0-1"), ".pass.dat.export-" + pid + "-0-1a"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(TemporaryCreator(other, "pass.dat"), 0);
    }
}

// Entry is the name found in the directory, DataName the file it might be a copy of; Tool is None
// where it must not be taken as a copy of that file.
struct NameCase {
    std::string Entry;
    std::string DataName;
    SyncTool Tool;
};

// The tool's mark sits between the stem and the last extension of the data file: my.pass.dat gives
// my.pass, the mark, then .dat. Without an extension, as with vault, the mark ends the name. The
// same entry can therefore be a copy of pass.dat and nothing to vault.dat.
TEST(ConflictCopyTool, NamesTheToolThatMadeACopy) {
    const NameCase cases[] = {
        // Syncthing: the time and the short id of the device whose version lost.
        {"pass.sync-conflict-20270103-161319-UNRTABE.dat", "pass.dat", SyncTool::Syncthing},
        {"pass.sync-conflict-20241117-091502-7QXG2ZK.dat", "pass.dat", SyncTool::Syncthing},
        {"pass.sync-conflict-20160405-110012.dat", "pass.dat", SyncTool::Syncthing}, // no id yet
        {"vault.sync-conflict-20270103-161319-UNRTABE", "vault", SyncTool::Syncthing},
        {"my.pass.sync-conflict-20270103-161319-UNRTABE.dat", "my.pass.dat", SyncTool::Syncthing},
        // Nextcloud and ownCloud, with and without the user's name, and the older form.
        {"pass (conflicted copy 2027-01-03 161319).dat", "pass.dat", SyncTool::Nextcloud},
        {"pass (conflicted copy jo 2027-01-03 161319).dat", "pass.dat", SyncTool::Nextcloud},
        {"pass (conflicted copy Jo Smith 2027-01-03 161319).dat", "pass.dat", SyncTool::Nextcloud},
        {"pass_conflict-20270103-161319.dat", "pass.dat", SyncTool::Nextcloud},
        {"vault (conflicted copy 2027-01-03 161319)", "vault", SyncTool::Nextcloud},
        // Dropbox: the other computer's owner, the day, a number for more that day.
        {"pass (Jo's conflicted copy 2027-01-03).dat", "pass.dat", SyncTool::Dropbox},
        {"pass (Jo Smith's conflicted copy 2027-01-03) (1).dat", "pass.dat", SyncTool::Dropbox},
        {"pass (Jo Smith's conflicted copy 2027-01-03) (12).dat", "pass.dat", SyncTool::Dropbox},
        {"pass (Jos\xC3\xA9\xE2\x80\x99s conflicted copy 2027-01-03).dat", "pass.dat",
         SyncTool::Dropbox},
        // The data file itself, other files, and copies of another file.
        {"pass.dat", "pass.dat", SyncTool::None},
        {"pass.ini", "pass.dat", SyncTool::None},
        {"pass.sync-conflict-20270103-161319-UNRTABE.ini", "pass.dat", SyncTool::None},
        {"other.sync-conflict-20270103-161319-UNRTABE.dat", "pass.dat", SyncTool::None},
        {"pass.sync-conflict-20270103-161319-UNRTABE.dat", "vault.dat", SyncTool::None},
        {"xpass (conflicted copy 2027-01-03 161319).dat", "pass.dat", SyncTool::None},
        // Temporary files of the tools and of Wardlock's saves.
        {".syncthing.pass.dat.tmp", "pass.dat", SyncTool::None},
        {"~syncthing~pass.dat.tmp", "pass.dat", SyncTool::None},
        {".syncthing.pass.sync-conflict-20270103-161319-UNRTABE.dat.tmp", "pass.dat",
         SyncTool::None},
        {".pass.dat.~tmp", "pass.dat", SyncTool::None},
        {".pass.dat.~1a2b", "pass.dat", SyncTool::None},
        {"pass (conflicted copy 2027-01-03 161319).dat.~1a2b", "pass.dat", SyncTool::None},
        {".~lock.pass.dat#", "pass.dat", SyncTool::None},
        {".pass.dat.tmp-4242-0-1a2b", "pass.dat", SyncTool::None},
        // Near misses: a digit short, a letter for a digit, parts out of place.
        {"pass.sync-conflict-2027013-161319-UNRTABE.dat", "pass.dat", SyncTool::None},
        {"pass.sync-conflict-20270103-16131x-UNRTABE.dat", "pass.dat", SyncTool::None},
        {"pass.sync-conflict-20270103-161319-.dat", "pass.dat", SyncTool::None},
        {"pass.sync-conflict-20270103-161319-unrtabe.dat", "pass.dat", SyncTool::None},
        {"pass (conflicted copy 2027-01-03).dat", "pass.dat", SyncTool::None},
        {"pass (conflicted copy (jo) 2027-01-03 161319).dat", "pass.dat", SyncTool::None},
        {"pass (conflicted copy 2027-01-03 161319) (1).dat", "pass.dat", SyncTool::None},
        {"pass ('s conflicted copy 2027-01-03).dat", "pass.dat", SyncTool::None},
        {"pass (Jo's conflicted copy 2027-01-03 161319).dat", "pass.dat", SyncTool::None},
        {"pass (Jo's conflicted copy 2027-01-03) ().dat", "pass.dat", SyncTool::None},
        {"pass (Jo's conflicted copy 2027-01-03)(1).dat", "pass.dat", SyncTool::None},
        {"pass_conflict-20270103-161319-1.dat", "pass.dat", SyncTool::None},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(ConflictCopyTool(c.Entry, c.DataName), c.Tool) << c.Entry << " of " << c.DataName;
    }
}

// The form with a third argument also hands back the time, as digits alone: 2027-01-03 161319
// becomes 20270103161319. Dropbox names hold just the day, so their stamp has 8 digits instead of
// 14, and the number in (1) is not part of it.
TEST(ConflictCopyTool, ReadsTheTimeInTheName) {
    const struct {
        std::string Entry;
        SyncTool Tool;
        std::string Stamp;
    } cases[] = {
        {"pass.sync-conflict-20270103-161319-UNRTABE.dat", SyncTool::Syncthing, "20270103161319"},
        {"pass.sync-conflict-20160405-110012.dat", SyncTool::Syncthing, "20160405110012"},
        {"pass (conflicted copy jo 2027-01-03 161319).dat", SyncTool::Nextcloud, "20270103161319"},
        {"pass_conflict-20270102-080000.dat", SyncTool::Nextcloud, "20270102080000"},
        {"pass (Jo's conflicted copy 2027-01-03) (1).dat", SyncTool::Dropbox, "20270103"},
        {"pass.sync-conflict-20270103-161319-.dat", SyncTool::None, ""},
        {"vault.sync-conflict-20270103-161319-UNRTABE.dat", SyncTool::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry);
        // Filled beforehand so that the None cases, which expect an empty stamp, prove that a
        // refused name clears the old value instead of leaving it.
        std::string stamp = "left from before";
        EXPECT_EQ(ConflictCopyTool(c.Entry, "pass.dat", stamp), c.Tool);
        EXPECT_EQ(stamp, c.Stamp);
    }
}

} // namespace
