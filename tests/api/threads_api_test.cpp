// Several threads making, drawing, writing and reading at once, through the shared library as
// a program uses it. Run by the sanitizer build too, where a race that corrupts memory shows;
// under ThreadSanitizer, run it with TSAN_OPTIONS=suppressions=tests/tsan.supp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <glyphor/glyphor.h>

#include "support/process.h"

namespace {

using testing::AnyOfArray;

constexpr int kThreads = 6;
constexpr int kRounds = 3;

// What one thread alone makes of one set of options: every other thread must get the same.
struct Job {
    glyphor::MakeOptions make;
    glyphor::Symbol symbol;
    std::vector<std::uint8_t> png;
    std::vector<std::uint8_t> grey;  // the symbol at 3 pixels per module with its quiet zone
    int side = 0;
    std::string text;  // as read back
};

std::vector<std::uint8_t> greyPixels(const glyphor::Symbol& s, int& side) {
    constexpr int scale = 3;
    side = (s.side() + 8) * scale;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side, 255);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int mx = x / scale - 4, my = y / scale - 4;
            if (mx >= 0 && my >= 0 && mx < s.side() && my < s.side() && s.dark(mx, my)) {
                pixels[static_cast<std::size_t>(y) * side + x] = 0;
            }
        }
    }
    return pixels;
}

// Each job takes a different way through the encoder and the text conversions.
std::vector<Job> jobs() {
    std::vector<Job> out;
    const auto add = [&out](std::string text, glyphor::Level level, auto&& setUp) {
        Job j;
        j.make.setText(std::move(text));
        j.make.setLevel(level);
        setUp(j.make);
        j.symbol = glyphor::makeSymbol(j.make);
        j.png = glyphor::renderFile(j.symbol, glyphor::FileType::Png, {});
        j.grey = greyPixels(j.symbol, j.side);
        j.text = glyphor::readSymbols(j.grey.data(), j.side, j.side, 1).at(0).text();
        out.push_back(std::move(j));
    };
    add("0123456789012345678901234567890", glyphor::Level::H, [](glyphor::MakeOptions&) {});
    add("HELLO THREADS $%*+-./:", glyphor::Level::Q, [](glyphor::MakeOptions&) {});
    add("线程安全的中文文本", glyphor::Level::M,
        [](glyphor::MakeOptions& m) { m.setCharset(glyphor::Charset::Ansi); });
    add("汉字模式的文本", glyphor::Level::L, [](glyphor::MakeOptions& m) { m.setHanzi(true); });
    add("漢字とかな", glyphor::Level::M, [](glyphor::MakeOptions& m) { m.setKanji(true); });
    add("UTF-8 with ECI: ünïcödé", glyphor::Level::L,
        [](glyphor::MakeOptions& m) { m.setEci(26); });
    add(std::string(600, 'x'), glyphor::Level::M, [](glyphor::MakeOptions& m) { m.setMask(5); });
    return out;
}

std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const glyphor::Error& e) {
        return e.what();
    }
    return "no error";
}

TEST(ThreadsApiTest, CallsAtOnceGetWhatOneThreadAloneGets) {
    glyphor::test::TempDir dir;
    const std::vector<Job> all = jobs();
    std::vector<std::string> texts;
    for (const Job& j : all) {
        texts.push_back(j.text);
    }
    glyphor::MakeOptions tooLong;
    tooLong.setText(std::string(3000, 'x'));
    tooLong.setVersion(5);
    tooLong.setAutoExtend(false);
    const std::string tooLongError = errorOf([&] { glyphor::makeSymbol(tooLong); });
    const std::vector<std::uint8_t> blank(100 * 100, 255);
    const auto blankReading = [&] {
        const glyphor::Readings r = glyphor::readSymbols(blank.data(), 100, 100, 1);
        return r.empty() ? r.failureMessage() : std::string("read");
    };
    const std::string blankError = blankReading();
    // Every thread writes this one file and reads it back while the others replace it.
    const std::string shared = dir.file("shared.png");
    glyphor::writeFile(shared, all.front().symbol, glyphor::FileType::Png, {});

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string own = dir.file("own" + std::to_string(t) + ".png");
            for (int round = 0; round < kRounds; ++round) {
                for (std::size_t k = 0; k < all.size(); ++k) {
                    // Each thread starts elsewhere, so different jobs run side by side.
                    const Job& j = all[(k + t) % all.size()];
                    const glyphor::Symbol s = glyphor::makeSymbol(j.make);
                    EXPECT_EQ(s.modules(), j.symbol.modules()) << j.make.text();
                    EXPECT_EQ(glyphor::renderFile(s, glyphor::FileType::Png, {}), j.png);
                    // The same pixels, read by every thread at once.
                    EXPECT_EQ(glyphor::readSymbols(j.grey.data(), j.side, j.side, 1).at(0).text(),
                              j.text);
                    glyphor::writeFile(own, s, glyphor::FileType::Png, {});
                    EXPECT_EQ(glyphor::readSymbols(own).at(0).text(), j.text);
                    glyphor::writeFile(shared, s, glyphor::FileType::Png, {});
                    EXPECT_THAT(glyphor::readSymbols(shared).at(0).text(), AnyOfArray(texts));
                }
                EXPECT_EQ(errorOf([&] { glyphor::makeSymbol(tooLong); }), tooLongError);
                EXPECT_EQ(blankReading(), blankError);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_THAT(glyphor::readSymbols(shared).at(0).text(), AnyOfArray(texts));
}

}  // namespace
