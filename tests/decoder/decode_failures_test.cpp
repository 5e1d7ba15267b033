// Each stage's failure, provoked by a picture, ends the decode with that stage's message.
#include <gtest/gtest.h>

#include <functional>

#include "symbology/decode_error.h"
#include "decoder/glyphor_image.h"
#include "support/symbol_fixtures.h"

namespace glyphor {
namespace {

constexpr int kPpm = 4;

// Our version-2 symbol, edited module by module, drawn with a quiet zone of one pixel on the
// right and at the bottom (enough for the scans to see the finder patterns end there).
Raster edited(int version, const std::function<void(test::MatrixSymbol&)>& edit) {
    test::MatrixSymbol m = test::encodeFullSymbol(version, 1, 3);
    EXPECT_EQ(m.side, 17 + 4 * version);
    edit(m);
    const Raster full = test::symbolPicture(m, kPpm);
    const int keep = (4 + m.side) * kPpm + 1;
    Raster cropped(keep, keep);
    cropped.copyFrom(full, 0, 0, keep, keep, 0, 0);
    return cropped;
}

void setModules(test::MatrixSymbol& m, int x0, int y0, int x1, int y1, std::uint8_t value) {
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            m.modules[moduleIndex(x, y)] = value;
        }
    }
}

// A 7 x 7 finder pattern (or 5 x 5 alignment pattern) with its centre at module (cx, cy).
void drawRings(test::MatrixSymbol& m, int cx, int cy, int radius) {
    for (int dx = -radius; dx <= radius; ++dx) {
        for (int dy = -radius; dy <= radius; ++dy) {
            const int ring = std::max(std::abs(dx), std::abs(dy));
            m.modules[moduleIndex(cx + dx, cy + dy)] = (radius - ring) % 2 == 0 || ring <= 1;
        }
    }
}

std::string decodeMessage(Raster picture) {
    GlyphorImage image(std::move(picture));
    try {
        image.decode();
    } catch (const DecodeError& e) {
        return e.what();
    }
    return "decoded";
}

TEST(DecodeFailuresTest, EachStageFailsWithItsMessage) {
    struct Case {
        const char* name;
        Raster picture;
        const char* message;
    } cases[] = {
        {"the symbol as drawn", edited(2, [](auto&) {}), "decoded"},
        {"blank picture", Raster(300, 200, makePixel(255, 255, 255)),
         "Invalid number of Finder Pattern detected"},
        {"one finder pattern erased", edited(2, [](auto& m) { setModules(m, 0, 0, 6, 6, 0); }),
         "Invalid number of Finder Pattern detected"},
        {"version blocks wiped",
         edited(7,
                [](auto& m) {
                    setModules(m, m.side - 11, 0, m.side - 9, 5, 0);
                    setModules(m, 0, m.side - 11, 5, m.side - 9, 0);
                }),
         "版本信息纠错失败"},
        // Light from module 9 on to the bottom right: the square search around the missing
        // alignment pattern reaches the border before any dark pixel.
        {"no alignment pattern near the border",
         edited(2, [](auto& m) { setModules(m, 9, 9, m.side - 1, m.side - 1, 0); }),
         "Alignment Pattern finder exceeded out of image"},
        // An alignment pattern drawn in the corner: the grid's corner, six modules beyond it,
        // lies outside the picture.
        {"alignment pattern in the corner",
         edited(2,
                [](auto& m) {
                    setModules(m, 14, 14, m.side - 1, m.side - 1, 0);
                    drawRings(m, m.side - 4, m.side - 4, 2);
                }),
         "Sampling grid pointed out of image"},
        // Three finder patterns nine modules apart: too close for any version.
        {"finder patterns too close",
         edited(2,
                [](auto& m) {
                    setModules(m, 0, 0, m.side - 1, m.side - 1, 0);
                    drawRings(m, 3, 3, 3);
                    drawRings(m, 12, 3, 3);
                    drawRings(m, 3, 12, 3);
                }),
         "Finder Pattern distance gives no valid version"},
        {"empty picture", Raster(), "The picture has no pixels"},
        {"too wide to search", Raster(25000, 2),
         "The picture is too large to search (25000 pixels or more on a side)"},
    };
    for (Case& c : cases) {
        EXPECT_EQ(decodeMessage(std::move(c.picture)), c.message) << c.name;
    }
}

}  // namespace
}  // namespace glyphor
