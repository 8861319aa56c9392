#pragma once
// The versions of one data file kept on this computer: every file a program
// here read or wrote, so that a merge of two files that both changed since
// they parted (pass.dat and a sync tool's conflict copy) can find the file
// they both came from (merge_base_choice.h), and so that an earlier file can
// be put back (wardlock-cli versions, restore).
//
// Where: $XDG_STATE_HOME/wardlock/ (~/.local/state/wardlock/ when it is not
// set or not absolute), one folder per data file named after its absolute
// path: its directory's name and its own, then 16 hex digits of the path's
// SHA-256 ("Documents-pass.dat-3f2a09c1d4e5b6a7"). Folders 0700, files 0600.
//
// A version is one file holding the data file's bytes as they were (sealed
// under its master password, as pass.dat is), its facts in its name:
//     v<recorded, ns since the epoch>-<digest>-<parent's digest | none>-
//     <entries>-<window | cli>-<read | saved | restored | merged>.dat
// Each is made once (CreateFileOnce) and never changed, and no index is
// shared, so two programs recording at the same moment cannot spoil each
// other's records. The identity of a version is the digest of its bytes
// (content_digest.h): a read of bytes already kept adds nothing. The parent of a saved file is the
// file it replaced; a first file has none, and so has a file read that no
// program here wrote.
//
// Bounds: at most MaxKeptVersions (100) versions, none older than MaxKeptAge
// (180 days), except that the newest KeptAlways (10) stay whatever their age.
// The oldest go first, whenever a version is recorded.
//
// Recording never makes a read or a save fail: a version that cannot be kept
// (no home folder, a full disk, a folder that is not ours) is skipped without
// a word, and the program goes on as it would without versions. A version
// file is not flushed to disk (a save does not wait for it); one that a power
// cut left short no longer matches its digest, and Load refuses it.

#include "content_digest.h"
#include "data_file_update.h"
#include "status.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr std::size_t MaxKeptVersions = 100;
inline constexpr std::chrono::hours MaxKeptAge{180 * 24};
inline constexpr std::size_t KeptAlways = 10;

// Which program kept a version.
enum class VersionProgram : std::uint8_t { Window, Cli };

// How the version came to be kept.
enum class VersionHow : std::uint8_t {
    Read,     // a program opened it
    Saved,    // a program here wrote it
    Restored, // wardlock-cli restore put an earlier version back
    Merged,   // a save that merged another program's changes
};

struct KeptVersion {
    std::int64_t RecordedNs = 0; // when it was recorded, by this computer's clock
    ContentDigest Digest{};
    std::optional<ContentDigest> Parent; // none: a first file, or read from elsewhere
    std::size_t Entries = 0;
    VersionProgram Program = VersionProgram::Cli;
    VersionHow How = VersionHow::Read;
    std::string FileName; // within the folder
};

class FileVersions {
public:
    // The versions of the data file at `dataFilePath`; without a home folder
    // nothing is kept (Folder() is empty).
    static FileVersions For(const std::string& dataFilePath);
    // The versions in `folder` (tests, and a folder already found).
    explicit FileVersions(std::string folder) : Where(std::move(folder)) {}

    const std::string& Folder() const { return Where; }

    // Each returns the digest of the version it keeps (whether or not it
    // could be kept), nullopt when there was no memory to work it out.

    // Keeps `image` as read, unless its bytes are kept already.
    std::optional<ContentDigest> RecordRead(const DataFileImage& image,
                                            VersionProgram program) const;
    // Keeps `written`, with the file it replaced as its parent (kept too if it
    // was not); `replaced` is null for a first file or one whose predecessor
    // could not be read.
    std::optional<ContentDigest> RecordWritten(const DataFileImage& written,
                                               const DataFileImage* replaced,
                                               VersionProgram program,
                                               VersionHow how = VersionHow::Saved) const;
    // The same when the replaced file's digest is known (it was recorded):
    // a save need not work it out again.
    std::optional<ContentDigest> RecordWrittenAfter(const DataFileImage& written,
                                                    const ContentDigest& parent,
                                                    VersionProgram program,
                                                    VersionHow how = VersionHow::Saved) const;

    // Newest first. A version recorded twice (two programs reading it at once)
    // shows once, with its first record's time.
    std::vector<KeptVersion> List() const;
    // The bytes of `version`, checked against its digest.
    Status Load(const KeptVersion& version, DataFileImage& image) const;
    bool Keeps(const ContentDigest& digest) const;
    // True when `ancestor` is kept and `file` is it or comes from it through
    // parents kept here.
    bool Descends(const ContentDigest& file, const ContentDigest& ancestor) const;

private:
    void Record(const DataFileImage& image, const ContentDigest& digest,
                const std::optional<ContentDigest>& parent, VersionProgram program,
                VersionHow how) const;
    ContentDigest Keep(const DataFileImage& written, const std::optional<ContentDigest>& parent,
                       VersionProgram program, VersionHow how) const;
    void Prune() const;

    std::string Where;
};

// Which program this process is. Until it is set nothing is recorded, so that
// tests of the store leave no versions behind; both programs set it first.
void RecordVersionsAs(std::optional<VersionProgram> program); // nullopt: no longer
std::optional<VersionProgram> VersionsRecordedAs();

// RecordRead, RecordWritten and RecordWrittenAfter of the data file at
// `dataFilePath`, in the name of this process's program; nothing (nullopt)
// until RecordVersionsAs.
std::optional<ContentDigest> RecordReadHere(const std::string& dataFilePath,
                                            const DataFileImage& image);
std::optional<ContentDigest> RecordWrittenHere(const std::string& dataFilePath,
                                               const DataFileImage& written,
                                               const DataFileImage* replaced,
                                               VersionHow how = VersionHow::Saved);
std::optional<ContentDigest> RecordWrittenHere(const std::string& dataFilePath,
                                               const DataFileImage& written,
                                               const ContentDigest& parent,
                                               VersionHow how = VersionHow::Saved);
