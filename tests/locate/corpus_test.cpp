// The reading corpus: every generated picture read by Glyphor, zbar and zxing-cpp in the same
// run (each peer only where it reads the symbology: zbar QR Code, zxing-cpp QR Code and Micro
// QR), with a table per category. Glyphor must never return a text other than the one stored,
// must read at least as many pictures in each category as it does now, and must read every
// picture its picture pipeline alone reads, to the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "glyphor/error.h"
#include "glyphor/reading.h"
#include "reader/symbol_reader.h"
#include "support/corpus_cases.h"
#include "support/micro_corpus_cases.h"
#include "support/peer_libraries.h"
#include "support/photographs.h"

namespace glyphor {
namespace {

// How many pictures of each whole category Glyphor reads at least.
const std::map<std::string, int> kLeastRead = {
    {"rotation", 72},
    {"perspective", 30},
    {"1 px/module nearest", 8},
    {"1 px/module area", 4},
    {"1.5 px/module nearest", 8},
    {"1.5 px/module area", 8},
    {"2 px/module nearest", 8},
    {"2 px/module area", 8},
    {"2.5 px/module nearest", 8},
    {"2.5 px/module area", 8},
    {"3 px/module nearest", 8},
    {"3 px/module area", 8},
    {"blur", 20},
    {"gaussian noise", 27},
    {"salt and pepper", 24},
    {"uneven light", 24},
    {"low contrast", 24},
    {"light on dark", 24},
    {"mirrored", 24},
    {"quiet zone 1", 24},
    {"small in clutter", 12},
    {"cylinder", 9},
    {"jpeg quality 10", 24},
    {"logo level H", 17},
    {"round dots", 15},
    {"photo-like", 24},
    {"no symbol", 0},
    {"close and tilted", 15},
    {"cut quiet zone", 16},
    {"low-resolution scan", 15},
    {"curved in dim light", 11},
    {"sheared", 8},
    {"Micro QR small modules", 7},
    {"Micro QR turned", 8},
    {"Micro QR perspective", 7},
    {"Micro QR noise", 8},
    {"Micro QR blur", 7},
    {"rMQR small modules", 7},
    {"rMQR turned", 8},
    {"rMQR perspective", 8},
    {"rMQR noise", 8},
    {"rMQR blur", 8},
};

// Reads with the whole reader, or with the picture pipeline alone.
std::optional<std::string> glyphorRead(const test::GreyPicture& picture, bool fast = false) {
    try {
        GreyImage grey = greyFromPixels(picture.pixels.data(), picture.width, picture.height, 1);
        return (fast ? readSymbolFast(std::move(grey)) : readSymbol(std::move(grey))).text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

struct Tally {
    int read = 0;
    int wrong = 0;

    // True when the reader returned a text other than the stored one.
    bool add(const std::optional<std::string>& got, const std::string& stored) {
        if (!got) {
            return false;
        }
        if (*got != stored) {
            ++wrong;
            return true;
        }
        ++read;
        return false;
    }
};

// With GLYPHOR_CORPUS_DUMP set to a folder, the pictures Glyphor does not read are written
// there as PGM files, for looking at.
void dumpUnread(const test::CorpusPicture& p, const std::string& category, int index) {
    const char* folder = std::getenv("GLYPHOR_CORPUS_DUMP");
    if (!folder) {
        return;
    }
    std::string name = category + "-" + std::to_string(index);
    for (char& c : name) {
        if (c == ' ' || c == '/') {
            c = '_';
        }
    }
    std::ofstream out(std::string(folder) + "/" + name + ".pgm", std::ios::binary);
    out << "P5\n# " << p.label << "\n" << p.picture.width << " " << p.picture.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(p.picture.pixels.data()),
              static_cast<std::streamsize>(p.picture.pixels.size()));
}

// A peer's count, or "-" where it does not read the symbology.
std::string peerCount(bool reads, int count) {
    return reads ? std::to_string(count) : "-";
}

TEST(CorpusTest, EveryCategoryReadAtItsLevelWithoutWrongText) {
    std::vector<test::CorpusCategory> categories = test::corpusCategories(QRENCODE);
    for (test::CorpusCategory& c : test::microCorpusCategories(QRENCODE, ZINT)) {
        categories.push_back(std::move(c));
    }
    std::printf(
        "| Category | Pictures | Glyphor | pipeline alone | zbar | zxing-cpp | Wrong texts "
        "(G/zb/zx) |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    Tally totalGlyphor, totalFast, totalZbar, totalZxing;
    int totalPictures = 0;
    for (const test::CorpusCategory& category : categories) {
        Tally glyphor, fast, zbar, zxing;
        int pictures = 0;
        const bool zbarReads = category.symbology == Symbology::QrCode;
        const bool zxingReads = category.symbology != Symbology::Rmqr;
        const ZXing::BarcodeFormats zxingFormat = category.symbology == Symbology::MicroQr
                                                      ? ZXing::BarcodeFormat::MicroQRCode
                                                      : ZXing::BarcodeFormat::QRCode;
        for (int i = 0; i < category.size; i += test::kCorpusSampleStep) {
            const test::CorpusPicture p = category.make(i);
            ASSERT_TRUE(!p.text.empty() || category.name == "no symbol")
                << category.name << " " << i << ": no symbol made";
            ++pictures;
            const std::optional<std::string> ours = glyphorRead(p.picture);
            EXPECT_FALSE(glyphor.add(ours, p.text))
                << category.name << " " << i << " (" << p.label << "): Glyphor read a wrong text";
            // What the picture pipeline reads, the whole reader reads the same.
            const std::optional<std::string> pipeline = glyphorRead(p.picture, true);
            EXPECT_FALSE(fast.add(pipeline, p.text)) << category.name << " " << i << " (" << p.label
                                                     << "): the pipeline read a wrong text";
            if (pipeline) {
                EXPECT_EQ(ours, pipeline) << category.name << " " << i << " (" << p.label << ")";
            }
            if (zbarReads) {
                zbar.add(test::zbarRead(p.picture), p.text);
            }
            if (zxingReads) {
                zxing.add(test::zxingReadFormats(p.picture, zxingFormat), p.text);
            }
            if (!ours) {
                dumpUnread(p, category.name, i);
            }
        }
        std::printf("| %s | %d | %d | %d | %s | %s | %d/%s/%s |\n", category.name.c_str(), pictures,
                    glyphor.read, fast.read, peerCount(zbarReads, zbar.read).c_str(),
                    peerCount(zxingReads, zxing.read).c_str(), glyphor.wrong,
                    peerCount(zbarReads, zbar.wrong).c_str(),
                    peerCount(zxingReads, zxing.wrong).c_str());
        totalPictures += pictures;
        for (auto [total, one] : {std::pair{&totalGlyphor, &glyphor},
                                  {&totalFast, &fast},
                                  {&totalZbar, &zbar},
                                  {&totalZxing, &zxing}}) {
            total->read += one->read;
            total->wrong += one->wrong;
        }
        // A sample reads at least what the whole category reads, less the pictures left out.
        const auto least = kLeastRead.find(category.name);
        if (least == kLeastRead.end()) {
            ADD_FAILURE() << category.name << " has no least count";
        } else {
            EXPECT_GE(glyphor.read, least->second - (category.size - pictures)) << category.name;
        }
    }
    std::printf("| all | %d | %d | %d | %d | %d | %d/%d/%d |\n", totalPictures, totalGlyphor.read,
                totalFast.read, totalZbar.read, totalZxing.read, totalGlyphor.wrong,
                totalZbar.wrong, totalZxing.wrong);
    std::fflush(stdout);
    EXPECT_EQ(categories.size(), kLeastRead.size()) << "a least count names no category";
}

// How many of the shared photographs, each at four rotations, Glyphor reads at least.
constexpr int kLeastPhotographsRead = 244;

std::optional<std::string> glyphorData(const test::GreyPicture& p) {
    try {
        const Readings r = readSymbols(p.pixels.data(), p.width, p.height, 1);
        if (r.empty()) {
            return std::nullopt;
        }
        return r.front().data();
    } catch (const Error&) {
        return std::nullopt;
    }
}

// A text that is not the written one is wrong unless a peer read the same bytes from the same
// photograph at some rotation: a few pictures hold a second symbol.
TEST(CorpusTest, PhotographsAtFourRotationsReadAtTheirLevelWithoutWrongText) {
    const std::string folder = test::photographFolder();
    if (folder.empty()) {
        GTEST_SKIP() << "the shared photographs (../shared/realworld-dev beside the source tree) "
                        "are not there";
    }
    const std::vector<test::Photograph> photographs = test::loadPhotographs(folder);
    ASSERT_FALSE(photographs.empty()) << folder << " holds no photograph with its text";
    struct Counts {
        int ours = 0, zbar = 0, zxing = 0, either = 0, oursOnly = 0, theirsOnly = 0;
    };
    std::array<Counts, 4> counts{};
    std::string missed;
    for (const test::Photograph& p : photographs) {
        std::array<std::optional<std::string>, 4> got;
        std::vector<std::string> peerTexts;
        std::array<bool, 4> peerRight{};
        auto right = [&](const std::optional<std::string>& t) {
            return t && test::sameText(*t, p.text);
        };
        for (int turns = 0; turns < 4; ++turns) {
            const test::GreyPicture picture = test::turned(p.picture, turns);
            got[turns] = glyphorData(picture);
            const std::optional<std::string> zb = test::zbarRead(picture);
            const std::optional<std::string> zx = test::zxingRead(picture);
            for (const auto& t : {zb, zx}) {
                if (t) {
                    peerTexts.push_back(*t);
                }
            }
            Counts& c = counts[turns];
            peerRight[turns] = right(zb) || right(zx);
            c.zbar += right(zb);
            c.zxing += right(zx);
            c.either += peerRight[turns];
        }
        for (int turns = 0; turns < 4; ++turns) {
            const bool ours = right(got[turns]);
            if (got[turns] && !ours) {
                EXPECT_NE(std::find(peerTexts.begin(), peerTexts.end(), *got[turns]),
                          peerTexts.end())
                    << p.name << " at " << 90 * turns << " degrees: Glyphor read a wrong text";
            }
            Counts& c = counts[turns];
            c.ours += ours;
            c.oursOnly += ours && !peerRight[turns];
            c.theirsOnly += peerRight[turns] && !ours;
            if (peerRight[turns] && !ours) {
                missed += " " + p.name + " at " + std::to_string(90 * turns) + ";";
            }
        }
    }
    std::printf(
        "| Rotation | Pictures | Glyphor | zbar | zxing-cpp | either peer | Glyphor, not "
        "a peer | a peer, not Glyphor |\n|---|---|---|---|---|---|---|---|\n");
    int total = 0;
    for (int turns = 0; turns < 4; ++turns) {
        const Counts& c = counts[turns];
        std::printf("| %d degrees | %zu | %d | %d | %d | %d | %d | %d |\n", 90 * turns,
                    photographs.size(), c.ours, c.zbar, c.zxing, c.either, c.oursOnly,
                    c.theirsOnly);
        total += c.ours;
    }
    std::printf("Read by a peer, not by Glyphor:%s\n", missed.c_str());
    std::fflush(stdout);
    EXPECT_GE(total, kLeastPhotographsRead);
}

}  // namespace
}  // namespace glyphor
