/*
 * Drives the dialog's save and copy commands through a fake host and checks the bytes that come
 * out. A test queues the answers of the file or colour dialogs, calls the command, then looks at
 * the file, the clipboard or the messages recorded by the host. The results are compared with the
 * image encoders, with the library's own rendering and with what zbarimg reads, so the dialog is
 * held to the same output as the rest of the program.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/fake_dialog_host.h"
#include "app/glyphor_dlg.h"
#include "glyphor/glyphor.h"
#include "image/bitmap_file_writer.h"
#include "image/clipboard_dib.h"
#include "image/symbol_image.h"
#include "support/peer_decoders.h"
#include "support/process.h"
#include "text/ansi_literal.h"

namespace glyphor {
namespace {

using test::FakeDialogHost;
using test::TempDir;

// Reads four bytes, lowest first, so 74 00 00 00 in hexadecimal gives 116. The cast through
// uint8_t matters where char is signed: a byte of 0x80 or more would otherwise be sign-extended
// and spoil the higher bits. The caller must make sure that four bytes exist at the offset.
std::uint32_t le32(const std::string& bytes, std::size_t at) {
    auto b = [&](std::size_t i) { return std::uint32_t(std::uint8_t(bytes[at + i])); };
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

std::string asString(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class ExportTest : public ::testing::Test {
  protected:
    // Every test starts with the dialog open and a symbol for HELLO shown; without the text there
    // would be nothing to save.
    ExportTest() {
        host.DoModal(dlg);
        host.type("HELLO");
    }

    // The output image for the shown symbol at the module size now selected.
    Raster expectedOutput() const {
        // List indexes start at 0 and module sizes at 1. At the start index 3 gives 4 pixels a
        // module, and a symbol 29 modules wide with its quiet zone becomes 4 x 29 = 116 pixels.
        // The selection is read at the time of the call, so call this after changing it.
        const int k = host.selection.at(kIdModuleSize) + 1;
        return makeOutputImage(test::rasterOf(dlg.m_symbolBitmap), k * dlg.m_symbolBitmap.width());
    }

    // The dialog is built from the host, and members are initialised in the order declared, so
    // host must stay above dlg.
    FakeDialogHost host;
    CGlyphorDlg dlg{host};
    TempDir dir;
};

TEST_F(ExportTest, SaveDialogIsAskedAsSpecifiedAndOffersTheLastPath) {
    const std::string path = dir.file("a.bmp");
    // One answer is queued for two saves. The second finds none and counts as cancelled, but its
    // request is still recorded and shows which name was offered.
    host.fileReplies.push_back({true, path, 1});
    dlg.OnSaveImage();
    dlg.OnSaveImage();  // cancelled
    ASSERT_EQ(host.fileRequests.size(), 2u);
    const FileDialogRequest& first = host.fileRequests[0];
    EXPECT_FALSE(first.open);
    EXPECT_EQ(first.defaultExt, "bmp");
    EXPECT_EQ(first.initialName, "");
    EXPECT_EQ(first.flags, 0x806u);
    EXPECT_EQ(first.title, ansi("保存二维码图片"));
    EXPECT_EQ(first.filter,
              ansi("位图格式(*.bmp)|*.bmp|单色位图格式(*.bmp)|*.bmp|所有文件格式 (*.*)|*.*|"
                   "PNG 图像(*.png)|*.png|SVG 矢量图(*.svg)|*.svg||"));
    EXPECT_EQ(host.fileRequests[1].initialName, path);
    EXPECT_EQ(dlg.m_strSavePath, path);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ExportTest, FilterIndexChoosesColourOrMonochrome) {
    struct SaveCase {
        int filterIndex;
        bool monochrome;
        std::size_t fileSize;
        int bitsPerPixel;
    };
    // The sizes follow from 116 x 116 pixels after 62 bytes of headers. In colour that is 116 x
    // 116 x 4 = 53824, so 53886 in all. In monochrome a row of 116 bits is padded to 16 bytes,
    // giving 116 x 16 = 1856 and 1918 in all. The third case also shows that the monochrome choice
    // does not stick.
    const SaveCase cases[] = {{1, false, 53886, 32}, {2, true, 1918, 1}, {3, false, 53886, 32}};
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.filterIndex);
        const std::string path = dir.file("s" + std::to_string(c.filterIndex) + ".bmp");
        host.fileReplies.push_back({true, path, c.filterIndex});
        dlg.OnSaveImage();
        EXPECT_EQ(dlg.m_bMonochrome, c.monochrome ? 1 : 0);
        const std::string bytes = test::readFileBytes(path);
        EXPECT_EQ(bytes, asString(encodeBitmapFile(expectedOutput(), c.monochrome)));
        ASSERT_EQ(bytes.size(), c.fileSize);
        // In a bitmap file the width is at byte 18, the height at 22, the bits per pixel at 28 and
        // the start of the pixels at 10. That start is 62 in both kinds: 14 bytes of file header,
        // 40 of information header and 8 more before the rows.
        EXPECT_EQ(le32(bytes, 18), 116u);
        EXPECT_EQ(le32(bytes, 22), 116u);
        EXPECT_EQ(std::uint8_t(bytes[28]), c.bitsPerPixel);
        EXPECT_EQ(le32(bytes, 10), 62u);
    }
}

// The PNG and SVG types write those formats; the bitmap and all-files types take the format
// the name's ending names, a bitmap for any other.
TEST_F(ExportTest, FileTypeOrTheNamesEndingChoosesTheFormat) {
    struct TypeCase {
        int filterIndex;
        const char* name;
        FileType written;
    };
    // "e.bmp" under type 4 shows the PNG type winning over the ending, "c.png" under type 1 the
    // ending winning over the bitmap type. Endings match in either case. In "dir.png/f" the dot
    // belongs to the folder, so the file itself has no ending and becomes a bitmap.
    const TypeCase cases[] = {
        {4, "a.png", FileType::Png},     {5, "a.svg", FileType::Svg},
        {3, "b.png", FileType::Png},     {3, "b.SVG", FileType::Svg},
        {3, "b", FileType::Bmp},         {3, "b.bmp", FileType::Bmp},
        {3, "b.jpeg", FileType::Bmp},    {1, "c.png", FileType::Png},
        {2, "d.png", FileType::MonoBmp}, {4, "e.bmp", FileType::Png},
        {3, "dir.png/f", FileType::Bmp},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.filterIndex));
        EXPECT_EQ(CGlyphorDlg::SaveFileType(c.filterIndex, c.name), c.written);
        // A name with a folder is checked for its format alone; the folder does not exist in the
        // temporary directory, so saving there would fail.
        if (std::string(c.name).find('/') != std::string::npos) {
            continue;
        }
        // The filter index in front keeps the files of different types apart: "b.png" under type 3
        // becomes "3b.png".
        const std::string path = dir.file(std::to_string(c.filterIndex) + c.name);
        host.fileReplies.push_back({true, path, c.filterIndex});
        dlg.OnSaveImage();
        ASSERT_TRUE(host.messages.empty());
        Symbol symbol = dlg.m_symbol;
        // Default drawing options must match the dialog's initial settings, module size 4 among
        // them, or the bytes would differ.
        DrawOptions drawing;
        EXPECT_EQ(test::readFileBytes(path), asString(renderFile(symbol, c.written, drawing)));
        if (c.written != FileType::Svg) {
            EXPECT_EQ(test::readWithZbarimg(path), "HELLO");
        }
    }
}

TEST_F(ExportTest, ModuleSizeChangedWithoutNotificationStillCounts) {
    // Unlike choose, this moves the selection without telling the dialog, so the saved size shows
    // whether the list is read at the moment of saving.
    host.SetListSelection(kIdModuleSize, 0);  // read only when the output is made
    const std::string path = dir.file("small.bmp");
    host.fileReplies.push_back({true, path, 2});
    dlg.OnSaveImage();
    const std::string bytes = test::readFileBytes(path);
    // At one pixel a module a row is 29 bits, padded to 32, hence 62 + 29 x 4 = 178.
    EXPECT_EQ(bytes.size(), 178u);  // 29 rows of 4 bytes after the 62
    EXPECT_EQ(le32(bytes, 18), 29u);
}

TEST_F(ExportTest, CancelledSaveWritesNothingButKeepsTheFilterChoice) {
    // The answer is a cancel that still carries filter index 2: the filter is taken over before
    // the cancel is looked at, while path and disk stay untouched.
    host.fileReplies.push_back({false, "", 2});
    dlg.OnSaveImage();
    EXPECT_EQ(dlg.m_bMonochrome, 1);
    EXPECT_EQ(dlg.m_strSavePath, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ExportTest, FailedSaveSaysSoAndWhyAndForgetsThePath) {
    // The folders in the path do not exist and are not created by saving, so opening the file
    // fails and the system's reason follows the dialog's own sentence.
    host.fileReplies.push_back({true, dir.file("missing/folder/x.bmp"), 1});
    dlg.OnSaveImage();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "保存图像失败！\r\ncannot write '" +
                                         dir.file("missing/folder/x.bmp") +
                                         "': No such file or directory");
    EXPECT_EQ(host.messages[0].caption, "提示信息：");
    EXPECT_EQ(host.messages[0].buttons, kMbOk);
    // A path that failed is dropped, so the next save does not offer it again.
    EXPECT_EQ(dlg.m_strSavePath, "");
}

// The disk fills up half-way (a file size limit makes the writes fail): the file the user had
// stays, and the message says why.
TEST_F(ExportTest, FailedSaveKeepsTheOldFile) {
    const std::string path = dir.file("kept.bmp");
    test::writeFileBytes(path, "the user's file");
    host.fileReplies.push_back({true, path, 1});
    // The limit of 4096 bytes is far below the 53886 of the colour file, so the write breaks off
    // after it has begun. Writing straight over the old file would already have destroyed it by
    // then.
    ASSERT_TRUE(test::withFileSizeLimit(4096, [&] { dlg.OnSaveImage(); }));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "保存图像失败！\r\ncannot write '" + path + "': File too large");
    EXPECT_EQ(test::readFileBytes(path), "the user's file");
}

TEST_F(ExportTest, CopyPutsThePackedBitmapOfTheColourFile) {
    dlg.OnCopyImage();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.clipboard, buildClipboardDib(expectedOutput()));
    const std::string dib = asString(host.clipboard);
    // The clipboard form is the 40-byte information header followed directly by the rows, 116 x
    // 116 x 4 = 53824 bytes.
    ASSERT_EQ(dib.size(), 40u + 53824u);
    EXPECT_EQ(le32(dib, 0), 40u);
    EXPECT_EQ(le32(dib, 4), 116u);
    EXPECT_EQ(le32(dib, 8), 116u);
    EXPECT_EQ(le32(dib, 20), 53824u);
    // The same pixels as the colour file: header and rows, without the file's own 22 bytes.
    const std::string path = dir.file("c.bmp");
    host.fileReplies.push_back({true, path, 1});
    dlg.OnSaveImage();
    const std::string file = test::readFileBytes(path);
    // The file has 14 bytes before the information header and 8 between it and the rows, together
    // the 22 that the clipboard form lacks. That is why the header is compared from byte 14 and
    // the pixels from byte 62.
    EXPECT_EQ(file.substr(14, 40), dib.substr(0, 40));
    EXPECT_EQ(file.substr(62), dib.substr(40));
}

TEST_F(ExportTest, FailedCopySaysSo) {
    host.clipboardWorks = false;
    dlg.OnCopyImage();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "复制图像失败！");
    EXPECT_EQ(host.messages[0].caption, "提示信息：");
}

TEST_F(ExportTest, PeerReaderReadsTheSavedFiles) {
    struct PeerCase {
        const char* what;
        int inputType;
        int charset;
        const char* typed;   // UTF-8
        std::string stored;  // the bytes the symbol must hold
        int moduleSizeIndex;
        int filterIndex;
    };
    // The stored bytes differ from the typed ones in two cases: ANSI text is held in the code
    // page, two bytes for each Chinese character, and the business card is held as its MECARD
    // string, not as the form.
    const PeerCase cases[] = {
        {"UTF-8 text in colour", 0, 1, "二维码 Glyphor\r\n2", "二维码 Glyphor\r\n2", 3, 1},
        {"ANSI text in monochrome", 0, 0, "中文", ansi("中文"), 1, 2},
        {"business card", 1, 1, "->姓名：张三\r\n->电话：123", "MECARD:N:张三;TEL:123;", 2, 1},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.what);
        host.choose(kIdInputType, c.inputType);
        host.choose(kIdCharset, c.charset);
        host.choose(kIdModuleSize, c.moduleSizeIndex);
        // The text goes in after the three choices, so the symbol saved is made from it with all
        // of them in force.
        host.type(c.typed);
        const std::string path = dir.file(std::string(c.what) + ".bmp");
        host.fileReplies.push_back({true, path, c.filterIndex});
        dlg.OnSaveImage();
        // zbarimg only: ZXingReader's image loader refuses the 32-bit colour layout.
        EXPECT_EQ(test::readWithZbarimg(path), c.stored);
    }
}

// Monochrome keeps the background light and the modules dark whatever the two colours, so that
// a reader finds the symbol; black on white stays as it always was.
TEST_F(ExportTest, SavedFilesInOtherColoursAreReadBack) {
    struct ColourCase {
        // A colour has red in its lowest byte and blue in its highest, the reverse of the usual
        // web notation: 0xC00000 is a blue and 0x00FFFF is red plus green, yellow.
        ColorRef fg, bg;
        bool colourReadable;  // zbarimg reads no light-on-dark symbol
    };
    const ColourCase cases[] = {
        {0x000000, 0xFFFFFF, true},   // the defaults
        {0xC00000, 0x00FFFF, true},   // blue on yellow
        {0x008000, 0xF0F0F0, true},   // green on light grey
        {0xFFFFFF, 0x000000, false},  // white on black
    };
    host.type("Glyphor 二维码");
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fg << " on " << c.bg);
        // The answers are used up in order, so the foreground colour must be asked for before the
        // background.
        host.colorReplies = {{true, c.fg}, {true, c.bg}};
        dlg.OnForegroundColor();
        dlg.OnBackgroundColor();
        for (int filterIndex : {1, 2}) {
            const std::string path =
                dir.file(std::to_string(c.bg) + "-" + std::to_string(filterIndex) + ".bmp");
            host.fileReplies.push_back({true, path, filterIndex});
            dlg.OnSaveImage();
            const std::string bytes = test::readFileBytes(path);
            if (filterIndex == 2) {
                // Row 0 of the file is the bottom quiet zone, light: bit 1 in every pixel.
                EXPECT_EQ(std::uint8_t(bytes[62]), 0xFF);
                EXPECT_NE(bytes.find('\0', 62), std::string::npos);  // and dark modules
            }
            if (c.fg == 0x000000 && c.bg == 0xFFFFFF) {
                EXPECT_EQ(bytes, asString(encodeBitmapFile(expectedOutput(), filterIndex == 2)));
            }
            // White on black is read back from the monochrome file but not from the colour one,
            // which keeps the light modules on a dark ground.
            if (filterIndex == 2 || c.colourReadable) {
                EXPECT_EQ(test::readWithZbarimg(path), "Glyphor 二维码") << filterIndex;
            }
        }
    }
}

// The dialog's files and the library's are one: a program, the command line and the dialog
// given the same settings write the same bytes.
TEST_F(ExportTest, SavedFilesAreTheLibrarysFiles) {
    // Index 3 of the level list is H and index 6 of the module sizes is 7 pixels; the library's
    // options below must say the same, or the comparison means nothing.
    host.choose(kIdEcLevel, 3);
    host.choose(kIdModuleSize, 6);
    host.type("Glyphor 123");
    MakeOptions make;
    make.setText("Glyphor 123");
    make.setLevel(Level::H);
    DrawOptions draw;
    draw.setModuleSize(7);
    const Symbol symbol = makeSymbol(make);
    for (const int filterIndex : {1, 2}) {
        const std::string path = dir.file("f" + std::to_string(filterIndex) + ".bmp");
        host.fileReplies.push_back({true, path, filterIndex});
        dlg.OnSaveImage();
        const FileType type = filterIndex == 2 ? FileType::MonoBmp : FileType::Bmp;
        EXPECT_EQ(test::readFileBytes(path), asString(renderFile(symbol, type, draw)))
            << filterIndex;
    }
}

}  // namespace
}  // namespace glyphor
