#include "secret_buffer.h"

#include <new>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The system calls themselves: the address sanitizer's mlock and munlock do
// nothing and report success, which would leave a secret unlocked unseen.
bool LockPages(void* pages, std::size_t length) {
    return syscall(SYS_mlock, pages, length) == 0;
}
void UnlockPages(void* pages, std::size_t length) {
    (void)syscall(SYS_munlock, pages, length);
}

std::size_t WholePages(std::size_t size) {
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t pageSize = page > 0 ? static_cast<std::size_t>(page) : 4096;
    return (size + pageSize - 1) / pageSize * pageSize;
}

} // namespace

// Pages of its own: unlocking them at the end cannot unlock another secret
// that happens to share a page (locks do not nest).
LockedPages::LockedPages(std::size_t size)
    : Bytes(nullptr), Length(WholePages(size)), Locked(false) {
    void* pages = mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    Bytes = static_cast<char*>(pages);
    // Both are best effort: past RLIMIT_MEMLOCK the secret is still kept and wiped.
    (void)madvise(pages, Length, MADV_DONTDUMP);
    Locked = LockPages(pages, Length);
}

LockedPages::~LockedPages() {
    SecureWipe(Bytes, Length);
    if (Locked) {
        UnlockPages(Bytes, Length);
    }
    munmap(Bytes, Length);
}
