/*
 * Tests the dialog controller, largely through FakeDialogHost: a test acts as the user, the host
 * calls the controller's handler, and the test reads the labels, enabled states, messages and
 * preview left in the host. Symbols are compared with images made directly by SymbolEncoder and
 * buildSymbolImage, so the controller's text conversion and settings are checked against a
 * separate path. Lists are set by index, not by value. Tests that need another host, a restart or
 * a different preview size build their own objects instead of using the fixture.
 */
#include "app/glyphor_dlg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/fake_dialog_host.h"
#include "app/glyphor_app.h"
#include "encoder/symbol_encoder.h"
#include "image/symbol_image.h"
#include "support/process.h"
#include "text/ansi_literal.h"
#include "text/business_card.h"
#include "text/charset_conversion.h"

namespace glyphor {
namespace {

using test::FakeDialogHost;
using ::testing::ElementsAre;

// Gives a test a dialog that is already initialised and painted once. The fresh host holds no
// settings, so the dialog starts from its defaults.
class DialogTest : public ::testing::Test {
  protected:
    DialogTest() { host.DoModal(dlg); }

    // The image the controller must show for these bytes and settings, made independently.
    static Raster expectedImage(const std::string& bytes, int ecLevel, int version, bool autoExtend,
                                int mask, ColorRef fg = 0, ColorRef bg = 0xFFFFFF,
                                int* usedVersion = nullptr, int* usedMask = nullptr) {
        auto encoder = std::make_unique<SymbolEncoder>();
        // Version 0 and mask -1 leave the choice to the encoder. The text is passed as a C string,
        // so it ends at the first zero byte.
        if (!encoder->encode(ecLevel, version, autoExtend, mask, bytes.c_str())) {
            // An empty raster tells the caller that the text does not fit or is empty; usedVersion
            // and usedMask then keep the caller's values.
            return {};
        }
        if (usedVersion != nullptr) {
            *usedVersion = encoder->version;
        }
        if (usedMask != nullptr) {
            *usedMask = encoder->maskPattern;
        }
        // The image has one pixel a module plus a quiet zone of 4 on each side: version 1 has 21
        // modules, so it is 29 pixels wide.
        return buildSymbolImage(encoder->modules, encoder->side, fg, bg);
    }

    // Declared before dlg, which refers to it: members are built in this order and destroyed in
    // reverse, so the host outlives the dialog.
    FakeDialogHost host;
    CGlyphorDlg dlg{host};
};

TEST_F(DialogTest, StartsWithTheDefaultsAndNoSymbol) {
    EXPECT_EQ(host.caption, "Glyphor v1.0");
    // Entries read as command number, then text. The numbers are multiples of 16 because Windows
    // keeps the low four bits of a system command for itself.
    EXPECT_THAT(host.systemMenu, ElementsAre("-", "32 粘贴图像(&P)\tCtrl+V", "48 从屏幕读取(&S)",
                                             "64 从摄像头扫描(&C)", "80 复制文本", "96 打开链接",
                                             "-", "16 &About Glyphor..."));

    EXPECT_THAT(host.lists[kIdEcLevel], ElementsAre("L(7%)", "M(15%)", "Q(25%)", "H(30%)"));
    // The automatic entry plus 40 versions, so a version's index equals its number.
    ASSERT_EQ(host.lists[kIdVersion].size(), 41u);
    EXPECT_EQ(AnsiToUtf8(host.lists[kIdVersion][0]), "自动");
    EXPECT_EQ(host.lists[kIdVersion][40], "40");
    // The automatic entry plus masks 0 to 7, so a mask's index is its number plus one.
    ASSERT_EQ(host.lists[kIdMask].size(), 9u);
    EXPECT_EQ(host.lists[kIdMask][1], "0");
    EXPECT_EQ(host.lists[kIdMask][8], "7");
    // This list has no automatic entry: index 0 is 1 pixel, and a size's index is the size minus
    // one.
    ASSERT_EQ(host.lists[kIdModuleSize].size(), 20u);
    EXPECT_EQ(host.lists[kIdModuleSize][19], "20");
    EXPECT_THAT(host.lists[kIdCharset], ElementsAre("ANSI", "UTF-8"));
    EXPECT_THAT(host.lists[kIdInputType], ElementsAre(ansi("文本"), ansi("名片")));

    EXPECT_EQ(host.selectedItem(kIdModuleSize), "4");
    EXPECT_EQ(host.selectedItem(kIdEcLevel), "M(15%)");
    EXPECT_EQ(host.selectedItem(kIdVersion), "自动");
    EXPECT_EQ(host.selectedItem(kIdMask), "自动");
    EXPECT_EQ(host.selectedItem(kIdCharset), "UTF-8");
    EXPECT_EQ(host.selectedItem(kIdInputType), "文本");
    EXPECT_EQ(host.shown(kIdText), "");

    EXPECT_TRUE(host.checks[kIdAutoExtend]);
    // The box is ticked but disabled, because extending a version has a meaning only when a fixed
    // one is chosen.
    EXPECT_FALSE(host.enabled[kIdAutoExtend]);
    EXPECT_FALSE(host.enabled[kIdSave]);
    EXPECT_FALSE(host.enabled[kIdCopy]);
    EXPECT_EQ(host.shown(kIdVersionLabel), "");
    EXPECT_EQ(host.shown(kIdMaskLabel), "");
    EXPECT_EQ(host.shown(kIdSizeLabel), "0 x 0");

    EXPECT_EQ(host.preview, Raster(171, 159, 0xFFFFFF));
    EXPECT_EQ(dlg.m_bHasImage, 0);
    EXPECT_EQ(dlg.OnCtlColor(kIdForeground), 0x000000u);
    EXPECT_EQ(dlg.OnCtlColor(kIdBackground), 0xFFFFFFu);
    // Only the swatches get a colour of their own; no value leaves the control with its normal
    // drawing.
    EXPECT_EQ(dlg.OnCtlColor(kIdPreview), std::nullopt);
}

// In MFC a false result from InitInstance ends the program without entering the main message loop,
// which is right here because the modal dialog has already run.
TEST(GlyphorApp, RunsTheDialogOnceAndEnds) {
    FakeDialogHost host;
    CGlyphorApp app;
    EXPECT_FALSE(app.InitInstance(host));
    EXPECT_EQ(host.caption, "Glyphor v1.0");
    EXPECT_EQ(app.registryKey(), "Local AppWizard-Generated Applications");
}

// By default Return and Escape close a Windows dialog. A consumed key goes no further, so Return
// is let through only to the text box, where it starts a new line.
TEST_F(DialogTest, KeyboardFilterKeepsReturnForTheTextAndEatsEscape) {
    struct KeyCase {
        int key;
        int focus;
        bool consumed;
    };
    const KeyCase cases[] = {
        {CGlyphorDlg::kVkReturn, kIdText, false},
        {CGlyphorDlg::kVkReturn, kIdEcLevel, true},
        {CGlyphorDlg::kVkReturn, kIdSave, true},
        {CGlyphorDlg::kVkReturn, -1, true},
        {CGlyphorDlg::kVkEscape, kIdText, true},
        {CGlyphorDlg::kVkEscape, kIdLoad, true},
        {'A', kIdText, false},
        {'A', kIdVersion, false},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(dlg.PreTranslateMessage(c.key, c.focus), c.consumed)
            << "key " << c.key << " in " << c.focus;
    }
}

// What each shortcut does, by the messages' effects: the file dialogs it asks for, the colour
// dialogs, the clipboard.
TEST_F(DialogTest, ShortcutsLoadSaveCopyAndOpenTheSwatches) {
    using K = CGlyphorDlg;
    // Return on a swatch opens its colour dialog, as a click does.
    EXPECT_TRUE(dlg.PreTranslateMessage(K::kVkReturn, kIdForeground));
    EXPECT_TRUE(dlg.PreTranslateMessage(K::kVkReturn, kIdBackground));
    // No replies are queued, so both pickers are dismissed; the requests show the colours they
    // were opened with.
    EXPECT_THAT(host.colorRequests, ElementsAre(0x000000u, 0xFFFFFFu));

    // Without an image only the load is there to do.
    EXPECT_TRUE(dlg.PreTranslateMessage(K::kVkS, kIdText, true));
    // Save and copy are consumed even with nothing to act on, so the keystroke does not go on to
    // the focused control.
    EXPECT_TRUE(dlg.PreTranslateMessage(K::kVkC, kIdText, true, true));
    EXPECT_TRUE(host.fileRequests.empty());
    EXPECT_TRUE(host.clipboard.empty());
    EXPECT_TRUE(dlg.PreTranslateMessage(K::kVkO, kIdEcLevel, true));
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_TRUE(host.fileRequests[0].open);

    // Makes a symbol, so the same shortcuts that did nothing above now have something to save and
    // copy.
    host.type("KEYS");
    EXPECT_TRUE(dlg.PreTranslateMessage(K::kVkS, kIdText, true));
    ASSERT_EQ(host.fileRequests.size(), 2u);
    EXPECT_FALSE(host.fileRequests[1].open);
    EXPECT_FALSE(dlg.PreTranslateMessage(K::kVkC, kIdText, true));  // the box's own copy
    EXPECT_TRUE(host.clipboard.empty());
    EXPECT_TRUE(dlg.PreTranslateMessage(K::kVkC, kIdText, true, true));
    EXPECT_FALSE(host.clipboard.empty());
    EXPECT_FALSE(dlg.PreTranslateMessage(K::kVkO, kIdText, false));  // a letter typed
    EXPECT_TRUE(host.messages.empty());
}

// ColorRef holds red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue. An empty warning
// means the pair is accepted.
struct ContrastCase {
    ColorRef foreground;
    ColorRef background;
    const char* warning;
};

TEST_F(DialogTest, ColoursTooCloseOrLightOnDarkAreWarnedOf) {
    EXPECT_EQ(host.shown(kIdContrastWarning), "");  // black on white
    // The greys on white place the limit between 2.8 and 3.9 to 1. Light on dark has its own
    // message even at high contrast, and equal colours count as too close.
    const ContrastCase cases[] = {
        {0x000000, 0xFFFFFF, ""},
        {0x808080, 0xFFFFFF, ""},                                    // 3.9 to 1
        {0x999999, 0xFFFFFF, "前景与背景对比度过低，可能无法识读"},  // 2.8 to 1
        {0x0000FF, 0x00FF00, "前景与背景对比度过低，可能无法识读"},  // red on green
        {0xFFFFFF, 0x000000, "浅色模块在深色背景上，部分识读器无法识读"},
        {0x00FFFF, 0x800000, "浅色模块在深色背景上，部分识读器无法识读"},  // yellow on navy
        {0x202020, 0x202020, "前景与背景对比度过低，可能无法识读"},
        {0x800000, 0x00FFFF, ""},
    };
    // One dialog runs through the table, so an accepted pair after a refused one also shows that
    // the old warning is cleared. The label is read after both colours are set, as the pair in
    // between mixes two cases.
    for (const ContrastCase& c : cases) {
        SCOPED_TRACE(c.warning);
        host.colorReplies.push_back({true, c.foreground});
        dlg.OnForegroundColor();
        host.colorReplies.push_back({true, c.background});
        dlg.OnBackgroundColor();
        EXPECT_EQ(host.shown(kIdContrastWarning), c.warning);
    }
}

// Changes the settings in one dialog, closes it, and starts a second one from the settings it
// left. A third dialog then starts from damaged values and must fall back to its defaults.
TEST(DialogSettings, AreKeptBetweenRunsAndCheckedWhenRead) {
    test::TempDir dir;
    FakeDialogHost first;
    {
        CGlyphorDlg dlg(first);
        first.DoModal(dlg);
        first.choose(kIdEcLevel, 3);
        first.choose(kIdVersion, 7);
        first.choose(kIdMask, 4);
        first.choose(kIdModuleSize, 9);
        first.choose(kIdCharset, 0);
        // Even the unfilled card form encodes as "MECARD:", so there is a symbol for the save
        // below.
        first.choose(kIdInputType, 1);
        first.clickAutoExtend();
        first.colorReplies.push_back({true, 0x123456});
        dlg.OnForegroundColor();
        first.colorReplies.push_back({true, 0xF0E0D0});
        dlg.OnBackgroundColor();
        // The save really writes the file; its folder is what the second run must offer again.
        first.fileReplies.push_back({true, dir.file("saved.bmp"), 1});
        dlg.OnSaveImage();
        dlg.OnDestroy();
    }
    FakeDialogHost second;
    // Has to be in place before the dialog is built and initialised, or it would start from
    // defaults.
    second.settings = first.settings;
    CGlyphorDlg dlg(second);
    second.DoModal(dlg);
    EXPECT_EQ(second.selectedItem(kIdEcLevel), "H(30%)");
    EXPECT_EQ(second.selectedItem(kIdVersion), "7");
    // The choices above were indexes: mask index 4 is mask 3, and module size index 9 is 10
    // pixels.
    EXPECT_EQ(second.selectedItem(kIdMask), "3");
    EXPECT_EQ(second.selectedItem(kIdModuleSize), "10");
    EXPECT_EQ(second.selectedItem(kIdCharset), "ANSI");
    EXPECT_EQ(second.selectedItem(kIdInputType), "名片");
    EXPECT_EQ(second.shown(kIdText), AnsiToUtf8(cardTemplate()));  // the form to fill in
    EXPECT_FALSE(second.checks[kIdAutoExtend]);
    EXPECT_TRUE(second.enabled[kIdAutoExtend]);  // a fixed version
    EXPECT_EQ(dlg.OnCtlColor(kIdForeground), 0x123456u);
    EXPECT_EQ(dlg.OnCtlColor(kIdBackground), 0xF0E0D0u);
    // The one paint is DoModal's own. The restored card form is shown but not encoded until
    // something changes.
    EXPECT_EQ(second.paints, 1);  // nothing made at start, as ever
    // Both dialogs are dismissed for want of replies; what matters is the folder they were asked
    // to open in. Load and save remember their folders separately.
    dlg.OnLoadImage();
    dlg.OnSaveImage();
    ASSERT_EQ(second.fileRequests.size(), 2u);
    EXPECT_EQ(second.fileRequests[1].initialFolder, dir.path().string());
    EXPECT_EQ(second.fileRequests[0].initialFolder, "");  // nothing was loaded

    // Whatever is kept may have been edited: only values the dialog offers are taken.
    FakeDialogHost edited;
    // The values cover numbers outside the lists, text that is no number, a trailing space, a
    // number too large for an int, and colours that are too short or not hexadecimal. Module size
    // "0" is refused because the size itself is kept, not its list index.
    edited.settings = {{"level", "9"},
                       {"version", "-1"},
                       {"mask", "x"},
                       {"moduleSize", "0"},
                       {"charset", "1 "},
                       {"inputType", "2"},
                       {"autoExtend", "99999999999"},
                       {"foreground", "#12345"},
                       {"background", "#GGGGGG"}};
    CGlyphorDlg defaults(edited);
    edited.DoModal(defaults);
    EXPECT_EQ(edited.selectedItem(kIdEcLevel), "M(15%)");
    EXPECT_EQ(edited.selectedItem(kIdVersion), "自动");
    EXPECT_EQ(edited.selectedItem(kIdMask), "自动");
    EXPECT_EQ(edited.selectedItem(kIdModuleSize), "4");
    EXPECT_EQ(edited.selectedItem(kIdCharset), "UTF-8");
    EXPECT_EQ(edited.selectedItem(kIdInputType), "文本");
    EXPECT_TRUE(edited.checks[kIdAutoExtend]);
    EXPECT_EQ(defaults.OnCtlColor(kIdForeground), 0x000000u);
    EXPECT_EQ(defaults.OnCtlColor(kIdBackground), 0xFFFFFFu);
}

TEST(WebAddress, OnlyHttpAndHttpsWithoutSpaces) {
    for (const char* yes : {"https://example.org/", "HTTP://example.org/a?b=c#d", "http://x"}) {
        EXPECT_TRUE(CGlyphorDlg::IsWebAddress(yes)) << yes;
    }
    for (const char* no :
         {"", "http://", "example.org", "file:///etc/passwd", "javascript:alert(1)", "https://a b",
          "https://a\nb", "ftp://x", "mailto:a@b"}) {
        EXPECT_FALSE(CGlyphorDlg::IsWebAddress(no)) << no;
    }
}

TEST_F(DialogTest, SystemCommandSixteenOpensTheAboutBox) {
    EXPECT_FALSE(dlg.OnSysCommand(0xF060));  // close: default processing
    EXPECT_TRUE(host.aboutCaptions.empty());
    EXPECT_TRUE(dlg.OnSysCommand(16));
    // 16 | 3 is 19; with the low four bits masked off it is 16 again, so the command must still be
    // recognised.
    EXPECT_TRUE(dlg.OnSysCommand(16 | 0x3));  // the low four bits are the system's
    EXPECT_THAT(host.aboutCaptions, ElementsAre("Glyphor v1.0", "Glyphor v1.0"));
}

// Settings as list indexes, the text, and the labels expected after the generation.
struct LabelCase {
    const char* what;
    const char* text;  // UTF-8
    // Equals the version, with 0 for automatic; maskIndex is one more than the mask, so index 4
    // fixes mask 3.
    int versionIndex;
    int maskIndex;
    bool autoExtend;
    const char* versionLabel;  // "*" = the version the encoder chose, in parentheses
    const char* maskLabel;     // "*" = the mask the encoder chose, in parentheses
    bool made;
};

TEST_F(DialogTest, LabelsShowWhatWasChosenAndOnlyThat) {
    // The table keeps a pointer into this string, so it has to outlive the cases.
    const std::string longText(40, 'x');  // too much for 1-M in bytes
    const LabelCase cases[] = {
        {"automatic version and mask", "HELLO", 0, 0, true, "(1)", "*", true},
        {"fixed version that fits", "HELLO", 1, 0, true, "", "*", true},
        {"fixed mask", "HELLO", 0, 4, true, "(1)", "", true},
        {"fixed version and mask", "HELLO", 2, 1, false, "", "", true},
        {"fixed version extended", longText.c_str(), 1, 0, true, "*", "*", true},
        {"fixed version too small", longText.c_str(), 1, 0, false, "", "", false},
        {"empty text", "", 0, 0, true, "", "", false},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.what);
        // These three are set without notifying the dialog, so the typing below causes a single
        // generation with the whole row in place.
        host.checks[kIdAutoExtend] = c.autoExtend;
        host.SetListSelection(kIdVersion, c.versionIndex);
        host.SetListSelection(kIdMask, c.maskIndex);
        host.type(c.text);

        // Both stay 0 when nothing can be encoded; rows of that kind expect empty labels, not "*".
        int version = 0;
        int mask = 0;
        const Raster image = expectedImage(c.text, 1, c.versionIndex, c.autoExtend, c.maskIndex - 1,
                                           0, 0xFFFFFF, &version, &mask);
        // Checks the row against the encoder first, so a wrong row is not taken for a fault of the
        // dialog.
        ASSERT_EQ(!image.empty(), c.made);
        const std::string chosenVersion = "(" + std::to_string(version) + ")";
        const std::string chosenMask = "(" + std::to_string(mask) + ")";
        EXPECT_EQ(host.shown(kIdVersionLabel),
                  std::string(c.versionLabel) == "*" ? chosenVersion : c.versionLabel);
        EXPECT_EQ(host.shown(kIdMaskLabel),
                  std::string(c.maskLabel) == "*" ? chosenMask : c.maskLabel);
        EXPECT_EQ(host.enabled[kIdSave], c.made);
        EXPECT_EQ(host.enabled[kIdCopy], c.made);
        EXPECT_EQ(dlg.m_bHasImage, c.made ? 1 : 0);
        if (c.made) {
            EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap), image);
            // The stored bitmap has one pixel a module, while the label gives the size of the
            // output at the default 4 pixels a module.
            const int side = image.width() * 4;
            EXPECT_EQ(host.shown(kIdSizeLabel),
                      std::to_string(side) + " x " + std::to_string(side));
        } else {
            // The row before may have left a symbol, so this also shows that its size and preview
            // are wiped.
            EXPECT_EQ(host.shown(kIdSizeLabel), "0 x 0");
            EXPECT_EQ(host.preview, Raster(171, 159, 0xFFFFFF));
        }
        // Makes sure the encoder really moved past version 1; otherwise the "*" label would prove
        // nothing about extending.
        if (std::string(c.what) == "fixed version extended") {
            EXPECT_GT(version, 1);
        }
    }
}

TEST_F(DialogTest, OutputSizeLabelFollowsTheModuleSize) {
    host.type("HELLO");
    // Version 1 has 21 modules and a quiet zone of 4 on each side: 29 modules at 4 pixels are 116.
    EXPECT_EQ(host.shown(kIdSizeLabel), "116 x 116");
    host.choose(kIdModuleSize, 0);
    EXPECT_EQ(host.shown(kIdSizeLabel), "29 x 29");
    host.choose(kIdModuleSize, 19);
    host.choose(kIdVersion, 40);
    // Version 40 has 177 modules, 185 with the quiet zone, and index 19 means 20 pixels: 185 x 20
    // = 3700.
    EXPECT_EQ(host.shown(kIdSizeLabel), "3700 x 3700");
    EXPECT_EQ(host.shown(kIdVersionLabel), "");
}

TEST_F(DialogTest, FixedVersionEnablesAutoExtendAndAutomaticDisablesIt) {
    host.type(std::string(40, 'x'));
    host.choose(kIdVersion, 1);
    EXPECT_TRUE(host.enabled[kIdAutoExtend]);
    // The label speaks up because the result differs from the chosen version 1: 2-M holds 26 bytes
    // and 3-M holds 42.
    EXPECT_EQ(host.shown(kIdVersionLabel), "(3)");  // 40 bytes need 3-M
    host.clickAutoExtend();
    EXPECT_FALSE(host.enabled[kIdSave]);  // no longer extended: does not fit
    host.choose(kIdVersion, 0);
    EXPECT_FALSE(host.enabled[kIdAutoExtend]);
    EXPECT_FALSE(host.checks[kIdAutoExtend]);  // its state is left alone
    // The box is still clear, yet the text is encoded again: an automatic version does not depend
    // on it.
    EXPECT_TRUE(host.enabled[kIdSave]);
}

TEST_F(DialogTest, InputTypeSwitchReplacesTheTextAndRegeneratesOnce) {
    host.type("typed before");
    // Taken after typing, so the differences below count the paints of the switch alone.
    int paints = host.paints;
    host.choose(kIdInputType, 1);
    EXPECT_EQ(host.ControlText(kIdText), cardTemplate());
    // Replacing the text and changing the type must together generate once, not once for each.
    EXPECT_EQ(host.paints, paints + 1);
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap), expectedImage("MECARD:", 1, 0, true, -1));

    paints = host.paints;
    // The list notifies even when the same entry is picked; reacting to it would overwrite a form
    // the user has filled in.
    host.choose(kIdInputType, 1);  // the same type again: nothing
    EXPECT_EQ(host.paints, paints);
    EXPECT_EQ(host.ControlText(kIdText), cardTemplate());

    host.choose(kIdInputType, 0);
    EXPECT_EQ(host.ControlText(kIdText), "");
    EXPECT_EQ(host.paints, paints + 1);
    // Going back to plain text empties the box, and without text there is no symbol to save.
    EXPECT_FALSE(host.enabled[kIdSave]);
}

TEST_F(DialogTest, BusinessCardIsEncodedAsMecardInUtf8) {
    host.choose(kIdInputType, 1);
    const std::string form =
        "->姓名：张三\r\n->电话：123\r\n->公司：\r\n->职位：\r\n->邮箱：\r\n->地址：\r\n->备注：";
    host.type(form);
    // Labels left blank add no field, so two of the seven reach the symbol.
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap),
              expectedImage("MECARD:N:张三;TEL:123;", 1, 0, true, -1));
    EXPECT_EQ(host.selectedItem(kIdInputType), "名片");
    EXPECT_EQ(host.shown(kIdText), form);  // the form itself stays
}

TEST_F(DialogTest, CardWithoutNameFallsBackToPlainText) {
    host.choose(kIdInputType, 1);
    host.type("->电话：123");
    EXPECT_EQ(host.selectedItem(kIdInputType), "文本");
    // The list and the dialog's own field must change together, or the next edit would be handled
    // as the wrong type.
    EXPECT_EQ(dlg.m_nInputType, 0);
    EXPECT_EQ(host.shown(kIdText), "->电话：123");
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap), expectedImage("->电话：123", 1, 0, true, -1));
}

TEST_F(DialogTest, CharsetDecidesTheBytesOfTheSymbol) {
    const std::string text = "中文 A\r\nB";
    host.type(text);
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap),
              expectedImage(text, 1, 0, true, -1));  // UTF-8 bytes
    // Index 0 is ANSI. The two Chinese characters take 6 bytes in UTF-8 and 4 in code page 936, so
    // the symbol changes though the text does not.
    host.choose(kIdCharset, 0);
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap), expectedImage(Utf8ToAnsi(text), 1, 0, true, -1));
}

// The window's text goes to UTF-8 as it stands, not through code page 936.
TEST_F(DialogTest, Utf8KeepsEveryCharacterOfTheText) {
    // Code page 936 lacks ß, 한 and the emoji, so a detour through it would put question marks into
    // the symbol.
    const std::string text = "Grüße 한 😀\r\n二维码";
    host.type(text);
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap), expectedImage(text, 1, 0, true, -1));
    EXPECT_EQ(host.shown(kIdCharsetWarning), "");

    host.choose(kIdInputType, 1);
    host.type("->姓名：Grüße 😀\r\n->电话：한");
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap),
              expectedImage("MECARD:N:Grüße 😀;TEL:한;", 1, 0, true, -1));
    host.type("->电话：😀");  // no name label: plain text, and the box keeps its characters
    EXPECT_EQ(host.selectedItem(kIdInputType), "文本");
    EXPECT_EQ(host.ControlTextUtf8(kIdText), "->电话：😀");
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap), expectedImage("->电话：😀", 1, 0, true, -1));
}

TEST_F(DialogTest, AnsiSaysForAsLongAsCharactersAreReplaced) {
    host.choose(kIdCharset, 0);
    host.type("Grüße 한");
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap),
              expectedImage(Utf8ToAnsi("Grüße 한"), 1, 0, true, -1));
    EXPECT_EQ(host.shown(kIdCharsetWarning), "部分字符已替换为“?”");
    EXPECT_THAT(host.toolTips[kIdText], ::testing::HasSubstr("UTF-8"));
    // Adding characters that convert well must not clear the warning while others are still being
    // replaced.
    host.type("Grüße 한 中文");
    EXPECT_NE(host.shown(kIdCharsetWarning), "");
    host.type("中文 ü ?");  // all of it in code page 936, a typed '?' included
    EXPECT_EQ(host.shown(kIdCharsetWarning), "");
    EXPECT_EQ(host.toolTips[kIdText], "");
    host.type("😀");
    EXPECT_NE(host.shown(kIdCharsetWarning), "");
    // The text is not edited here: changing the charset alone has to clear the warning and the
    // tool tip.
    host.choose(kIdCharset, 1);  // UTF-8 keeps it
    EXPECT_EQ(host.shown(kIdCharsetWarning), "");
    EXPECT_EQ(host.toolTips[kIdText], "");
}

// The explanation counts in the unit the text is encoded in: digits, alphanumeric characters or
// bytes. It names the version that set the limit.
TEST_F(DialogTest, TextThatCannotBeMadeSaysWhyInThePreviewsToolTip) {
    struct TooLong {
        int versionIndex;
        bool autoExtend;
        int ecLevel;
        std::string text;
        const char* why;
    };
    // With an automatic or extendable version the limit is version 40's, even where version 5 was
    // chosen. Six Chinese characters count as 18 bytes in UTF-8, more than the 14 of 2-H.
    const TooLong cases[] = {
        {1, false, 1, "ABCDEFGHIJKLMNOPQRSTU",
         "文本过长：版本 1、纠错等级 M 最多 20 个字符，现有 21 个字符"},
        {1, false, 1, "abcdefghijklmno", "文本过长：版本 1、纠错等级 M 最多 14 字节，现有 15 字节"},
        {2, false, 3, "中文中文中文", "文本过长：版本 2、纠错等级 H 最多 14 字节，现有 18 字节"},
        {0, true, 3, std::string(3000, 'a'),
         "文本过长：版本 40、纠错等级 H 最多 1273 字节，现有 3000 字节"},
        {5, true, 0, std::string(7090, '7'),
         "文本过长：版本 40、纠错等级 L 最多 7089 个数字，现有 7090 个数字"},
    };
    for (const TooLong& c : cases) {
        SCOPED_TRACE(c.why);
        host.SetListSelection(kIdVersion, c.versionIndex);
        host.SetListSelection(kIdEcLevel, c.ecLevel);
        host.SetCheck(kIdAutoExtend, c.autoExtend);
        host.type(c.text);
        EXPECT_FALSE(host.enabled[kIdSave]);
        EXPECT_EQ(host.shown(kIdSizeLabel), "0 x 0");
        EXPECT_EQ(host.shown(kIdVersionLabel), "");
        EXPECT_EQ(host.toolTips[kIdPreview], c.why);
        // One letter fits under the settings of each row, so the explanation must go as soon as a
        // symbol can be made.
        host.type("A");
        EXPECT_TRUE(host.enabled[kIdSave]);
        EXPECT_EQ(host.toolTips[kIdPreview], "");
    }
    host.type("");  // nothing to make is no fault to explain
    EXPECT_FALSE(host.enabled[kIdSave]);
    EXPECT_EQ(host.toolTips[kIdPreview], "");
}

// Writes a picture with one dialog, then starts the application with its path, and once more with
// a path that does not exist.
TEST(ApplicationTest, PictureOnTheCommandLineIsLoadedAtStart) {
    test::TempDir dir;
    const std::string path = dir.file("start.bmp");
    {
        FakeDialogHost maker;
        CGlyphorDlg d(maker);
        maker.DoModal(d);
        maker.type("Open with Glyphor");
        maker.fileReplies.push_back({true, path, 1});
        d.OnSaveImage();
    }
    FakeDialogHost host;
    CGlyphorApp app;
    app.ParseCommandLine({path});
    EXPECT_EQ(app.fileName(), path);
    app.InitInstance(host);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.shown(kIdText), "Open with Glyphor");
    // Loading fills the text box and generates from it: 17 bytes are more than the 14 of 1-M, so
    // version 2 is chosen.
    EXPECT_EQ(host.shown(kIdVersionLabel), "(2)");

    FakeDialogHost failing;
    // The same application object is used again, so the new path has to replace the earlier one.
    app.ParseCommandLine({dir.file("missing.bmp")});
    app.InitInstance(failing);
    ASSERT_EQ(failing.messages.size(), 1u);
    EXPECT_EQ(failing.messages[0].text, "载入图像失败！\r\ncannot read '" +
                                            dir.file("missing.bmp") +
                                            "': No such file or directory");
    // A failed load is reported in one message, and the dialog still starts, with an empty text.
    EXPECT_EQ(failing.shown(kIdText), "");
}

TEST_F(DialogTest, CancelledColourPickerChangesNothing) {
    host.type("HELLO");
    const Raster before = test::rasterOf(dlg.m_symbolBitmap);
    const int paints = host.paints;
    // Typing has already painted; clearing here leaves the list to the pickers alone.
    host.events.clear();
    // No reply is queued, so the host answers as if the user had cancelled.
    dlg.OnForegroundColor();
    dlg.OnBackgroundColor();
    EXPECT_THAT(host.colorRequests, ElementsAre(0x000000u, 0xFFFFFFu));
    EXPECT_EQ(host.paints, paints);
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(dlg.m_crForeground, 0x000000u);
    EXPECT_EQ(dlg.m_crBackground, 0xFFFFFFu);
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap), before);
}

TEST_F(DialogTest, ChosenColourRegeneratesBeforeTheSwatchRepaints) {
    host.type("HELLO");
    host.events.clear();
    host.colorReplies.push_back({true, 0x0000FF});  // red
    dlg.OnForegroundColor();
    host.colorReplies.push_back({true, 0xFF0000});  // blue
    dlg.OnBackgroundColor();
    // 1012 and 1013 are the ids of the foreground and background swatches. The order is the point:
    // the new symbol is painted before the swatch is told to redraw.
    EXPECT_THAT(host.events, ElementsAre("paint", "invalidate 1012", "paint", "invalidate 1013"));
    EXPECT_EQ(dlg.OnCtlColor(kIdForeground), 0x0000FFu);
    EXPECT_EQ(dlg.OnCtlColor(kIdBackground), 0xFF0000u);
    EXPECT_EQ(test::rasterOf(dlg.m_symbolBitmap),
              expectedImage("HELLO", 1, 0, true, -1, 0x0000FF, 0xFF0000));
    // The preview is 171 by 159 and the symbol takes a square of 159, so column 170 lies in the
    // strip beside it, which must take the background colour too.
    EXPECT_EQ(host.preview.pixel(170, 0), makePixel(0, 0, 255));  // background fill
    // The second picker opened with the background as it stood, not with the red just chosen for
    // the foreground.
    EXPECT_EQ(host.colorRequests.back(), 0xFFFFFFu);
}

TEST_F(DialogTest, PreviewWiderThanTallShowsASquareOfTheHeight) {
    FakeDialogHost wide;
    // Set before DoModal, because that already paints at the size the host reports.
    wide.previewSize = {200, 100};
    CGlyphorDlg d(wide);
    wide.DoModal(d);
    wide.colorReplies.push_back({true, 0x00FF00});  // green background
    d.OnBackgroundColor();
    wide.type("HELLO");
    const Raster& p = wide.preview;
    ASSERT_EQ(p.width(), 200);
    ASSERT_EQ(p.height(), 100);
    const RasterPixel green = makePixel(0, 255, 0);
    const RasterPixel black = 0;
    // 29 image pixels onto 100: module (0, 0) at image pixel 4, module (20, 0) at 24.
    EXPECT_EQ(p.pixel(0, 0), green);
    // Preview pixel 16 maps to 16 x 29 / 100 = 4 and pixel 85 to 24, rounded down. These are outer
    // corners of the three finder patterns, which are dark whatever the text or mask.
    EXPECT_EQ(p.pixel(16, 16), black);
    EXPECT_EQ(p.pixel(85, 16), black);
    EXPECT_EQ(p.pixel(16, 85), black);
    EXPECT_EQ(p.pixel(99, 99), green);  // the quiet zone, bottom right
    // Samples the strip right of the square in steps of 9; it has to be filled with the
    // background, not with white or a stretched symbol.
    for (int x = 100; x < 200; x += 9) {
        for (int y = 0; y < 100; y += 9) {
            ASSERT_EQ(p.pixel(x, y), green) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace glyphor
