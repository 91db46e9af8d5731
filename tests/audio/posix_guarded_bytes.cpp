/*
 * Maps the bytes plus one extra page, copies them to end exactly where that page begins, then
 * makes that page unreadable and the data pages read-only.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "tests/audio/guarded_bytes.h"

namespace vantrel::test {

GuardedBytes::GuardedBytes(std::span<const std::byte> bytes) : size_(bytes.size()) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: 5000 bytes with 4096-byte pages give 2 data pages and 3 mapped.
    const std::size_t data_pages = (bytes.size() + page - 1) / page;
    mapped_size_ = (data_pages + 1) * page;
    void* base =
        mmap(nullptr, mapped_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "mmap");
    base_ = static_cast<std::byte*>(base);
    std::byte* guard = base_ + data_pages * page;
    start_ = guard - bytes.size();
    if (!bytes.empty()) std::memcpy(start_, bytes.data(), bytes.size());
    // On failure the mapping is released here, because a constructor that throws never reaches the
    // destructor.
    if (mprotect(guard, page, PROT_NONE) != 0 ||
        (data_pages > 0 && mprotect(base_, data_pages * page, PROT_READ) != 0)) {
        const int error = errno;
        munmap(base_, mapped_size_);
        throw std::system_error(error, std::generic_category(), "mprotect");
    }
}

GuardedBytes::~GuardedBytes() {
    munmap(base_, mapped_size_);
}

}  // namespace vantrel::test
