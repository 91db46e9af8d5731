#include "tools/modwriter/it_compress.h"

#include <algorithm>
#include <limits>

namespace vantrel::modwriter {
namespace {

class BitWriter {
  public:
    void Put(uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            if (bit_ == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(1 << bit_);
            bit_ = (bit_ + 1) & 7;
        }
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    int bit_ = 0;
};

// The width limits of one sample depth: the top width holds any value; below it, method 2
// (widths 7 and up) reserves a run of values around the top of the signed range for width
// changes, method 1 (widths 1-6) reserves the most negative value and follows it with a code.
struct Depth {
    int top;        // 9 or 17
    int code_bits;  // 3 or 4: the new-width code after a method 1 escape
    int escapes;    // 8 or 16: how many values method 2 reserves

    uint32_t Border(int width) const {
        const uint32_t all = top == 9 ? 0xFFu : 0xFFFFu;
        return (all >> (top - width)) - static_cast<uint32_t>(escapes / 2);
    }
    bool Fits(int value, int width) const {
        if (width == top) return true;
        const int half = 1 << (width - 1);
        if (value < -half || value >= half) return false;
        const uint32_t u = static_cast<uint32_t>(value) & ((1u << width) - 1);
        if (width < 7) return u != static_cast<uint32_t>(half);
        const uint32_t border = Border(width);
        return u <= border || u > border + static_cast<uint32_t>(escapes);
    }
    int SwitchBits(int from) const { return from + (from < 7 ? code_bits : 0); }
    void Switch(BitWriter& out, int from, int to) const {
        if (from < 7) {
            out.Put(1u << (from - 1), from);
            out.Put(static_cast<uint32_t>(to < from ? to - 1 : to - 2), code_bits);
        } else if (from < top) {
            out.Put(Border(from) + static_cast<uint32_t>(to < from ? to : to - 1), from);
        } else {
            out.Put((1u << (top - 1)) | static_cast<uint32_t>(to - 1), top);
        }
    }
};

void CompressBlock(const std::vector<int>& deltas, const Depth& depth, std::vector<uint8_t>& out) {
    const int widths = depth.top + 1;  // index by width 1..top
    const size_t n = deltas.size();
    constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max();
    // cost[w]: fewest bits for the deltas so far, ending at width w; from[i][w]: the width
    // that value i was entered from.
    std::vector<uint32_t> cost(widths, kNever), next(widths);
    std::vector<uint8_t> from(n * widths, 0);
    cost[depth.top] = 0;
    for (size_t i = 0; i < n; ++i) {
        for (int b = 1; b <= depth.top; ++b) {
            next[b] = kNever;
            if (!depth.Fits(deltas[i], b)) continue;
            for (int a = 1; a <= depth.top; ++a) {
                if (cost[a] == kNever) continue;
                const uint32_t c = cost[a] + (a != b ? depth.SwitchBits(a) : 0) + b;
                if (c < next[b]) {
                    next[b] = c;
                    from[i * widths + b] = static_cast<uint8_t>(a);
                }
            }
        }
        cost.swap(next);
    }
    int width = static_cast<int>(std::min_element(cost.begin() + 1, cost.end()) - cost.begin());
    std::vector<uint8_t> chosen(n);
    for (size_t i = n; i-- > 0;) {
        chosen[i] = static_cast<uint8_t>(width);
        width = from[i * widths + width];
    }
    BitWriter bits;
    int current = depth.top;
    for (size_t i = 0; i < n; ++i) {
        if (chosen[i] != current) {
            depth.Switch(bits, current, chosen[i]);
            current = chosen[i];
        }
        // At the top width the value keeps the top bit clear: that bit marks a width change.
        const int value_bits = current == depth.top ? depth.top - 1 : current;
        bits.Put(static_cast<uint32_t>(deltas[i]) & ((1u << value_bits) - 1), current);
    }
    const size_t length = bits.bytes().size();
    out.push_back(static_cast<uint8_t>(length & 0xFF));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.insert(out.end(), bits.bytes().begin(), bits.bytes().end());
}

}  // namespace

std::vector<uint8_t> CompressIt214(const std::vector<int16_t>& frames, bool sixteen_bit) {
    const Depth depth = sixteen_bit ? Depth{17, 4, 16} : Depth{9, 3, 8};
    // A block is 0x8000 bytes of uncompressed data; the running sum restarts with each.
    const size_t block = sixteen_bit ? 0x4000 : 0x8000;
    std::vector<uint8_t> out;
    for (size_t start = 0; start < frames.size(); start += block) {
        const size_t end = std::min(frames.size(), start + block);
        std::vector<int> deltas;
        deltas.reserve(end - start);
        int prev = 0;
        for (size_t i = start; i < end; ++i) {
            const int d = frames[i] - prev;
            prev = frames[i];
            // The decoder sums in the sample's own width, so deltas wrap.
            deltas.push_back(sixteen_bit ? static_cast<int16_t>(d) : static_cast<int8_t>(d));
        }
        CompressBlock(deltas, depth, out);
    }
    return out;
}

}  // namespace vantrel::modwriter
