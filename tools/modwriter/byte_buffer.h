// A growing little-endian byte buffer for building module files, with patching of values
// written earlier (offsets that are known only later). Owns its bytes; no threading.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vantrel::modwriter {

class ByteBuffer {
  public:
    size_t size() const { return bytes_.size(); }
    std::vector<uint8_t>& bytes() { return bytes_; }

    void U8(unsigned v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void U16(unsigned v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // Text in a fixed-size field, cut or padded with zero bytes.
    void Text(std::string_view s, size_t width) {
        for (size_t i = 0; i < width; ++i) U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    void Zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    void Append(const std::vector<uint8_t>& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
    }
    void PatchU16(size_t at, unsigned v) {
        bytes_[at] = static_cast<uint8_t>(v & 0xFF);
        bytes_[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    void PatchU32(size_t at, uint32_t v) {
        PatchU16(at, v & 0xFFFF);
        PatchU16(at + 2, v >> 16);
    }

  private:
    std::vector<uint8_t> bytes_;
};

}  // namespace vantrel::modwriter
