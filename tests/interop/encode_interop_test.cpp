// Symbols made by glyphor-cli encode, read back byte for byte by the peer readers. The table
// covers every version, and every level, mask, payload kind and file type at many versions,
// without the full cross product.

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "encoder/symbol_encoder.h"
#include "image/png_file_writer.h"
#include "support/module_grid.h"
#include "support/peer_decoders.h"
#include "support/process.h"

namespace glyphor {
namespace {

// The order counts: tableRow casts i % kPayloadKinds to a kind, so a new kind needs kPayloadKinds
// raised with it and a case in makePayload.
enum class Payload { Digits, UpperAlphanumeric, LowerText, Chinese, Mecard, RawHigh };
constexpr int kPayloadKinds = 6;

// The values index kTypeNames, which holds the words for the -t option in the same order.
enum class FileType { Bmp, MonoBmp, Png };
const char* const kTypeNames[] = {"bmp", "mono-bmp", "png"};
const char* const kLevelNames[] = {"L", "M", "Q", "H"};

// `units` characters of the kind, whole characters only.
std::string makePayload(Payload kind, int units) {
    std::string s;
    switch (kind) {
        case Payload::Digits:
            for (int i = 0; i < units; ++i) {
                // i / 10 shifts each group of ten by one, so the digits do not repeat every ten:
                // 0741852963, then 1852963074.
                s += static_cast<char>('0' + (i * 7 + i / 10) % 10);
            }
            break;
        case Payload::UpperAlphanumeric: {
            // Each character belongs to the QR alphanumeric mode; a lower-case letter here would
            // need byte mode.
            const std::string set = "HELLO WORLD $%*+-./:0123456789QRCODE";
            for (int i = 0; i < units; ++i) {
                s += set[i % set.size()];
            }
            break;
        }
        case Payload::LowerText: {
            const std::string set = "the quick brown fox jumps over the lazy dog, 12 times! ";
            for (int i = 0; i < units; ++i) {
                s += set[i % set.size()];
            }
            break;
        }
        case Payload::Chinese: {
            static const char* const kChars[] = {"\xE4\xB8\xAD", "\xE6\x96\x87", "\xE4\xBA\x8C",
                                                 "\xE7\xBB\xB4", "\xE7\xA0\x81", "\xE6\xB5\x8B",
                                                 "\xE8\xAF\x95"};  // 中文二维码测试
            for (int i = 0; i < units; ++i) {
                // One unit is three UTF-8 bytes. Stepping by 3 meets all seven characters in each
                // group of seven, and i / 7 starts each group one further on.
                s += kChars[(i * 3 + i / 7) % 7];
            }
            break;
        }
        case Payload::Mecard: {
            const std::string fields =
                "MECARD:N:Li,Lei;TEL:+861012345678;EMAIL:li@example.com;NOTE:";
            const std::string note = "Glyphor card ";
            // Even one unit is a complete card of 12 characters, and from two units on the length
            // is units + 10. The length never falls as units grows, which the search in
            // capacityUnits needs.
            s = units <= 1 ? "MECARD:N:A;;" : "MECARD:N:";
            for (int i = 1; i < units; ++i) {
                s += (static_cast<std::size_t>(i) < fields.size() - 9)
                         ? fields[9 + i - 1]
                         : note[(i - fields.size()) % note.size()];
            }
            if (units > 1) {
                s += ";;";
            }
            break;
        }
        case Payload::RawHigh:
            for (int i = 0; i < units; ++i) {
                // Bytes from 0x80 to 0xFF; 37 is odd, so the first 128 differ from one another.
                // The string starts with 0x80, which cannot begin a UTF-8 character.
                s += static_cast<char>(0x80 + (i * 37) % 128);
            }
            break;
    }
    return s;
}

// Encodes with a new SymbolEncoder and keeps only the verdict. It must fail when the version is
// too small, not move to a larger one, or capacityUnits would measure the wrong version.
bool fits(int level, int version, Payload kind, int units) {
    SymbolEncoder encoder;
    return encoder.encode(level, version, false, 0, std::string_view(makePayload(kind, units)));
}

// The most units of the kind that version `version` holds at the level; 0 when none.
int capacityUnits(int level, int version, Payload kind) {
    // Bisection with low known to fit, or 0, and high taken not to fit; neither starting value is
    // tried. 7090 is one above the 7089 digits of the largest QR symbol. When even one unit fails,
    // high comes down to 1 and low stays 0.
    int low = 0, high = 7090;
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (fits(level, version, kind, mid) ? low : high) = mid;
    }
    return low;
}

struct Row {
    int version;
    int level;
    int mask;  // -1: automatic
    Payload kind;
    FileType type;
    int moduleSize;
    bool autoVersion;  // ask for "auto" and expect `version` to be chosen
    bool full;         // fill the symbol, or about 60 % of it
    bool viaStdin;
};

// Two passes over the 40 versions.
constexpr int kRows = 80;

Row tableRow(int i) {
    Row r;
    r.version = i % 40 + 1;
    const int pass = i / 40;
    // The second pass moves the level by two, so each version meets two levels: version 5 gets (5
    // + 1) % 4 = 2, Q, and then 0, L.
    r.level = (r.version + r.version / 4 + 2 * pass) % 4;
    // Every fifth row leaves the mask to the encoder; the others step by 3 through 0 to 7, so row
    // 1 has mask 3.
    r.mask = i % 5 == 4 ? -1 : (i * 3) % 8;
    r.kind = static_cast<Payload>(i % kPayloadKinds);
    r.type = static_cast<FileType>(i % 3);
    r.moduleSize = i % 8 == 5 ? 1 : 2 + i % 3;
    r.autoVersion = i % 4 == 1;
    // An automatic version needs a full payload: one filled to 60 % might fit a smaller version,
    // and the expected one would not be chosen. Row 1 is odd but full for that reason.
    r.full = r.autoVersion || i % 2 == 0;
    // Raw high bytes go through standard input, since they are not valid UTF-8 text for a command
    // line.
    r.viaStdin = r.kind == Payload::RawHigh || i % 7 == 0;
    // The shortest business card does not fit the smallest symbols at the higher levels.
    if (r.kind == Payload::Mecard && !fits(r.level, r.version, r.kind, 1)) {
        r.kind = Payload::LowerText;
    }
    return r;
}

TEST(EncodeInteropTableTest, CoversEveryVersionLevelMaskKindAndType) {
    std::set<int> versions, levels, masks, kinds, types, moduleSizes;
    std::set<std::pair<int, int>> versionsPerLevel;
    for (int i = 0; i < kRows; ++i) {
        const Row r = tableRow(i);
        versions.insert(r.version);
        levels.insert(r.level);
        masks.insert(r.mask);
        kinds.insert(static_cast<int>(r.kind));
        types.insert(static_cast<int>(r.type));
        moduleSizes.insert(r.moduleSize);
        versionsPerLevel.insert({r.level, r.version});
    }
    EXPECT_EQ(versions.size(), 40u);
    EXPECT_EQ(levels.size(), 4u);
    EXPECT_EQ(masks.size(), 9u);  // 0..7 and automatic
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(kPayloadKinds));
    EXPECT_EQ(types.size(), 3u);
    for (int level = 0; level < 4; ++level) {
        int n = 0;
        for (const auto& [l, v] : versionsPerLevel) {
            n += l == level;
        }
        EXPECT_GE(n, 15) << "level " << level;
    }
}

class EncodeInteropTest : public testing::TestWithParam<int> {};

TEST_P(EncodeInteropTest, PeerReadersGetTheBytesBack) {
    const Row r = tableRow(GetParam());
    const int capacity = capacityUnits(r.level, r.version, r.kind);
    ASSERT_GT(capacity, 0);
    // 60 % rounds down, so a capacity of 1 would give 0 units without the max.
    const int units = r.full ? capacity : std::max(1, capacity * 3 / 5);
    const std::string payload = makePayload(r.kind, units);
    SCOPED_TRACE(testing::Message()
                 << "version " << r.version << " level " << kLevelNames[r.level] << " mask "
                 << r.mask << " kind " << static_cast<int>(r.kind) << " type "
                 << kTypeNames[static_cast<int>(r.type)] << " module size " << r.moduleSize << " "
                 << payload.size() << " bytes");

    test::TempDir dir;
    const auto make = [&](FileType type, const std::string& path) {
        std::vector<std::string> args = {GLYPHOR_CLI,
                                         "encode",
                                         "-l",
                                         kLevelNames[r.level],
                                         "-v",
                                         r.autoVersion ? "auto" : std::to_string(r.version),
                                         "--no-auto-extend",
                                         "--mask",
                                         r.mask < 0 ? "auto" : std::to_string(r.mask),
                                         "-s",
                                         std::to_string(r.moduleSize),
                                         "-t",
                                         kTypeNames[static_cast<int>(type)],
                                         "-o",
                                         path};
        if (!r.viaStdin) {
            args.push_back(payload);
        }
        return test::runProcess(args, r.viaStdin ? payload : std::string());
    };
    const std::string file = dir.file("symbol");
    const test::ProcessResult made = make(r.type, file);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string expectedStatus = "version " + std::to_string(r.version) + ", mask ";
    // rfind from position 0 tests for a prefix. With an automatic mask the number that follows is
    // not known, so the whole line is compared only for a fixed mask.
    ASSERT_EQ(made.err.rfind(expectedStatus, 0), 0u) << made.err;
    if (r.mask >= 0) {
        EXPECT_EQ(made.err, expectedStatus + std::to_string(r.mask) + "\n");
    }

    // zbarimg does not find modules of a single pixel.
    if (r.moduleSize > 1) {
        EXPECT_EQ(test::readWithZbarimg(file), payload) << "zbarimg";
    }
    // ZXingReader refuses 32-bit bitmaps with the pixels at offset 62: it gets the PNG of the
    // same symbol.
    std::string forZxing = file;
    if (r.type == FileType::Bmp) {
        forZxing = dir.file("twin.png");
        // Equal status lines show that both runs used the same version and mask.
        ASSERT_EQ(make(FileType::Png, forZxing).err, made.err);
    }
    std::optional<std::string> zxing = test::readWithZxingReader(forZxing);
    if (!zxing && r.moduleSize == 2 && r.version >= 30) {
        // Its detector misses large symbols at two pixels per module, qrencode's as well; as a
        // pure symbol it still has to read back exactly.
        zxing = test::readWithZxingReader(forZxing, true);
    }
    // An empty optional compares unequal to any string, so a symbol that was not found fails here
    // too.
    EXPECT_EQ(zxing, payload) << "ZXingReader";
}

// Range leaves out its end: rows 0 to 79.
INSTANTIATE_TEST_SUITE_P(Table, EncodeInteropTest, testing::Range(0, kRows));

// The SVG and the terminal drawing carry the same symbol: drawn as a picture from what they
// describe, both readers find the text.
TEST(EncodeInteropTest, SvgAndTerminalDrawingsScan) {
    struct Case {
        std::string type;
        std::vector<std::string> options;
        std::string text;
    };
    const Case cases[] = {
        {"svg", {"-l", "H"}, "MECARD:N:Li,Lei;TEL:+861012345678;;"},
        {"svg", {"-v", "27", "--mask", "4"}, makePayload(Payload::Chinese, 200)},
        {"utf8", {}, "HELLO WORLD"},
        {"utf8", {"-l", "L", "-v", "12"}, makePayload(Payload::RawHigh, 150)},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + " " + std::to_string(c.text.size()));
        std::vector<std::string> args = {GLYPHOR_CLI, "encode", "-t", c.type};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The text goes in through standard input in each case, so the raw bytes need no special
        // handling. Without -o the drawing is taken from standard output.
        const test::ProcessResult r = test::runProcess(args, c.text);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const test::ModuleGrid grid =
            c.type == "svg" ? test::readSvgModules(r.out) : test::readTerminalModules(r.out);
        // Cases of one type share a file name; each picture is written before it is read, so the
        // later one replaces the earlier.
        const std::string png = dir.file(c.type + ".png");
        ASSERT_TRUE(writePngFile(png, test::rasterFromModules(grid, 3)));
        EXPECT_EQ(test::readWithZbarimg(png), c.text);
        EXPECT_EQ(test::readWithZxingReader(png), c.text);
    }
}

}  // namespace
}  // namespace glyphor
