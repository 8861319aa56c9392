/*
 * Keeps copies of a data file's bytes in a folder of its own, with each copy's facts written in
 * its file name, so that the folder listing is the only index. Recording works out the digest,
 * builds a name, writes the bytes under a temporary name, moves them into place and then prunes.
 * Reading goes the other way: names are parsed back into records, sorted by time, and folded to
 * one entry per digest. The free functions at the end of the chain act only once the process has
 * said which program it is. FileVersions itself holds nothing but the folder's path, so each
 * question lists the folder afresh.
 */
#include "file_versions.h"

#include "data_file.h"
#include "file_reading.h"
#include "file_system_ops.h"
#include "kept_file_names.h"
#include "temporary_files.h"
#include "write_all.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string_view>

namespace {

constexpr mode_t FolderMode = 0700;
constexpr std::size_t StemLimit = 60; // of the readable part of a folder's name
constexpr std::size_t PathHashDigits = 16;
constexpr std::size_t TimeDigits = 19; // an int64 of nanoseconds: names sort by time
constexpr char NoParent[] = "none";
constexpr char VersionSuffix[] = ".dat";
constexpr char TemporaryStem[] = "version"; // every version is written under one temporary stem
constexpr mode_t VersionMode = 0600;

// The one process-wide switch: while it is empty, the three "Here" functions return before they
// touch the disk.
std::optional<VersionProgram> ThisProgram;

std::int64_t NowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The cast comes before the multiplication, so the product is worked out in 64 bits even where
    // time_t is narrower.
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// $XDG_STATE_HOME/wardlock, or ~/.local/state/wardlock; empty without either.
std::string StateFolder() {
    // A relative value is passed over, not joined to the working directory; otherwise the same
    // data file would get a different history depending on where a program was started.
    if (const char* state = std::getenv("XDG_STATE_HOME"); IsAbsolute(state)) {
        return std::string(state) + "/wardlock";
    }
    if (const char* home = std::getenv("HOME"); IsAbsolute(home)) {
        return std::string(home) + "/.local/state/wardlock";
    }
    return {};
}

// `path` made absolute and its "." and ".." steps taken by their names (links
// are not resolved: the folder follows the name the programs were given).
std::string AbsolutePath(const std::string& path) {
    // `parts` below holds views into this string, so it must stay unchanged and alive until
    // `normal` is built.
    std::string whole = path;
    if (!IsAbsolute(path.c_str())) {
        char here[4096];
        // The working directory is needed only for a relative path. When it cannot be had, the
        // empty result makes For() return an object that keeps nothing.
        if (::getcwd(here, sizeof here) == nullptr) {
            return {};
        }
        whole = std::string(here) + "/" + path;
    }
    std::vector<std::string_view> parts;
    std::string_view rest = whole;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Empty parts come from a leading, doubled or trailing slash. With /home/u as the working
        // directory, "../w/./x.dat" becomes "/home/w/x.dat".
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // A ".." at the root has nothing to take back and is dropped, so "/../a" gives "/a".
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string normal;
    for (const std::string_view part : parts) {
        normal += '/';
        normal += part;
    }
    return normal.empty() ? "/" : normal;
}

// "Documents-pass.dat-3f2a09c1d4e5b6a7": readable, and one folder per path.
std::string FolderNameOf(const std::string& absolute) {
    const std::size_t slash = absolute.rfind('/');
    // Finds the slash before the last folder's name, to keep two path steps.
    // "/home/u/Documents/pass.dat" gives "Documents/pass.dat"; "/pass.dat" has only the root's
    // slash, so `before` is npos and the stem is "pass.dat".
    const std::size_t before = slash == 0 ? std::string::npos : absolute.rfind('/', slash - 1);
    std::string stem = absolute.substr(before == std::string::npos ? 1 : before + 1);
    std::replace(stem.begin(), stem.end(), '/', '-');
    // Works byte by byte, so a two-byte UTF-8 letter becomes two underscores. The stem is plain
    // ASCII afterwards, and cutting it to length cannot split a character.
    for (char& c : stem) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain) {
            c = '_';
        }
    }
    if (stem.size() > StemLimit) {
        stem.resize(StemLimit);
    }
    // The digest covers the whole absolute path, before any replacing or cutting. Paths whose
    // stems come out alike, such as "a b" and "a_b", are told apart by it. Changing what is hashed
    // would leave existing folders unfound.
    const std::string hash = DigestText(
        DigestOfContent({reinterpret_cast<const std::uint8_t*>(absolute.data()), absolute.size()}));
    return stem + "-" + hash.substr(0, PathHashDigits);
}

// Makes `folder` and the folders above it that are missing, each 0700.
bool MakeFolders(const std::string& folder) {
    const FileSystemOps& ops = CurrentFileSystemOps();
    struct stat info {};
    // An existing path ends the recursion: a folder is taken as it is, its mode unchanged, and
    // anything else is a failure.
    if (ops.Stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const std::size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) {
        return false;
    }
    // EEXIST counts as success because another program may have made the folder between the Stat
    // above and this call.
    return ops.MakeDirectory(folder.c_str(), FolderMode) == 0 || errno == EEXIST;
}

// These words are stored in file names and compared by ParseName, so changing one makes the
// records already on disk unreadable to it.
const char* ProgramName(VersionProgram program) {
    return program == VersionProgram::Window ? "window" : "cli";
}

// A new VersionHow needs a word here and a place in ParseName's list; without the second, its
// records are written but never listed. The words must hold no '-', which separates the fields.
const char* HowName(VersionHow how) {
    switch (how) {
    case VersionHow::Read:
        return "read";
    case VersionHow::Saved:
        return "saved";
    case VersionHow::Restored:
        return "restored";
    case VersionHow::Merged:
        return "merged";
    }
    return "read";
}

// Reads two hex digits per byte. The length is checked first so that the pointers stay inside
// `text`.
bool ParseDigest(std::string_view text, ContentDigest& digest) {
    if (text.size() != 2 * ContentDigestSize) {
        return false;
    }
    for (std::size_t i = 0; i < ContentDigestSize; ++i) {
        const char* first = text.data() + 2 * i;
        if (std::from_chars(first, first + 2, digest[i], 16).ptr != first + 2) {
            return false;
        }
    }
    // from_chars also takes upper-case digits, so writing the digest out again and comparing
    // leaves one spelling for each digest.
    return DigestText(digest) == text; // lower case only, as written
}

// The number must take up the whole text: "12x" stops at the x and is refused, as is an empty
// field.
template <typename Number> bool ParseNumber(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    return !text.empty() && std::from_chars(text.data(), end, value).ptr == end;
}

// The inverse of NameOf. A name that does not fit is not a record, so stray files in the folder
// are neither listed nor pruned.
std::optional<KeptVersion> ParseName(std::string_view name) {
    const std::string_view suffix = VersionSuffix;
    if (name.size() < 2 || name[0] != 'v' || !name.ends_with(suffix)) {
        return std::nullopt;
    }
    std::vector<std::string_view> fields;
    // Cannot underflow: a name that starts with 'v' and ends in ".dat" has at least five
    // characters.
    std::string_view rest = name.substr(1, name.size() - 1 - suffix.size());
    for (std::size_t dash = rest.find('-'); dash != std::string_view::npos; dash = rest.find('-')) {
        fields.push_back(rest.substr(0, dash));
        rest = rest.substr(dash + 1);
    }
    fields.push_back(rest);
    KeptVersion version;
    // Six fields: time, digest, parent, entries, program, how. The time must have its full padded
    // width, as NameOf writes it.
    if (fields.size() != 6 || fields[0].size() != TimeDigits ||
        !ParseNumber(fields[0], version.RecordedNs) || !ParseDigest(fields[1], version.Digest) ||
        !ParseNumber(fields[3], version.Entries)) {
        return std::nullopt;
    }
    if (fields[2] != NoParent) {
        ContentDigest parent{};
        if (!ParseDigest(fields[2], parent)) {
            return std::nullopt;
        }
        version.Parent = parent;
    }
    if (fields[4] == ProgramName(VersionProgram::Window)) {
        version.Program = VersionProgram::Window;
    } else if (fields[4] != ProgramName(VersionProgram::Cli)) {
        return std::nullopt;
    }
    bool known = false;
    for (const VersionHow how :
         {VersionHow::Read, VersionHow::Saved, VersionHow::Restored, VersionHow::Merged}) {
        if (fields[5] == HowName(how)) {
            version.How = how;
            known = true;
        }
    }
    if (!known) {
        return std::nullopt;
    }
    version.FileName = name;
    return version;
}

// Field order and separators must match ParseName. The digest stands in the name so that Keeps and
// List can answer without opening any file.
std::string NameOf(std::int64_t recordedNs, const ContentDigest& digest,
                   const std::optional<ContentDigest>& parent, std::size_t entries,
                   VersionProgram program, VersionHow how) {
    std::string time = std::to_string(recordedNs);
    // A time of 5 is padded with 18 zeros. The min keeps the subtraction from wrapping around if
    // the text were ever longer than the width.
    time.insert(0, TimeDigits - std::min(TimeDigits, time.size()), '0');
    return "v" + time + "-" + DigestText(digest) + "-" + (parent ? DigestText(*parent) : NoParent) +
           "-" + std::to_string(entries) + "-" + ProgramName(program) + "-" + HowName(how) +
           VersionSuffix;
}

// The first block is the header, so five whole blocks mean four entries. A partial block at the
// end is not counted, and an image without a whole block gives 0 instead of wrapping around.
std::size_t EntriesIn(const DataFileImage& image) {
    const std::size_t blocks = image.Bytes.size() / DataBlockSize;
    return blocks > 0 ? blocks - 1 : 0;
}

// Every record in the folder, as its name says, oldest first; two of one
// version stay two.
std::vector<KeptVersion> Records(const std::string& folder) {
    std::vector<KeptVersion> records;
    if (folder.empty()) {
        return records;
    }
    // The callback captures nothing, so the vector travels through `context`; the cast back must
    // name the same type as `&records`.
    static_cast<void>(CurrentFileSystemOps().ListDirectory(
        folder.c_str(),
        [](const char* name, void* context) {
            if (std::optional<KeptVersion> version = ParseName(name)) {
                static_cast<std::vector<KeptVersion>*>(context)->push_back(std::move(*version));
            }
        },
        &records)); // a folder that cannot be listed holds no versions
    // The file name breaks ties between equal times, so the order does not depend on how the
    // directory happens to be listed.
    std::sort(records.begin(), records.end(), [](const KeptVersion& a, const KeptVersion& b) {
        return a.RecordedNs != b.RecordedNs ? a.RecordedNs < b.RecordedNs : a.FileName < b.FileName;
    });
    return records;
}

bool IsKept(const std::vector<KeptVersion>& records, const ContentDigest& digest) {
    return std::any_of(records.begin(), records.end(),
                       [&](const KeptVersion& version) { return version.Digest == digest; });
}

// `content` as the new file `path`, never over one: written to a temporary
// name and linked in without replacing. Not flushed to disk: a version is a
// help for later merges, not the user's file, and a save must not wait for it;
// one that a power cut leaves short no longer matches its digest and is
// never used (Load refuses it).
bool WriteVersionFile(const std::string& folder, const std::string& path,
                      std::span<const std::uint8_t> content) {
    const FileSystemOps& ops = CurrentFileSystemOps();
    // The temporary lies in the same folder as the target, so the rename stays within one file
    // system and a reader never sees a half-written file under a version's name.
    const std::string temporary = TemporaryName(folder, TemporaryStem);
    const int fd = ops.CreateTemporary(temporary.c_str(), VersionMode);
    if (fd < 0) {
        return false;
    }
    const bool written = WriteAll(fd, content, temporary).IsOk();
    // Closed in a statement of its own, so the descriptor is released even when the write failed;
    // a failed close also stops the file from being put in place.
    const bool closed = ops.CloseFile(fd) == 0;
    const bool put = written && closed && ops.RenameNoReplace(temporary.c_str(), path.c_str()) == 0;
    if (!put) {
        static_cast<void>(ops.RemoveFile(temporary.c_str())); // gone already when linked in
    }
    return put;
}

} // namespace

void RecordVersionsAs(std::optional<VersionProgram> program) {
    ThisProgram = program;
}

std::optional<VersionProgram> VersionsRecordedAs() {
    return ThisProgram;
}

std::optional<ContentDigest> RecordReadHere(const std::string& dataFilePath,
                                            const DataFileImage& image) {
    if (!ThisProgram) {
        return std::nullopt;
    }
    // RecordRead catches its own bad_alloc, but For() builds its path strings outside that, so
    // this catch is needed as well.
    try {
        return FileVersions::For(dataFilePath).RecordRead(image, *ThisProgram);
    } catch (const std::bad_alloc&) {
        return std::nullopt; // no version then; the read goes on
    }
}

std::optional<ContentDigest> RecordWrittenHere(const std::string& dataFilePath,
                                               const DataFileImage& written,
                                               const DataFileImage* replaced, VersionHow how) {
    if (!ThisProgram) {
        return std::nullopt;
    }
    try {
        return FileVersions::For(dataFilePath).RecordWritten(written, replaced, *ThisProgram, how);
    } catch (const std::bad_alloc&) {
        return std::nullopt; // no version then; the save is done
    }
}

std::optional<ContentDigest> RecordWrittenHere(const std::string& dataFilePath,
                                               const DataFileImage& written,
                                               const ContentDigest& parent, VersionHow how) {
    if (!ThisProgram) {
        return std::nullopt;
    }
    try {
        return FileVersions::For(dataFilePath)
            .RecordWrittenAfter(written, parent, *ThisProgram, how);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// An empty folder stands for "keep nothing". The recording methods test for it, and Records turns
// it into an empty list, so Keeps and Descends answer false.
FileVersions FileVersions::For(const std::string& dataFilePath) {
    const std::string state = StateFolder();
    const std::string absolute = AbsolutePath(dataFilePath);
    if (state.empty() || absolute.empty()) {
        return FileVersions(std::string());
    }
    return FileVersions(state + "/" + FolderNameOf(absolute));
}

// Callers make sure that Where is not empty. The time is taken here, once per record, so the order
// of calls decides the order of the records.
void FileVersions::Record(const DataFileImage& image, const ContentDigest& digest,
                          const std::optional<ContentDigest>& parent, VersionProgram program,
                          VersionHow how) const {
    if (!MakeFolders(Where)) {
        return;
    }
    const std::string name = NameOf(NowNs(), digest, parent, EntriesIn(image), program, how);
    static_cast<void>(WriteVersionFile(Where, Where + "/" + name, image.View())); // else skipped
}

std::optional<ContentDigest> FileVersions::RecordRead(const DataFileImage& image,
                                                      VersionProgram program) const {
    try {
        const ContentDigest digest = DigestOfContent(image.View());
        // The digest is returned even when nothing is written, so a caller can pass it as the
        // parent to RecordWrittenAfter at the next save.
        if (!Where.empty() && !IsKept(Records(Where), digest)) {
            Record(image, digest, std::nullopt, program, VersionHow::Read);
            Prune();
        }
        return digest;
    } catch (const std::bad_alloc&) {
        return std::nullopt; // versions are kept when they can be; the read goes on
    }
}

std::optional<ContentDigest> FileVersions::RecordWritten(const DataFileImage& written,
                                                         const DataFileImage* replaced,
                                                         VersionProgram program,
                                                         VersionHow how) const {
    try {
        std::optional<ContentDigest> parent;
        if (replaced != nullptr && !replaced->Bytes.empty()) {
            parent = DigestOfContent(replaced->View());
            // The replaced file is recorded before the written one, so it gets the earlier time
            // unless the clock is set back. Its own parent is unknown, hence nullopt and Read.
            if (!Where.empty() && !IsKept(Records(Where), *parent)) {
                Record(*replaced, *parent, std::nullopt, program, VersionHow::Read);
            }
        }
        return Keep(written, parent, program, how);
    } catch (const std::bad_alloc&) {
        return std::nullopt; // as for a read: the save is done, with or without its version
    }
}

// Unlike RecordWritten, this does not check that the parent is kept; if it is not, a walk through
// parents ends at that link.
std::optional<ContentDigest> FileVersions::RecordWrittenAfter(const DataFileImage& written,
                                                              const ContentDigest& parent,
                                                              VersionProgram program,
                                                              VersionHow how) const {
    try {
        return Keep(written, parent, program, how);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

ContentDigest FileVersions::Keep(const DataFileImage& written,
                                 const std::optional<ContentDigest>& parent, VersionProgram program,
                                 VersionHow how) const {
    const ContentDigest digest = DigestOfContent(written.View());
    // The guard matters for Prune too: with an empty folder its paths would begin at the root
    // directory.
    if (!Where.empty()) {
        // There is no IsKept test here, unlike for a read: bytes kept before are recorded again,
        // because this record may carry a parent that the earlier one lacked.
        Record(written, digest, parent, program, how);
        Prune();
    }
    return digest;
}

std::vector<KeptVersion> FileVersions::List() const {
    std::vector<KeptVersion> records = Records(Where);
    std::vector<KeptVersion> versions;
    for (KeptVersion& record : records) { // oldest first: a version's first record wins
        const auto same = std::find_if(versions.begin(), versions.end(), [&](const KeptVersion& v) {
            return v.Digest == record.Digest;
        });
        if (same == versions.end()) {
            versions.push_back(std::move(record));
        } else if (!same->Parent) {
            // A version first read and later saved keeps its first time and how, but takes the
            // parent from the later record. This can close a loop: A is read, B is saved over A,
            // then A is restored over B, and A's parent becomes B.
            same->Parent = record.Parent;
        }
    }
    std::reverse(versions.begin(), versions.end());
    return versions;
}

Status FileVersions::Load(const KeptVersion& version, DataFileImage& image) const {
    const std::string path = Where + "/" + version.FileName;
    if (Status read = ReadWholeFile(path, image.Bytes, FileKind::RegularOnly, &image.Identity);
        !read) {
        return read;
    }
    if (DigestOfContent(image.View()) != version.Digest) {
        // Emptied so that a caller who overlooks the failure is not left holding bytes that do not
        // match the version.
        image.Bytes.clear();
        return Status::Failure(path + " is not the version its name says");
    }
    return Status::Ok();
}

bool FileVersions::Keeps(const ContentDigest& digest) const {
    return IsKept(Records(Where), digest);
}

bool FileVersions::Descends(const ContentDigest& file, const ContentDigest& ancestor) const {
    const std::vector<KeptVersion> kept = List();
    const auto find = [&](const ContentDigest& digest) {
        return std::find_if(kept.begin(), kept.end(),
                            [&](const KeptVersion& version) { return version.Digest == digest; });
    };
    // An ancestor that is not kept answers false even when `file` has the same digest.
    if (find(ancestor) == kept.end()) {
        return false;
    }
    ContentDigest step = file;
    // With n versions kept, a walk without repeats needs at most n rounds, so the bound cuts off
    // only loops. With A, B saved over A and C saved over B, asking whether C descends from A
    // steps C, B, A and succeeds in the third round.
    for (std::size_t links = 0; links <= kept.size(); ++links) { // a loop of parents ends too
        if (step == ancestor) {
            return true;
        }
        const auto version = find(step);
        if (version == kept.end() || !version->Parent) {
            return false;
        }
        step = *version->Parent;
    }
    return false;
}

// Counts records, not distinct versions, so two records of one digest take two places.
void FileVersions::Prune() const {
    RemoveStaleTemporaries(Where + "/" + TemporaryStem); // of recorders killed while writing
    std::vector<KeptVersion> records = Records(Where);
    const std::int64_t oldest =
        NowNs() - std::chrono::duration_cast<std::chrono::nanoseconds>(MaxKeptAge).count();
    const FileSystemOps& ops = CurrentFileSystemOps();
    // Newest first: the first KeptAlways stay, then those within the age, up to the count.
    for (std::size_t i = 0; i < records.size(); ++i) {
        const KeptVersion& record = records[records.size() - 1 - i];
        // With 120 records, those at i = 100 to 119 go whatever their age. With 12 records all 200
        // days old, i = 0 to 9 stay and the last two go.
        if (i >= MaxKeptVersions || (i >= KeptAlways && record.RecordedNs < oldest)) {
            static_cast<void>(
                ops.RemoveFile((Where + "/" + record.FileName).c_str())); // another may have
        }
    }
}
