#include "decoder/decoder_tables.h"

namespace glyphor {

const std::array<DecoderVersionRecord, 41> decoderVersionTable = {{
    {0, 0, {}},
    {1, 1, {14}},
    {2, 1, {18}},
    {3, 1, {22}},
    {4, 1, {26}},
    {5, 1, {30}},
    {6, 1, {34}},
    {7, 2, {22, 38}},
    {8, 2, {24, 42}},
    {9, 2, {26, 46}},
    {10, 2, {28, 50}},
    {11, 2, {30, 54}},
    {12, 2, {32, 58}},
    {13, 2, {34, 62}},
    {14, 3, {26, 46, 66}},
    {15, 3, {26, 48, 70}},
    {16, 3, {26, 50, 74}},
    {17, 3, {30, 54, 78}},
    {18, 3, {30, 56, 82}},
    {19, 3, {30, 58, 86}},
    {20, 3, {34, 62, 90}},
    {21, 4, {28, 50, 72, 94}},
    {22, 4, {26, 50, 74, 98}},
    {23, 4, {30, 54, 78, 102}},
    {24, 4, {28, 54, 80, 106}},
    {25, 4, {32, 58, 84, 110}},
    {26, 4, {30, 58, 86, 114}},
    {27, 4, {34, 62, 90, 118}},
    {28, 5, {26, 50, 74, 98, 122}},
    {29, 5, {30, 54, 78, 102, 126}},
    {30, 5, {26, 52, 78, 104, 130}},
    {31, 5, {30, 56, 82, 108, 134}},
    {32, 5, {34, 60, 86, 112, 138}},
    {33, 5, {30, 58, 86, 114, 142}},
    {34, 5, {34, 62, 90, 118, 146}},
    {35, 6, {30, 54, 78, 102, 126, 150}},
    {36, 6, {24, 50, 76, 102, 128, 154}},
    {37, 6, {28, 54, 80, 106, 132, 158}},
    {38, 6, {32, 58, 84, 110, 136, 162}},
    {39, 6, {26, 54, 82, 110, 138, 166}},
    {40, 6, {30, 58, 86, 114, 142, 170}},
}};

namespace {

// (v << 12) | remainder of v * x^12 divided by the generator 0x1F25.
constexpr std::uint32_t versionCode(std::uint32_t v) {
    std::uint32_t rem = v << 12;
    for (int bit = 17; bit >= 12; --bit) {
        if (rem & (1u << bit)) {
            rem ^= 0x1F25u << (bit - 12);
        }
    }
    return (v << 12) | rem;
}

constexpr std::array<std::uint32_t, 34> makeVersionInfoCodes() {
    std::array<std::uint32_t, 34> codes{};
    for (std::uint32_t k = 0; k < codes.size(); ++k) {
        codes[k] = versionCode(k + 7);
    }
    return codes;
}

static_assert(versionCode(7) == 0x07C94 && versionCode(40) == 0x28C69);

}  // namespace

const std::array<std::uint32_t, 34> versionInfoCodes = makeVersionInfoCodes();

}  // namespace glyphor
