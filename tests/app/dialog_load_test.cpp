#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/fake_dialog_host.h"
#include "app/glyphor_dlg.h"
#include "glyphor/drawing.h"
#include "glyphor/reading.h"
#include "glyphor/symbol.h"
#include "image/bitmap_file_writer.h"
#include "image/picture_reader.h"
#include "image/symbol_image.h"
#include "support/peer_decoders.h"
#include "support/process.h"
#include "symbology/decode_messages.h"
#include "text/ansi_literal.h"
#include "text/charset_conversion.h"

namespace glyphor {
namespace {

using test::FakeDialogHost;
using test::TempDir;

// Everything a load may change, to show that a failed one changed none of it.
struct DialogState {
    std::map<int, int> selection;
    std::map<int, std::string> texts;
    std::map<int, bool> checks;
    std::map<int, bool> enabled;
    Raster preview;
    std::string text;
    int versionIndex, ecLevel, inputType, imageSide, hasImage, loadedImage, decodedSide;
    Image symbolImage;
    std::vector<std::uint8_t> decoded;

    bool operator==(const DialogState&) const = default;
};

class LoadTest : public ::testing::Test {
  protected:
    LoadTest() { host.DoModal(dlg); }

    DialogState state() const {
        return {host.selection,     host.texts,         host.checks,         host.enabled,
                host.preview,       dlg.m_strText,      dlg.m_nVersionIndex, dlg.m_nEcLevel,
                dlg.m_nInputType,   dlg.m_nImageSide,   dlg.m_bHasImage,     dlg.m_bLoadedImage,
                dlg.m_nDecodedSide, dlg.m_symbolBitmap, dlg.m_decodedMatrix};
    }

    // Saves what the dialog shows, in colour, through its own save command.
    std::string save(const std::string& name) {
        const std::string path = dir.file(name);
        host.fileReplies.push_back({true, path, 1});
        dlg.OnSaveImage();
        return path;
    }
    void load(const std::string& path) {
        host.fileReplies.push_back({true, path, 1});
        dlg.OnLoadImage();
    }

    FakeDialogHost host;
    CGlyphorDlg dlg{host};
    TempDir dir;
};

TEST_F(LoadTest, OpenDialogStartsAtTheLastSavedFileAndCancelDoesNothing) {
    host.type("HELLO");
    const std::string saved = save("last.bmp");
    const DialogState before = state();
    dlg.OnLoadImage();  // no reply: cancelled
    ASSERT_EQ(host.fileRequests.size(), 2u);
    const FileDialogRequest& r = host.fileRequests[1];
    EXPECT_TRUE(r.open);
    EXPECT_EQ(r.defaultExt, "bmp");
    EXPECT_EQ(r.initialName, saved);
    EXPECT_EQ(r.flags, 0x806u);
    EXPECT_EQ(r.title, ansi("载入二维码图片"));
    // Every picture the load reads first, then the bitmap and all-files entries.
    EXPECT_EQ(
        r.filter,
        ansi("图像文件(*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff;*.pbm;*.pgm;*.ppm;*.pnm)|"
             "*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff;*.pbm;*.pgm;*.ppm;*.pnm|"
             "位图格式(*.bmp)|*.bmp|所有文件格式 (*.*)|*.*||"));
    EXPECT_TRUE(state() == before);
    EXPECT_TRUE(host.messages.empty());
}

struct RoundTrip {
    const char* what;
    int inputType;      // when made
    const char* typed;  // UTF-8, CR LF
    int versionIndex;
    int ecLevel;
    const char* shown;  // the text after loading, UTF-8
    const char* inputTypeShown;
};

TEST_F(LoadTest, SavedSymbolComesBackIntoTheForm) {
    const RoundTrip cases[] = {
        {"Chinese text in UTF-8", 0, "你好，二维码 Glyphor\r\n第二行", 0, 1,
         "你好，二维码 Glyphor\r\n第二行", "文本"},
        {"business card", 1,
         "->姓名：张三\r\n->电话：123\r\n->公司：\r\n->职位：\r\n->邮箱：\r\n->地址：\r\n->备注：",
         0, 1, "->姓名：张三\r\n->电话：123", "名片"},
        {"version 3 at level H", 0, "HELLO", 3, 3, "HELLO", "文本"},
        {"MECARD without a name first", 0, "MECARD:TEL:123;", 0, 0, "MECARD:TEL:123;", "文本"},
    };
    int n = 0;
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.what);
        host.choose(kIdInputType, c.inputType);
        host.SetListSelection(kIdVersion, c.versionIndex);
        host.SetListSelection(kIdEcLevel, c.ecLevel);
        host.type(c.typed);
        ASSERT_TRUE(host.enabled[kIdSave]);
        const int mask = dlg.m_nMaskIndex;
        const std::string path = save("round" + std::to_string(n++) + ".bmp");
        const int version =
            std::stoi(host.shown(kIdVersionLabel).empty() ? std::to_string(c.versionIndex)
                                                          : host.shown(kIdVersionLabel).substr(1));
        const std::string maskShown = host.shown(kIdMaskLabel);

        // Start from a different form, as a user would.
        host.choose(kIdInputType, 0);
        host.SetListSelection(kIdEcLevel, 2);
        host.type("something else");
        load(path);

        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(host.shown(kIdText), c.shown);
        EXPECT_EQ(host.selectedItem(kIdInputType), c.inputTypeShown);
        EXPECT_EQ(host.selection[kIdEcLevel], c.ecLevel);
        EXPECT_EQ(host.selection[kIdVersion], version);
        EXPECT_EQ(host.selection[kIdMask], mask);  // left as it was
        EXPECT_EQ(host.shown(kIdVersionLabel), "(" + std::to_string(version) + ")");
        EXPECT_EQ(host.shown(kIdMaskLabel), maskShown);
        const int side = 4 * (17 + 4 * version + 8);
        EXPECT_EQ(host.shown(kIdSizeLabel), std::to_string(side) + " x " + std::to_string(side));
        EXPECT_EQ(dlg.m_bLoadedImage, 1);
        EXPECT_EQ(dlg.m_nDecodedSide, 17 + 4 * version);
        EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap), readPictureFile(path));
        EXPECT_TRUE(host.enabled[kIdSave]);
        EXPECT_TRUE(host.enabled[kIdCopy]);
        // The list shows a fixed version now, which auto-extend goes with.
        EXPECT_TRUE(host.enabled[kIdAutoExtend]);
    }
}

struct CharsetLoad {
    const char* what;
    std::vector<std::string> make;  // the command line's encode arguments, before the text
    const char* text;               // UTF-8
    int chosenBefore;
    int charsetShown;  // 0 ANSI, 1 UTF-8
};

// The text is read in the charset the reader chooses (the symbol's ECI, else the guess every
// front makes), and the list moves to the charset that stores that text again unchanged.
TEST_F(LoadTest, LoadedTextIsReadInTheSymbolsCharsetAndTheListFollows) {
    const CharsetLoad cases[] = {
        {"code page 936, with UTF-8 chosen", {"encode", "--charset", "ansi"}, "你好，二维码", 1, 0},
        {"code page 936, with ANSI chosen", {"encode", "--charset", "ansi"}, "你好，二维码", 0, 0},
        {"UTF-8, with ANSI chosen", {"encode"}, "你好", 0, 1},
        {"UTF-8 that code page 936 lacks", {"encode"}, "Grüße 😀", 0, 1},
        {"ECI 26", {"encode", "--eci", "26"}, "中文", 0, 1},
        {"Shift JIS in the Kanji mode", {"encode", "--kanji"}, "漢字", 0, 1},
        {"Hanzi mode", {"encode", "--hanzi"}, "汉字", 1, 0},
        {"ASCII keeps the choice", {"encode"}, "HELLO", 0, 0},
        {"ASCII keeps the other choice", {"encode"}, "HELLO", 1, 1},
    };
    int n = 0;
    for (const CharsetLoad& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("charset" + std::to_string(n++) + ".png");
        std::vector<std::string> args = {GLYPHOR_CLI};
        args.insert(args.end(), c.make.begin(), c.make.end());
        args.insert(args.end(), {"-o", path, c.text});
        ASSERT_EQ(test::runProcess(args).exitCode, 0);
        host.choose(kIdCharset, c.chosenBefore);
        host.type("something else");
        load(path);
        ASSERT_TRUE(host.messages.empty());
        EXPECT_EQ(host.ControlTextUtf8(kIdText), c.text);
        EXPECT_EQ(host.selection[kIdCharset], c.charsetShown);
        EXPECT_EQ(host.shown(kIdCharsetWarning), "");

        // Made again from the box, the symbol holds the same text.
        dlg.OnSettingChanged();
        const std::string again = save("again.png");
        const ReadResult read = readSymbols(again).front();
        EXPECT_EQ(read.text(), c.text);
        EXPECT_EQ(read.data(), c.charsetShown == 0 ? Utf8ToAnsi(c.text) : std::string(c.text));
    }
}

// qrencode stores UTF-8 without an ECI; loaded with ANSI chosen it must not come out as the
// code page 936 reading of those bytes.
TEST_F(LoadTest, QrencodesUtf8LoadsAsItsTextWithAnsiChosen) {
    const std::string path = dir.file("qrencode.png");
    ASSERT_EQ(test::runProcess({QRENCODE, "-o", path, "你好"}).exitCode, 0);
    host.choose(kIdCharset, 0);
    load(path);
    ASSERT_TRUE(host.messages.empty());
    EXPECT_EQ(host.ControlTextUtf8(kIdText), "你好");
    EXPECT_EQ(host.selectedItem(kIdCharset), "UTF-8");
}

struct Utf8Load {
    const char* what;
    int inputType;       // when made here
    const char* typed;   // made here from this text, UTF-8
    const char* eci26;   // else made by the command line with ECI 26 from this text
    const char* shown;   // the box after the load, UTF-8
    const char* stored;  // the bytes of the symbol made again from the box
};

// Loaded with UTF-8 selected the box holds every character of the symbol: nothing becomes
// '?' on the way, neither in the box nor in the next symbol made from it.
TEST_F(LoadTest, Utf8LoadKeepsEveryCharacterForTheBoxAndTheNextSymbol) {
    const Utf8Load cases[] = {
        {"plain text", 0, "Grüße 한 😀", nullptr, "Grüße 한 😀", "Grüße 한 😀"},
        {"business card", 1, "->姓名：Grüße 😀\r\n->电话：한", nullptr,
         "->姓名：Grüße 😀\r\n->电话：한", "MECARD:N:Grüße 😀;TEL:한;"},
        {"ECI 26", 0, nullptr, "Grüße 한 😀", "Grüße 한 😀", "Grüße 한 😀"},
        {"byte-order mark", 0, nullptr, "\xEF\xBB\xBFGrüße 😀", "Grüße 😀", "Grüße 😀"},
    };
    int n = 0;
    for (const Utf8Load& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "utf8-" + std::to_string(n++) + ".bmp";
        const std::string path = dir.file(name);
        host.choose(kIdCharset, 1);
        if (c.typed != nullptr) {
            host.choose(kIdInputType, c.inputType);
            host.type(c.typed);
            save(name);
        } else {
            ASSERT_EQ(test::runProcess({GLYPHOR_CLI, "encode", "--eci", "26", "-o", path, c.eci26})
                          .exitCode,
                      0);
        }
        host.choose(kIdInputType, 0);
        host.type("something else");
        load(path);

        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(host.ControlTextUtf8(kIdText), c.shown);
        EXPECT_EQ(dlg.m_strText, Utf8ToAnsi(c.shown));  // the controller's own view as before
        EXPECT_EQ(dlg.m_nInputType, c.inputType);
        EXPECT_EQ(host.shown(kIdCharsetWarning), "");  // nothing was replaced
        EXPECT_EQ(host.toolTips[kIdText], "");

        dlg.OnSettingChanged();
        const std::string again = save("again.bmp");
        EXPECT_EQ(readSymbols(again).front().data(), c.stored);

        // ANSI still goes through code page 936 and says so.
        host.choose(kIdCharset, 0);
        EXPECT_EQ(host.shown(kIdCharsetWarning), "部分字符已替换为“?”");
    }
}

std::string bitmapFile(const Raster& picture) {
    const auto bytes = encodeBitmapFile(picture, false);
    return std::string(bytes.begin(), bytes.end());
}

// A picture of another shape than a square is kept whole: saved and copied at its own size,
// and shown all of it in the preview, scaled to fit.
TEST_F(LoadTest, WidePictureIsSavedCopiedAndShownWhole) {
    host.type("ON THE RIGHT");
    Raster picture(1200, 600, makePixel(255, 255, 255));
    const Raster symbol = makeOutputImage(test::rasterOf(dlg.m_symbolBitmap), 8 * dlg.m_nImageSide);
    picture.copyFrom(symbol, 900, 200, symbol.width(), symbol.height(), 0, 0);
    picture.fillRect(0, 0, 300, 600, makePixel(255, 0, 0));  // on the left, where no symbol is
    const std::string path = dir.file("wide.bmp");
    test::writeFileBytes(path, bitmapFile(picture));
    host.type("x");
    load(path);
    ASSERT_TRUE(host.messages.empty());
    EXPECT_EQ(host.shown(kIdSizeLabel), "1200 x 600");
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap), picture);

    host.SetListSelection(kIdModuleSize, 19);  // the module size plays no part after a load
    for (const int filterIndex : {1, 4}) {
        const std::string saved = save("whole" + std::to_string(filterIndex) + ".png");
        EXPECT_EQ(readPictureFile(saved), picture) << filterIndex;
        EXPECT_EQ(test::readWithZbarimg(saved), "ON THE RIGHT") << filterIndex;
    }
    dlg.OnCopyImage();
    const auto le32 = [this](std::size_t at) {
        return host.clipboard[at] | (host.clipboard[at + 1] << 8) | (host.clipboard[at + 2] << 16) |
               (host.clipboard[at + 3] << 24);
    };
    ASSERT_EQ(host.clipboard.size(), 40u + 1200 * 600 * 4);
    EXPECT_EQ(le32(4), 1200u);
    EXPECT_EQ(le32(8), 600u);

    // 171 x 159 shows it as 171 x 85: red on the left, the symbol's finder on the right, the
    // background below.
    EXPECT_EQ(host.preview.pixel(10, 40), makePixel(255, 0, 0));
    EXPECT_EQ(host.preview.pixel(137, 37), makePixel(0, 0, 0));
    EXPECT_EQ(host.preview.pixel(10, 120), makePixel(255, 255, 255));
}

// A photograph has no exact white: in monochrome its pixels are split as the reader splits
// them, so the file reads as the picture did. A generated symbol keeps its own rule.
TEST_F(LoadTest, MonochromeSaveOfAPhotographReadsAsThePictureDid) {
    host.choose(kIdModuleSize, 5);
    host.type("PHOTOGRAPH");
    const Raster symbol = makeOutputImage(test::rasterOf(dlg.m_symbolBitmap), 6 * dlg.m_nImageSide);
    Raster photo(symbol.width() + 80, symbol.height() + 60);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            const int light = 150 + 80 * x / photo.width();  // a shadow from the left
            const int sx = x - 40;
            const int sy = y - 30;
            const bool dark = sx >= 0 && sy >= 0 && sx < symbol.width() && sy < symbol.height() &&
                              symbol.pixel(sx, sy) == makePixel(0, 0, 0);
            const auto level = static_cast<std::uint8_t>(dark ? light - 110 : light);
            photo.setPixel(x, y, makePixel(level, level, static_cast<std::uint8_t>(level - 10)));
        }
    }
    const std::string path = dir.file("photo.bmp");
    test::writeFileBytes(path, bitmapFile(photo));
    host.type("x");
    load(path);
    ASSERT_TRUE(host.messages.empty());
    const std::string mono = dir.file("mono.bmp");
    host.fileReplies.push_back({true, mono, 2});
    dlg.OnSaveImage();
    const Raster saved = readPictureFile(mono);
    ASSERT_EQ(saved.width(), photo.width());
    long dark = 0;
    for (RasterPixel p : saved.pixels()) {
        dark += p == makePixel(0, 0, 0) ? 1 : 0;
    }
    EXPECT_LT(dark, static_cast<long>(saved.pixels().size()) / 2);
    EXPECT_EQ(test::readWithZbarimg(mono), "PHOTOGRAPH");
}

TEST_F(LoadTest, TypingAfterALoadRegeneratesInTheDecodedVersion) {
    host.SetListSelection(kIdVersion, 2);
    host.type("AB");
    const std::string path = save("v2.bmp");
    host.SetListSelection(kIdVersion, 0);
    host.type("x");
    load(path);
    host.type("ABC");
    EXPECT_EQ(dlg.m_bLoadedImage, 0);
    EXPECT_EQ(dlg.m_nImageSide, 25 + 8);
    EXPECT_EQ(host.shown(kIdVersionLabel), "");  // fixed version 2, it fits
    EXPECT_EQ(host.shown(kIdSizeLabel), "132 x 132");
}

struct FailedLoad {
    const char* what;
    std::string bytes;  // of the file; empty: no file at all
    std::string caption;
    std::string message;  // the whole message, or its first line and the start of the second
    const char* reason;   // what the second line says after the file's name
};

TEST_F(LoadTest, FailedLoadLeavesEverythingAsItWas) {
    const auto whitePicture = [] {
        const auto b = encodeBitmapFile(Raster(200, 200, makePixel(255, 255, 255)), false);
        return std::string(b.begin(), b.end());
    }();
    const FailedLoad cases[] = {
        {"picture without a symbol", whitePicture, "Glyphor v1.0", kFinderCountMessage, ""},
        {"not a picture", "this is no picture at all", "提示信息：", "载入图像失败！", "not a"},
        {"truncated bitmap", whitePicture.substr(0, 100), "提示信息：", "载入图像失败！", "BMP"},
        {"missing file", "", "提示信息：", "载入图像失败！", "No such file or directory"},
    };
    host.choose(kIdInputType, 1);
    host.type("->姓名：李四");
    host.choose(kIdVersion, 4);
    int n = 0;
    for (const FailedLoad& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("bad" + std::to_string(n++));
        if (!c.bytes.empty()) {
            test::writeFileBytes(path, c.bytes);
        }
        const DialogState before = state();
        host.messages.clear();
        load(path);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].caption, c.caption);
        EXPECT_EQ(host.messages[0].buttons, kMbOk);
        if (*c.reason == '\0') {
            EXPECT_EQ(host.messages[0].text, c.message);
        } else {
            // The file's name and why, on a second line.
            EXPECT_THAT(host.messages[0].text,
                        ::testing::StartsWith(c.message + "\r\ncannot read '" + path + "': "));
            EXPECT_THAT(host.messages[0].text, ::testing::HasSubstr(c.reason));
        }
        EXPECT_TRUE(state() == before);
        EXPECT_EQ(dlg.m_strLoadPath, path);
    }
}

// A loaded plain text is shown as plain text, whatever the list showed before.
TEST_F(LoadTest, InputTypeFollowsWhatWasLoaded) {
    host.choose(kIdInputType, 1);
    host.type("->姓名：张三");
    const std::string card = save("card.bmp");
    host.choose(kIdInputType, 0);
    host.type("plain text");
    const std::string text = save("text.bmp");

    const struct {
        const char* what;
        std::string path;
        int chosenBefore;
        const char* shown;
        const char* inputTypeShown;
    } steps[] = {
        {"a text", text, 0, "plain text", "文本"},
        {"a business card", card, 0, "->姓名：张三", "名片"},
        {"a text after a business card", text, -1, "plain text", "文本"},
        {"a text while the user chose a card", text, 1, "plain text", "文本"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.chosenBefore >= 0) {
            host.choose(kIdInputType, step.chosenBefore);
        }
        load(step.path);
        EXPECT_EQ(host.shown(kIdText), step.shown);
        EXPECT_EQ(host.selectedItem(kIdInputType), step.inputTypeShown);
        EXPECT_EQ(dlg.m_nInputType, host.selection[kIdInputType]);
    }
    // And the next change makes the same symbol again, not a card.
    host.type("plain text");
    EXPECT_EQ(host.selectedItem(kIdInputType), "文本");
    EXPECT_EQ(test::readWithZbarimg(save("again.bmp")), "plain text");
}

TEST_F(LoadTest, PasteReadsTheClipboardPictureAsALoadReadsAFile) {
    host.type("QR 二维码");
    const Raster picture = readPictureFile(save("pasted.bmp"));
    host.type("something else");
    const DialogState before = state();

    // Nothing on the clipboard, or a picture without a symbol: the load's messages, no change.
    dlg.OnPasteImage();
    host.clipboardPicture = Raster(300, 200, makePixel(255, 255, 255));
    dlg.OnSysCommand(CGlyphorDlg::kIdmPasteImage);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, "载入图像失败！\r\nthe clipboard holds no picture");
    EXPECT_EQ(host.messages[0].caption, "提示信息：");
    EXPECT_EQ(host.messages[1].text, kFinderCountMessage);
    EXPECT_EQ(host.messages[1].caption, "Glyphor v1.0");
    EXPECT_TRUE(state() == before);

    // Ctrl+V in the text box is the box's own paste while there is text to paste.
    host.clipboardPicture = picture;
    host.clipboardHasText = true;
    EXPECT_FALSE(dlg.PreTranslateMessage(CGlyphorDlg::kVkV, kIdText, true));
    EXPECT_FALSE(dlg.PreTranslateMessage(CGlyphorDlg::kVkV, kIdEcLevel, false));
    EXPECT_TRUE(state() == before);
    EXPECT_TRUE(dlg.PreTranslateMessage(CGlyphorDlg::kVkV, kIdEcLevel, true));
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.shown(kIdText), "QR 二维码");
    EXPECT_EQ(host.selection[kIdVersion], 1);
    EXPECT_EQ(host.shown(kIdSizeLabel), "116 x 116");
    EXPECT_EQ(dlg.m_bLoadedImage, 1);
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap), picture);
    EXPECT_EQ(dlg.m_strLoadPath, "");  // no file was loaded

    host.type("x");
    dlg.OnSysCommand(CGlyphorDlg::kIdmPasteImage);  // the context menu's item
    EXPECT_EQ(host.shown(kIdText), "QR 二维码");
}

// After a load the menu offers the text to the clipboard and a web address to the browser;
// a generated symbol offers neither.
TEST_F(LoadTest, LoadedTextCanBeCopiedAndALinkOpened) {
    EXPECT_EQ(host.hiddenMenuItems,
              (std::set<unsigned>{CGlyphorDlg::kIdmCopyText, CGlyphorDlg::kIdmOpenLink}));
    host.type("https://example.org/二维码?a=1");
    const std::string link = save("link.bmp");
    host.type("file:///etc/passwd");
    const std::string file = save("file.bmp");
    EXPECT_EQ(host.hiddenMenuItems.size(), 2u);

    load(link);
    EXPECT_TRUE(host.hiddenMenuItems.empty());
    dlg.OnSysCommand(CGlyphorDlg::kIdmCopyText);
    EXPECT_EQ(host.clipboardText, "https://example.org/二维码?a=1");
    dlg.OnSysCommand(CGlyphorDlg::kIdmOpenLink);
    EXPECT_THAT(host.openedUrls, ::testing::ElementsAre("https://example.org/二维码?a=1"));
    host.urlsOpen = false;
    dlg.OnSysCommand(CGlyphorDlg::kIdmOpenLink);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "打开链接失败！\r\nhttps://example.org/二维码?a=1");

    load(file);  // not a web address: only the text is offered
    EXPECT_EQ(host.hiddenMenuItems, std::set<unsigned>{CGlyphorDlg::kIdmOpenLink});
    dlg.OnSysCommand(CGlyphorDlg::kIdmOpenLink);
    EXPECT_EQ(host.openedUrls.size(), 2u);

    host.type("typed");  // a generated symbol again
    EXPECT_EQ(host.hiddenMenuItems.size(), 2u);
    host.clipboardText.clear();
    dlg.OnSysCommand(CGlyphorDlg::kIdmCopyText);
    EXPECT_EQ(host.clipboardText, "");
}

// Ctrl+V in the text box reads a picture only when there is no text to paste, and a copied
// picture file always, as a load of that file.
TEST_F(LoadTest, PasteInTheTextBoxReadsAPictureOrACopiedFile) {
    host.type("粘贴");
    const std::string path = save("copied.bmp");
    const Raster picture = readPictureFile(path);
    struct PasteCase {
        const char* what;
        bool picture;
        bool text;
        bool file;
        bool loads;
    };
    const PasteCase cases[] = {
        {"text only", false, true, false, false},
        {"a picture and its text", true, true, false, false},
        {"nothing", false, false, false, false},
        {"a picture only", true, false, false, true},
        {"a copied file, with its name as text", false, true, true, true},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.what);
        host.type("typed");
        host.messages.clear();
        host.clipboardPicture = c.picture ? picture : Raster();
        host.clipboardHasText = c.text;
        host.clipboardFile = c.file ? path : std::string();
        EXPECT_EQ(dlg.PreTranslateMessage(CGlyphorDlg::kVkV, kIdText, true), c.loads);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(host.shown(kIdText), c.loads ? "粘贴" : "typed");
        EXPECT_EQ(dlg.m_strLoadPath, c.file ? path : std::string());
    }
    // Elsewhere a copied file is read as well.
    host.type("typed");
    EXPECT_TRUE(dlg.PreTranslateMessage(CGlyphorDlg::kVkV, kIdMask, true));
    EXPECT_EQ(host.shown(kIdText), "粘贴");
}

TEST_F(LoadTest, ScreenReadHidesTheDialogAndLoadsTheSymbolOnTheScreen) {
    host.type("on the screen");
    const Raster symbol = makeOutputImage(test::rasterOf(dlg.m_symbolBitmap), 4 * dlg.m_nImageSide);
    Raster screen(800, 600, makePixel(40, 90, 200));
    screen.fillRect(380, 220, 200, 200, makePixel(255, 255, 255));
    screen.copyFrom(symbol, 420, 260, symbol.width(), symbol.height(), 0, 0);
    host.type("something else");
    const DialogState before = state();

    struct Failed {
        Raster screen;
        const char* message;
    };
    const Failed failures[] = {
        {Raster(), "载入图像失败！\r\nthe screen cannot be read"},
        {Raster(800, 600, makePixel(40, 90, 200)), kFinderCountMessage},
    };
    for (const Failed& f : failures) {
        host.screen = f.screen;
        host.events.clear();
        host.messages.clear();
        dlg.OnSysCommand(CGlyphorDlg::kIdmReadScreen);
        // Nothing to mark on a screen that could not be read.
        if (f.screen.empty()) {
            EXPECT_THAT(host.events, ::testing::ElementsAre("hide", "grab", "show"));
        } else {
            EXPECT_THAT(host.events, ::testing::ElementsAre("hide", "grab", "region", "show"));
        }
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, f.message);
        EXPECT_TRUE(state() == before);
    }

    host.screen = screen;
    host.events.clear();
    host.messages.clear();
    dlg.OnSysCommand(CGlyphorDlg::kIdmReadScreen);
    // Shown again before the result, so that the message or the form is seen.
    EXPECT_THAT(host.events, ::testing::ElementsAre("hide", "grab", "region", "show", "paint"));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.shown(kIdText), "on the screen");
    EXPECT_EQ(host.shown(kIdSizeLabel), "800 x 600");
    EXPECT_EQ(dlg.m_bLoadedImage, 1);
}

// The user marks a rectangle of the frozen screen: it is the loaded picture, every symbol in it
// is read, and with several the user chooses which one goes into the form.
TEST_F(LoadTest, ScreenReadLoadsTheRectangleTheUserMarks) {
    auto symbolOf = [this](const char* text) {
        host.type(text);
        return makeOutputImage(test::rasterOf(dlg.m_symbolBitmap), 4 * dlg.m_nImageSide);
    };
    const Raster left = symbolOf("LEFT");
    const Raster right = symbolOf("RIGHT SYMBOL");
    Raster screen(1000, 500, makePixel(255, 255, 255));
    screen.copyFrom(left, 100, 100, left.width(), left.height(), 0, 0);
    screen.copyFrom(right, 600, 120, right.width(), right.height(), 0, 0);
    host.screen = screen;
    host.type("typed");
    const DialogState before = state();

    // Escape on the frozen screen: nothing read, nothing said.
    host.regionReplies.push_back({false});
    dlg.OnSysCommand(CGlyphorDlg::kIdmReadScreen);
    EXPECT_THAT(host.events, ::testing::Contains("region"));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(state() == before);

    host.regionReplies.push_back({true, 580, 90, 300, 260});
    dlg.OnSysCommand(CGlyphorDlg::kIdmReadScreen);
    ASSERT_TRUE(host.messages.empty());
    EXPECT_EQ(host.shown(kIdText), "RIGHT SYMBOL");
    EXPECT_EQ(host.shown(kIdSizeLabel), "300 x 260");
    Raster marked(300, 260);
    marked.copyFrom(screen, 0, 0, 300, 260, 580, 90);
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap), marked);
    EXPECT_TRUE(host.itemChoices.empty());

    // Both symbols: the user is asked, in reading order, and the second is taken.
    host.regionReplies.push_back({true, 0, 0, 1000, 500});
    host.itemReply = 1;
    dlg.OnSysCommand(CGlyphorDlg::kIdmReadScreen);
    ASSERT_EQ(host.itemChoices.size(), 1u);
    EXPECT_EQ(host.itemChoices[0].title, "选择要载入的二维码");
    EXPECT_THAT(host.itemChoices[0].items, ::testing::ElementsAre("LEFT", "RIGHT SYMBOL"));
    EXPECT_EQ(host.shown(kIdText), "RIGHT SYMBOL");
    host.itemReply = 0;
    host.regionReplies.push_back({true, 0, 0, 1000, 500});
    dlg.OnSysCommand(CGlyphorDlg::kIdmReadScreen);
    EXPECT_EQ(host.shown(kIdText), "LEFT");

    // Choosing none leaves the form; a rectangle past the screen's edge is clipped to it.
    host.type("typed");
    host.itemReply = -1;
    host.regionReplies.push_back({true, 0, 0, 1000, 500});
    dlg.OnSysCommand(CGlyphorDlg::kIdmReadScreen);
    EXPECT_EQ(host.shown(kIdText), "typed");
    host.regionReplies.push_back({true, 50, 50, 5000, 5000});
    host.itemReply = 0;
    dlg.OnSysCommand(CGlyphorDlg::kIdmReadScreen);
    EXPECT_EQ(host.shown(kIdSizeLabel), "950 x 450");
    EXPECT_TRUE(host.messages.empty());
}

// The dialog makes QR Code only, and reads the others: a Micro QR or rMQR symbol fills the
// form, its version goes into the label while the list shows 自动, and the next change makes
// a QR Code symbol.
TEST_F(LoadTest, MicroQrAndRmqrLoadIntoTheFormWithTheVersionListOnAutomatic) {
    struct Case {
        const char* what;
        MakeOptions options;
        std::string versionShown;
        int ecLevel;
    };
    const Case cases[] = {
        {"Micro QR",
         MakeOptions().setText("PART-0042").setSymbology(Symbology::MicroQr).setLevel(Level::L),
         "(M3)", 0},
        {"rMQR",
         MakeOptions()
             .setText("LOT-7 BOX 12")
             .setSymbology(Symbology::Rmqr)
             .setLevel(Level::H)
             .setHeight(13)
             .setWidth(59),
         "(R13x59)", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.SetListSelection(kIdVersion, 5);
        host.SetListSelection(kIdEcLevel, 2);
        host.type("something else");
        const Symbol symbol = makeSymbol(c.options);
        const std::string path = dir.file(std::string(c.what) + ".png");
        writeFile(path, symbol, FileType::Png, DrawOptions().setQuietZone(2));
        load(path);

        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(host.shown(kIdText), c.options.text());
        EXPECT_EQ(host.selectedItem(kIdVersion), "自动");
        EXPECT_EQ(host.shown(kIdVersionLabel), c.versionShown);
        EXPECT_EQ(host.selection[kIdEcLevel], c.ecLevel);
        EXPECT_FALSE(host.enabled[kIdAutoExtend]);  // goes with a fixed version only
        EXPECT_EQ(dlg.m_bLoadedImage, 1);
        EXPECT_EQ(dlg.m_decodedMatrix, symbol.modules());

        // As a vector it is the symbol read, width x height with the dialog's quiet zone.
        const std::string svg = dir.file(std::string(c.what) + ".svg");
        host.fileReplies.push_back({true, svg, 5});
        dlg.OnSaveImage();
        EXPECT_TRUE(host.messages.empty());
        EXPECT_THAT(test::readFileBytes(svg),
                    ::testing::HasSubstr("viewBox=\"0 0 " + std::to_string(symbol.width() + 8) +
                                         " " + std::to_string(symbol.height() + 8) + "\""));

        host.type("next");
        EXPECT_EQ(dlg.m_bLoadedImage, 0);
        EXPECT_EQ(dlg.m_symbol.symbology(), Symbology::QrCode);
        EXPECT_EQ(dlg.m_symbol.level(), c.ecLevel == 0 ? Level::L : Level::H);
    }
}

}  // namespace
}  // namespace glyphor
