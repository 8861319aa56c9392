/*
 * Keeps the chain of cipher capability records and answers questions about it by algorithm and
 * mode. The chain runs from the static built-in records, linked by CipherStartup, into heap
 * records appended by CipherRegister; the shut-down that brings the user count to zero frees the
 * heap part. Questions go through one search, Find, under the shared lock, while changes take the
 * exclusive one. The lock is not recursive, so code that already holds it must call Find and not
 * the public functions.
 */
#include "cipher_registry.h"
#include "cipher_builtins.h"
#include "cipher_context.h"
#include "wipe.h"

#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>

namespace {

// The built-in chain stays unlinked until the first CipherStartup; records
// added by CipherRegister hang behind the last built-in one.
CipherCapability* Head = &CipherBuiltIns[0];
CipherCapability* Tail = &CipherBuiltIns[CipherBuiltInRecords - 1];
// The border between static and heap records: only what hangs behind it may be deleted.
CipherCapability* const LastBuiltIn = &CipherBuiltIns[CipherBuiltInRecords - 1];

// Lookups walk the chain under the shared lock; start-up, shut-down and
// registering change it under the exclusive one, so several threads may use
// the layer at once.
std::shared_mutex RegistryLock;
// Start-ups not yet matched by a shut-down: the registered records stay while
// any thread still uses the layer.
int Users = 0;

// The caller holds RegistryLock. The first match wins, so a registered record with the same
// algorithm and mode as an earlier one stays hidden behind it.
const CipherCapability* Find(std::int16_t algorithm, std::int16_t mode) {
    for (const CipherCapability* record = Head; record != nullptr; record = record->Next) {
        if (record->Algorithm == algorithm && (mode == 0 || record->Mode == mode)) {
            return record;
        }
    }
    return nullptr;
}

// Leaves Algorithm and Mode alone, so they keep the values of a fresh CipherInfo.
void FillNotFound(CipherInfo* info) {
    info->Name = "";
    info->BlockSize = -1;
    info->KeyMinimum = -1;
    info->KeyDefault = -1;
    info->KeyMaximum = -1;
    info->IVMinimum = -1;
    info->IVDefault = -1;
    info->IVMaximum = -1;
    info->Extra = -1;
}

} // namespace

// The pointer outlives the lock. A registered record is freed by the last shut-down, so the caller
// needs a start-up of its own still open while it uses the result.
const CipherCapability* CipherLookup(std::int16_t algorithm, std::int16_t mode) {
    const std::shared_lock lock(RegistryLock);
    return Find(algorithm, mode);
}

bool CipherAlgorithmRegistered(std::int16_t algorithm) {
    return CipherLookup(algorithm, 0) != nullptr;
}

bool CipherRegistryEmpty() {
    const std::shared_lock lock(RegistryLock);
    return Head == nullptr;
}

std::int16_t CipherSelfTestStatus(const CipherCapability* record) {
    const std::shared_lock lock(RegistryLock);
    return record->SelfTestStatus;
}

// A failed self-test does not fail the start-up: its result is only kept in the records. The tests
// run with the exclusive lock held, so a SelfTest must not call back into the registry.
std::int16_t CipherStartup() {
    const std::unique_lock lock(RegistryLock);
    ++Users;
    for (int i = 0; i < CipherBuiltInRecords; ++i) {
        // A following entry with BlockSize -1 is not linked, which leaves Next as it was. Linking
        // again on a later start-up sets the same pointers.
        if (CipherBuiltIns[i + 1].BlockSize != -1) {
            CipherBuiltIns[i].Next = &CipherBuiltIns[i + 1];
        }
    }
    for (CipherCapability* record = Head; record != nullptr; record = record->Next) {
        // Status -1 means not tested yet, so later start-ups do not repeat a test that has given
        // another result.
        if (record->SelfTestStatus != -1 || record->SelfTest == nullptr) {
            continue;
        }
        const std::int16_t status = record->SelfTest();
        // One test speaks for the whole algorithm: the result goes to this record and to those
        // behind it with the same algorithm, which the outer loop then skips unless the result is
        // -1.
        for (CipherCapability* later = record; later != nullptr; later = later->Next) {
            if (later->Algorithm == record->Algorithm) {
                later->SelfTestStatus = status;
            }
        }
    }
    return CipherOk;
}

std::int16_t CipherShutdown() {
    const std::unique_lock lock(RegistryLock);
    // An unmatched shut-down (none started) still drops the registered records.
    if (Users > 0) {
        --Users;
    }
    // After two start-ups the first shut-down takes Users from 2 to 1 and stops here; the second
    // reaches 0 and goes on to free the records.
    if (Users > 0) {
        return CipherOk;
    }
    CipherCapability* record = LastBuiltIn->Next;
    while (record != nullptr) {
        // Next and Name must be used before the wipe, which destroys both pointers.
        CipherCapability* next = record->Next;
        delete[] record->Name;
        SecureWipe(record, sizeof *record);
        delete record;
        record = next;
    }
    LastBuiltIn->Next = nullptr;
    // Without this reset the next CipherRegister would write through a freed record. The built-in
    // records stay linked and keep their test results.
    Tail = LastBuiltIn;
    return CipherOk;
}

// Tells a missing mode from a missing algorithm. If an algorithm has only a mode 3 record, asking
// for mode 5 gives CipherNotAvailableOther, while asking for mode 0 gives CipherOk.
std::int16_t CipherIsAvailable(std::int16_t algorithm, std::int16_t mode) {
    if (!CipherAlgorithmInRange(algorithm)) {
        return CipherBadArgument1;
    }
    if (!CipherModeInRange(mode)) {
        return CipherBadArgument2;
    }
    const std::shared_lock lock(RegistryLock);
    if (Head == nullptr) {
        return CipherBadContext;
    }
    if (Find(algorithm, mode) != nullptr) {
        return CipherOk;
    }
    return Find(algorithm, 0) != nullptr ? CipherNotAvailableOther : CipherNotAvailable;
}

std::int16_t CipherAlgorithmIsAvailable(std::int16_t algorithm) {
    return CipherIsAvailable(algorithm, 0);
}

// A refused argument leaves `info` untouched; a search that finds nothing overwrites it with the
// not-found values.
std::int16_t CipherQueryCapability(std::int16_t algorithm, std::int16_t mode, CipherInfo* info) {
    if (!CipherAlgorithmInRange(algorithm)) {
        return CipherBadArgument1;
    }
    if (!CipherModeInRange(mode)) {
        return CipherBadArgument2;
    }
    if (info == nullptr) {
        return CipherBadArgument3;
    }
    // Held while the record is copied: a last shut-down elsewhere may free it.
    const std::shared_lock lock(RegistryLock);
    if (Head == nullptr) {
        return CipherBadContext;
    }
    *info = CipherInfo{};
    const CipherCapability* record = Find(algorithm, mode);
    if (record == nullptr) {
        FillNotFound(info);
        return Find(algorithm, 0) != nullptr ? CipherNotAvailableOther : CipherNotAvailable;
    }
    // Algorithm and mode as asked: a mode-0 query reports mode 0.
    info->Algorithm = algorithm;
    info->Mode = mode;
    info->Name = record->Name;
    info->BlockSize = record->BlockSize;
    info->KeyMinimum = record->KeyMinimum;
    info->KeyDefault = record->KeyDefault;
    info->KeyMaximum = record->KeyMaximum;
    info->IVMinimum = record->IVMinimum;
    info->IVDefault = record->IVDefault;
    info->IVMaximum = record->IVMaximum;
    info->Extra = record->Extra;
    return CipherOk;
}

// Checks run in parameter order and the first bad one decides the code. Duplicates are accepted.
std::int16_t CipherRegister(std::int16_t algorithm, std::int16_t mode, std::int16_t blockSize,
                            const char* name, std::int16_t extra, std::int16_t keyMinimum,
                            std::int16_t keyDefault, std::int16_t keyMaximum) {
    if (!CipherAlgorithmInRange(algorithm)) {
        return CipherBadArgument1;
    }
    if (!CipherModeInRange(mode)) {
        return CipherBadArgument2;
    }
    if (blockSize < 0) {
        return CipherBadArgument3;
    }
    if (name == nullptr) {
        return CipherBadArgument4;
    }
    if (extra != -1 && (extra < 0 || extra > 1000)) {
        return CipherBadArgument5;
    }
    if (keyMinimum < 0) {
        return CipherBadArgument6;
    }
    // Together with the checks around it this keeps 0 <= minimum <= default <= maximum <=
    // CipherKeyFieldSize.
    if (keyDefault < keyMinimum) {
        return CipherBadArgument7;
    }
    // A key longer than the context's key field could not be loaded safely.
    if (keyMaximum < keyDefault || keyMaximum > CipherKeyFieldSize) {
        return CipherBadArgument8;
    }

    // Both allocations come before the lock is taken and before anything is linked, so running out
    // of memory leaves the chain unchanged.
    auto* record = new (std::nothrow) CipherCapability{};
    if (record == nullptr) {
        return CipherOutOfMemory;
    }
    const std::size_t nameLength = std::strlen(name);
    // The record owns this copy, so the caller's string may go away; CipherShutdown releases it
    // with delete[], which must match the form used here.
    auto* nameCopy = new (std::nothrow) char[nameLength + 1];
    if (nameCopy == nullptr) {
        delete record;
        return CipherOutOfMemory;
    }
    std::memcpy(nameCopy, name, nameLength + 1);

    record->Algorithm = algorithm;
    record->Mode = mode;
    record->BlockSize = blockSize;
    record->Name = nameCopy;
    record->Extra = extra;
    record->KeyMinimum = keyMinimum;
    record->KeyDefault = keyDefault;
    record->KeyMaximum = keyMaximum;
    // Not -1, so start-up does not look for a self-test on this record's own account.
    record->SelfTestStatus = 0;

    // The link and Tail change under one lock; otherwise two threads could append behind the same
    // record and lose one.
    const std::unique_lock lock(RegistryLock);
    if (Head == nullptr) {
        Head = record;
    } else {
        Tail->Next = record;
    }
    Tail = record;
    return CipherOk;
}
