#pragma once

#include <cstdint>
#include <vector>

namespace glyphor::test {

// Appends values most significant bit first; the last byte is padded with 0 bits.
class BitWriter {
  public:
    BitWriter& put(unsigned value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (count_ % 8 == 0) {
                bytes_.push_back(0);
            }
            bytes_.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << (7 - count_ % 8));
            ++count_;
        }
        return *this;
    }
    int bitCount() const { return count_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
    int count_ = 0;
};

}  // namespace glyphor::test
