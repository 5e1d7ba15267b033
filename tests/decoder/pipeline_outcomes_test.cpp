// The picture pipeline alone (decode --fast) gives every corpus picture and every shared
// photograph, at four quarter turns, exactly the outcome recorded in
// tests/data/pipeline_outcomes.txt: the same text, version, level, mask, modules and corners,
// or the same stage and message. Its speed work must never change what it reads.
//
// With GLYPHOR_PIPELINE_OUTCOMES_WRITE set to a path, the outcomes are written there instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "image/grey_image.h"
#include "reader/symbol_reader.h"
#include "support/corpus_cases.h"
#include "support/micro_corpus_cases.h"
#include "support/photographs.h"

namespace glyphor {
namespace {

std::uint64_t digestOf(const std::string& bytes) {
    std::uint64_t h = 1469598103934665603ULL;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

// What the pipeline made of one picture, as one line's last two fields: a short summary and
// a digest of everything. Corners to a millionth of a pixel, which a compiler's contraction of
// floating-point operations does not reach.
std::string outcomeOf(const test::GreyPicture& picture) {
    const GreyImage grey =
        GreyImage::over(picture.pixels.data(), picture.width, picture.height, picture.width);
    std::string summary;
    std::string whole;
    try {
        const SymbolReading r = readSymbolFast(grey);
        summary = "read version " + std::to_string(r.version);
        whole = r.text + "|" + std::to_string(r.version) + " " + std::to_string(r.ecLevel) + " " +
                std::to_string(r.maskPattern) + " " + std::to_string(r.side) + " " +
                std::to_string(r.width) + " " + std::to_string(r.height) + " " +
                std::to_string(static_cast<int>(r.symbology)) + "|";
        for (int v = 0; v < r.height; ++v) {
            for (int u = 0; u < r.width; ++u) {
                whole += r.modules[moduleIndex(u, v)] ? '1' : '0';
            }
        }
        for (const PicturePoint& p : r.corners) {
            char corner[64];
            std::snprintf(corner, sizeof corner, "|%.6f %.6f", p.x, p.y);
            whole += corner;
        }
    } catch (const DecodeError& e) {
        summary = "stage " + std::to_string(static_cast<int>(e.stage())) + ": " + e.what();
        whole = summary;
    }
    char digest[24];
    std::snprintf(digest, sizeof digest, "%016llx",
                  static_cast<unsigned long long>(digestOf(whole)));
    return summary + "|" + digest;
}

struct Picture {
    std::string key;  // category and index, or photograph and turns
    test::GreyPicture picture;
};

// Every picture: the corpus's (each eighth under the sanitizers) and the photographs'.
template <typename Visit>
void forEachPicture(Visit visit) {
    std::vector<test::CorpusCategory> categories = test::corpusCategories(QRENCODE);
    if (!std::string(ZINT).empty()) {
        for (test::CorpusCategory& c : test::microCorpusCategories(QRENCODE, ZINT)) {
            categories.push_back(std::move(c));
        }
    }
    for (const test::CorpusCategory& category : categories) {
        for (int i = 0; i < category.size; i += test::kCorpusSampleStep) {
            visit(category.name + " " + std::to_string(i), category.make(i).picture);
        }
    }
    const std::string folder = test::photographFolder();
    if (folder.empty()) {
        return;
    }
    int n = 0;
    for (const test::Photograph& p : test::loadPhotographs(folder)) {
        if (n++ % test::kCorpusSampleStep != 0) {
            continue;
        }
        for (int turns = 0; turns < 4; ++turns) {
            visit("photograph " + p.name + " " + std::to_string(turns),
                  test::turned(p.picture, turns));
        }
    }
}

TEST(PipelineOutcomesTest, EveryPictureAsRecorded) {
    if (const char* path = std::getenv("GLYPHOR_PIPELINE_OUTCOMES_WRITE")) {
        std::ofstream out(path);
        forEachPicture([&](const std::string& key, const test::GreyPicture& picture) {
            out << key << "|" << outcomeOf(picture) << "\n";
        });
        ASSERT_TRUE(out.good()) << path;
        return;
    }
    std::ifstream in(GLYPHOR_TEST_DATA_DIR "/pipeline_outcomes.txt");
    ASSERT_TRUE(in.good());
    std::map<std::string, std::string> recorded;
    for (std::string line; std::getline(in, line);) {
        const std::size_t bar = line.find('|');
        ASSERT_NE(bar, std::string::npos) << line;
        recorded[line.substr(0, bar)] = line.substr(bar + 1);
    }
    // Pictures added to the corpus after the record have none; every recorded one that is made
    // must match.
    int compared = 0;
    forEachPicture([&](const std::string& key, const test::GreyPicture& picture) {
        const auto it = recorded.find(key);
        if (it == recorded.end()) {
            return;
        }
        ++compared;
        EXPECT_EQ(outcomeOf(picture), it->second) << key;
    });
    std::printf("%d pictures compared with their recorded outcome\n", compared);
    // The corpus alone, when the photographs are not there.
    EXPECT_GE(compared, 500 / test::kCorpusSampleStep);
}

}  // namespace
}  // namespace glyphor
