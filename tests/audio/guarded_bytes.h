// A read-only copy of some bytes placed so that their last byte is the last readable one: the
// page after them may not be read, so a reader that runs past the length it was given faults
// at once instead of reading stray memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantrel::test {

class GuardedBytes {
  public:
    // Throws std::system_error when the pages cannot be mapped or protected.
    explicit GuardedBytes(std::span<const std::byte> bytes);
    explicit GuardedBytes(std::span<const uint8_t> bytes) : GuardedBytes(std::as_bytes(bytes)) {}
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    std::span<const std::byte> bytes() const { return {start_, size_}; }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(start_); }

  private:
    std::byte* base_ = nullptr;
    std::size_t mapped_size_ = 0;
    std::byte* start_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace vantrel::test
