/*
 * Places a copy of the given bytes so that their last byte ends right where a no-access page
 * begins, and makes the data pages before it read-only, so a read past the end, or any write,
 * faults at once; the destructor releases the whole mapping.
 */
#include <windows.h>

#include <cstring>
#include <system_error>

#include "tests/audio/guarded_bytes.h"

namespace vantrel::test {

GuardedBytes::GuardedBytes(std::span<const std::byte> bytes) : size_(bytes.size()) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    const std::size_t data_pages = (bytes.size() + page - 1) / page;
    mapped_size_ = (data_pages + 1) * page;
    void* base = VirtualAlloc(nullptr, mapped_size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (base == nullptr) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "VirtualAlloc");
    }
    base_ = static_cast<std::byte*>(base);
    std::byte* guard = base_ + data_pages * page;
    // With 4096-byte pages and 5000 bytes: two data pages, 12288 bytes mapped, guard page at
    // offset 8192, data from offset 3192. Empty input maps only the guard page.
    start_ = guard - bytes.size();
    if (!bytes.empty()) std::memcpy(start_, bytes.data(), bytes.size());
    DWORD old = 0;
    if (!VirtualProtect(guard, page, PAGE_NOACCESS, &old) ||
        (data_pages > 0 && !VirtualProtect(base_, data_pages * page, PAGE_READONLY, &old))) {
        // Read before VirtualFree, which may replace the last error.
        const auto error = static_cast<int>(GetLastError());
        VirtualFree(base_, 0, MEM_RELEASE);
        throw std::system_error(error, std::system_category(), "VirtualProtect");
    }
}

GuardedBytes::~GuardedBytes() {
    VirtualFree(base_, 0, MEM_RELEASE);
}

}  // namespace vantrel::test
