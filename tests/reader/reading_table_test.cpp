// One reading whichever path reads a symbol: the same text, ECI, symbology identifier,
// charset and structured-append fields upright, turned, in perspective and through every
// symbol's search; against zxing-cpp where it knows the mode.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glyphor/glyphor.h>

#include "image/png_file_writer.h"
#include "support/grey_picture.h"
#include "support/made_symbols.h"
#include "support/peer_libraries.h"
#include "support/picture_generator.h"
#include "support/process.h"

namespace glyphor {
namespace {

// FNC1 in second position has no making option: application indicator 37 and the bytes
// "ab12".
test::MatrixSymbol fnc1SecondSymbol() {
    // Each pair is a value and its width in bits: 9 is the mode indicator for FNC1 in second
    // position, 37 the application indicator, then mode 4 (bytes) with a count of 4, the four
    // characters, and a four-bit terminator. The indicator's digits lead the expected text, giving
    // "37ab12".
    return test::symbolOfBits(
        2, 1, {{9, 4}, {37, 8}, {4, 4}, {4, 8}, {'a', 8}, {'b', 8}, {'1', 8}, {'2', 8}, {0, 4}});
}

// What a reading should give. An eci of -1 means the symbol names none, a saIndex of -1 means it
// belongs to no set, and an empty text means the text is not checked against the table.
// zxingKnowsIt is false where the peer cannot be compared.
struct Case {
    const char* name;
    test::MatrixSymbol symbol;
    std::string text;
    int eci;
    std::string identifier;
    std::string charsetName;
    int saIndex = -1;
    bool zxingKnowsIt = true;
};

// The plain function pointer accepts lambdas without captures, which lets each row of the table
// state just the options that differ. The text is set first, then the options.
MakeOptions withText(std::string text, void (*set)(MakeOptions&)) {
    MakeOptions o;
    o.setText(std::move(text));
    set(o);
    return o;
}

std::vector<Case> cases() {
    MakeOptions set =
        withText("Teil eins, zwei und drei: äöü ß", [](MakeOptions& o) { o.setEci(3); });
    // The identifiers follow from the options: ]Q1 without an ECI, ]Q2 with one, ]Q3 for GS1 and
    // ]Q5 for FNC1 in second position. The GS1 literal is broken after \x1d because the hex escape
    // would otherwise swallow the digits that follow. The last row is the second of three parts,
    // index 1; its text is left empty because it depends on where the set is split.
    std::vector<Case> c = {
        {"code page 936",
         test::matrixOf(makeSymbol(
             withText("中文 shared", [](MakeOptions& o) { o.setCharset(Charset::Ansi); }))),
         "中文 shared", -1, "]Q1", "gb18030"},
        {"ECI 3",
         test::matrixOf(makeSymbol(withText("café ÿ", [](MakeOptions& o) { o.setEci(3); }))),
         "café ÿ", 3, "]Q2", "iso-8859-1"},
        {"ECI 7",
         test::matrixOf(makeSymbol(withText("Привет мир", [](MakeOptions& o) { o.setEci(7); }))),
         "Привет мир", 7, "]Q2", "iso-8859-5"},
        {"ECI 20",
         test::matrixOf(makeSymbol(withText("日本語 ｶﾅ", [](MakeOptions& o) { o.setEci(20); }))),
         "日本語 ｶﾅ", 20, "]Q2", "shift_jis"},
        {"ECI 26",
         test::matrixOf(makeSymbol(withText("中文 ✓ é", [](MakeOptions& o) { o.setEci(26); }))),
         "中文 ✓ é", 26, "]Q2", "utf-8"},
        {"Kanji",
         test::matrixOf(
             makeSymbol(withText("日本語の漢字", [](MakeOptions& o) { o.setKanji(true); }))),
         "日本語の漢字", -1, "]Q1", "shift_jis"},
        {"Hanzi",
         test::matrixOf(makeSymbol(withText("中文汉字", [](MakeOptions& o) { o.setHanzi(true); }))),
         "中文汉字", -1, "]Q1", "gb18030", -1, false},
        {"GS1",
         test::matrixOf(makeSymbol(withText("0103453120000011\x1d"
                                            "10ABC",
                                            [](MakeOptions& o) { o.setGs1(true); }))),
         "0103453120000011\x1d"
         "10ABC",
         -1, "]Q3", "utf-8"},
        {"FNC1 second", fnc1SecondSymbol(), "37ab12", -1, "]Q5", "utf-8"},
        {"structured-append part", test::matrixOf(makeSymbolSet(set, 3)[1]), "", 3, "]Q2",
         "iso-8859-1", 1},
    };
    return c;
}

struct View {
    const char* name;
    test::View view;
    bool all;
};

// Three poses, each read once as a single symbol and once through the search for every symbol,
// make six views.
std::vector<View> views() {
    test::View upright;
    test::View turned;
    turned.degrees = 30;
    test::View perspective;
    perspective.cornerShifts = {test::PicturePoint{0.06, 0.04}, test::PicturePoint{-0.05, 0.07},
                                test::PicturePoint{0, 0}, test::PicturePoint{0.07, -0.05}};
    return {{"upright", upright, false},
            {"turned 30 degrees", turned, false},
            {"in perspective", perspective, false},
            {"upright, every symbol", upright, true},
            {"turned, every symbol", turned, true},
            {"in perspective, every symbol", perspective, true}};
}

// Failures are not asked for, so a symbol that cannot be read adds no entry to the result.
std::vector<ReadResult> readView(const test::GreyPicture& p, bool all) {
    ReadOptions o;
    o.setAll(all);
    return readSymbols(p.pixels.data(), p.width, p.height, 1, o);
}

// The upright reading is checked against the table and then serves as the reference for all six
// views. This way even values the table leaves out, such as the raw bytes and the
// structured-append count and parity, must agree between paths.
TEST(ReadingTable, SameReadingOnEveryPath) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        test::View upright;
        upright.moduleSize = 5;
        const test::GreyPicture straight = test::viewPicture(c.symbol, upright);
        const ReadResult first = readView(straight, false).front();
        if (!c.text.empty()) {
            EXPECT_EQ(first.text(), c.text);
        }
        EXPECT_EQ(first.eci(), c.eci);
        EXPECT_EQ(first.symbologyIdentifier(), c.identifier);
        EXPECT_EQ(first.charsetName(), c.charsetName);
        EXPECT_EQ(first.structuredAppend().index(), c.saIndex);
        // The view is taken by value because its module size is changed below to match the
        // reference picture.
        for (View v : views()) {
            SCOPED_TRACE(v.name);
            v.view.moduleSize = 5;
            const test::GreyPicture p = test::viewPicture(c.symbol, v.view);
            std::vector<ReadResult> results;
            try {
                results = readView(p, v.all);
            } catch (const Error& e) {
                // An error is recorded against this view and the loop goes on, so one bad path
                // does not hide the results of the others.
                ADD_FAILURE() << e.what();
                continue;
            }
            // Exactly one result is required, which also catches a search for every symbol that
            // reports the same symbol twice.
            ASSERT_EQ(results.size(), 1u);
            const ReadResult& r = results.front();
            EXPECT_EQ(r.data(), first.data());
            EXPECT_EQ(r.text(), first.text());
            EXPECT_EQ(r.eci(), first.eci());
            EXPECT_EQ(r.symbologyIdentifier(), first.symbologyIdentifier());
            EXPECT_EQ(r.charsetName(), first.charsetName());
            EXPECT_EQ(r.charsetFromSymbol(), first.charsetFromSymbol());
            EXPECT_EQ(r.structuredAppend().index(), first.structuredAppend().index());
            EXPECT_EQ(r.structuredAppend().count(), first.structuredAppend().count());
            EXPECT_EQ(r.structuredAppend().parity(), first.structuredAppend().parity());
            // The pictures of the every-symbol views repeat those of the single-symbol ones, so
            // the peer is asked only once for each pose.
            if (c.zxingKnowsIt && !v.all) {
                // The view refers to the pixels without copying them, so the picture must outlive
                // it.
                const ZXing::ImageView view(p.pixels.data(), p.width, p.height,
                                            ZXing::ImageFormat::Lum);
                const ZXing::Result z = ZXing::ReadBarcode(
                    view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
                // A picture the peer cannot read is passed over: its failure says nothing about
                // the reading under test.
                if (z.isValid()) {
                    // Its text of bytes no ECI names is its own guess, GS1's its own form.
                    if (c.eci >= 0 || c.charsetName == "shift_jis" || c.identifier == "]Q5") {
                        // Compared for the ECI rows, the structured-append part, Kanji and FNC1 in
                        // second position; the code page 936 and GS1 rows are left out.
                        EXPECT_EQ(z.text(), r.text());
                    }
                    EXPECT_EQ(z.hasECI(), r.eci() >= 0);
                    // It gives the identifier of a symbol with an ECI without saying so.
                    if (r.eci() < 0) {
                        EXPECT_EQ(z.symbologyIdentifier(), r.symbologyIdentifier());
                    }
                    // Both sides give -1 for a symbol that is not part of a set, so this holds for
                    // the ordinary rows as well.
                    EXPECT_EQ(z.sequenceIndex(), r.structuredAppend().index());
                }
            }
        }
    }
}

// The command line gives what the library does for a symbol only the second path reads.
TEST(ReadingTable, CommandLineReadsTurnedSymbolsWhole) {
    test::TempDir dir;
    MakeOptions o;
    o.setText("Привет мир");
    o.setEci(7);
    test::View turned;
    turned.degrees = 30;
    const std::string path = dir.file("turned.png");
    // The command reads this file, so nothing after it is worth running if it was not written.
    ASSERT_TRUE(writePngFile(
        path, test::toRaster(test::viewPicture(test::matrixOf(makeSymbol(o)), turned))));
    for (bool all : {false, true}) {
        std::vector<std::string> argv = {GLYPHOR_CLI, "decode", "--json", path};
        if (all) {
            argv.push_back("--all");
        }
        const test::ProcessResult r = test::runProcess(argv);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_THAT(r.out, testing::HasSubstr("\"text\":\"Привет мир\""));
        // One long substring is matched, so these four fields must stay next to each other and in
        // this order in the JSON.
        EXPECT_THAT(r.out,
                    testing::HasSubstr("\"symbology\":\"]Q2\",\"format\":\"qr-code\",\"eci\":7,"
                                       "\"charset\":\"iso-8859-5\""));
    }
}

// The parts of a set, each turned its own way, joined through the library and the command.
TEST(ReadingTable, TurnedPartsJoin) {
    test::TempDir dir;
    MakeOptions o;
    o.setText("Ein Satz über mehrere Symbole, zwischen Zeichen geteilt: äöü ß.");
    o.setEci(3);
    const std::vector<Symbol> set = makeSymbolSet(o, 4);
    std::vector<std::string> paths;
    for (std::size_t k = 0; k < set.size(); ++k) {
        test::View v;
        // The four parts are turned by 20, 45, 70 and 95 degrees.
        v.degrees = 20.0 + 25.0 * static_cast<double>(k);
        paths.push_back(dir.file("part" + std::to_string(k) + ".png"));
        ASSERT_TRUE(writePngFile(paths.back(),
                                 test::toRaster(test::viewPicture(test::matrixOf(set[k]), v))));
    }
    EXPECT_EQ(readStructuredSet(paths).text(), o.text());
    std::vector<std::string> argv = {GLYPHOR_CLI, "decode", "--join"};
    // The command gets the parts last to first, while the library call above got them in order.
    // The text comes out right only if the parts are ordered by the index each symbol carries, not
    // by their place in the arguments.
    argv.insert(argv.end(), paths.rbegin(), paths.rend());
    const test::ProcessResult r = test::runProcess(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The command ends the joined text with a newline, which is not part of the text itself.
    EXPECT_EQ(r.out, o.text() + "\n");
}

}  // namespace
}  // namespace glyphor
