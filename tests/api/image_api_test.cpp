#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <glyphor/glyphor.h>

#include "support/process.h"

namespace {

using glyphor::ErrorKind;
using glyphor::FileType;
using testing::HasSubstr;

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

glyphor::Error errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const glyphor::Error& e) {
        return e;
    }
    ADD_FAILURE() << "no glyphor::Error thrown";
    return glyphor::Error(ErrorKind::Usage, "");
}

glyphor::Symbol made(const std::string& text) {
    glyphor::MakeOptions o;
    o.setText(text);
    return glyphor::makeSymbol(o);
}

// What the command line writes and what a program gets from drawing the same symbol into an
// image and writing that: the same files, byte for byte, and the same pixels read back.
TEST(ImageApiTest, ADrawnSymbolWritesTheFilesTheCommandLineWrites) {
    glyphor::test::TempDir dir;
    const glyphor::Symbol symbol = made("HELLO 世界");
    struct Case {
        FileType type;
        const char* name;
        std::vector<std::string> options;
        glyphor::DrawOptions drawing;
    };
    glyphor::DrawOptions coloured;
    coloured.setModuleSize(3);
    coloured.setForeground(0x1A2B3C);
    coloured.setBackground(0xF0E0D0);
    coloured.setQuietZone(2);
    for (const Case& c : {
             Case{FileType::Bmp, "plain.bmp", {}, {}},
             Case{FileType::Png, "plain.png", {}, {}},
             Case{FileType::Png,
                  "coloured.png",
                  {"-s", "3", "--fg", "#1A2B3C", "--bg", "#F0E0D0", "-m", "2"},
                  coloured},
             Case{FileType::Bmp,
                  "coloured.bmp",
                  {"-s", "3", "-m", "2"},
                  [] {
                      glyphor::DrawOptions d;
                      d.setModuleSize(3);
                      d.setQuietZone(2);
                      return d;
                  }()},
         }) {
        std::vector<std::string> args = {GLYPHOR_CLI, "encode", "-o", dir.file(c.name)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("HELLO 世界");
        const glyphor::test::ProcessResult run = glyphor::test::runProcess(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;

        const glyphor::Image image = glyphor::drawSymbol(symbol, c.drawing);
        const int side = (symbol.side() + 2 * c.drawing.quietZone()) * c.drawing.moduleSize();
        EXPECT_EQ(image.width(), side) << c.name;
        EXPECT_EQ(image.height(), side) << c.name;
        EXPECT_EQ(image.rgb(0, 0), c.drawing.background()) << c.name;
        const std::vector<std::uint8_t> cli = fileBytes(dir.file(c.name));
        EXPECT_EQ(glyphor::encodeImage(image.view(), c.type), cli) << c.name;
        EXPECT_EQ(glyphor::renderFile(symbol, c.type, c.drawing), cli) << c.name;
        EXPECT_EQ(glyphor::readImage(dir.file(c.name)), image) << c.name;
        EXPECT_EQ(glyphor::readImageFromBytes(cli.data(), cli.size()), image) << c.name;

        const std::string written = dir.file(std::string("again-") + c.name);
        glyphor::writeImageFile(written, image.view(), c.type);
        EXPECT_EQ(fileBytes(written), cli) << c.name;
    }
}

// The clipboard's bitmap is the bitmap file without its file header and colour table; a
// monochrome file keeps white pixels light and makes every other one dark.
TEST(ImageApiTest, DibAndMonochromeBitmapOfAnImage) {
    glyphor::Image image(5, 3, 0xFFFFFF);
    image.pixels()[0] = 0x12;  // a red part: no longer white, so dark in monochrome
    for (int i = 0; i < 4; ++i) {
        image.pixels()[4 * 6 + i] = i == 3 ? 255 : 0;  // (1, 1) black
    }
    const std::vector<std::uint8_t> bmp = glyphor::encodeImage(image.view(), FileType::Bmp);
    const std::vector<std::uint8_t> dib = glyphor::encodeDib(image.view());
    ASSERT_EQ(bmp.size(), 62u + 5 * 3 * 4);
    std::vector<std::uint8_t> expected(bmp.begin() + 14, bmp.begin() + 54);
    expected.insert(expected.end(), bmp.begin() + 62, bmp.end());
    EXPECT_EQ(dib, expected);
    EXPECT_EQ(dib[0], 40);  // the information header's size

    const std::vector<std::uint8_t> mono = glyphor::encodeImage(image.view(), FileType::MonoBmp);
    ASSERT_EQ(mono.size(), 62u + 3 * 4);  // rows of 32 bits, bottom-up
    // Five pixels a row, 1 light, then padding.
    EXPECT_EQ(mono[62 + 2 * 4], 0x78);  // top row: (0, 0) dark
    EXPECT_EQ(mono[62 + 1 * 4], 0xB8);  // middle row: (1, 1) dark
    EXPECT_EQ(mono[62 + 0 * 4], 0xF8);  // bottom row all light

    for (FileType type : {FileType::Svg, FileType::Text}) {
        EXPECT_EQ(errorOf([&] { glyphor::encodeImage(image.view(), type); }).kind(),
                  ErrorKind::Usage);
    }
    EXPECT_EQ(errorOf([] { glyphor::encodeDib(glyphor::Image().view()); }).kind(),
              ErrorKind::Usage);
}

// An image made of a view is what the reader sees: grey spread to three channels, blue and
// red where the format puts them, transparent parts on white; reading either gives the same.
TEST(ImageApiTest, AnImageOfAViewIsOpaqueAsTheReaderSeesIt) {
    const std::vector<std::uint8_t> grey = {0, 128, 255, 7, 99, 200};
    const glyphor::Image fromGrey(
        glyphor::ImageView(grey.data(), 2, 2, glyphor::PixelFormat::Grey, 3));
    EXPECT_EQ(fromGrey.rgb(1, 0), 0x808080u);
    EXPECT_EQ(fromGrey.rgb(1, 1), 0x636363u);

    const std::vector<std::uint8_t> bgra = {0x10, 0x20, 0x30, 255, 0, 0, 0, 0, 0, 0, 0, 128};
    const glyphor::Image fromBgra(
        glyphor::ImageView(bgra.data(), 3, 1, glyphor::PixelFormat::Bgra));
    EXPECT_EQ(fromBgra.rgb(0, 0), 0x302010u);
    EXPECT_EQ(fromBgra.rgb(1, 0), 0xFFFFFFu);  // transparent: white
    EXPECT_EQ(fromBgra.rgb(2, 0), 0x7F7F7Fu);  // half black on white
    EXPECT_EQ(fromBgra.pixels()[4 * 2 + 3], 255);

    // Split into light and dark, a drawn symbol is itself again.
    const glyphor::Image symbol = glyphor::drawSymbol(made("binarised"));
    EXPECT_EQ(glyphor::binarise(symbol.view()), symbol);
    const auto readings = glyphor::readSymbols(glyphor::binarise(symbol.view()).view());
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].text(), "binarised");

    EXPECT_EQ(errorOf([] { glyphor::Image(-1, 4); }).kind(), ErrorKind::Usage);
    EXPECT_EQ(errorOf([] { glyphor::Image(glyphor::kMaxPictureSide + 1, 1); }).kind(),
              ErrorKind::Picture);
    EXPECT_TRUE(glyphor::Image(0, 7).empty());
    EXPECT_EQ(glyphor::Image(0, 7).pixels(), nullptr);
}

// A picture that cannot be loaded says why, as a picture error, and nothing else is thrown.
TEST(ImageApiTest, PicturesThatCannotBeLoadedSayWhy) {
    glyphor::test::TempDir dir;
    const std::vector<std::uint8_t> png = glyphor::renderFile(made("cut"), FileType::Png);
    writeBytes(dir.file("empty.png"), "");
    writeBytes(dir.file("text.png"), "just some text");
    writeBytes(dir.file("cut.png"), std::string(png.begin(), png.begin() + png.size() / 2));
    // A bitmap header that claims 100000 x 100000 pixels.
    std::string huge = "BM";
    huge.resize(54, '\0');
    huge[10] = 54;
    huge[14] = 40;
    for (int at : {18, 22}) {
        huge[at] = static_cast<char>(0xA0);
        huge[at + 1] = static_cast<char>(0x86);
        huge[at + 2] = 0x01;
    }
    huge[26] = 1;
    huge[28] = 24;
    writeBytes(dir.file("huge.bmp"), huge);
    struct Case {
        std::string path;
        std::string says;
    };
    for (const Case& c : {
             Case{dir.file("missing.png"), "No such file or directory"},
             Case{dir.file("empty.png"), "empty"},
             Case{dir.file("text.png"), "not a BMP, PNG, JPEG, GIF, WebP, TIFF or PNM picture"},
             Case{dir.file("cut.png"), "PNG"},
             Case{dir.file("huge.bmp"), "16384"},
             Case{dir.path().string(), "cannot"},
         }) {
        const glyphor::Error e = errorOf([&] { glyphor::readImage(c.path); });
        EXPECT_EQ(e.kind(), ErrorKind::Picture) << c.path << ": " << e.what();
        EXPECT_THAT(e.what(), HasSubstr(c.says)) << c.path;
        const std::vector<std::uint8_t> bytes =
            c.path == dir.path().string() ? std::vector<std::uint8_t>() : fileBytes(c.path);
        if (!bytes.empty()) {
            EXPECT_EQ(
                errorOf([&] { glyphor::readImageFromBytes(bytes.data(), bytes.size()); }).kind(),
                ErrorKind::Picture)
                << c.path;
        }
    }
    EXPECT_EQ(errorOf([] { glyphor::readImage(std::string("a\0b", 3)); }).kind(), ErrorKind::Usage);
    EXPECT_EQ(errorOf([] { glyphor::readImageFromBytes(nullptr, 4); }).kind(), ErrorKind::Usage);
}

// Writing a picture replaces a file only once the new one is whole.
TEST(ImageApiTest, AFailedImageWriteKeepsTheFileThere) {
    glyphor::test::TempDir dir;
    const glyphor::Image image = glyphor::drawSymbol(made("kept"));
    const std::string path = dir.file("kept.png");
    writeBytes(path, "old");
    EXPECT_EQ(errorOf([&] {
                  glyphor::writeImageFile(path, glyphor::Image().view(), FileType::Png);
              }).kind(),
              ErrorKind::Usage);
    EXPECT_EQ(errorOf([&] {
                  glyphor::writeImageFile(dir.file("no/such/folder.png"), image.view(),
                                          FileType::Png);
              }).kind(),
              ErrorKind::Write);
    EXPECT_EQ(fileBytes(path), std::vector<std::uint8_t>({'o', 'l', 'd'}));
}

}  // namespace
