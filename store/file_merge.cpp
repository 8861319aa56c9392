/*
 * Opens a conflict copy, merges its entries into a list and tells which side's master password is
 * newer. OpenConflictCopy checks the password and decodes the bytes of that same read. The
 * MergeConflictCopy that takes file versions chooses a base and hands it to the other one, which
 * merges, compares the result with the list and replaces the list only when they differ.
 */
#include "file_merge.h"

#include "data_file_open.h"
#include "file_system_ops.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <tuple>
#include <vector>

namespace {

auto Texts(const TPassListEntry& entry) {
    return std::make_tuple(FieldText(entry.account), FieldText(entry.username),
                           FieldText(entry.password), FieldText(entry.notes));
}

// Sorts pointers rather than entries, so no password is copied; they are valid only as long as the
// entries behind `entries`.
std::vector<const TPassListEntry*> Sorted(std::span<const TPassListEntry> entries) {
    std::vector<const TPassListEntry*> sorted;
    sorted.reserve(entries.size());
    for (const TPassListEntry& entry : entries) {
        sorted.push_back(&entry);
    }
    std::sort(sorted.begin(), sorted.end(), [](const TPassListEntry* a, const TPassListEntry* b) {
        return Texts(*a) < Texts(*b);
    });
    return sorted;
}

// The data file goes first into ChooseMergeBase, so FirstPassword is its password. A base that
// opens with that one alone means the copy's side changed its password afterwards, hence Newer; a
// base that opens with both, or is not known, gives no order.
CopyPasswordAge PasswordOfCopy(BaseUnder base, std::span<const char, MasterPasswordSize> dataFile,
                               std::span<const char, MasterPasswordSize> copy) {
    if (std::equal(dataFile.begin(), dataFile.end(), copy.begin())) {
        return CopyPasswordAge::Same;
    }
    switch (base) {
    case BaseUnder::FirstPassword:
        return CopyPasswordAge::Newer;
    case BaseUnder::SecondPassword:
        return CopyPasswordAge::Older;
    case BaseUnder::NotKnown:
    case BaseUnder::BothPasswords:
        break;
    }
    return CopyPasswordAge::NotKnown;
}

} // namespace

CopyOpening OpenConflictCopy(const std::string& path,
                             std::span<char, MasterPasswordSize> password) {
    CopyOpening copy;
    copy.Check = ReadWithPassword(path, password, copy.Image);
    if (!copy.Check.IsMatch()) {
        return copy;
    }
    copy.ModifiedNs = ModifiedNsOf(path);
    copy.Read = DecodeDataFile(copy.Image.View(), path, password, copy.Entries);
    // Other decoding failures stay in copy.Read, so a caller looks at IsOpen() before using the
    // entries.
    if (copy.Read.Outcome == DataFileOutcome::OutOfMemory) {
        throw std::bad_alloc();
    }
    return copy;
}

bool SameEntries(std::span<const TPassListEntry> a, std::span<const TPassListEntry> b) {
    // Equal sizes are also what keeps the std::equal below from running past the end of `right`.
    // After sorting, copies count one by one: A, A, B differs from A, B, B.
    if (a.size() != b.size()) {
        return false;
    }
    const std::vector<const TPassListEntry*> left = Sorted(a);
    const std::vector<const TPassListEntry*> right = Sorted(b);
    return std::equal(
        left.begin(), left.end(), right.begin(),
        [](const TPassListEntry* x, const TPassListEntry* y) { return SameEntry(*x, *y); });
}

CopyMerge MergeConflictCopy(TPassList& list, std::span<const TPassListEntry> copy,
                            const MergeBase* base) {
    CopyMerge result;
    result.BaseKnown = base != nullptr;
    const std::span<const TPassListEntry> mine = list.View();
    if (base != nullptr) {
        result.Merge = MergeEntries(*base, mine, copy);
    } else {
        // With nothing to tell a removal from an addition, both sides' entries
        // all stay: the copy's that the list lacks are its additions.
        result.Merge = MergeEntries(MergeBase(), mine, copy);
        // The report made against an empty base is replaced by a plain count. If the list holds A,
        // B and the copy B, C, the merge gives B, C, A: three entries less the list's two, so one
        // was added.
        result.Merge.Report = {};
        result.Merge.Report.TheirsAdded = result.Merge.Entries.Size() - mine.size();
    }
    // `mine` is a view of the list itself, so this comparison has to come before the list is
    // replaced. A result that differs only in order counts as nothing new.
    result.NothingNew = SameEntries(result.Merge.Entries.View(), mine);
    if (!result.NothingNew) {
        ReplaceListEntries(list, result.Merge.Entries.View());
    }
    // The merged entries live in the list now; the report is kept until the
    // copy goes (a save later), and a second copy of every password with it
    // would outlive a lock of the window.
    result.Merge.Entries.Release();
    return result;
}

CopyMerge MergeConflictCopy(TPassList& list, const MergeSide& dataFile, const CopyOpening& copy,
                            std::span<const char, MasterPasswordSize> copyPassword,
                            const FileVersions& versions) {
    const MergeSide copySide{copy.Image.View(), copy.Entries.View(), copyPassword, copy.ModifiedNs};
    const MergeBaseChoice choice = ChooseMergeBase(versions, dataFile, copySide);
    CopyMerge merged;
    if (!choice.Found()) {
        merged = MergeConflictCopy(list, copy.Entries.View(), nullptr);
    } else {
        const MergeBase base(choice.Entries.View());
        merged = MergeConflictCopy(list, copy.Entries.View(), &base);
    }
    merged.Password = PasswordOfCopy(choice.Password, dataFile.Password, copyPassword);
    return merged;
}

std::int64_t ModifiedNsOf(const std::string& path) {
    struct stat info {};
    if (CurrentFileSystemOps().Stat(path.c_str(), &info) != 0) {
        return 0;
    }
    // Widened before the multiplication, so that a narrower time type cannot overflow: 2 s and 5
    // ns give 2000000005.
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}
