#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialog_host.h"
#include "glyphor/drawing.h"
#include "glyphor/image.h"
#include "glyphor/reading.h"
#include "glyphor/symbol.h"

namespace glyphor {

// The main dialog as a controller: its state is the members below, its operations are the
// handlers, and it reaches the window system only through DialogHost. Texts are held in code
// page 936 with CR LF line breaks.
class CGlyphorDlg {
  public:
    static constexpr int kTemplateId = 102;
    static constexpr int kWidth = 378;  // dialog units
    static constexpr int kHeight = 234;
    static constexpr unsigned kIdmAboutBox = 16;
    static constexpr unsigned kIdmPasteImage = 32;
    static constexpr unsigned kIdmReadScreen = 48;
    static constexpr unsigned kIdmScanCamera = 64;
    static constexpr unsigned kIdmCopyText = 80;
    static constexpr unsigned kIdmOpenLink = 96;
    static constexpr int kVkReturn = 0x0D;
    static constexpr int kVkEscape = 0x1B;
    static constexpr int kVkC = 0x43;
    static constexpr int kVkO = 0x4F;
    static constexpr int kVkS = 0x53;
    static constexpr int kVkV = 0x56;

    explicit CGlyphorDlg(DialogHost& host);
    virtual ~CGlyphorDlg() = default;
    CGlyphorDlg(const CGlyphorDlg&) = delete;
    CGlyphorDlg& operator=(const CGlyphorDlg&) = delete;

    // Moves the values between controls and members: true reads the controls.
    virtual void DoDataExchange(bool saveAndValidate);
    // A key pressed while control focusId has the focus, with Ctrl and Shift held or not; true
    // when it is consumed.
    virtual bool PreTranslateMessage(int key, int focusId, bool control = false,
                                     bool shift = false);
    virtual bool OnInitDialog();
    // The dialog is closing: keeps the settings for the next run.
    void OnDestroy();

    void UpdateData(bool saveAndValidate = true);

    // Handlers, in the order of the message map.
    bool OnSysCommand(unsigned command);  // false: default processing
    void OnPaint();
    void OnSettingChanged();
    void OnSaveImage();
    void OnVersionChanged();
    void OnCopyImage();
    void OnForegroundColor();
    void OnBackgroundColor();
    void OnLoadImage();
    // The colour a swatch is painted in; nothing for any other control.
    std::optional<ColorRef> OnCtlColor(int controlId) const;
    void OnInputTypeChanged();

    void GenerateSymbol();
    // reason, when given, receives what failed and the system's reason, as the other fronts
    // say it ("cannot write 'x': Permission denied").
    int WriteBitmapFile(std::string* reason = nullptr);
    // Writes the image on show to m_strSavePath in the given format.
    int WriteImageFile(FileType type, std::string* reason = nullptr);
    int CopyToClipboard();
    // 1 when loaded; 0 when the file is not a readable picture (reason, when given, says
    // why); -1 when the picture holds no readable symbol (the decoder's message has been
    // shown, the dialog is untouched).
    int LoadAndDecode(std::string* reason = nullptr);
    // Loads the given file as the load command does once its file dialog has been confirmed;
    // also what a picture dropped onto the dialog does.
    void LoadFile(const std::string& path);
    // Read the picture on the clipboard, or the whole screen, as a load reads a file.
    void OnPasteImage();
    void OnReadScreen();
    // The camera's live view; the first symbol read in it loads as a load does.
    void OnScanCamera();
    // Acting on a loaded text: to the clipboard, or to the browser when it is a web address.
    void OnCopyText();
    void OnOpenLink();
    // Whether a loaded text is a web address the browser may be given: http or https only,
    // without spaces or control characters.
    static bool IsWebAddress(const std::string& text);

    // The symbol image stretched to the output side, as the file and the clipboard get it; a
    // loaded picture whole, as it was loaded.
    Image MakeOutputImage();
    // The format the save dialog's file type (1-based) and the name's ending choose.
    static FileType SaveFileType(int filterIndex, const std::string& path);
    // The module size and colours the dialog draws in.
    DrawOptions Drawing() const;

    int m_nModuleSizeIndex = 3;
    int m_nEcLevel = 1;
    int m_nVersionIndex = 0;
    int m_nMaskIndex = 0;
    int m_nCharset = 1;
    std::string m_strText;
    int m_nInputType = 0;
    int m_bAutoExtend = 1;
    // The unscaled symbol image, or the loaded picture whole (m_bLoadedImage).
    Image m_symbolBitmap;
    Symbol m_symbol;  // the generated symbol, when there is one and no picture is loaded
    ClientSize m_rcPreview;
    int m_nImageSide = 0;
    int m_bHasImage = 0;
    std::string m_strSavePath;
    ColorRef m_crForeground = 0x000000;
    ColorRef m_crBackground = 0xFFFFFF;
    int m_bMonochrome = 0;
    std::string m_strLoadPath;
    // The modules of the last symbol loaded, row by row, m_nDecodedWidth of them a row;
    // m_nDecodedSide is a square symbol's side, 0 for an rMQR one.
    std::vector<std::uint8_t> m_decodedMatrix;
    int m_nDecodedSide = 0;
    int m_nDecodedWidth = 0;
    int m_nDecodedHeight = 0;
    int m_bLoadedImage = 0;
    // A picture named on the command line, loaded once the dialog is set up.
    std::string m_strStartupFile;
    // The text of the last load, UTF-8, while it is on show.
    std::string m_strLoadedText;
    // Folders of the last save and load, kept between runs.
    std::string m_strSaveFolder;
    std::string m_strLoadFolder;

  private:
    // What LoadAndDecode does with a picture once it is read: 1 loaded, -1 no symbol (or
    // none chosen). With several the user chooses which, else the first is taken.
    int LoadPicture(Image picture, bool chooseAmongSeveral = false);
    // Shows the load failure, with where the picture came from and why on a second line.
    void ShowLoadFailed(const std::string& reason);
    // Says, while the text holds them, that code page 936 has replaced characters.
    void ShowReplacedCharacters();
    // Says, while the colours are so, that they are too close or light on dark.
    void ShowContrastWarning();
    // The settings of the last run, each only when it is one the dialog offers.
    void RestoreSettings();
    void ShowResultActions();
    void ChooseColor(ColorRef& color, int swatchId);
    void ShowInformation(const std::string& text);
    FileDialogRequest FileRequest(bool open, const std::string& filter,
                                  const std::string& title) const;

    DialogHost& host_;
};

}  // namespace glyphor
