#include "app/glyphor_dlg.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>

#include "api/symbol_drawing.h"
#include "app/about_dlg.h"
#include "app/dialog_host.h"
#include "decoder/decode_error.h"
#include "decoder/symbol_reader.h"
#include "encoder/symbol_encoder.h"
#include "encoder/symbol_tables.h"
#include "glyphor/error.h"
#include "image/bitmap_file_writer.h"
#include "image/clipboard_dib.h"
#include "image/picture_error.h"
#include "image/picture_reader.h"
#include "image/symbol_image.h"
#include "text/ansi_literal.h"
#include "text/business_card.h"
#include "text/charset_conversion.h"
#include "text/eci_charsets.h"
#include "text/utf8_repair.h"

namespace glyphor {

namespace {

// The dialog's own texts, in code page 936.
struct DialogTexts {
    std::string caption = ansi("Glyphor v1.0");
    std::string aboutMenu = ansi("&About Glyphor...");
    std::string automatic = ansi("自动");
    std::string textType = ansi("文本");
    std::string cardType = ansi("名片");
    std::string information = ansi("提示信息：");
    std::string saveFailed = ansi("保存图像失败！");
    std::string copyFailed = ansi("复制图像失败！");
    std::string loadFailed = ansi("载入图像失败！");
    std::string saveTitle = ansi("保存二维码图片");
    std::string loadTitle = ansi("载入二维码图片");
    std::string saveFilter =
        ansi("位图格式(*.bmp)|*.bmp|单色位图格式(*.bmp)|*.bmp|所有文件格式 (*.*)|*.*||");
    // Every picture the load reads comes first, so that the dialog opens showing them all.
    std::string loadFilter = ansi(
        "图像文件(*.bmp;*.png;*.jpg;*.jpeg)|*.bmp;*.png;*.jpg;*.jpeg|"
        "位图格式(*.bmp)|*.bmp|所有文件格式 (*.*)|*.*||");
    std::string pasteMenu = ansi("粘贴图像(&P)\tCtrl+V");
    std::string screenMenu = ansi("从屏幕读取(&S)");
    std::string replacedWarning = ansi("部分字符已替换为“?”");
    std::string replacedTip = ansi(
        "ANSI（代码页 936）无法表示文本中的部分字符，二维码中它们已替换为“?”。"
        "选择 UTF-8 可保留全部字符。");
    std::string tooLong = ansi("文本过长：版本 %d、纠错等级 %c 最多 %d %s，现有 %d %s");
    std::string bytesUnit = ansi("字节");
    std::string digitsUnit = ansi("个数字");
    std::string charactersUnit = ansi("个字符");
};

const DialogTexts& texts() {
    static const DialogTexts t;
    return t;
}

std::string formatNumber(const char* format, int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string formatSize(int width, int height) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%d x %d", width, height);
    return buffer;
}

bool isAlphanumeric(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           std::string_view(" $%*+-./:").find(static_cast<char>(c)) != std::string_view::npos;
}

// Most characters of one mode that version and level hold.
int capacity(SegmentMode mode, int version, int ecLevel) {
    const int bits = encoderVersionTable[version].dataCodewords[ecLevel] * 8;
    const int group = versionGroup(version);
    int n = 0;
    while (n < SymbolEncoder::kMaxTextLength && segmentBitCost(mode, n + 1, group) <= bits) {
        ++n;
    }
    return n;
}

// Why the encoder refused a text that is not empty, in the units of the one mode that holds
// all of it: a text that fails is longer than that mode's capacity, since its best segmentation
// is never worse than that mode alone.
std::string whyTooLong(const std::string& bytes, int ecLevel, int version, bool autoExtend) {
    const DialogTexts& t = texts();
    const int at = version != 0 && !autoExtend ? version : kMaxVersion;
    SegmentMode mode = SegmentMode::Numeric;
    for (unsigned char c : bytes) {
        if (c < '0' || c > '9') {
            mode = isAlphanumeric(c) ? SegmentMode::Alphanumeric : SegmentMode::Byte;
            if (mode == SegmentMode::Byte) {
                break;
            }
        }
    }
    const std::string& unit = mode == SegmentMode::Numeric        ? t.digitsUnit
                              : mode == SegmentMode::Alphanumeric ? t.charactersUnit
                                                                  : t.bytesUnit;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, t.tooLong.c_str(), at, "LMQH"[ecLevel & 3],
                  capacity(mode, at, ecLevel & 3), unit.c_str(), static_cast<int>(bytes.size()),
                  unit.c_str());
    return buffer;
}

// A decoded UTF-8 text as the text box shows it: without a byte-order mark, as the form when
// it is a MECARD string, and valid UTF-8 throughout.
std::string loadedUtf8Text(std::string text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (std::string_view(text).starts_with(kByteOrderMark)) {
        text.erase(0, kByteOrderMark.size());
    }
    MecardToCard(text, true);
    return repairUtf8(text);
}

}  // namespace

CGlyphorDlg::CGlyphorDlg(DialogHost& host) : host_(host) {}

void CGlyphorDlg::DoDataExchange(bool saveAndValidate) {
    auto exchangeIndex = [&](int id, int& member) {
        if (saveAndValidate) {
            member = host_.ListSelection(id);
        } else {
            host_.SetListSelection(id, member);
        }
    };
    exchangeIndex(kIdModuleSize, m_nModuleSizeIndex);
    exchangeIndex(kIdEcLevel, m_nEcLevel);
    exchangeIndex(kIdVersion, m_nVersionIndex);
    exchangeIndex(kIdMask, m_nMaskIndex);
    if (saveAndValidate) {
        m_strText = host_.ControlText(kIdText);
        m_bAutoExtend = host_.IsChecked(kIdAutoExtend) ? 1 : 0;
    } else {
        host_.SetControlText(kIdText, m_strText);
        host_.SetCheck(kIdAutoExtend, m_bAutoExtend != 0);
    }
    exchangeIndex(kIdCharset, m_nCharset);
    exchangeIndex(kIdInputType, m_nInputType);
}

void CGlyphorDlg::UpdateData(bool saveAndValidate) {
    DoDataExchange(saveAndValidate);
}

bool CGlyphorDlg::PreTranslateMessage(int key, int focusId, bool control) {
    if (key == kVkReturn) {
        return focusId != kIdText;
    }
    // In the text box Ctrl+V pastes text; everywhere else it pastes a picture to read.
    if (control && key == kVkV && focusId != kIdText) {
        OnPasteImage();
        return true;
    }
    return key == kVkEscape;
}

bool CGlyphorDlg::OnInitDialog() {
    const DialogTexts& t = texts();
    host_.AppendSystemMenuSeparator();
    host_.AppendSystemMenuItem(kIdmPasteImage, t.pasteMenu);
    host_.AppendSystemMenuItem(kIdmReadScreen, t.screenMenu);
    if (!t.aboutMenu.empty()) {
        host_.AppendSystemMenuSeparator();
        host_.AppendSystemMenuItem(kIdmAboutBox, t.aboutMenu);
    }

    auto fill = [&](int id, std::initializer_list<std::string> first, int from, int to) {
        host_.ResetList(id);
        for (const std::string& item : first) {
            host_.AddListItem(id, item);
        }
        for (int n = from; n <= to; ++n) {
            host_.AddListItem(id, formatNumber("%d", n));
        }
    };
    fill(kIdEcLevel, {"L(7%)", "M(15%)", "Q(25%)", "H(30%)"}, 1, 0);
    fill(kIdVersion, {t.automatic}, 1, 40);
    fill(kIdMask, {t.automatic}, 0, 7);
    fill(kIdModuleSize, {}, 1, 20);
    fill(kIdCharset, {"ANSI", "UTF-8"}, 1, 0);
    fill(kIdInputType, {t.textType, t.cardType}, 1, 0);

    m_rcPreview = host_.PreviewClientSize();

    host_.EnableControl(kIdSave, false);
    host_.EnableControl(kIdCopy, false);
    host_.EnableControl(kIdAutoExtend, false);
    host_.SetCaption(t.caption);
    UpdateData(false);
    if (!m_strStartupFile.empty()) {
        LoadFile(m_strStartupFile);
    }
    return true;
}

bool CGlyphorDlg::OnSysCommand(unsigned command) {
    switch (command & 0xFFF0) {
        case kIdmAboutBox: {
            CAboutDlg about;
            host_.RunAboutBox(about);
            return true;
        }
        case kIdmPasteImage:
            OnPasteImage();
            return true;
        case kIdmReadScreen:
            OnReadScreen();
            return true;
        default:
            return false;
    }
}

void CGlyphorDlg::OnPaint() {
    const int width = std::max(m_rcPreview.width, 0);
    const int height = std::max(m_rcPreview.height, 0);
    Raster surface(width, height, pixelFromColorRef(m_crBackground));
    if (m_bHasImage && !m_symbolBitmap.empty()) {
        const int s = std::min(width, height);
        surface.stretchFrom(m_symbolBitmap, 0, 0, s, s, 0, 0, m_nImageSide, m_nImageSide);
    }
    host_.ShowPreview(surface);
}

void CGlyphorDlg::OnSettingChanged() {
    GenerateSymbol();
}

void CGlyphorDlg::OnVersionChanged() {
    UpdateData(true);
    host_.EnableControl(kIdAutoExtend, m_nVersionIndex != 0);
    GenerateSymbol();
}

void CGlyphorDlg::OnInputTypeChanged() {
    const int before = m_nInputType;
    UpdateData(true);
    if (m_nInputType == before) {
        return;
    }
    m_strText = m_nInputType == 1 ? cardTemplate() : std::string();
    UpdateData(false);
    GenerateSymbol();
}

void CGlyphorDlg::OnForegroundColor() {
    ChooseColor(m_crForeground, kIdForeground);
}

void CGlyphorDlg::OnBackgroundColor() {
    ChooseColor(m_crBackground, kIdBackground);
}

void CGlyphorDlg::ChooseColor(ColorRef& color, int swatchId) {
    const ColorChoice choice = host_.RunColorDialog(color);
    if (!choice.accepted) {
        return;
    }
    color = choice.color & 0xFFFFFFu;
    GenerateSymbol();
    host_.InvalidateControl(swatchId, true);
}

std::optional<ColorRef> CGlyphorDlg::OnCtlColor(int controlId) const {
    if (controlId == kIdForeground) {
        return m_crForeground;
    }
    if (controlId == kIdBackground) {
        return m_crBackground;
    }
    return std::nullopt;
}

void CGlyphorDlg::GenerateSymbol() {
    UpdateData(true);
    const int ecLevel = m_nEcLevel;
    const int version = m_nVersionIndex;
    const int maskPattern = m_nMaskIndex - 1;
    const bool autoExtend = m_bAutoExtend != 0;

    // UTF-8 takes the window's own text: through code page 936 every character it lacks would
    // become '?'.
    const bool utf8 = m_nCharset == 1;
    std::string bytes = utf8 ? host_.ControlTextUtf8(kIdText) : m_strText;
    const int inputType = m_nInputType;
    m_nInputType =
        static_cast<int>(CardToMecard(bytes, static_cast<InputType>(m_nInputType), utf8));
    if (m_nInputType != inputType) {
        // Only the list changes: pushing the text back would replace what the box holds by
        // its code page 936 form.
        host_.SetListSelection(kIdInputType, m_nInputType);
    }
    ShowReplacedCharacters();

    // Made and drawn by the same functions as every other front's symbols. The text box's
    // text ends at its first NUL.
    MakeOptions make;
    make.text = bytes.c_str();
    make.level = static_cast<Level>(ecLevel);
    make.version = version;
    make.autoExtend = autoExtend;
    make.mask = maskPattern;
    bool made = false;
    try {
        m_symbol = makeSymbol(make);
        m_symbolBitmap = drawSymbolImage(m_symbol, Drawing());
        made = true;
    } catch (const Error&) {
    }
    if (made) {
        m_nImageSide = m_symbol.side + 8;
        m_bHasImage = 1;
        host_.SetControlText(kIdVersionLabel, m_symbol.version != version
                                                  ? formatNumber("(%d)", m_symbol.version)
                                                  : std::string());
        host_.SetControlText(
            kIdMaskLabel, maskPattern == -1 ? formatNumber("(%d)", m_symbol.mask) : std::string());
        const int outputSide = (m_nModuleSizeIndex + 1) * m_nImageSide;
        host_.SetControlText(kIdSizeLabel, formatSize(outputSide, outputSide));
        host_.EnableControl(kIdSave, true);
        host_.EnableControl(kIdCopy, true);
        host_.SetToolTip(kIdPreview, std::string());
    } else {
        m_bHasImage = 0;
        host_.SetControlText(kIdVersionLabel, std::string());
        host_.SetControlText(kIdMaskLabel, std::string());
        host_.SetControlText(kIdSizeLabel, "0 x 0");
        host_.EnableControl(kIdSave, false);
        host_.EnableControl(kIdCopy, false);
        host_.SetToolTip(kIdPreview, make.text.empty()
                                         ? std::string()
                                         : whyTooLong(make.text, ecLevel, version, autoExtend));
    }
    m_bLoadedImage = 0;
    OnPaint();
}

Raster CGlyphorDlg::MakeOutputImage() {
    UpdateData(true);
    const int side = outputSide(m_nImageSide, m_nModuleSizeIndex + 1, m_bLoadedImage != 0);
    return makeOutputImage(m_symbolBitmap, side);
}

DrawOptions CGlyphorDlg::Drawing() const {
    DrawOptions drawing;
    drawing.moduleSize = std::clamp(m_nModuleSizeIndex + 1, kMinModuleSize, kMaxModuleSize);
    drawing.foreground = pixelFromColorRef(m_crForeground);
    drawing.background = pixelFromColorRef(m_crBackground);
    return drawing;
}

void CGlyphorDlg::ShowReplacedCharacters() {
    const bool replaced =
        m_nCharset == 0 && AnsiToUtf8(m_strText) != host_.ControlTextUtf8(kIdText);
    host_.SetControlText(kIdCharsetWarning, replaced ? texts().replacedWarning : std::string());
    host_.SetToolTip(kIdText, replaced ? texts().replacedTip : std::string());
}

void CGlyphorDlg::ShowInformation(const std::string& text) {
    host_.MessageBox(text, texts().information, kMbOk);
}

// Both file dialogs start at the last saved file, not at the last loaded one.
FileDialogRequest CGlyphorDlg::FileRequest(bool open, const std::string& filter,
                                           const std::string& title) const {
    FileDialogRequest request;
    request.open = open;
    request.defaultExt = "bmp";
    request.initialName = m_strSavePath;
    request.flags = kOfnOverwritePrompt | kOfnHideReadOnly | kOfnPathMustExist;
    request.filter = filter;
    request.title = title;
    return request;
}

void CGlyphorDlg::OnSaveImage() {
    const FileDialogResult result =
        host_.RunFileDialog(FileRequest(false, texts().saveFilter, texts().saveTitle));
    const std::string path = result.accepted ? result.path : std::string();
    m_bMonochrome = result.filterIndex == 2 ? 1 : 0;
    if (path.empty()) {
        return;
    }
    m_strSavePath = path;
    std::string reason;
    if (WriteBitmapFile(&reason) == 0) {
        // The message box has no room for a detail of its own: the reason follows the message.
        ShowInformation(texts().saveFailed + "\r\n" + Utf8ToAnsi(reason));
    }
}

int CGlyphorDlg::WriteBitmapFile(std::string* reason) {
    if (m_bLoadedImage == 0) {
        // A generated symbol is written as every front writes it.
        UpdateData(true);
        try {
            writeFile(m_strSavePath, m_symbol,
                      m_bMonochrome != 0 ? FileType::MonoBmp : FileType::Bmp, Drawing());
            return 1;
        } catch (const Error& e) {
            if (reason != nullptr) {
                *reason = e.what();
            }
            m_strSavePath.clear();
            return 0;
        }
    }
    // A loaded picture has no background colour: in monochrome only its white stays white.
    const Raster output = MakeOutputImage();
    std::string why;
    if (!writeBitmapFile(m_strSavePath, output, m_bMonochrome != 0, kWhitePixel, &why)) {
        if (reason != nullptr) {
            *reason = "cannot write '" + m_strSavePath + "': " + why;
        }
        m_strSavePath.clear();
        return 0;
    }
    return 1;
}

void CGlyphorDlg::OnCopyImage() {
    if (CopyToClipboard() == 0) {
        ShowInformation(texts().copyFailed);
    }
}

int CGlyphorDlg::CopyToClipboard() {
    const Raster output = MakeOutputImage();
    if (output.empty()) {
        return 0;
    }
    return host_.PutClipboardDib(buildClipboardDib(output)) ? 1 : 0;
}

void CGlyphorDlg::OnLoadImage() {
    const FileDialogResult result =
        host_.RunFileDialog(FileRequest(true, texts().loadFilter, texts().loadTitle));
    if (!result.accepted || result.path.empty()) {
        return;
    }
    LoadFile(result.path);
}

void CGlyphorDlg::LoadFile(const std::string& path) {
    m_strLoadPath = path;
    if (LoadAndDecode() == 0) {
        ShowInformation(texts().loadFailed);
    }
}

int CGlyphorDlg::LoadAndDecode() {
    Raster picture;
    try {
        picture = readPictureFile(m_strLoadPath);
    } catch (const PictureError&) {
        return 0;
    }
    return LoadReading(picture);
}

void CGlyphorDlg::OnPasteImage() {
    Raster picture = host_.ClipboardPicture();
    const int loaded = picture.empty() ? 0 : LoadReading(picture);
    if (loaded == 0) {
        ShowInformation(texts().loadFailed);
    }
}

void CGlyphorDlg::OnReadScreen() {
    // The dialog would cover what the user wants read.
    host_.ShowWindow(false);
    Raster screen = host_.GrabScreen();
    host_.ShowWindow(true);
    const int loaded = screen.empty() ? 0 : LoadReading(screen);
    if (loaded == 0) {
        ShowInformation(texts().loadFailed);
    }
}

int CGlyphorDlg::LoadReading(const Raster& picture) {
    UpdateData(true);
    // The whole decode runs before anything of the dialog changes, so that a picture without
    // a readable symbol leaves the form, the lists, the labels and the image as they were.
    SymbolReading reading;
    try {
        reading = readSymbol(picture);
    } catch (const DecodeError& e) {
        host_.MessageBox(Utf8ToAnsi(e.what()), texts().caption, kMbOk);
        return -1;
    }

    const int version = reading.version;
    m_nVersionIndex = version;
    m_nDecodedSide = 4 * version + 17;
    m_decodedMatrix = reading.modules;

    m_symbolBitmap = buildLoadedImage(picture);
    m_nImageSide = m_symbolBitmap.width();
    m_bHasImage = 1;

    host_.SetControlText(kIdVersionLabel, formatNumber("(%d)", version));
    host_.SetControlText(kIdMaskLabel, formatNumber("(%d)", reading.maskPattern));
    host_.SetControlText(kIdSizeLabel, formatSize(picture.width(), picture.height()));
    m_nEcLevel = reading.ecLevel;

    const bool utf8 = m_nCharset == 1;
    std::string text = reading.text;
    if (namesCharset(reading.content)) {
        // The symbol says its charset (ECI, Kanji mode): its text, whatever the list shows.
        text = runsAsUtf8(reading.content.runs, utf8 ? kEciUtf8 : kEciGb18030);
    }
    const bool textIsUtf8 = utf8 || namesCharset(reading.content);
    m_strText = textIsUtf8 ? Utf8ToAnsi(text) : text;
    // Any other text is plain text, whatever the list showed before: "名片" beside a plain
    // text would only fall back at the next change.
    m_nInputType =
        static_cast<int>(MecardToCard(m_strText) ? InputType::BusinessCard : InputType::Text);
    m_bLoadedImage = 1;

    UpdateData(false);
    if (utf8) {
        // The box takes the UTF-8 text itself: its code page 936 form would show, and the next
        // symbol would hold, '?' for every character that code page lacks.
        host_.SetControlTextUtf8(kIdText, loadedUtf8Text(text));
    }
    ShowReplacedCharacters();
    host_.EnableControl(kIdSave, true);
    host_.EnableControl(kIdCopy, true);
    OnPaint();
    return 1;
}

}  // namespace glyphor
