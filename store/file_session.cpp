#include "file_session.h"

#include "conflict_copies.h"
#include "file_merge.h"
#include "file_system_ops.h"
#include "kept_file_names.h"
#include "merge_base_choice.h"
#include "password_check.h"
#include "safe_replace.h"
#include "wipe_guard.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

// Random names tried for a damaged file's copy before giving up: one taken
// already means another program made that very name, which is no chance.
constexpr int MaxDamagedCopyNames = 5;

// Every save draws new IVs for every block, so no writer leaves the blocks of
// the old file in place: a file that is a beginning of the one loaded is a
// copy cut short (an interrupted copy, a full disk elsewhere), not removals.
bool IsCutCopyOf(const DataFileImage& image, const DataFileImage& base) {
    return image.Bytes.size() >= DataBlockSize && image.Bytes.size() < base.Bytes.size() &&
           std::equal(image.Bytes.begin(), image.Bytes.end(), base.Bytes.begin());
}

FileCheck Unreadable(Status reason) {
    FileCheck check;
    check.Change = FileChange::Unreadable;
    check.Reason = std::move(reason);
    return check;
}

FileCheck Found(FileChange change) {
    FileCheck check;
    check.Change = change;
    return check;
}

} // namespace

FileCheck FailedReadCheck(const Status& read) {
    return read.IsErrno(ENOENT) ? Found(FileChange::Missing) : Unreadable(read);
}

DataFileOpening DataFileSession::Load(std::span<char, MasterPasswordSize> password, TPassList* list,
                                      const ReadLock* lock) {
    DataFileOpening opening;
    opening.Check = CheckAndRead(password, lock);
    if (opening.Check.IsMatch() && list != nullptr) {
        opening.Opened = Decode(*list, password);
    }
    return opening;
}

PasswordCheckResult DataFileSession::CheckAndRead(std::span<char, MasterPasswordSize> password,
                                                  const ReadLock* lock) {
    const WholeFileRead readWhole = [&](DataFileImage& image) {
        if (lock == nullptr) {
            return ReadDataFileImage(Path, image);
        }
        if (Status begun = Begin(lock->Waiting, lock->Wait, lock->Writing); !begun) {
            return begun;
        }
        image = Update.Image();
        return Status::Ok();
    };
    DataFileImage image;
    PasswordCheckResult checked = ReadWithPassword(Path, password, image, readWhole);
    if (checked.IsMatch()) {
        SetBase(std::move(image));
    }
    return checked;
}

DataFileResult DataFileSession::Decode(TPassList& list,
                                       std::span<const char, MasterPasswordSize> password) const {
    if (!Loaded) {
        return FailedRead(Status::FromErrno(ENOENT, "reading " + Path));
    }
    return OpenImageIntoList(Base.View(), Path, password, list);
}

DataFileResult DataFileSession::DecodeInto(TPassList& list,
                                           std::span<const char, MasterPasswordSize> password) {
    DataFileResult result = Decode(list, password);
    if (!result) {
        return result;
    }
    try {
        Summarise(list.View());
    } catch (const std::bad_alloc&) {
        result.Outcome = DataFileOutcome::OutOfMemory;
        result.Reason = Status::FromErrno(ENOMEM, "no memory for the entries");
    }
    return result;
}

void DataFileSession::SetBase(DataFileImage image) {
    Rebase(std::move(image));
    BaseDigest = RecordReadHere(Path, Base);
}

void DataFileSession::SetBase(DataFileImage image, std::span<const TPassListEntry> entries) {
    SetBase(std::move(image));
    Summarise(entries);
}

void DataFileSession::Summarise(std::span<const TPassListEntry> entries) {
    Summary = MergeBase(entries);
    HasSummary = true;
}

void DataFileSession::Rebase(DataFileImage image) {
    Base = std::move(image);
    Loaded = true;
    HasSummary = false;
    BaseDigest.reset();
}

void DataFileSession::End() {
    Update.End();
}

EntryBuffer DataFileSession::OpenBase(std::span<const char, MasterPasswordSize> base) const {
    EntryBuffer entries;
    if (!Loaded) {
        return entries;
    }
    if (const DataFileResult opened = DecodeDataFile(Base.View(), Path, base, entries); !opened) {
        throw std::bad_alloc(); // it opened before: only memory can fail now
    }
    return entries;
}

EntryBuffer
DataFileSession::LoadedEntries(std::span<const char, MasterPasswordSize> current) const {
    return OpenBase(BasePassword(current));
}

const MergeBase& DataFileSession::BaseSummary(std::span<const char, MasterPasswordSize> base) {
    if (!HasSummary) {
        // The base, opened again from the bytes it was loaded from.
        Summarise(OpenBase(base).View());
    }
    return Summary;
}

void DataFileSession::PasswordChanging(std::span<const char, MasterPasswordSize> current) {
    if (!PasswordMoved) {
        OldPassword.Assign(current);
        PasswordMoved = true;
    }
}

std::span<const char, MasterPasswordSize>
DataFileSession::BasePassword(std::span<const char, MasterPasswordSize> current) const {
    return PasswordMoved ? OldPassword.Span() : current;
}

void DataFileSession::KeepDamagedCopyAs(std::string stem) {
    DamagedStem = std::move(stem);
    DamagedName = KeptCopyName(DamagedStem);
    DamagedBytes = Base.Bytes;
}

Status DataFileSession::KeepDamagedCopy() {
    if (DamagedName.empty()) {
        return Status::Ok();
    }
    for (int attempt = 1;; ++attempt) {
        Status flush;
        const Status kept = CreateFileOnce(DamagedName, DamagedBytes, flush);
        if (kept) {
            break;
        }
        struct stat there {};
        const bool taken = kept.IsErrno(EEXIST) ||
                           CurrentFileSystemOps().LinkStat(DamagedName.c_str(), &there) == 0;
        if (!taken || attempt == MaxDamagedCopyNames) {
            return kept;
        }
        DamagedName = KeptCopyName(DamagedStem);
    }
    DamagedKeptAs = std::move(DamagedName);
    DamagedName.clear();
    DamagedBytes.clear();
    return Status::Ok();
}

Status DataFileSession::Begin(const std::function<void()>& waiting, std::chrono::milliseconds wait,
                              const std::function<void()>& writing) {
    End(); // the blocks of an earlier read never go into this save
    return Update.Begin(Path, waiting, wait, Loaded ? &Base : nullptr, writing);
}

FileCheck DataFileSession::Reconcile(TPassList& list,
                                     std::span<const char, MasterPasswordSize> current) {
    return ReconcileWith(Update.Image(), list, current);
}

FileCheck DataFileSession::ReconcileWith(const DataFileImage& image, TPassList& list,
                                         std::span<const char, MasterPasswordSize> current) {
    if (!Loaded || image.SameBytes(Base)) {
        return {};
    }
    if (IsCutCopyOf(image, Base)) {
        return Found(FileChange::Cut);
    }
    // The check pads the password in place: a copy of the base's.
    SecretBuffer<MasterPasswordSize> password;
    password.Assign(BasePassword(current));
    EntryBuffer theirs;
    FileCheck check = Examine(image, password.Span(), theirs);
    if (check.Change == FileChange::Merged) {
        Merge(image, list, password.Span(), password.Span(), theirs, check);
    }
    return check;
}

FileCheck DataFileSession::ReconcileUnder(TPassList& list,
                                          std::span<const char, MasterPasswordSize> current,
                                          std::span<const char, MasterPasswordSize> theirs) {
    // Copies: the check pads in place.
    SecretBuffer<MasterPasswordSize> base;
    base.Assign(BasePassword(current));
    SecretBuffer<MasterPasswordSize> file;
    file.Assign(theirs);
    EntryBuffer entries;
    FileCheck check = Examine(Update.Image(), file.Span(), entries);
    if (check.Change == FileChange::Merged) {
        Merge(Update.Image(), list, base.Span(), file.Span(), entries, check);
        // The base is their file now, which opens with their password alone.
        PasswordMoved = false;
        OldPassword.Wipe();
    }
    return check;
}

FileCheck DataFileSession::Examine(const DataFileImage& image,
                                   std::span<char, MasterPasswordSize> base,
                                   EntryBuffer& theirs) const {
    // `base` is a copy already padded; the check pads it again, changing nothing.
    const PasswordCheckResult checked = CheckPasswordIn(image.View(), Path, base);
    switch (checked.Outcome) {
    case PasswordCheckOutcome::Match:
        break;
    case PasswordCheckOutcome::WrongPassword:
        return Found(FileChange::PasswordChanged);
    case PasswordCheckOutcome::Damaged:
        return Found(FileChange::Damaged);
    case PasswordCheckOutcome::Missing:
        return Found(FileChange::Missing);
    case PasswordCheckOutcome::Unreadable:
    case PasswordCheckOutcome::CipherFailed:
        return Unreadable(checked.Reason);
    }
    const DataFileResult read = DecodeDataFile(image.View(), Path, base, theirs);
    if (read.Outcome == DataFileOutcome::OutOfMemory) {
        throw std::bad_alloc();
    }
    if (!read) {
        return Unreadable(read.Reason);
    }
    return Found(IsDamaged(read) ? FileChange::Damaged : FileChange::Merged);
}

bool DataFileSession::BaseInAConflictCopy() const {
    std::vector<ConflictCopy> copies;
    static_cast<void>(
        FindConflictCopies(Path, copies)); // none found when the folder cannot be read
    return std::any_of(copies.begin(), copies.end(), [&](const ConflictCopy& copy) {
        // Only a copy of the base's length is read whole and compared.
        struct stat info {};
        if (CurrentFileSystemOps().Stat(copy.Path.c_str(), &info) != 0 ||
            static_cast<std::size_t>(info.st_size) != Base.Bytes.size()) {
            return false;
        }
        DataFileImage image;
        return ReadDataFileImage(copy.Path, image).IsOk() && image.SameBytes(Base);
    });
}

std::optional<MergeBase>
DataFileSession::ArrivalBase(const DataFileImage& image, std::span<const TPassListEntry> theirs,
                             std::span<const char, MasterPasswordSize> base,
                             std::span<const char, MasterPasswordSize> theirsPassword) {
    // Without versions, or with the base not kept, nothing is known either
    // way: the session's base, as it always was. So too when no conflict copy
    // beside the file holds the base: a sync tool turns a file into a copy
    // when another computer's arrives that did not come from it, and lets it
    // be replaced when it did.
    if (!VersionsRecordedAs() || !BaseDigest || !BaseInAConflictCopy()) {
        return std::nullopt;
    }
    const FileVersions versions = FileVersions::For(Path);
    if (!versions.Keeps(*BaseDigest) ||
        versions.Descends(DigestOfContent(image.View()), *BaseDigest)) {
        return std::nullopt;
    }
    const EntryBuffer baseEntries = OpenBase(base);
    // The base's own time is not the one its file had: not given, so only
    // the base's chain is walked against the arriving file.
    const MergeSide ours{Base.View(), baseEntries.View(), base, 0};
    const MergeSide arriving{image.View(), theirs, theirsPassword, ModifiedNsOf(Path)};
    const MergeBaseChoice choice = ChooseMergeBase(versions, ours, arriving);
    if (choice.Found() && choice.Version.Digest == *BaseDigest) {
        return std::nullopt;
    }
    return choice.Found() ? MergeBase(choice.Entries.View()) : MergeBase();
}

void DataFileSession::Merge(const DataFileImage& image, TPassList& list,
                            std::span<const char, MasterPasswordSize> base,
                            std::span<const char, MasterPasswordSize> theirsPassword,
                            const EntryBuffer& theirs, FileCheck& check) {
    const std::optional<MergeBase> arrival =
        ArrivalBase(image, theirs.View(), base, theirsPassword);
    check.Merge = MergeEntries(arrival ? *arrival : BaseSummary(base), list.View(), theirs.View());
    MergeBase next(theirs.View());
    ReplaceListEntries(list, check.Merge.Entries.View());
    // The list stands on this file now, saved or not: its next merge starts here.
    MergedSinceSave = true;
    Rebase(image);
    BaseDigest = RecordReadHere(Path, Base);
    Summary = std::move(next);
    HasSummary = true;
}

DataFileResult DataFileSession::Commit(std::span<const char, MasterPasswordSize> masterPassword,
                                       const TPassList& list, SaveKind kind, VersionHow how) {
    DataFileImage written;
    DataFileResult saved;
    // The parent of the version this save keeps: the file it displaces, when
    // that is known (under the lock, the one Begin read; mostly the base,
    // whose digest is known).
    DataFileImage replaced;
    std::optional<ContentDigest> parent;
    if (kind == SaveKind::New) {
        saved = CreateDataFile(Path, masterPassword, list, &written.Bytes);
    } else if (Update.IsHeld()) {
        ParentOfSave(parent, replaced);
        saved = Update.ReplaceUnderLock(masterPassword, list);
        if (saved) {
            written = Update.Image();
        }
    } else {
        // Nothing could be read to compare with: the user chose to save over it.
        saved = ReplaceDataFile(Path, masterPassword, list, &written.Bytes);
    }
    if (saved) {
        Committed(std::move(written), parent, replaced, how);
        Summarise(list.View());
    }
    return saved;
}

DataFileResult DataFileSession::CommitSealed(std::span<const std::uint8_t> sealed) {
    if (!Update.IsHeld()) {
        DataFileResult refused;
        refused.Outcome = DataFileOutcome::ChangedMeanwhile;
        refused.Reason = Status::Failure("writing " + Path + ": not read under the lock");
        return refused;
    }
    DataFileImage replaced;
    std::optional<ContentDigest> parent;
    ParentOfSave(parent, replaced);
    DataFileResult saved = Update.ReplaceWithSealedUnderLock(sealed);
    if (saved) {
        Committed(Update.Image(), parent, replaced, VersionHow::Saved);
    }
    return saved;
}

void DataFileSession::ParentOfSave(std::optional<ContentDigest>& parent,
                                   DataFileImage& replaced) const {
    if (VersionsRecordedAs()) {
        if (BaseDigest && Update.Image().SameBytes(Base)) {
            parent = BaseDigest;
        } else {
            replaced = Update.Image();
        }
    }
}

void DataFileSession::Committed(DataFileImage written, const std::optional<ContentDigest>& parent,
                                const DataFileImage& replaced, VersionHow how) {
    const VersionHow told = MergedSinceSave && how == VersionHow::Saved ? VersionHow::Merged : how;
    const std::optional<ContentDigest> digest =
        parent
            ? RecordWrittenHere(Path, written, *parent, told)
            : RecordWrittenHere(Path, written, replaced.Bytes.empty() ? nullptr : &replaced, told);
    MergedSinceSave = false;
    Rebase(std::move(written));
    BaseDigest = digest;
    PasswordMoved = false;
    OldPassword.Wipe();
    SealedOldPassword.clear();
}

DataFileResult DataFileSession::Lock(std::span<const char, MasterPasswordSize> current) {
    try {
        Summary = MergeBase();
    } catch (const std::bad_alloc&) {
        // Kept: only account names and keyed digests, never a password.
    }
    HasSummary = false;
    if (!PasswordMoved) {
        return {};
    }
    // The one entry's password field holds it: the file's own sealing, no other.
    static_assert(TPassListEntry::PasswordWidth == MasterPasswordSize);
    TPassList holder(1, 0);
    TPassListEntry entry;
    WipeGuard entryGuard(entry);
    std::memcpy(entry.password, OldPassword.Data(), MasterPasswordSize);
    static_cast<void>(holder.Insert(entry)); // one slot, and it is free
    DataFileResult sealed = SealDataFileImage(Path, current, holder, SealedOldPassword);
    if (sealed) {
        OldPassword.Wipe();
    }
    return sealed;
}

DataFileResult DataFileSession::Unlock(std::span<const char, MasterPasswordSize> current) {
    if (!PasswordMoved || SealedOldPassword.empty()) {
        return {};
    }
    TPassList holder(1, 0);
    DataFileResult opened = OpenImageIntoList(SealedOldPassword, Path, current, holder);
    if (opened && holder.Count() == 1) {
        OldPassword.Assign(std::span<const char, MasterPasswordSize>(holder.EntryAt(0).password,
                                                                     MasterPasswordSize));
        SealedOldPassword.clear();
    }
    return opened;
}
