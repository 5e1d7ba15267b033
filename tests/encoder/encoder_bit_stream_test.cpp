/*
 * Checks the encoder's path from text to data codewords: the text is cut into numeric,
 * alphanumeric and byte segments, cheap merges are made, a version is chosen, and the bits are
 * written with terminator and padding. The tests call single steps, such as segmentBitCost,
 * buildBitStream and appendBits, or the whole of encode, and then read the results from the
 * encoder's public fields. A group number from 0 to 2 selects the width of the character counts,
 * for versions 1 to 9, 10 to 26 and 27 to 40. Expected sizes are in bits, so a wrong merge or
 * count width shows as a wrong sum.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "encoder/symbol_encoder.h"

namespace glyphor {
namespace {

using Mode = SegmentMode;

// One run of the text in a single mode, with its length in characters. The defaulted comparison is
// what lets whole vectors be compared in EXPECT_EQ.
struct Segment {
    Mode mode;
    int length;
    bool operator==(const Segment&) const = default;
};

// Lets gtest print segments readably when a comparison fails. The names are indexed by the enum's
// value, so their order must follow that of SegmentMode.
std::ostream& operator<<(std::ostream& os, const Segment& s) {
    static const char* kNames[] = {"Numeric", "Alphanumeric", "Byte"};
    return os << kNames[static_cast<int>(s.mode)] << " " << s.length;
}

// Only the first segmentCount entries of the two parallel arrays belong to the current text.
std::vector<Segment> segmentsOf(const SymbolEncoder& e) {
    std::vector<Segment> out;
    for (int k = 0; k < e.segmentCount; ++k) {
        out.push_back({e.segmentModes[k], e.segmentLengths[k]});
    }
    return out;
}

// The pointer is good only while the string lives and is unchanged. The length has to be passed
// along with it, since a zero byte can be part of the text.
const std::uint8_t* bytesOf(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

std::string hex(const std::uint8_t* data, int count) {
    std::string out;
    // Room for a space, two hex digits and the closing zero.
    char buf[4];
    for (int k = 0; k < count; ++k) {
        std::snprintf(buf, sizeof buf, "%s%02X", k == 0 ? "" : " ", data[k]);
        out += buf;
    }
    return out;
}

// The encoder is large; the dialog keeps it on the heap too.
std::unique_ptr<SymbolEncoder> makeEncoder() {
    return std::make_unique<SymbolEncoder>();
}

TEST(EncoderBitStreamTest, SegmentCosts) {
    struct Case {
        Mode mode;
        int length;
        int group;
        int bits;
    };
    // A cost is 4 mode bits, the count field and the data. Eleven alphanumeric characters in group
    // 0 take 4 + 9 + 5 * 11 + 6 = 74 bits, the last 6 being for the unpaired one. Digits take 10
    // bits per three, with 4 or 7 for one or two left over.
    const Case cases[] = {
        {Mode::Numeric, 1, 0, 18},
        {Mode::Numeric, 2, 0, 21},
        {Mode::Numeric, 3, 0, 24},
        {Mode::Numeric, 8, 1, 4 + 12 + 20 + 7},
        {Mode::Alphanumeric, 1, 0, 19},
        {Mode::Alphanumeric, 11, 0, 74},
        {Mode::Alphanumeric, 4, 2, 4 + 13 + 22},
        {Mode::Byte, 3, 0, 36},
        {Mode::Byte, 3, 1, 4 + 16 + 24},
        {Mode::Byte, 2953, 2, 23644},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(segmentBitCost(c.mode, c.length, c.group), c.bits)
            << Segment{c.mode, c.length} << " group " << c.group;
    }
}

TEST(EncoderBitStreamTest, ModeAnalysisMergesAndFolds) {
    struct Case {
        std::string text;
        int group;
        std::vector<Segment> segments;
        int bits;
    };
    // In "ABC123abc" the digits join the capitals, because one segment of 6 costs 46 bits against
    // 30 + 24 for two. Folding everything into 9 bytes would cost 84, more than 46 + 36 = 82, so
    // the byte segment stays apart. In the last case, 28 + 24 equals the 52 of five bytes, and a
    // tie changes nothing.
    const Case cases[] = {
        {"HELLO WORLD", 0, {{Mode::Alphanumeric, 11}}, 74},
        {"ABC123abc", 0, {{Mode::Alphanumeric, 6}, {Mode::Byte, 3}}, 82},
        {"11Aa", 0, {{Mode::Byte, 4}}, 44},  // pass 1 merges right, pass 2 folds
        {"aA11", 0, {{Mode::Byte, 4}}, 44},  // pass 1 merges left, pass 2 folds
        {"a1b2", 0, {{Mode::Byte, 4}}, 44},  // pass 2 alone
        {"A1a", 0, {{Mode::Byte, 3}}, 36},
        {"a", 0, {{Mode::Byte, 1}}, 20},
        {"7", 0, {{Mode::Numeric, 1}}, 18},
        // Merging as alphanumeric takes in alphanumeric neighbours on both sides.
        {"AB12C", 0, {{Mode::Alphanumeric, 5}}, 41},
        {"1A1", 0, {{Mode::Alphanumeric, 3}}, 30},
        // Long enough runs keep their own mode.
        {"ABCDEF12345678", 0, {{Mode::Alphanumeric, 6}, {Mode::Numeric, 8}}, 87},
        {"ab123456cd", 0, {{Mode::Byte, 2}, {Mode::Numeric, 6}, {Mode::Byte, 2}}, 90},
        // Folding counts the saved headers of byte neighbours on both sides.
        {"ab12345cd", 0, {{Mode::Byte, 9}}, 84},
        {"ab12345cd", 1, {{Mode::Byte, 9}}, 4 + 16 + 72},
        {std::string("a\0b", 3), 0, {{Mode::Byte, 3}}, 36},
        // Equal costs keep the segments apart.
        {"\xC3\xA9\x31\x32\x33", 0, {{Mode::Byte, 2}, {Mode::Numeric, 3}}, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto e = makeEncoder();
        ASSERT_TRUE(e->buildBitStream(bytesOf(c.text), static_cast<int>(c.text.size()), c.group));
        EXPECT_EQ(segmentsOf(*e), c.segments);
        // At this stage the count covers the segments alone; after encode it also includes the
        // terminator and padding.
        EXPECT_EQ(e->dataBitCount, c.bits);
    }
}

TEST(EncoderBitStreamTest, DataCodewordsWithTerminatorAndPadding) {
    struct Case {
        std::string text;
        int ecLevel;
        std::string codewords;
    };
    // The eight digits take 4 + 10 + 27 = 41 bits. Four terminator bits make 45, zeros fill the
    // sixth byte up to 48, and then EC and 11 alternate until the 16 codewords of 1-M are full.
    const Case cases[] = {
        {"01234567", 1, "10 20 0C 56 61 80 EC 11 EC 11 EC 11 EC 11 EC 11"},
        {"HELLO WORLD", 1, "20 5B 0B 78 D1 72 DC 4D 43 40 EC 11 EC 11 EC 11"},
        // 8-bit mode with a count of 4 and bytes that need no terminator room.
        {"a1b2", 3, "40 46 13 16 23 20 EC 11 EC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto e = makeEncoder();
        ASSERT_TRUE(e->encode(c.ecLevel, 0, false, 0, c.text));
        EXPECT_EQ(e->version, 1);
        // Only the data codewords of the version and level are compared: 16 for 1-M and 9 for 1-H.
        const int d = encoderVersionTable[1].dataCodewords[c.ecLevel];
        EXPECT_EQ(hex(e->dataCodewordBuf.data(), d), c.codewords);
    }
}

TEST(EncoderBitStreamTest, TerminatorShortensAtTheEndOfCapacity) {
    // 17 bytes at 1-L: 4 + 8 + 136 = 148 bits of 152.
    auto f = makeEncoder();
    ASSERT_TRUE(f->encode(0, 0, false, 0, std::string(17, 'a')));
    EXPECT_EQ(f->version, 1);  // 148 bits in 152: terminator of 4 bits, no pad
    EXPECT_EQ(f->dataBitCount, 152);
    // Mode and count take 12 bits, so every byte of text straddles two codewords. The last 'a',
    // 0x61, leaves its low 1 in the upper half of codeword 18.
    EXPECT_EQ(f->dataCodewordBuf[18], 0x10);  // last 'a' low nibble, then 4 zero bits
    auto g = makeEncoder();
    // 2953 bytes: 23644 bits of 23648 at 40-L, the terminator fits exactly.
    ASSERT_TRUE(g->encode(0, 0, false, 0, std::string(2953, 'z')));
    EXPECT_EQ(g->dataBitCount, 23648);
    // 7089 digits fill 40-L to the last bit: no terminator at all.
    auto h = makeEncoder();
    // The digits form 2363 full groups, so the total is 4 + 14 + 23630 = 23648 bits.
    ASSERT_TRUE(h->encode(0, 0, false, 0, std::string(7089, '9')));
    EXPECT_EQ(h->dataBitCount, 23648);
    EXPECT_EQ(h->version, 40);
}

// Changes mode at every character, which gives as many segments as characters before any merging.
std::string alternating(int length) {
    std::string s;
    for (int k = 0; k < length; ++k) {
        s += (k % 2 == 0) ? '1' : 'A';
    }
    return s;
}

TEST(EncoderBitStreamTest, VersionChoiceAndCapacityLimits) {
    struct Case {
        const char* what;
        std::string text;
        int ecLevel;
        int version;  // requested, 0 automatic
        bool autoExtend;
        int expected;  // version used, 0 for failure
    };
    const std::string hello = "HELLO WORLD";
    // Limits are tested from both sides. "HELLO WORLD" needs 74 bits, and 1-H has only 72. In 9-L
    // there are 1856 bits: 552 digits need 1854, and 553 need 1858. Moving on to version 10 also
    // widens the count field, so the bits have to be laid out again for the new group.
    const Case cases[] = {
        {"HELLO WORLD at L", hello, 0, 0, false, 1},
        {"HELLO WORLD at M", hello, 1, 0, false, 1},
        {"HELLO WORLD at Q", hello, 2, 0, false, 1},
        {"HELLO WORLD at H needs 2", hello, 3, 0, false, 2},
        {"requested 1-H too small", hello, 3, 1, false, 0},
        {"requested 1-H extended", hello, 3, 1, true, 2},
        {"requested larger version kept", hello, 1, 12, false, 12},
        {"requested 15 searched from 10", hello, 1, 15, false, 15},
        {"552 digits fit 9-L", std::string(552, '5'), 0, 0, false, 9},
        {"553 digits need 10-L", std::string(553, '5'), 0, 0, false, 10},
        {"553 digits at requested 9", std::string(553, '5'), 0, 9, false, 0},
        {"553 digits at requested 9 extended", std::string(553, '5'), 0, 9, true, 10},
        {"2953 bytes fit 40-L", std::string(2953, 'q'), 0, 0, false, 40},
        {"2954 bytes fail", std::string(2954, 'q'), 0, 0, false, 0},
        {"2953 bytes at M fail", std::string(2953, 'q'), 1, 0, false, 0},
        {"7089 digits fit 40-L", std::string(7089, '0'), 0, 0, false, 40},
        {"7090 digits fail", std::string(7090, '0'), 0, 0, false, 0},
        {"4296 capitals fit 40-L", std::string(4296, 'K'), 0, 0, false, 40},
        {"4297 capitals fail", std::string(4297, 'K'), 0, 0, false, 0},
        // 4296 segments before the merge passes, one alphanumeric segment after them.
        {"4296 alternating fit 40-L", alternating(4296), 0, 0, false, 40},
        {"4297 alternating fail", alternating(4297), 0, 0, false, 0},
        {"far too long", std::string(100000, '1'), 0, 0, false, 0},
        {"empty", "", 1, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = makeEncoder();
        const bool ok = e->encode(c.ecLevel, c.version, c.autoExtend, -1, c.text);
        EXPECT_EQ(ok, c.expected != 0);
        // Version and side are compared only after success, because a failed case has no expected
        // version.
        if (ok) {
            EXPECT_EQ(e->version, c.expected);
            EXPECT_EQ(e->side, 17 + 4 * c.expected);
        }
    }
}

TEST(EncoderBitStreamTest, RequestedVersionUsesItsGroupsCountWidths) {
    auto e = makeEncoder();
    ASSERT_TRUE(e->encode(1, 12, false, 0, "HELLO WORLD"));
    EXPECT_EQ(e->version, 12);
    // Mode 0010, then the count 11 in 11 bits (group 1): 0010 0000 0001 011...
    EXPECT_EQ(e->dataCodewordBuf[0], 0x20);
    // The low bits of the count, 0001 011, are followed by the first bit of the pair "HE", a 0,
    // which gives 0x16. With the 9-bit count of group 0 this byte would be 0x5B, as in the version
    // 1 codewords above.
    EXPECT_EQ(e->dataCodewordBuf[1], 0x16);
}

TEST(EncoderBitStreamTest, TextFormsAndSettingsOutOfRange) {
    const std::string withNul("AB\0CD", 5);
    auto all = makeEncoder();
    // The std::string form encodes all five characters. The zero byte exists only in byte mode,
    // and one segment of 5 bytes costs 52 bits against 24 + 20 + 24 for three, so everything
    // folds.
    ASSERT_TRUE(all->encode(1, 0, false, -1, withNul));
    EXPECT_EQ(segmentsOf(*all), (std::vector<Segment>{{Mode::Byte, 5}}));

    auto cut = makeEncoder();
    // The C string form stops at the zero byte, so only "AB" is encoded.
    ASSERT_TRUE(cut->encode(1, 0, false, -1, withNul.c_str()));
    EXPECT_EQ(segmentsOf(*cut), (std::vector<Segment>{{Mode::Alphanumeric, 2}}));

    auto none = makeEncoder();
    EXPECT_FALSE(none->encode(1, 0, false, -1, static_cast<const char*>(nullptr)));
    EXPECT_FALSE(none->encode(1, 0, false, -1, ""));

    struct Settings {
        int ecLevel, version, maskPattern;
    };
    // Each entry puts one setting just outside its range: levels are 0 to 3, versions 0 to 40,
    // masks -1 to 7. autoExtend is on in the call below, and it does not rescue a version out of
    // range.
    const Settings bad[] = {{-1, 0, -1}, {4, 0, -1}, {1, -1, -1},
                            {1, 41, -1}, {1, 0, -2}, {1, 0, 8}};
    for (const Settings& s : bad) {
        auto e = makeEncoder();
        EXPECT_FALSE(e->encode(s.ecLevel, s.version, true, s.maskPattern, "HELLO"))
            << s.ecLevel << " " << s.version << " " << s.maskPattern;
    }
}

TEST(EncoderBitStreamTest, BitWriterLimits) {
    auto e = makeEncoder();
    e->dataCodewordBuf.fill(0);
    // The arguments are bit count, position and value, and the result is the next position. The
    // first call leaves AB C0; the second adds the low half of F5, turning C0 into C5.
    EXPECT_EQ(e->appendBits(12, 0, 0xABC), 12);
    EXPECT_EQ(e->appendBits(4, 12, 0xF5), 16);  // only the low bits count
    EXPECT_EQ(e->dataCodewordBuf[0], 0xAB);
    EXPECT_EQ(e->dataCodewordBuf[1], 0xC5);
    // A position of -1 is passed on as -1, so a failure survives through a chain of calls.
    EXPECT_EQ(e->appendBits(8, -1, 0xFF), -1);
    EXPECT_EQ(e->appendBits(16, SymbolEncoder::kMaxDataBits - 16, 0xFFFF),
              SymbolEncoder::kMaxDataBits);
    EXPECT_EQ(e->dataCodewordBuf[kMaxDataCodewords - 1], 0xFF);
    // Clears the FF left by the write that just fitted, so that the checks below can show that a
    // refused write changes nothing. With 4 bits left, a write of 8 is refused whole, not cut
    // short.
    e->dataCodewordBuf.fill(0);
    EXPECT_EQ(e->appendBits(1, SymbolEncoder::kMaxDataBits, 1), -1);
    EXPECT_EQ(e->appendBits(8, SymbolEncoder::kMaxDataBits - 4, 0xFF), -1);
    EXPECT_EQ(e->dataCodewordBuf[kMaxDataCodewords - 1], 0x00);
    EXPECT_EQ(e->dataCodewordBuf[kMaxDataCodewords - 2], 0x00);  // nothing written
}

}  // namespace
}  // namespace glyphor
