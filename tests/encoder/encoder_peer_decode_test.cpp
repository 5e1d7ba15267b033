// Symbols of every version read back by the peer decoders: an end-to-end check of bit
// stream, error correction, placement, masking and format information.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "encoder/symbol_encoder.h"
#include "support/module_picture.h"
#include "support/peer_decoders.h"
#include "support/process.h"

namespace glyphor {
namespace {

struct Symbol {
    std::string text;
    int ecLevel;
    int version;
    int maskPattern;  // -1 automatic
};

// Every version once, levels and masks in turn, with contents that exercise each mode.
std::vector<Symbol> symbols() {
    static const char* kKinds[] = {"0123456789", "HTTP://EXAMPLE.COM/QR-42 ",
                                   "mixed Text 12345 with DIGITS 67890;", "ABCdef0123456789XYZ"};
    std::vector<Symbol> out;
    for (int v = 1; v <= kMaxVersion; ++v) {
        const int level = v % 4;
        // Stay within what byte mode alone would need, so the requested version holds it.
        const int length = (encoderVersionTable[v].dataCodewords[level] - 4) * 9 / 10;
        const std::string kind = kKinds[v % 4];
        std::string text;
        for (int k = 0; text.size() < static_cast<std::size_t>(length); ++k) {
            text += kind[k % kind.size()];
        }
        out.push_back({text, level, v, v % 2 == 0 ? -1 : (v / 2) % 8});
    }
    return out;
}

// Runs of digits, alphanumeric characters and other bytes of random lengths, so that both
// merge passes meet every kind of neighbour.
std::vector<Symbol> mixedSymbols() {
    static const std::string kClasses[] = {"0123456789", "ABCDEFXYZ $%*+-./:", "abcxyz!?_~"};
    std::mt19937 random(99);
    std::vector<Symbol> out;
    for (int k = 0; k < 40; ++k) {
        std::string text;
        const int length = 5 + static_cast<int>(random() % 300);
        while (static_cast<int>(text.size()) < length) {
            const std::string& chars = kClasses[random() % 3];
            for (int run = 1 + static_cast<int>(random() % 9); run > 0; --run) {
                text += chars[random() % chars.size()];
            }
        }
        out.push_back({text, k % 4, 0, k % 3 == 0 ? -1 : k % 8});
    }
    return out;
}

class EncoderPeerDecodeTest : public testing::Test {
  protected:
    // Writes every symbol as a picture and returns the file names in order.
    std::vector<std::string> writeAll(const std::vector<Symbol>& list) {
        std::vector<std::string> files;
        for (std::size_t k = 0; k < list.size(); ++k) {
            const Symbol& s = list[k];
            auto e = std::make_unique<SymbolEncoder>();
            EXPECT_TRUE(e->encode(s.ecLevel, s.version, false, s.maskPattern, s.text));
            if (s.version != 0) {
                EXPECT_EQ(e->version, s.version);
            }
            const int scale = e->side > 100 ? 3 : 4;
            files.push_back(dir.file("symbol" + std::to_string(k) + ".pgm"));
            test::writeFileBytes(files.back(), test::modulePgm(e->modules, e->side, scale));
        }
        return files;
    }

    test::TempDir dir;
};

// One zbarimg run over all pictures; it prints one line per symbol, in file order.
void expectZbarReads(const std::vector<Symbol>& list, const std::vector<std::string>& files) {
    std::vector<std::string> argv = {ZBARIMG, "--raw", "-q", "--nodbus"};
    argv.insert(argv.end(), files.begin(), files.end());
    const test::ProcessResult r = test::runProcess(argv);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    for (const Symbol& s : list) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << s.text;
        EXPECT_EQ(line, s.text);
    }
}

TEST_F(EncoderPeerDecodeTest, ZbarReadsMixedSegments) {
    const std::vector<Symbol> list = mixedSymbols();
    expectZbarReads(list, writeAll(list));
}

TEST_F(EncoderPeerDecodeTest, ZbarReadsEveryVersion) {
    const std::vector<Symbol> list = symbols();
    expectZbarReads(list, writeAll(list));
}

// One ZXingReader run over all pictures; with -1 it prints "file QRCode "text"" per symbol.
void expectZxingReads(const std::vector<Symbol>& list, const std::vector<std::string>& files) {
    std::vector<std::string> argv = {ZXINGREADER, "-format", "QRCode", "-1"};
    argv.insert(argv.end(), files.begin(), files.end());
    const test::ProcessResult r = test::runProcess(argv);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const std::string expected = files[k] + " QRCode \"" + list[k].text + "\"\n";
        EXPECT_NE(r.out.find(expected), std::string::npos) << list[k].text;
    }
}

TEST_F(EncoderPeerDecodeTest, ZxingReadsEveryVersion) {
    const std::vector<Symbol> list = symbols();
    expectZxingReads(list, writeAll(list));
}

TEST_F(EncoderPeerDecodeTest, ZxingReadsMixedSegments) {
    const std::vector<Symbol> list = mixedSymbols();
    expectZxingReads(list, writeAll(list));
}

TEST_F(EncoderPeerDecodeTest, EveryByteValueSurvives) {
    std::string all;
    for (int c = 0; c < 256; ++c) {
        all += static_cast<char>(c);
    }
    for (int mask = 0; mask < 8; ++mask) {
        auto e = std::make_unique<SymbolEncoder>();
        ASSERT_TRUE(e->encode(mask % 4, 0, false, mask, all));
        const std::string file = dir.file("bytes" + std::to_string(mask) + ".pgm");
        test::writeFileBytes(file, test::modulePgm(e->modules, e->side));
        EXPECT_EQ(test::readWithZxingReader(file), all) << "mask " << mask;
    }
}

// The symbol qrencode draws as text ("##" dark, two spaces light, no margin), row by row.
std::vector<std::string> qrencodeRows(const std::string& text, int version, int ecLevel,
                                      bool eightBit) {
    std::vector<std::string> argv = {QRENCODE,
                                     "-v",
                                     std::to_string(version),
                                     "-l",
                                     std::string(1, "LMQH"[ecLevel]),
                                     "-t",
                                     "ASCII",
                                     "-m",
                                     "0",
                                     "-o",
                                     "-"};
    if (eightBit) {
        argv.push_back("-8");
    }
    argv.push_back(text);
    const test::ProcessResult r = test::runProcess(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> rows;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        rows.push_back(line);
    }
    return rows;
}

// Same data stream, same mask: the same modules. The mask is the one qrencode chose, read
// from its format information; the texts are single-mode, so both sides make one segment.
// Every version at every level, so that each block layout of the version table is checked
// against an encoder of its own.
class EncoderQrencodeTest : public testing::TestWithParam<int> {};

TEST_P(EncoderQrencodeTest, SameModulesAsQrencodeWithItsMask) {
    const int level = GetParam();
    for (int v = 1; v <= kMaxVersion; ++v) {
        SCOPED_TRACE(testing::Message() << "version " << v << " level " << level);
        const int capacity = encoderVersionTable[v].dataCodewords[level];
        const bool digits = (v + level) % 3 == 0;
        const std::string unit =
            digits ? "8675309" : ((v + level) % 3 == 1 ? "qr code " : "symbol-");
        std::string text;
        while (static_cast<int>(text.size()) < capacity / 2) {
            text += unit;
        }
        text.resize(capacity / 2);  // 1-H holds only 7 bytes
        const std::vector<std::string> rows = qrencodeRows(text, v, level, !digits);
        const int side = 17 + 4 * v;
        ASSERT_EQ(static_cast<int>(rows.size()), side);
        auto dark = [&](int x, int y) { return rows[y].compare(2 * x, 2, "##") == 0; };
        std::uint32_t format = 0;  // copy around the top-left finder, bit 0 first
        const std::pair<int, int> positions[15] = {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4},
                                                   {8, 5}, {8, 7}, {8, 8}, {7, 8}, {5, 8},
                                                   {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}};
        for (int k = 0; k < 15; ++k) {
            format |= (dark(positions[k].first, positions[k].second) ? 1u : 0u) << k;
        }
        const int mask = static_cast<int>((format ^ formatMask) >> 10) & 7;

        auto e = std::make_unique<SymbolEncoder>();
        ASSERT_TRUE(e->encode(level, v, false, mask, text));
        ASSERT_EQ(e->side, side);
        int differences = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                differences += (e->modules[moduleIndex(x, y)] != 0) != dark(x, y);
            }
        }
        EXPECT_EQ(differences, 0) << "mask " << mask;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EncoderQrencodeTest, testing::Range(0, 4));

}  // namespace
}  // namespace glyphor
