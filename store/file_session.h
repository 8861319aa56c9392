#pragma once
// A program's session with its shared pass.dat, from the first look to the
// last save: what stands at the path before any password, the load (the
// header checked, the file read once, its entries put in the program's
// list), the file as it was loaded (kept sealed: the base of every merge),
// the writers' lock, the second read before a save, the comparison with what
// was loaded, the merge, and the save that puts the new file in place only
// over the one it read. The window and wardlock-cli use it; what to ask or
// tell the user is theirs. Every file it opens, merges or writes is kept as a
// version (file_versions.h), once the program has said which it is.
//
//     DataFileProbe probe = session.Probe();   // before the password
//     DataFileOpening loaded = session.Load(password, &list);
//     session.Begin(waiting);                  // lock, read again
//     FileCheck check = session.Reconcile(list, password);
//     ...decide on check.Change...
//     DataFileResult saved = session.Commit(password, list);

#include "data_file.h"
#include "data_file_open.h"
#include "data_file_probe.h"
#include "data_file_update.h"
#include "entry_merge.h"
#include "file_versions.h"
#include "master_password.h"
#include "pass_list.h"
#include "secret_buffer.h"
#include "status.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

// What a read of the file found, compared with the file as loaded.
enum class FileChange : std::uint8_t {
    None,            // still the file that was loaded (or nothing was loaded)
    Merged,          // changed and merged into the list; the list now shows both sides
    PasswordChanged, // no longer opens with the password it was loaded with
    Damaged,         // changed and damaged (too short, a partial block, cut fields)
    Cut,             // a byte-for-byte beginning of the file loaded: a copy cut short
    Missing,         // moved away or deleted
    Unreadable,      // could not be read or locked: see Reason
};

struct FileCheck {
    FileChange Change = FileChange::None;
    Status Reason;    // Unreadable: the failure behind it
    EntryMerge Merge; // Merged: the entries and what the two sides did
};

// The check of a read or a lock that failed: Missing for ENOENT, Unreadable
// with the failure otherwise.
FileCheck FailedReadCheck(const Status& read);

// What a load came to. Check says whether the file let the password in;
// after a match, Opened says what putting its entries in the list found (Ok
// with nothing counted when no list was given).
struct [[nodiscard]] DataFileOpening {
    PasswordCheckResult Check;
    DataFileResult Opened;

    bool IsOpen() const { return Check.IsMatch() && Opened.IsOk(); }
};

// How Load takes the writers' lock for its read, as Begin takes it.
struct ReadLock {
    std::function<void()> Waiting;
    std::chrono::milliseconds Wait = DefaultLockWait;
    std::function<void()> Writing;
};

// How a save puts its file in place.
enum class SaveKind : std::uint8_t {
    OverRead, // over the file read by Begin, and only if it is still that file
    New,      // a new file, never over one that appeared meanwhile (Exists)
};

class DataFileSession {
public:
    explicit DataFileSession(std::string path = DataFileName) : Path(std::move(path)) {}

    void SetFilePath(std::string path) { Path = std::move(path); }

    // What stands at the path now (ProbeDataFile), for the program to refuse
    // or go on with before it asks for the password.
    DataFileProbe Probe() const { return ProbeDataFile(Path); }

    // Opens the file with a typed password: CheckAndRead, then its entries
    // into `list` when one is given (Opened is Ok with nothing counted
    // without). With `lock`, the writers' lock is taken for the read and held.
    // The base is summed up only if a merge comes to need it: a program that
    // never merges into its list (wardlock-cli) does not pay for it.
    DataFileOpening Load(std::span<char, MasterPasswordSize> password, TPassList* list,
                         const ReadLock* lock = nullptr);
    // The first half of Load, for a program that shows its window before the
    // entries are decoded. The header block alone is read and checked first
    // (a wrong password costs one block read; `password` is padded in place),
    // then the file is read whole (under the lock, with `lock`) and becomes
    // the base, so that the entries come from the very read whose header
    // matched (ReadWithPassword). The read is the base before any entry is
    // decoded, so that no decoded password is left on the stack that a later
    // fork (wardlock-cli's clip server) inherits.
    PasswordCheckResult CheckAndRead(std::span<char, MasterPasswordSize> password,
                                     const ReadLock* lock = nullptr);
    // The second half, for the window, which merges at every look: the base's
    // entries into `list` in account order (OpenImageIntoList), then summed
    // up, so that no merge has to unseal the base again. Missing when nothing
    // was read.
    DataFileResult DecodeInto(TPassList& list, std::span<const char, MasterPasswordSize> password);

    // A file the program wrote itself (the first file of a run) is the base
    // from now on; with `entries`, summed up as DecodeInto sums them.
    void SetBase(DataFileImage image);
    void SetBase(DataFileImage image, std::span<const TPassListEntry> entries);
    bool HasLoaded() const { return Loaded; }
    const DataFileImage& LoadedImage() const { return Base; }
    // The entries of the file as loaded (not the list's), opened again from
    // its bytes; none when nothing was loaded. Throws std::bad_alloc.
    EntryBuffer LoadedEntries(std::span<const char, MasterPasswordSize> current) const;

    // Called before the program's master password becomes another one: the
    // base still opens only with `current`, which is kept until the next save.
    void PasswordChanging(std::span<const char, MasterPasswordSize> current);
    // The password the base opens with, `current` unless it changed.
    std::span<const char, MasterPasswordSize>
    BasePassword(std::span<const char, MasterPasswordSize> current) const;

    // Another file (a conflict copy) was merged into the list: the next save
    // is kept as a merge, which no merge base takes as a plain save.
    void CopyMergedIntoList() { MergedSinceSave = true; }

    // A file loaded damaged is kept as it was loaded, byte for byte, before
    // the first save replaces it, whatever that save is: under `stem` and a
    // random part, so that nobody can plant anything at the name ahead
    // ("pass.dat.damaged-20270103-201500-3f9a0c1d2e4b5a69"), and only where
    // nothing is. A name found taken then is given up for a fresh random one.
    void KeepDamagedCopyAs(std::string stem);
    // The name of the copy that is due; empty when none is.
    const std::string& DamagedCopyName() const { return DamagedName; }
    // Makes the copy if one is due; Ok when done or none is due.
    Status KeepDamagedCopy();
    // The name the last copy made went under (it differs from the one due
    // before when that was taken); empty when none was made.
    const std::string& DamagedCopyKeptAs() const { return DamagedKeptAs; }

    // Locks the file (waiting for another writer, telling `waiting` once) and
    // reads it again; a file changed since it was loaded that another program
    // is still writing is waited for, telling `writing` once
    // (DataFileUpdate::Begin). ENOENT: gone; EWOULDBLOCK: still locked or
    // written by another.
    Status Begin(const std::function<void()>& waiting = {},
                 std::chrono::milliseconds wait = DefaultLockWait,
                 const std::function<void()>& writing = {});
    bool IsHeld() const { return Update.IsHeld(); }
    // The lock file Begin took where the file system has no locks; empty otherwise.
    const std::string& LockFile() const { return Update.LockFile(); }
    void End();
    // What Begin read.
    const DataFileImage& ReadImage() const { return Update.Image(); }

    // The rule of a program that never merges (wardlock-cli): true when what
    // Begin read is still the base, byte for byte.
    bool StillAsLoaded() const { return !Loaded || Update.Image().SameBytes(Base); }

    // Compares what Begin read with the base. When it changed and still opens
    // with the base's password, `list` gets the three-way merge of base, list
    // and file, and the file becomes the base: the list now stands on it,
    // whether or not a save follows. Throws std::bad_alloc (the list is then
    // as it was).
    FileCheck Reconcile(TPassList& list, std::span<const char, MasterPasswordSize> current);
    // The same for a read made without the lock (a look while the program
    // waits for its user).
    FileCheck ReconcileWith(const DataFileImage& image, TPassList& list,
                            std::span<const char, MasterPasswordSize> current);

    // What Begin read no longer opens with the base's password
    // (PasswordChanged) but opens with `theirs`, the password another program
    // gave it: merged as Reconcile merges, their entries opened with `theirs`.
    // Once merged, the base is that file and opens with `theirs`: the program
    // takes it as its master password. Throws std::bad_alloc.
    FileCheck ReconcileUnder(TPassList& list, std::span<const char, MasterPasswordSize> current,
                             std::span<const char, MasterPasswordSize> theirs);

    // Writes `list` sealed under `masterPassword`. OverRead: in place of the
    // file Begin read (without a read, over whatever is there); the outcome
    // ChangedMeanwhile means another program put a file in place since:
    // Begin and Reconcile again. New: Exists when a file appeared. Once saved,
    // the written file is the base, kept as a version whose parent is the file
    // it replaced, and told as `how` (Merged when a merge came since the last
    // save).
    DataFileResult Commit(std::span<const char, MasterPasswordSize> masterPassword,
                          const TPassList& list, SaveKind kind = SaveKind::OverRead,
                          VersionHow how = VersionHow::Saved);

    // Puts `sealed` (a whole data file sealed before, SealDataFileImage) in
    // place of the file Begin read, only if it is still that file, as Commit
    // does. Without Begin's lock: ChangedMeanwhile, nothing written.
    DataFileResult CommitSealed(std::span<const std::uint8_t> sealed);

    // While the program is locked it holds no secret in clear: the password
    // the base still opens with (kept after a change of master password until
    // the next save) is sealed under `current` and wiped, and the summary of
    // the base's entries goes (made again from the base when a merge needs it).
    // Unlock opens that password again with `current`.
    DataFileResult Lock(std::span<const char, MasterPasswordSize> current);
    DataFileResult Unlock(std::span<const char, MasterPasswordSize> current);

private:
    // The base's entries into `list`; Missing when nothing was read.
    DataFileResult Decode(TPassList& list,
                          std::span<const char, MasterPasswordSize> password) const;
    void Summarise(std::span<const TPassListEntry> entries);
    void ParentOfSave(std::optional<ContentDigest>& parent, DataFileImage& replaced) const;
    void Committed(DataFileImage written, const std::optional<ContentDigest>& parent,
                   const DataFileImage& replaced, VersionHow how);
    FileCheck Examine(const DataFileImage& image, std::span<char, MasterPasswordSize> base,
                      EntryBuffer& theirs) const;
    // The base to merge an arriving file against when a sync tool put the
    // session's own into a conflict copy and it is not known to come from it
    // (another computer's, changed apart): the one ChooseMergeBase finds, or
    // an empty one; nullopt: the session's own.
    bool BaseInAConflictCopy() const;
    std::optional<MergeBase> ArrivalBase(const DataFileImage& image,
                                         std::span<const TPassListEntry> theirs,
                                         std::span<const char, MasterPasswordSize> base,
                                         std::span<const char, MasterPasswordSize> theirsPassword);
    void Merge(const DataFileImage& image, TPassList& list,
               std::span<const char, MasterPasswordSize> base,
               std::span<const char, MasterPasswordSize> theirsPassword, const EntryBuffer& theirs,
               FileCheck& check);
    // The base's entries, opened with the password it opens with.
    EntryBuffer OpenBase(std::span<const char, MasterPasswordSize> base) const;
    // The summary of the base's entries; made from the base when none was given.
    const MergeBase& BaseSummary(std::span<const char, MasterPasswordSize> base);
    void Rebase(DataFileImage image);

    std::string Path;
    DataFileImage Base;
    bool Loaded = false;
    // Kept only once the program's master password is no longer the base's.
    SecretBuffer<MasterPasswordSize> OldPassword;
    bool PasswordMoved = false;
    std::vector<std::uint8_t> SealedOldPassword; // while locked
    std::string DamagedStem;
    std::string DamagedName;
    std::string DamagedKeptAs;
    std::vector<std::uint8_t> DamagedBytes; // sealed, as loaded
    DataFileUpdate Update;
    MergeBase Summary;
    bool HasSummary = false;
    bool MergedSinceSave = false;
    std::optional<ContentDigest> BaseDigest; // of Base, once kept as a version
};
