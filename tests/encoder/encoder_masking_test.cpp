/*
 * Checks how a symbol is masked: the penalty rules, the format information, the mask itself and
 * the automatic choice among the eight patterns. The penalty functions work on a packed copy of
 * the matrix and are compared first with scores worked out for small drawings, then with a slow
 * module-by-module count on random matrices. The later tests drive the encoder step by step, where
 * modules hold flag bits, while a finished symbol holds only 0 and 1. That is why packing and the
 * reference both take a mask saying which bits mean dark.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "symbology/mask_pattern.h"
#include "encoder/mask_penalty.h"
#include "encoder/symbol_encoder.h"

namespace glyphor {
namespace {

// The penalty counted module by module, straight from its rules, to check the word-wise one.
struct ReferencePenalty {
    // Held by reference, so the matrix must outlive this object and later changes to it alter the
    // scores.
    const ModuleMatrix& m;
    int side;
    // A module counts as dark if any of these bits is set: 1 suits a finished matrix, DarkTest one
    // that still holds flags.
    std::uint8_t darkMask;

    // Everything outside the symbol counts as light. The finder-like rule depends on this, since
    // it looks up to four modules before a pattern and four after it.
    bool dark(int x, int y) const {
        if (x < 0 || y < 0 || x >= side || y >= side) {
            return false;
        }
        return (m[moduleIndex(x, y)] & darkMask) != 0;
    }
    // Module k of column i (columns) or row i (rows).
    bool line(bool columns, int i, int k) const { return columns ? dark(i, k) : dark(k, i); }

    int runs() const {
        int score = 0;
        for (bool columns : {true, false}) {
            for (int i = 0; i < side; ++i) {
                int k = 0;
                while (k < side) {
                    int end = k + 1;
                    while (end < side && line(columns, i, end) == line(columns, i, k)) {
                        ++end;
                    }
                    // A run of r modules of one colour scores r - 2 from a length of 5: 5 gives 3,
                    // 7 gives 5 and 21 gives 19. Shorter runs score nothing.
                    const int r = end - k;
                    if (k < side - 4 && r >= 5) {
                        score += r - 2;
                    }
                    // Scanning resumes at the first module of the other colour, so a long run is
                    // scored once and not again from each module inside it.
                    k = end;
                }
            }
        }
        return score;
    }
    int blocks() const {
        int score = 0;
        for (int x = 0; x + 1 < side; ++x) {
            for (int y = 0; y + 1 < side; ++y) {
                const bool c = dark(x, y);
                // Blocks may overlap, and each top-left corner is counted by itself: an area of 3
                // by 2 modules holds two blocks and scores 6.
                if (dark(x + 1, y) == c && dark(x, y + 1) == c && dark(x + 1, y + 1) == c) {
                    score += 3;
                }
            }
        }
        return score;
    }
    int finderLike() const {
        static const bool kPattern[7] = {true, false, true, true, true, false, true};
        int score = 0;
        for (bool columns : {true, false}) {
            for (int i = 0; i < side; ++i) {
                // The seven modules of the pattern must lie inside the symbol, but the light
                // modules around it may lie outside.
                for (int j = 0; j <= side - 7; ++j) {
                    bool match = true;
                    for (int k = 0; k < 7; ++k) {
                        match = match && line(columns, i, j + k) == kPattern[k];
                    }
                    // One light module is required directly on each side. The two tests below
                    // extend that to four light modules on at least one side. A pattern with four
                    // on both sides still scores 40 once.
                    match = match && !line(columns, i, j - 1) && !line(columns, i, j + 7);
                    const bool before = !line(columns, i, j - 2) && !line(columns, i, j - 3) &&
                                        !line(columns, i, j - 4);
                    const bool after = !line(columns, i, j + 8) && !line(columns, i, j + 9) &&
                                       !line(columns, i, j + 10);
                    if (match && (before || after)) {
                        score += 40;
                    }
                }
            }
        }
        return score;
    }
    int proportion() const {
        int light = 0;
        for (int x = 0; x < side; ++x) {
            for (int y = 0; y < side; ++y) {
                light += !dark(x, y);
            }
        }
        // The percentage is rounded down before the distance from 50 is taken, so the steps are
        // not symmetric. With 441 modules, 198 light ones give 44, a distance of 6 and 10 points,
        // while 220 give 49 and no points.
        const int p = 100 * light / (side * side);
        return 10 * (std::abs(50 - p) / 5);
    }
    int total() const { return runs() + blocks() + finderLike() + proportion(); }
};

PackedSymbol packed(const ModuleMatrix& m, int side, std::uint8_t darkMask = 1) {
    PackedSymbol p;
    packSymbol(m, side, darkMask, p);
    return p;
}

// A checkerboard has no runs, blocks or finder-like patterns; cases draw on it.
std::unique_ptr<ModuleMatrix> checkerboard(int side) {
    auto m = std::make_unique<ModuleMatrix>();
    m->fill(0);
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            (*m)[moduleIndex(x, y)] = (x + y) % 2 == 0;
        }
    }
    return m;
}

TEST(EncoderMaskingTest, PenaltyRuleExamples) {
    auto board = checkerboard(21);
    const PackedSymbol plain = packed(*board, 21);
    // The proportion rule adds nothing either: 220 of the 441 modules are light, which rounds down
    // to 49 percent.
    EXPECT_EQ(maskPenalty(plain), 0);

    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> flipped;  // modules to invert
        int runs, blocks, finderLike;
    };
    // Returns only the modules that are light on the board, since the cases invert what they list.
    // For column 10 from row 4 with a count of 5 that is rows 5 and 7; rows 4, 6 and 8 are dark
    // already.
    auto columnRun = [](int x, int from, int count) {
        std::vector<std::pair<int, int>> f;
        for (int y = from; y < from + count; ++y) {
            if ((x + y) % 2 == 1) {  // light on the board: make it dark
                f.emplace_back(x, y);
            }
        }
        return f;
    };
    // Row 8 of column 10 is dark on the board and would lengthen the run to rows 4 to 8, so it has
    // to be inverted as well.
    auto runOf4 = columnRun(10, 4, 4);
    runOf4.emplace_back(10, 8);  // end the run with a light module
    const Case cases[] = {
        // Column 10 of the board is dark on even rows; runs end on light odd rows.
        {"column of 21", columnRun(10, 0, 21), 19, 0, 0},
        {"run of 5", columnRun(10, 4, 5), 3, 0, 0},
        {"run of 4", runOf4, 0, 0, 0},
        {"run of 7", columnRun(10, 4, 7), 5, 0, 0},
        {"one 2x2 block", {{10, 11}, {11, 10}}, 0, 3, 0},
        // Row 11 becomes dark from column 9 to 13, a run of 5 as well.
        {"a 3x2 area, two blocks", {{10, 11}, {11, 10}, {12, 11}}, 3, 6, 0},
    };
    // The three rules are checked separately, so an error in one cannot be hidden by an opposite
    // error in another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = checkerboard(21);
        for (auto [x, y] : c.flipped) {
            (*m)[moduleIndex(x, y)] ^= 1;
        }
        const PackedSymbol p = packed(*m, 21);
        EXPECT_EQ(penaltyRuns(p), c.runs);
        EXPECT_EQ(penaltyBlocks(p), c.blocks);
        EXPECT_EQ(penaltyFinderLike(p), c.finderLike);
    }
}

TEST(EncoderMaskingTest, FinderLikePatternNeedsLightOnBothSides) {
    // Row 10 from column 0: light x4, dark, light, dark x3, light, dark, then the twelfth.
    for (bool twelfthLight : {false, true}) {
        auto m = std::make_unique<ModuleMatrix>();
        m->fill(0);
        const int row = 10;
        // Columns around row 10 alternate so that no column forms a pattern.
        for (int x = 0; x < 21; ++x) {
            for (int y = 0; y < 21; ++y) {
                (*m)[moduleIndex(x, y)] = (x + y) % 2;
            }
        }
        // The pattern fills columns 4 to 10, with four light modules before it. The strings first
        // differ at column 11: a single light module there completes the match, while a dark one
        // rules it out despite the four light modules on the other side.
        const char* cells = twelfthLight ? "LLLLDLDDDLDLDLDLDLDLD" : "LLLLDLDDDLDDLDLDLDLDL";
        for (int x = 0; x < 21; ++x) {
            (*m)[moduleIndex(x, row)] = cells[x] == 'D';
        }
        const PackedSymbol p = packed(*m, 21);
        EXPECT_EQ(penaltyFinderLike(p), twelfthLight ? 40 : 0);
        EXPECT_EQ(penaltyFinderLike(p), (ReferencePenalty{*m, 21, 1}.finderLike()));
    }

    // Rows and columns 2, 3 and 4 of each finder score through the outside of the symbol
    // and the separator: 3 finders x 6 lines x 40.
    auto e = std::make_unique<SymbolEncoder>();
    // Only the function patterns are placed, so the remaining modules stay zero and count as
    // light. Dark is read from the FunctionDark flag because the modules have not yet been reduced
    // to 0 and 1.
    e->version = 1;
    e->side = 21;
    e->modules.fill(0);
    e->placeFunctionPatterns();
    EXPECT_EQ(penaltyFinderLike(packed(e->modules, 21, SymbolEncoder::FunctionDark)), 720);
}

TEST(EncoderMaskingTest, ProportionOfLightModules) {
    // The pairs are light modules and points, chosen around the steps: 198 gives 44 percent, 199
    // gives 45 and 243 gives 55, each worth 10. All dark or all light is 50 away from the middle
    // and gives 100.
    const std::pair<int, int> cases[] = {{198, 10},  {221, 0}, {243, 10}, {0, 100},
                                         {441, 100}, {220, 0}, {199, 10}};
    for (auto [light, points] : cases) {
        ModuleMatrix m{};
        int k = 0;
        for (int x = 0; x < 21; ++x) {
            for (int y = 0; y < 21; ++y, ++k) {
                // The first modules in scan order are made light. Their arrangement does not
                // matter, because this rule only counts them.
                m[moduleIndex(x, y)] = k >= light;
            }
        }
        EXPECT_EQ(penaltyProportion(packed(m, 21)), points) << light << " light";
    }
}

TEST(EncoderMaskingTest, WordWisePenaltyMatchesTheRules) {
    std::mt19937 random(2024);
    for (int side : {21, 25, 53, 57, 117, 121, 177}) {
        for (int density : {50, 20, 80}) {
            auto m = std::make_unique<ModuleMatrix>();
            m->fill(0);
            std::uniform_int_distribution<int> percent(0, 99);
            // Both module values are non-zero, so whether a module is dark has to come from the
            // DarkTest bits and not from a comparison with zero. The uneven densities make long
            // runs and single-colour blocks more frequent than an even mix does.
            for (int x = 0; x < side; ++x) {
                for (int y = 0; y < side; ++y) {
                    (*m)[moduleIndex(x, y)] = percent(random) < density ? 0x11 : 0x02;
                }
            }
            SCOPED_TRACE(testing::Message() << "side " << side << " density " << density);
            const ReferencePenalty ref{*m, side, SymbolEncoder::DarkTest};
            const PackedSymbol p = packed(*m, side, SymbolEncoder::DarkTest);
            EXPECT_EQ(penaltyRuns(p), ref.runs());
            EXPECT_EQ(penaltyBlocks(p), ref.blocks());
            EXPECT_EQ(penaltyFinderLike(p), ref.finderLike());
            EXPECT_EQ(penaltyProportion(p), ref.proportion());
        }
    }
}

// Collects the 15 format bits, bit k into position k, from one of the two copies. Copy 0 runs down
// column 8 and then left along row 8 around the top-left finder. Copy 1 starts at the right end of
// row 8 and continues in the lowest seven modules of column 8. It needs a finished symbol, where
// bit 0 of a module is its colour.
std::uint32_t readFormat(const SymbolEncoder& e, int copy) {
    const int s = e.side;
    std::uint32_t code = 0;
    for (int k = 0; k < 15; ++k) {
        int x, y;
        if (copy == 0) {
            // Both coordinates step over the timing patterns in row 6 and column 6: bit 5 is at
            // (8, 5), bit 6 at (8, 7), bit 8 at (7, 8) and bit 9 at (5, 8).
            x = k <= 7 ? 8 : (k == 8 ? 7 : 14 - k);
            y = k <= 5 ? k : (k <= 7 ? k + 1 : 8);
        } else {
            x = k <= 7 ? s - 1 - k : 8;
            y = k <= 7 ? 8 : s - 15 + k;
        }
        code |= static_cast<std::uint32_t>(e.modules[moduleIndex(x, y)] & 1) << k;
    }
    return code;
}

TEST(EncoderMaskingTest, FormatInformationInBothCopies) {
    struct Case {
        int ecLevel, pattern;
        std::uint32_t code;
    };
    const Case cases[] = {{0, 0, 0x77C4}, {1, 0, 0x5412}, {3, 7, 0x083B}, {2, 4, 0x24B4}};
    for (const Case& c : cases) {
        for (int version : {1, 9}) {
            auto e = std::make_unique<SymbolEncoder>();
            ASSERT_TRUE(e->encode(c.ecLevel, version, false, c.pattern, "FORMAT"));
            EXPECT_EQ(e->maskPattern, c.pattern);  // a chosen pattern is kept
            EXPECT_EQ(readFormat(*e, 0), c.code) << c.ecLevel << "/" << c.pattern;
            EXPECT_EQ(readFormat(*e, 1), c.code) << c.ecLevel << "/" << c.pattern;
            // This module next to the second copy is dark whatever the level and the pattern, and
            // is not one of the 15 bits.
            EXPECT_EQ(e->modules[moduleIndex(8, e->side - 8)], 1);
        }
    }
    for (int level = 0; level < 4; ++level) {
        for (int pattern = 0; pattern < 8; ++pattern) {
            auto e = std::make_unique<SymbolEncoder>();
            ASSERT_TRUE(e->encode(level, 2, false, pattern, "x"));
            // The level number is not what the symbol stores: it is mapped to a two-bit indicator
            // that goes above the three pattern bits. The result selects the code, which is then
            // combined with the fixed format mask.
            const std::uint32_t f = (formatLevelIndicator[level] << 3) | pattern;
            EXPECT_EQ(readFormat(*e, 0), formatInfoCodes[f] ^ formatMask);
        }
    }
}

// The symbol as placeCodewords leaves it, before any mask.
std::unique_ptr<SymbolEncoder> unmasked(int ecLevel, int version, const std::string& text) {
    // encode runs first to produce the final codewords. The matrix is then cleared and rebuilt
    // without a mask, which leaves flag bits in the modules. EXPECT_TRUE is used because a fatal
    // assertion cannot return from a function that has a result.
    auto e = std::make_unique<SymbolEncoder>();
    EXPECT_TRUE(e->encode(ecLevel, version, false, 0, text));
    e->modules.fill(0);
    e->placeFunctionPatterns();
    e->placeCodewords();
    return e;
}

TEST(EncoderMaskingTest, MasksInvertDataModulesOnlyAndCanBeRepeated) {
    auto e = unmasked(1, 3, "mask me");
    const ModuleMatrix before = e->modules;
    for (int first = 0; first < 8; ++first) {
        // Two different masks are applied in a row without a reset. The result must be that of the
        // second alone, so a mask has to be computed from the stored data bit and not from the
        // previous masked value.
        for (int pattern : {first, (first + 3) % 8}) {
            e->applyMask(pattern);
        }
        const int pattern = (first + 3) % 8;
        for (int x = 0; x < e->side; ++x) {
            for (int y = 0; y < e->side; ++y) {
                const std::uint8_t was = before[moduleIndex(x, y)];
                const std::uint8_t now = e->modules[moduleIndex(x, y)];
                if (was & SymbolEncoder::FunctionModule) {
                    ASSERT_EQ(now, was);
                } else {
                    // The data bit must stay as it was, and the masked bit is its inverse wherever
                    // the condition holds. maskCondition takes the row first, so y comes before x.
                    const bool bit = was & SymbolEncoder::DataBit;
                    ASSERT_EQ(now & SymbolEncoder::DataBit, was & SymbolEncoder::DataBit);
                    ASSERT_EQ((now & SymbolEncoder::MaskedBit) != 0,
                              bit != maskCondition(pattern, y, x))
                        << "pattern " << pattern << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(EncoderMaskingTest, AutomaticMaskHasTheLowestPenaltyLowestNumberOnTies) {
    struct Case {
        int ecLevel, version;
        std::string text;
    };
    const Case cases[] = {
        {0, 1, "T46"},   // patterns 0 and 7 tie for the lowest penalty
        {0, 1, "T233"},  // patterns 4 and 7 tie
        {1, 2, "https://example.com/"},
        {2, 7, "The quick brown fox jumps over the lazy dog"},
        {3, 14, std::string(150, 'Z')},
        {0, 40, std::string(2000, 'w')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        auto e = unmasked(c.ecLevel, c.version, c.text);
        std::array<int, 8> fast{};
        // This must run on the unmasked symbol, before the loop below changes it. It returns all
        // eight scores at once, and they must equal those found by really applying each mask.
        e->scoreMasks(fast);
        std::array<int, 8> literal{};
        for (int p = 0; p < 8; ++p) {
            e->applyMask(p);
            // The format information depends on the pattern and its modules count towards the
            // penalty, so it has to be in place before the score is taken.
            e->placeFormatInformation(p);
            literal[p] = e->penaltyScore();
            EXPECT_EQ(literal[p],
                      (ReferencePenalty{e->modules, e->side, SymbolEncoder::DarkTest}.total()))
                << "pattern " << p;
        }
        EXPECT_EQ(fast, literal);
        // min_element returns the first of equal values, which is the rule expected of the
        // encoder: the lowest pattern number wins a tie.
        const int best =
            static_cast<int>(std::min_element(literal.begin(), literal.end()) - literal.begin());
        // Makes sure these two texts still produce a tie; without one the tie rule would go
        // untested.
        if (c.text == "T46" || c.text == "T233") {
            EXPECT_EQ(std::count(literal.begin(), literal.end(), literal[best]), 2);
        }
        auto chosen = std::make_unique<SymbolEncoder>();
        ASSERT_TRUE(chosen->encode(c.ecLevel, c.version, false, -1, c.text));
        EXPECT_EQ(chosen->maskPattern, best);
        // Asking for the winning pattern by number must give the same matrix as the automatic
        // choice, so nothing from scoring the other patterns may remain in the symbol.
        auto fixed = std::make_unique<SymbolEncoder>();
        ASSERT_TRUE(fixed->encode(c.ecLevel, c.version, false, best, c.text));
        EXPECT_EQ(chosen->modules, fixed->modules);
    }
}

}  // namespace
}  // namespace glyphor
