// Symbols of every version read back by the peer decoders: an end-to-end check of bit
// stream, error correction, placement, masking and format information.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "encoder/symbol_encoder.h"
#include "support/module_picture.h"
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

class EncoderPeerDecodeTest : public testing::Test {
  protected:
    // Writes every symbol as a picture and returns the file names in order.
    std::vector<std::string> writeAll(const std::vector<Symbol>& list) {
        std::vector<std::string> files;
        for (std::size_t k = 0; k < list.size(); ++k) {
            const Symbol& s = list[k];
            auto e = std::make_unique<SymbolEncoder>();
            EXPECT_TRUE(e->encode(s.ecLevel, s.version, false, s.maskPattern, s.text));
            EXPECT_EQ(e->version, s.version);
            const int scale = e->side > 100 ? 3 : 4;
            files.push_back(dir.file("symbol" + std::to_string(k) + ".pgm"));
            test::writeFileBytes(files.back(), test::modulePgm(e->modules, e->side, scale));
        }
        return files;
    }

    test::TempDir dir;
};

TEST_F(EncoderPeerDecodeTest, ZbarReadsEveryVersion) {
    const std::vector<Symbol> list = symbols();
    std::vector<std::string> argv = {ZBARIMG, "--raw", "-q", "--nodbus"};
    for (const std::string& f : writeAll(list)) {
        argv.push_back(f);
    }
    const test::ProcessResult r = test::runProcess(argv);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    for (const Symbol& s : list) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << "version " << s.version;
        EXPECT_EQ(line, s.text) << "version " << s.version;
    }
}

TEST_F(EncoderPeerDecodeTest, ZxingReadsEveryVersion) {
    const std::vector<Symbol> list = symbols();
    const std::vector<std::string> files = writeAll(list);
    std::vector<std::string> argv = {ZXINGREADER, "-format", "QRCode", "-1"};
    argv.insert(argv.end(), files.begin(), files.end());
    const test::ProcessResult r = test::runProcess(argv);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const std::string expected = files[k] + " QRCode \"" + list[k].text + "\"";
        EXPECT_NE(r.out.find(expected + "\n"), std::string::npos) << "version " << list[k].version;
    }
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
        const test::ProcessResult r = test::runProcess({ZXINGREADER, "-bytes", file});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, all) << "mask " << mask;
    }
}

}  // namespace
}  // namespace glyphor
