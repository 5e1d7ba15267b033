// The segment level of making: composed segments beside the one-call form and the peers'
// makers, version limits, the level raised within a version, and the capacity query.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <functional>
#include <string>
#include <vector>

#include "glyphor/error.h"
#include "glyphor/segments.h"
#include "support/qrencode.h"
#include "symbology/module_matrix.h"
#include "symbology/symbol_information.h"
#include "text/eci_text.h"

namespace glyphor {
namespace {

using testing::HasSubstr;

// Indexed by the same number that is cast to Level elsewhere, so the order must stay that of the
// Level enumerators: 0 is L, 1 M, 2 Q and 3 H.
constexpr const char* kLevels[] = {"L", "M", "Q", "H"};

// A peer's symbol as modules with the mask and level its format information names.
struct PeerSymbol {
    // Zero means that the peer gave no symbol; check it before using the other fields.
    int side = 0;
    std::vector<std::uint8_t> modules;  // row by row, 1 dark
    int mask = -1;
    Level level = Level::M;
};

// Turns a peer's matrix into the row-by-row form that Symbol::modules() is compared with, then
// reads mask and level back out of the modules. Taking them from the symbol means a test need not
// know how the peer chose them.
PeerSymbol peerOf(const ModuleMatrix& matrix, int side) {
    PeerSymbol p;
    p.side = side;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            p.modules.push_back(matrix[moduleIndex(x, y)] != 0 ? 1 : 0);
        }
    }
    const FormatFit fit = readFormatInformation(matrix, side);
    // An exact match is demanded because the mask and level below steer the symbol that ours()
    // makes; with a wrong reading every later comparison would fail for a misleading reason.
    EXPECT_EQ(fit.distance, 0);
    // The low three bits are the mask and the two above them the level. For format 11, binary
    // 01011, the mask is 3 and the level bits are 01, which the table turns into L.
    p.mask = fit.format & 7;
    // The format's two level bits: 01 L, 00 M, 11 Q, 10 H.
    constexpr Level kByBits[] = {Level::M, Level::L, Level::H, Level::Q};
    p.level = kByBits[(fit.format >> 3) & 3];
    return p;
}

// An empty result from the tool is passed on as a PeerSymbol with side 0, so that format
// information is not looked for in a matrix without a symbol.
PeerSymbol qrencodeSymbol(const std::vector<std::string>& options, const std::string& bytes) {
    const test::MatrixSymbol m = test::qrencodeMatrix(options, bytes);
    return m.side == 0 ? PeerSymbol{} : peerOf(m.modules, m.side);
}

// Makes our symbol under the peer's level, version and mask, which leaves the data bits, error
// correction and placement as what the comparison tests. The peer must hold a real symbol: a side
// of 0 gives no usable version.
Symbol ours(const std::vector<Segment>& segments, const PeerSymbol& peer) {
    SegmentOptions o;
    o.setLevel(peer.level);
    // A side is 17 + 4 * version modules, so 21 gives version 1, 45 gives 7 and 177 gives 40.
    o.setVersion((peer.side - 17) / 4);
    // The version alone is a lower bound; with an equal maximum the encoder cannot move up, and
    // data that need more room make it throw instead of giving a symbol of another size.
    o.setMaxVersion(o.version());
    o.setMask(peer.mask);
    return makeSymbol(segments, o);
}

// Appends whole units until the length is reached and then cuts, so the last unit may be partial.
// The unit must not be empty when a length is asked for, or the loop would not end.
std::string repeated(const std::string& unit, std::size_t length) {
    std::string s;
    while (s.size() < length) {
        s += unit;
    }
    s.resize(length);
    return s;
}

// qrencode -8 makes one byte segment of the whole input and -k one Kanji segment of Shift JIS
// double bytes; its mask and level are taken from its symbol, so every other module must agree.
TEST(SegmentsTest, SameModulesAsQrencodeForOneByteOrKanjiSegment) {
    // The number 20 is the ECI assignment of Shift JIS. All eleven characters take two bytes
    // there, giving 22 bytes, so any cut at an even length falls between characters.
    const std::string kanji = *utf8ToEciBytes("漢字の読み書きと計算機", 20);
    struct Case {
        std::vector<std::string> options;
        std::string input;
        DataMode mode;
    };
    std::vector<Case> cases;
    // The character count fields change width after versions 9 and 26, so both sides of each step
    // are here, with the smallest and largest versions. Version 7 is the first to carry version
    // information. The remainder by 4 picks the level: 40 gives L, 1 and 9 give M, 2, 10 and 26
    // give Q, 7 and 27 give H.
    for (const int version : {1, 2, 7, 9, 10, 26, 27, 40}) {
        const std::string v = std::to_string(version);
        const std::string level = kLevels[version % 4];
        // Half the version's byte capacity, so that the version given is the one taken.
        const int bytes = capacity(version, static_cast<Level>(version % 4), DataMode::Byte) / 2;
        cases.push_back(
            {{"-8", "-v", v, "-l", level}, repeated("Segments, bytes! ", bytes), DataMode::Byte});
        // Kanji capacity counts characters, not bytes, hence the doubling in the length below.
        // Version 1 at M holds 8 characters, so 4 are taken and the input is 8 bytes long.
        const int pairs = capacity(version, static_cast<Level>(version % 4), DataMode::Kanji) / 2;
        cases.push_back({{"-k", "-v", v, "-l", level},
                         repeated(kanji, static_cast<std::size_t>(pairs) * 2),
                         DataMode::Kanji});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        const PeerSymbol peer = qrencodeSymbol(c.options, c.input);
        // Stops here when the tool gave no symbol, since ours() would otherwise derive a version
        // from side 0.
        ASSERT_NE(peer.side, 0);
        const Segment segment =
            c.mode == DataMode::Byte ? Segment::bytes(c.input) : Segment::kanji(c.input);
        const Symbol s = ours({segment}, peer);
        EXPECT_EQ(s.side(), peer.side);
        EXPECT_EQ(s.modules(), peer.modules);
    }
}

// zxing-cpp makes one segment of a text in a single mode: digits numeric, upper case
// alphanumeric, the rest bytes.
TEST(SegmentsTest, SameModulesAsZxingForOneSegmentTexts) {
    struct Case {
        std::string text;
        Segment segment;
    };
    // The lengths make symbols of middling size, while "12345" below covers a small one. It also
    // ends in a group of two digits, whereas 180 digits split evenly into groups of three.
    const std::string digits = repeated("31415926535897932384626433832795", 180);
    const std::string upper = repeated("ZXING AND GLYPHOR: $%*+-./", 120);
    const std::string lower = repeated("mixed Case text, 8 bit; ", 90);
    const Case cases[] = {{digits, Segment::numeric(digits)},
                          {upper, Segment::alphanumeric(upper)},
                          {lower, Segment::bytes(lower)},
                          {"12345", Segment::numeric("12345")}};
    for (const Case& c : cases) {
        // The steps from 0 to 8 are the peer's own scale. No mapping to L, M, Q and H is needed
        // here, because peerOf reads the level in use from the finished symbol.
        for (int ecc = 0; ecc <= 8; ecc += 2) {
            SCOPED_TRACE(c.text.substr(0, 10) + " ecc " + std::to_string(ecc));
            // A requested size of 1 x 1 without a margin yields one pixel per module, so the width
            // of the result can serve as the side of the symbol.
            const ZXing::BitMatrix m = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                           .setEccLevel(ecc)
                                           .setMargin(0)
                                           .encode(c.text, 1, 1);
            ASSERT_EQ(m.width(), m.height());
            // Copied through moduleIndex, because peerOf and readFormatInformation expect the
            // layout of ModuleMatrix and not that of the peer's bit matrix.
            ModuleMatrix matrix{};
            for (int y = 0; y < m.height(); ++y) {
                for (int x = 0; x < m.width(); ++x) {
                    matrix[moduleIndex(x, y)] = m.get(x, y) ? 1 : 0;
                }
            }
            const PeerSymbol peer = peerOf(matrix, m.width());
            const Symbol s = ours({c.segment}, peer);
            EXPECT_EQ(s.modules(), peer.modules);
        }
    }
}

// Where the automatic split makes one segment, composing it by hand gives the same symbol,
// headers included.
TEST(SegmentsTest, ComposedSegmentsGiveTheOneCallFormsSymbol) {
    // Each case pairs a function that sets up the one-call form with the segments that its
    // automatic split should arrive at.
    struct Case {
        std::function<void(MakeOptions&)> set;
        std::vector<Segment> segments;
    };
    const Case cases[] = {
        {[](MakeOptions& o) { o.setText("0123456789012"); }, {Segment::numeric("0123456789012")}},
        {[](MakeOptions& o) { o.setText("HELLO WORLD"); }, {Segment::alphanumeric("HELLO WORLD")}},
        {[](MakeOptions& o) { o.setText("hello, world"); }, {Segment::bytes("hello, world")}},
        {[](MakeOptions& o) {
             // ECI 26 stands for UTF-8. The one-call form writes the designator by itself; in the
             // composed list it is a segment of its own and has to precede the bytes it describes.
             o.setText("ünïcödé");
             o.setEci(26);
         },
         {Segment::eciDesignator(26), Segment::bytes("ünïcödé")}},
        {[](MakeOptions& o) {
             o.setText("漢字");
             o.setKanji(true);
         },
         {Segment::kanji(*utf8ToEciBytes("漢字", 20))}},
        {[](MakeOptions& o) {
             // The composed form takes GB 2312 bytes and not UTF-8: D6D0 and CEC4 are these two
             // characters.
             o.setText("中文");
             o.setHanzi(true);
         },
         {Segment::hanzi("\xD6\xD0\xCE\xC4")}},
        {[](MakeOptions& o) {
             o.setText("0104012345678901");
             o.setGs1(true);
         },
         {Segment::fnc1First(), Segment::numeric("0104012345678901")}},
    };
    for (const Case& c : cases) {
        MakeOptions make;
        make.setLevel(Level::Q);
        c.set(make);
        SCOPED_TRACE(make.text());
        // Neither form is given a version or a mask, so the automatic choices have to agree as
        // well. Comparing them before the modules tells a different choice apart from differently
        // written data.
        SegmentOptions o;
        o.setLevel(Level::Q);
        const Symbol a = makeSymbol(make);
        const Symbol b = makeSymbol(c.segments, o);
        EXPECT_EQ(a.version(), b.version());
        EXPECT_EQ(a.mask(), b.mask());
        EXPECT_EQ(a.modules(), b.modules());
    }
}

TEST(SegmentsTest, VersionRangeAndRaisedLevel) {
    const std::vector<Segment> short1 = {Segment::bytes("short")};
    SegmentOptions o;
    EXPECT_EQ(makeSymbol(short1, o).version(), 1);
    // The text fits version 1, so getting 5 shows that the set version is a floor which the
    // encoder does not go below.
    o.setVersion(5);
    EXPECT_EQ(makeSymbol(short1, o).version(), 5);

    // 100 bytes need version 6 at M; the smallest allowed is taken from there up.
    const std::vector<Segment> hundred = {Segment::bytes(std::string(100, 'a'))};
    // Version 0 leaves the choice to the encoder. At M the data take 4 mode bits, 8 count bits and
    // 800 data bits, 812 in all; version 5 holds 688 bits and version 6 holds 864.
    o.setVersion(0);
    EXPECT_EQ(makeSymbol(hundred, o).version(), 6);
    o.setVersion(3);
    o.setMaxVersion(8);
    EXPECT_EQ(makeSymbol(hundred, o).version(), 6);
    // The floor of 3 is still set, so the allowed range is now 3 to 5 and ends just below the
    // version needed.
    o.setMaxVersion(5);
    try {
        makeSymbol(hundred, o);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Encode);
        EXPECT_STREQ(e.what(),
                     "the segments need version 6 at level M, more than version 5: their data "
                     "take 812 bits, version 5 at level M holds 688");
    }

    // Raised as far as the version allows: 100 bytes at version 6 fit L and M but not Q.
    o = SegmentOptions{};
    // The options were reset above because the old maximum of 5 would clash with version 6 here
    // and be refused as a bad range.
    o.setLevel(Level::L);
    o.setVersion(6);
    o.setBoostLevel(true);
    const Symbol raised = makeSymbol(hundred, o);
    EXPECT_EQ(raised.version(), 6);
    EXPECT_EQ(raised.level(), Level::M);
    SegmentOptions q;
    // Asking for M outright must give the same modules as being raised to it, which shows that the
    // format information and error correction follow the raised level. The mask is copied so that
    // it cannot be the cause of a difference.
    q.setLevel(Level::M);
    q.setVersion(6);
    q.setMask(raised.mask());
    EXPECT_EQ(makeSymbol(hundred, q).modules(), raised.modules());

    // The one-call form takes the same limits.
    // 40 bytes need version 3 at L, which holds them at M too.
    MakeOptions make;
    // The data take 4 + 8 + 320 = 332 bits. Version 2 at L holds 272, version 3 holds 440 at L,
    // 352 at M and 272 at Q, so the level rises one step and the version stays.
    make.setText(std::string(40, 'a'));
    make.setLevel(Level::L);
    make.setBoostLevel(true);
    EXPECT_EQ(makeSymbol(make).level(), Level::M);
    EXPECT_EQ(makeSymbol(make).version(), 3);
    make.setMaxVersion(2);
    try {
        makeSymbol(make);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("needs version 3 at level L, more than version 2"));
        // The text must not contain a command-line switch, as callers of the library set options
        // through methods.
        EXPECT_THAT(e.what(), testing::Not(HasSubstr("--")));
    }
}

TEST(SegmentsTest, BadSegmentsAreRefusedSayingWhere) {
    struct Case {
        std::vector<Segment> segments;
        SegmentOptions options;
        // Usage marks segments or options that are wrong in themselves; Encode marks input that
        // leaves nothing to encode or does not fit.
        ErrorKind kind;
        std::string message;
    };
    SegmentOptions range;
    range.setVersion(6);
    range.setMaxVersion(5);
    // Segments and bytes are both counted from 1 in the messages. The 3000 bytes take 4 + 16 +
    // 24000 = 24020 bits, the count field being 16 bits wide at version 40. The 70000 bytes meet
    // the separate limit on total size and get its message rather than one about bits.
    const Case cases[] = {
        {{Segment::numeric("12a4")},
         {},
         ErrorKind::Usage,
         "segment 1 (numeric) holds 0x61 at byte 3, which is not a digit"},
        {{Segment::bytes("x"), Segment::alphanumeric("ABc")},
         {},
         ErrorKind::Usage,
         "segment 2 (alphanumeric) holds 0x63 at byte 3, which the alphanumeric mode lacks"},
        {{Segment::kanji("\x88\x9F\x41")},
         {},
         ErrorKind::Usage,
         "segment 1 (Kanji) holds 0x41 alone at byte 3, which is no Shift JIS double byte of "
         "the Kanji mode"},
        {{Segment::hanzi("\xD6\xD0\x41\x42")},
         {},
         ErrorKind::Usage,
         "segment 1 (Hanzi) holds 0x4142 at byte 3, which is no GB 2312 double byte"},
        {{Segment::bytes("")}, {}, ErrorKind::Usage, "segment 1 (byte) holds no characters"},
        {{Segment::eciDesignator(1000000), Segment::bytes("x")},
         {},
         ErrorKind::Usage,
         "segment 1: an ECI assignment number is 0 to 999999"},
        {{Segment::bytes("x"), Segment::fnc1First()},
         {},
         ErrorKind::Usage,
         "segment 2: FNC1 in first position comes before every data segment"},
        {{Segment::eciDesignator(26)}, {}, ErrorKind::Encode, "nothing to encode: no data segment"},
        {{Segment::bytes("x")},
         range,
         ErrorKind::Usage,
         "the largest version must be 1 to 40, and not below the version"},
        {{Segment::bytes(std::string(3000, 'x'))},
         {},
         ErrorKind::Encode,
         "the segments are too long for level M even at version 40: their data take 24020 "
         "bits, version 40 at level M holds 18672"},
        {{Segment::bytes(std::string(70000, 'x'))},
         {},
         ErrorKind::Encode,
         "the segments hold more than 65536 bytes"},
    };
    for (const Case& c : cases) {
        try {
            // The segments were built before the try block, so their factories have to accept bad
            // content and makeSymbol has to be the one that refuses it.
            makeSymbol(c.segments, c.options);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.message;
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// Every version and level: the capacity the query gives is what the encoder fits in that
// version and one character more is not; qrencode agrees for the modes it makes alone; the
// first and last versions are checked against the standard's table.
TEST(SegmentsTest, CapacityOfEveryVersionAndLevel) {
    const std::string kanji = *utf8ToEciBytes("漢", 20);
    for (int version = 1; version <= 40; ++version) {
        for (int l = 0; l < 4; ++l) {
            const Level level = static_cast<Level>(l);
            SCOPED_TRACE(std::to_string(version) + "-" + kLevels[l]);
            // Pinning both ends of the version range is what makes the capacity test sharp: one
            // character too many must throw, where an open range would let the encoder take the
            // next version.
            SegmentOptions exact;
            exact.setLevel(level);
            exact.setVersion(version);
            exact.setMaxVersion(version);
            const struct {
                DataMode mode;
                std::string unit;
                std::vector<std::string> qrencode;  // options giving one segment, or none
            } modes[] = {{DataMode::Numeric, "7", {}},
                         {DataMode::Alphanumeric, "Q", {}},
                         {DataMode::Byte, "b", {"-8"}},
                         {DataMode::Kanji, kanji, {"-k"}},
                         {DataMode::Hanzi, "\xB0\xA1", {}}};
            for (const auto& m : modes) {
                // Capacity is in characters, so whole units are repeated, two bytes each for Kanji
                // and Hanzi. Version 1 at L gives 41 digits: 41 sevens must fit and 42 must throw.
                const int n = capacity(version, level, m.mode);
                std::string text;
                for (int k = 0; k < n; ++k) {
                    text += m.unit;
                }
                const Segment fits = Segment::inMode(m.mode, text);
                EXPECT_EQ(makeSymbol({fits}, exact).version(), version);
                const Segment over = Segment::inMode(m.mode, text + m.unit);
                EXPECT_THROW(makeSymbol({over}, exact), Error);
                // qrencode makes one segment of a text of one class; a process per call, so
                // every version for bytes and a sample for the other modes.
                const bool sample = version == 1 || version == 9 || version == 10 ||
                                    version == 26 || version == 27 || version == 40;
                if (m.mode == DataMode::Hanzi || (m.mode != DataMode::Byte && !sample)) {
                    continue;
                }
                std::vector<std::string> options = m.qrencode;
                // For digits and for the letter Q the list is still empty here, as qrencode picks
                // the mode from the text itself; for bytes and Kanji it already holds the switch
                // that forces it.
                options.insert(options.end(), {"-v", std::to_string(version), "-l", kLevels[l]});
                EXPECT_EQ(qrencodeSymbol(options, text).side, 17 + 4 * version);
                // The tool treats its version as a minimum, so one character more shows up as the
                // next size: at version 9 the side goes from 53 to 57. Version 40 has no next size
                // to move to.
                if (version < 40) {
                    EXPECT_EQ(qrencodeSymbol(options, text + m.unit).side, 21 + 4 * version);
                }
            }
        }
    }
    // Indexed by version (1, then 40), level (L, M, Q, H) and mode (numeric, alphanumeric, byte,
    // Kanji), which relies on the numeric order of both enums. Hanzi has no column.
    const int table[2][4][4] = {
        {{41, 25, 17, 10}, {34, 20, 14, 8}, {27, 16, 11, 7}, {17, 10, 7, 4}},
        {{7089, 4296, 2953, 1817},
         {5596, 3391, 2331, 1435},
         {3993, 2420, 1663, 1024},
         {3057, 1852, 1273, 784}}};
    for (int l = 0; l < 4; ++l) {
        for (int m = 0; m < 4; ++m) {
            EXPECT_EQ(capacity(1, static_cast<Level>(l), static_cast<DataMode>(m)), table[0][l][m]);
            EXPECT_EQ(capacity(40, static_cast<Level>(l), static_cast<DataMode>(m)),
                      table[1][l][m]);
        }
    }
    // Zero means automatic in the options but names no version here, so the query has to refuse it
    // like 41.
    EXPECT_THROW(capacity(0, Level::M, DataMode::Byte), Error);
    EXPECT_THROW(capacity(41, Level::M, DataMode::Byte), Error);
    EXPECT_THROW(capacity(1, Level::M, static_cast<DataMode>(7)), Error);
}

}  // namespace
}  // namespace glyphor
