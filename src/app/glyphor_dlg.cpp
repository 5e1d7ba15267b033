#include "glyphor_dlg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "about_dlg.h"
#include "dialog_host.h"
#include "glyphor/business_card.h"
#include "glyphor/error.h"
#include "glyphor/image.h"
#include "glyphor/segments.h"

namespace glyphor {

namespace {

// Versions 1 to this are offered in the version list.
constexpr int kLargestVersion = 40;

// The dialog keeps its texts in code page 936 while its sources, the library's messages and
// readings are UTF-8: a literal is written as UTF-8 and converted where it is first used.
std::string ansi(std::string_view utf8) {
    return encodeText(utf8, Charset::Ansi);
}

std::string fromAnsi(const std::string& text) {
    return decodeText(text, Charset::Ansi);
}

// The largest preview drawn, a side: a picture holds no more than kMaxPicturePixels.
constexpr int kLargestPreview = 8000;
static_assert(static_cast<long long>(kLargestPreview) * kLargestPreview <= kMaxPicturePixels);

// The library takes colours as 0xRRGGBB.
std::uint32_t rgbOf(ColorRef c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// The business card form in the charset of the text at hand.
Charset formCharset(bool utf8) {
    return utf8 ? Charset::Utf8 : Charset::Ansi;
}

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
    // The program's own three types first, so that their indexes keep their meaning.
    std::string saveFilter = ansi(
        "位图格式(*.bmp)|*.bmp|单色位图格式(*.bmp)|*.bmp|所有文件格式 (*.*)|*.*|"
        "PNG 图像(*.png)|*.png|SVG 矢量图(*.svg)|*.svg||");
    // Every picture the load reads comes first, so that the dialog opens showing them all.
    std::string loadFilter = ansi(
        "图像文件(*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff;*.pbm;*.pgm;*.ppm;*.pnm)|"
        "*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff;*.pbm;*.pgm;*.ppm;*.pnm|"
        "位图格式(*.bmp)|*.bmp|所有文件格式 (*.*)|*.*||");
    std::string pasteMenu = ansi("粘贴图像(&P)\tCtrl+V");
    std::string screenMenu = ansi("从屏幕读取(&S)");
    std::string cameraMenu = ansi("从摄像头扫描(&C)");
    std::string copyTextMenu = ansi("复制文本");
    std::string openLinkMenu = ansi("打开链接");
    std::string openLinkFailed = ansi("打开链接失败！");
    std::string chooseSymbol = ansi("选择要载入的二维码");
    std::string replacedWarning = ansi("部分字符已替换为“?”");
    std::string lowContrast = ansi("前景与背景对比度过低，可能无法识读");
    std::string lightOnDark = ansi("浅色模块在深色背景上，部分识读器无法识读");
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

// Why the encoder refused a text that is not empty, in the units of the one mode that holds
// all of it: a text that fails is longer than that mode's capacity, since its best segmentation
// is never worse than that mode alone.
std::string whyTooLong(const std::string& bytes, int ecLevel, int version, bool autoExtend) {
    const DialogTexts& t = texts();
    const int at = version != 0 && !autoExtend ? version : kLargestVersion;
    DataMode mode = DataMode::Numeric;
    for (unsigned char c : bytes) {
        if (c < '0' || c > '9') {
            mode = isAlphanumeric(c) ? DataMode::Alphanumeric : DataMode::Byte;
            if (mode == DataMode::Byte) {
                break;
            }
        }
    }
    const std::string& unit = mode == DataMode::Numeric        ? t.digitsUnit
                              : mode == DataMode::Alphanumeric ? t.charactersUnit
                                                               : t.bytesUnit;
    // The library's capacity of that mode, as every front would state it.
    const int holds = capacity(at, static_cast<Level>(ecLevel & 3), mode);
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, t.tooLong.c_str(), at, "LMQH"[ecLevel & 3], holds,
                  unit.c_str(), static_cast<int>(bytes.size()), unit.c_str());
    return buffer;
}

// The charsets whose text code page 936 may hold: what the reader names a text it read as
// code page 936, or guessed or was told (ECI, Hanzi mode) is GB 18030.
bool isCodePage936Family(const std::string& charsetName) {
    return charsetName == "cp936" || charsetName == "gb18030" || charsetName == "gbk" ||
           charsetName == "gb2312";
}

// Relative luminance of an sRGB colour, 0 black to 1 white, as contrast ratios are counted.
double luminance(ColorRef c) {
    auto linear = [](unsigned v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c & 0xFF) + 0.7152 * linear((c >> 8) & 0xFF) +
           0.0722 * linear((c >> 16) & 0xFF);
}

// A setting kept as a number, when it is one within first..last.
std::optional<int> settingNumber(const std::string& value, int first, int last) {
    if (value.empty() || value.size() > 9 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int n = std::stoi(value);
    return n >= first && n <= last ? std::optional<int>(n) : std::nullopt;
}

// Colours are kept as "#RRGGBB".
std::string colourSetting(ColorRef c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF,
                  (c >> 16) & 0xFF);
    return buffer;
}

std::optional<ColorRef> settingColour(const std::string& value) {
    if (value.size() != 7 || value[0] != '#' ||
        !std::all_of(value.begin() + 1, value.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
        return std::nullopt;
    }
    const unsigned rgb = static_cast<unsigned>(std::stoul(value.substr(1), nullptr, 16));
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string lowerCaseEnding(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string ending = path.substr(dot + 1);
    for (char& c : ending) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return ending;
}

// The reader's message without the path it may begin with, since the message box names it.
std::string withoutPath(const std::string& reason, const std::string& path) {
    for (const char* verb : {"cannot open ", "cannot read "}) {
        const std::string prefix = verb + path + ": ";
        if (reason.starts_with(prefix)) {
            return reason.substr(prefix.size());
        }
    }
    return reason;
}

// The reader on the dialog's own copy of the picture.
Readings readPicture(const Image& picture, bool all) {
    ReadOptions options;
    options.setAll(all);
    return readSymbols(picture.view(), options);
}

// The whole of src stretched onto the top-left dw x dh pixels of target, nearest neighbour:
// growing by a whole factor k makes every source pixel a k x k block.
void stretchInto(Image& target, int dw, int dh, const Image& src) {
    const int sw = src.width(), sh = src.height();
    dw = std::min(dw, target.width());
    dh = std::min(dh, target.height());
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) {
        return;
    }
    const auto scaled = [](int at, int from, int to) {
        return static_cast<int>(static_cast<long long>(at) * from / to);
    };
    for (int y = 0; y < dh; ++y) {
        const std::uint8_t* in = src.pixels() + scaled(y, sh, dh) * src.rowStride();
        std::uint8_t* out = target.pixels() + y * target.rowStride();
        for (int x = 0; x < dw; ++x) {
            std::memcpy(out + 4 * x, in + 4 * scaled(x, sw, dw), 4);
        }
    }
}

// How a reading is offered among several: its text on one line, cut when long.
std::string itemText(const std::string& text) {
    constexpr std::size_t kShown = 80;
    std::string line;
    for (std::size_t i = 0; i < text.size() && line.size() < kShown; ++i) {
        const char c = text[i];
        line += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
    }
    return validUtf8(line.size() < text.size() ? line + "…" : line);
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

bool CGlyphorDlg::PreTranslateMessage(int key, int focusId, bool control, bool shift) {
    if (key == kVkReturn) {
        // Return on a swatch opens it, as a click does.
        if (focusId == kIdForeground) {
            OnForegroundColor();
        } else if (focusId == kIdBackground) {
            OnBackgroundColor();
        }
        return focusId != kIdText;
    }
    if (!control) {
        return key == kVkEscape;
    }
    switch (key) {
        case kVkO:
            OnLoadImage();
            return true;
        case kVkS:
            if (m_bHasImage != 0) {  // only while save is enabled
                OnSaveImage();
            }
            return true;
        case kVkC:
            // Ctrl+C alone is the text box's copy.
            if (!shift) {
                return false;
            }
            if (m_bHasImage != 0) {
                OnCopyImage();
            }
            return true;
        case kVkV:
            // In the text box Ctrl+V pastes text, unless the clipboard holds a copied file or a
            // picture without text; everywhere else it pastes a picture to read.
            if (focusId == kIdText && host_.ClipboardFile().empty() &&
                (host_.ClipboardHasText() || host_.ClipboardPicture().empty())) {
                return false;
            }
            OnPasteImage();
            return true;
        default:
            return false;
    }
}

bool CGlyphorDlg::OnInitDialog() {
    const DialogTexts& t = texts();
    host_.AppendSystemMenuSeparator();
    host_.AppendSystemMenuItem(kIdmPasteImage, t.pasteMenu);
    host_.AppendSystemMenuItem(kIdmReadScreen, t.screenMenu);
    host_.AppendSystemMenuItem(kIdmScanCamera, t.cameraMenu);
    host_.AppendSystemMenuItem(kIdmCopyText, t.copyTextMenu);
    host_.AppendSystemMenuItem(kIdmOpenLink, t.openLinkMenu);
    host_.ShowSystemMenuItem(kIdmCopyText, false);
    host_.ShowSystemMenuItem(kIdmOpenLink, false);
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
    fill(kIdVersion, {t.automatic}, 1, kLargestVersion);
    fill(kIdMask, {t.automatic}, 0, 7);
    fill(kIdModuleSize, {}, 1, 20);
    fill(kIdCharset, {"ANSI", "UTF-8"}, 1, 0);
    fill(kIdInputType, {t.textType, t.cardType}, 1, 0);

    m_rcPreview = host_.PreviewClientSize();

    host_.EnableControl(kIdSave, false);
    host_.EnableControl(kIdCopy, false);
    host_.EnableControl(kIdAutoExtend, false);
    host_.SetCaption(t.caption);
    RestoreSettings();
    UpdateData(false);
    ShowContrastWarning();
    if (!m_strStartupFile.empty()) {
        LoadFile(m_strStartupFile);
    }
    return true;
}

void CGlyphorDlg::RestoreSettings() {
    auto number = [this](const char* key, int first, int last, int& member) {
        if (const std::optional<int> n = settingNumber(host_.ReadSetting(key), first, last)) {
            member = *n;
        }
    };
    number("level", 0, 3, m_nEcLevel);
    number("version", 0, kLargestVersion, m_nVersionIndex);
    number("mask", 0, 8, m_nMaskIndex);
    int moduleSize = m_nModuleSizeIndex + 1;  // kept in pixels
    number("moduleSize", kMinModuleSize, kMaxModuleSize, moduleSize);
    m_nModuleSizeIndex = moduleSize - 1;
    number("autoExtend", 0, 1, m_bAutoExtend);
    number("charset", 0, 1, m_nCharset);
    number("inputType", 0, 1, m_nInputType);
    if (m_nInputType == 1) {
        m_strText = businessCardForm(Charset::Ansi);  // the form to fill, as choosing 名片 gives it
    }
    for (auto [key, member] :
         {std::pair{"foreground", &m_crForeground}, std::pair{"background", &m_crBackground}}) {
        if (const std::optional<ColorRef> c = settingColour(host_.ReadSetting(key))) {
            *member = *c;
        }
    }
    m_strSaveFolder = host_.ReadSetting("saveFolder");
    m_strLoadFolder = host_.ReadSetting("loadFolder");
    // A fixed version is what auto-extend applies to.
    host_.EnableControl(kIdAutoExtend, m_nVersionIndex != 0);
}

void CGlyphorDlg::OnDestroy() {
    UpdateData(true);
    host_.WriteSetting("level", std::to_string(m_nEcLevel));
    host_.WriteSetting("version", std::to_string(m_nVersionIndex));
    host_.WriteSetting("mask", std::to_string(m_nMaskIndex));
    host_.WriteSetting("moduleSize", std::to_string(m_nModuleSizeIndex + 1));
    host_.WriteSetting("autoExtend", std::to_string(m_bAutoExtend));
    host_.WriteSetting("charset", std::to_string(m_nCharset));
    host_.WriteSetting("inputType", std::to_string(m_nInputType));
    host_.WriteSetting("foreground", colourSetting(m_crForeground));
    host_.WriteSetting("background", colourSetting(m_crBackground));
    host_.WriteSetting("saveFolder", m_strSaveFolder);
    host_.WriteSetting("loadFolder", m_strLoadFolder);
}

bool CGlyphorDlg::IsWebAddress(const std::string& text) {
    std::string lower = text.substr(0, 8);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::size_t scheme = lower.starts_with("https://")  ? 8
                               : lower.starts_with("http://") ? 7
                                                              : 0;
    return scheme != 0 && text.size() > scheme && text.size() <= 2048 &&
           std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
}

void CGlyphorDlg::ShowResultActions() {
    const bool loaded = m_bLoadedImage != 0;
    host_.ShowSystemMenuItem(kIdmCopyText, loaded);
    host_.ShowSystemMenuItem(kIdmOpenLink, loaded && IsWebAddress(m_strLoadedText));
}

void CGlyphorDlg::OnCopyText() {
    if (m_bLoadedImage != 0) {
        host_.PutClipboardText(m_strLoadedText);
    }
}

void CGlyphorDlg::OnOpenLink() {
    if (m_bLoadedImage == 0 || !IsWebAddress(m_strLoadedText)) {
        return;
    }
    if (!host_.OpenUrl(m_strLoadedText)) {
        ShowInformation(texts().openLinkFailed + "\r\n" + ansi(m_strLoadedText));
    }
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
        case kIdmScanCamera:
            OnScanCamera();
            return true;
        case kIdmCopyText:
            OnCopyText();
            return true;
        case kIdmOpenLink:
            OnOpenLink();
            return true;
        default:
            return false;
    }
}

void CGlyphorDlg::OnPaint() {
    const int width = std::clamp(m_rcPreview.width, 0, kLargestPreview);
    const int height = std::clamp(m_rcPreview.height, 0, kLargestPreview);
    Image surface(width, height, rgbOf(m_crBackground));
    if (m_bHasImage && !m_symbolBitmap.empty()) {
        // All of the image, scaled to fit: a square symbol fills the smaller side, a loaded
        // picture of another shape keeps its proportions.
        const int w = m_symbolBitmap.width();
        const int h = m_symbolBitmap.height();
        const bool widthBound =
            static_cast<long long>(width) * h <= static_cast<long long>(height) * w;
        const int dw =
            widthBound ? width : static_cast<int>(static_cast<long long>(height) * w / h);
        const int dh =
            widthBound ? static_cast<int>(static_cast<long long>(width) * h / w) : height;
        stretchInto(surface, dw, dh, m_symbolBitmap);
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
    m_strText = m_nInputType == 1 ? businessCardForm(Charset::Ansi) : std::string();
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
    ShowContrastWarning();
}

void CGlyphorDlg::ShowContrastWarning() {
    const double dark = luminance(m_crForeground);
    const double light = luminance(m_crBackground);
    const double ratio = (std::max(dark, light) + 0.05) / (std::min(dark, light) + 0.05);
    // Readers are made for a contrast of at least 3 to 1, and many for dark modules only.
    host_.SetControlText(kIdContrastWarning, ratio < 3.0    ? texts().lowContrast
                                             : dark > light ? texts().lightOnDark
                                                            : std::string());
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
    if (m_nInputType == 1) {
        // A form that has lost its name label is plain text.
        const std::optional<std::string> mecard = composeMecard(bytes, formCharset(utf8));
        if (mecard) {
            bytes = *mecard;
        } else {
            m_nInputType = 0;
        }
    }
    if (m_nInputType != inputType) {
        // Only the list changes: pushing the text back would replace what the box holds by
        // its code page 936 form.
        host_.SetListSelection(kIdInputType, m_nInputType);
    }
    ShowReplacedCharacters();

    // Made and drawn by the same functions as every other front's symbols. The text box's
    // text ends at its first NUL.
    MakeOptions make;
    make.setText(bytes.c_str());
    make.setLevel(static_cast<Level>(ecLevel));
    make.setVersion(version);
    make.setAutoExtend(autoExtend);
    make.setMask(maskPattern);
    bool made = false;
    try {
        m_symbol = makeSymbol(make);
        // Unscaled: the preview fits it to its own size, save and copy scale it.
        DrawOptions unscaled = Drawing();
        unscaled.setModuleSize(1);
        m_symbolBitmap = drawSymbol(m_symbol, unscaled);
        made = true;
    } catch (const Error&) {
    }
    if (made) {
        m_nImageSide = m_symbol.side() + 8;
        m_bHasImage = 1;
        host_.SetControlText(kIdVersionLabel, m_symbol.version() != version
                                                  ? formatNumber("(%d)", m_symbol.version())
                                                  : std::string());
        host_.SetControlText(kIdMaskLabel, maskPattern == -1 ? formatNumber("(%d)", m_symbol.mask())
                                                             : std::string());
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
        host_.SetToolTip(kIdPreview, make.text().empty()
                                         ? std::string()
                                         : whyTooLong(make.text(), ecLevel, version, autoExtend));
    }
    m_bLoadedImage = 0;
    ShowResultActions();
    OnPaint();
}

Image CGlyphorDlg::MakeOutputImage() {
    UpdateData(true);
    if (m_bLoadedImage != 0) {
        return m_symbolBitmap;
    }
    try {
        return drawSymbol(m_symbol, Drawing());
    } catch (const Error&) {
        return {};  // no symbol made yet, or one too large to draw
    }
}

FileType CGlyphorDlg::SaveFileType(int filterIndex, const std::string& path) {
    switch (filterIndex) {
        case 2:
            return FileType::MonoBmp;
        case 4:
            return FileType::Png;
        case 5:
            return FileType::Svg;
        default: {
            // The bitmap and all-files types: a name that ends in another format's extension
            // gets that format, any other name a bitmap.
            const std::string ending = lowerCaseEnding(path);
            return ending == "png"   ? FileType::Png
                   : ending == "svg" ? FileType::Svg
                                     : FileType::Bmp;
        }
    }
}

DrawOptions CGlyphorDlg::Drawing() const {
    DrawOptions drawing;
    drawing.setModuleSize(std::clamp(m_nModuleSizeIndex + 1, kMinModuleSize, kMaxModuleSize));
    drawing.setForeground(rgbOf(m_crForeground));
    drawing.setBackground(rgbOf(m_crBackground));
    return drawing;
}

void CGlyphorDlg::ShowReplacedCharacters() {
    const bool replaced = m_nCharset == 0 && fromAnsi(m_strText) != host_.ControlTextUtf8(kIdText);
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
    request.initialFolder = open ? m_strLoadFolder : m_strSaveFolder;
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
    m_strSaveFolder = folderOf(path);
    std::string reason;
    if (WriteImageFile(SaveFileType(result.filterIndex, path), &reason) == 0) {
        // The message box has no room for a detail of its own: the reason follows the message.
        ShowInformation(texts().saveFailed + "\r\n" + ansi(reason));
    }
}

int CGlyphorDlg::WriteBitmapFile(std::string* reason) {
    return WriteImageFile(m_bMonochrome != 0 ? FileType::MonoBmp : FileType::Bmp, reason);
}

int CGlyphorDlg::WriteImageFile(FileType type, std::string* reason) {
    if (m_bLoadedImage == 0) {
        // A generated symbol is written as every front writes it.
        UpdateData(true);
        try {
            writeFile(m_strSavePath, m_symbol, type, Drawing());
            return 1;
        } catch (const Error& e) {
            if (reason != nullptr) {
                *reason = e.what();
            }
            m_strSavePath.clear();
            return 0;
        }
    }
    // A loaded picture is written whole. It has no background colour: in monochrome its
    // pixels are split as the reader splits them. As a vector it can only be the symbol read
    // from it, in the dialog's colours.
    const Image output = MakeOutputImage();
    try {
        switch (type) {
            case FileType::Svg: {
                Symbol read;
                read.setSide(m_nDecodedSide)
                    .setWidth(m_nDecodedWidth)
                    .setHeight(m_nDecodedHeight)
                    .setModules(m_decodedMatrix);
                writeFile(m_strSavePath, read, FileType::Svg, Drawing());
                break;
            }
            case FileType::MonoBmp:
                // Split as the reader splits it, so that a monochrome file of a photograph
                // reads as the photograph did.
                writeImageFile(m_strSavePath, binarise(output.view()).view(), FileType::MonoBmp);
                break;
            case FileType::Png:
                writeImageFile(m_strSavePath, output.view(), FileType::Png);
                break;
            default:
                writeImageFile(m_strSavePath, output.view(), FileType::Bmp);
                break;
        }
    } catch (const Error& e) {
        if (reason != nullptr) {
            *reason = e.what();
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
    const Image output = MakeOutputImage();
    if (output.empty()) {
        return 0;
    }
    std::vector<std::uint8_t> dib;
    try {
        dib = encodeDib(output.view());
    } catch (const Error&) {
        return 0;
    }
    return host_.PutClipboardDib(dib) ? 1 : 0;
}

void CGlyphorDlg::OnLoadImage() {
    const FileDialogResult result =
        host_.RunFileDialog(FileRequest(true, texts().loadFilter, texts().loadTitle));
    if (!result.accepted || result.path.empty()) {
        return;
    }
    m_strLoadFolder = folderOf(result.path);
    LoadFile(result.path);
}

void CGlyphorDlg::LoadFile(const std::string& path) {
    m_strLoadPath = path;
    std::string reason;
    if (LoadAndDecode(&reason) == 0) {
        ShowLoadFailed("cannot read '" + path + "': " + withoutPath(reason, path));
    }
}

void CGlyphorDlg::ShowLoadFailed(const std::string& reason) {
    // As the save failure: the message box has no room for a detail of its own.
    ShowInformation(texts().loadFailed + "\r\n" + ansi(reason));
}

int CGlyphorDlg::LoadAndDecode(std::string* reason) {
    Image picture;
    try {
        picture = readImage(m_strLoadPath);
    } catch (const Error& e) {
        if (reason != nullptr) {
            *reason = e.what();
        }
        return 0;
    }
    return LoadPicture(std::move(picture));
}

void CGlyphorDlg::OnPasteImage() {
    // A copied picture file is read as a load reads it.
    const std::string file = host_.ClipboardFile();
    if (!file.empty()) {
        LoadFile(file);
        return;
    }
    Image picture = host_.ClipboardPicture();
    if (picture.empty()) {
        ShowLoadFailed("the clipboard holds no picture");
        return;
    }
    LoadPicture(std::move(picture));
}

void CGlyphorDlg::OnReadScreen() {
    // The dialog would cover what the user wants read.
    host_.ShowWindow(false);
    const Image screen = host_.GrabScreen();
    // The user marks what to read on the frozen screen, before the dialog covers it again.
    const ScreenRegion region = screen.empty() ? ScreenRegion{} : host_.ChooseScreenRegion(screen);
    host_.ShowWindow(true);
    if (screen.empty()) {
        ShowLoadFailed("the screen cannot be read");
        return;
    }
    if (!region.chosen) {
        return;
    }
    // The rectangle, clipped to the screen, is the loaded picture.
    const int x = std::clamp(region.x, 0, screen.width());
    const int y = std::clamp(region.y, 0, screen.height());
    const int w = std::clamp(region.width, 0, screen.width() - x);
    const int h = std::clamp(region.height, 0, screen.height() - y);
    if (w == 0 || h == 0) {
        return;
    }
    LoadPicture(Image(screen.view().cropped(x, y, w, h)), true);
}

int CGlyphorDlg::LoadPicture(Image picture, bool chooseAmongSeveral) {
    UpdateData(true);
    // The whole decode runs before anything of the dialog changes, so that a picture without
    // a readable symbol leaves the form, the lists, the labels and the image as they were.
    Readings readings;
    try {
        readings = readPicture(picture, chooseAmongSeveral);
    } catch (const Error& e) {
        if (e.kind() == ErrorKind::Picture) {
            ShowLoadFailed(e.what());
        } else {
            host_.MessageBox(ansi(e.what()), texts().caption, kMbOk);
        }
        return -1;
    }
    if (readings.empty()) {
        // The reader's own message for how far it got.
        host_.MessageBox(ansi(readings.failureMessage()), texts().caption, kMbOk);
        return -1;
    }
    std::size_t chosen = 0;
    if (readings.size() > 1) {
        std::vector<std::string> items;
        for (const ReadResult& r : readings) {
            items.push_back(itemText(r.text()));
        }
        const int index = host_.ChooseItem(texts().chooseSymbol, items);
        if (index < 0 || static_cast<std::size_t>(index) >= readings.size()) {
            return -1;
        }
        chosen = static_cast<std::size_t>(index);
    }
    const ReadResult& reading = readings[chosen];

    // The version list holds QR Code's versions, which the dialog makes: another symbology's
    // version is only shown in the label, and the list stays on 自动.
    const int version = reading.version();
    m_nVersionIndex = reading.symbology() == Symbology::QrCode ? version : 0;
    m_nDecodedSide = reading.side();
    m_nDecodedWidth = reading.width();
    m_nDecodedHeight = reading.height();
    m_decodedMatrix = reading.modules();

    host_.SetControlText(kIdVersionLabel,
                         reading.symbology() == Symbology::Rmqr
                             ? "(" + rmqrSizeName(reading.height(), reading.width()) + ")"
                         : reading.symbology() == Symbology::MicroQr
                             ? formatNumber("(M%d)", version)
                             : formatNumber("(%d)", version));
    host_.SetControlText(kIdMaskLabel, formatNumber("(%d)", reading.mask()));
    host_.SetControlText(kIdSizeLabel, formatSize(picture.width(), picture.height()));
    m_nEcLevel = static_cast<int>(reading.level());

    // The text as the reader reads it (the symbol's ECI, or the guess of every other front),
    // and the charset that stores it again without loss: ANSI for code page 936 text. A text
    // that both store alike keeps the user's choice.
    std::string text = reading.text();
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.erase(0, kByteOrderMark.size());  // a mark of the charset, not a character
    }
    m_strLoadedText = text;
    const std::optional<std::string> form = parseMecard(text, Charset::Utf8);
    const bool card = form.has_value();
    if (card) {
        text = *form;
    }
    if (!isAscii(reading.data())) {
        const bool ansi =
            isCodePage936Family(reading.charsetName()) && !losesCharacters(text, Charset::Ansi);
        m_nCharset = ansi ? 0 : 1;
    }
    m_strText = ansi(text);
    // Any other text is plain text, whatever the list showed before: "名片" beside a plain
    // text would only fall back at the next change.
    m_nInputType = card ? 1 : 0;

    // The dialog keeps the picture whole: preview, save and copy all show all of it.
    m_symbolBitmap = std::move(picture);
    m_nImageSide = m_symbolBitmap.width();
    m_bHasImage = 1;
    m_bLoadedImage = 1;

    UpdateData(false);
    // The box takes the UTF-8 text itself: its code page 936 form would show '?' for every
    // character that code page lacks.
    host_.SetControlTextUtf8(kIdText, text);
    ShowReplacedCharacters();
    host_.EnableControl(kIdSave, true);
    host_.EnableControl(kIdCopy, true);
    // The version list now shows a fixed version, which is when auto-extend applies.
    host_.EnableControl(kIdAutoExtend, m_nVersionIndex != 0);
    ShowResultActions();
    OnPaint();
    return 1;
}

}  // namespace glyphor
