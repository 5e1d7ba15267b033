#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "glyphor/image.h"

namespace glyphor {

class CGlyphorDlg;
class CAboutDlg;

// Colours as the dialog keeps them: 0x00BBGGRR.
using ColorRef = std::uint32_t;

// Control ids of the main dialog.
enum ControlId : int {
    kIdText = 1000,
    kIdEcLevel = 1001,
    kIdVersion = 1002,
    kIdMask = 1003,
    kIdModuleSize = 1004,
    kIdSave = 1005,
    kIdAutoExtend = 1006,
    kIdPreview = 1007,
    kIdVersionLabel = 1008,
    kIdMaskLabel = 1009,
    kIdSizeLabel = 1010,
    kIdCopy = 1011,
    kIdForeground = 1012,
    kIdBackground = 1013,
    kIdLoad = 1014,
    kIdCharset = 1015,
    kIdInputType = 1016,
    kIdCharsetWarning = 1017,   // says that code page 936 replaced characters of the text
    kIdContrastWarning = 1018,  // says that the colours may keep readers from reading
};

// Message box buttons and results, with the values the controller was written against.
inline constexpr unsigned kMbOk = 0;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// File dialog flags.
inline constexpr unsigned kOfnOverwritePrompt = 0x2;
inline constexpr unsigned kOfnHideReadOnly = 0x4;
inline constexpr unsigned kOfnPathMustExist = 0x800;

struct FileDialogRequest {
    bool open = true;         // open mode, else save mode
    std::string defaultExt;   // added when the user types a name without one
    std::string initialName;  // a path in the file system's own encoding
    unsigned flags = 0;
    std::string filter;  // "description|pattern|...||"
    std::string title;
    // Where the dialog opens when there is no initial name; empty for the host's choice.
    std::string initialFolder;
};

struct FileDialogResult {
    bool accepted = false;
    std::string path;     // the file system's own encoding; empty on cancel
    int filterIndex = 1;  // 1-based, also reported on cancel
};

struct ColorChoice {
    bool accepted = false;
    std::uint32_t color = 0;  // 0x00BBGGRR
};

struct ClientSize {
    int width = 0;
    int height = 0;
};

// What the live camera view asks and says, in code page 936.
// A rectangle of the screen, in the grabbed picture's pixels; chosen is false when the user
// cancelled.
struct ScreenRegion {
    bool chosen = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct CameraViewRequest {
    std::string title;         // the view's caption
    std::string choosePrompt;  // asks which camera, when there are several
    std::string cancel;        // the button that closes the view
};

struct CameraViewResult {
    enum class Status { Read, Cancelled, NoCamera, Failed };
    Status status = Status::Cancelled;
    Image picture;       // the frame the first symbol was read in, for Read
    std::string reason;  // why, for Failed (UTF-8, as the video library says it)
};

// Everything the dialog controller needs from the window system. Texts cross this boundary in
// code page 936 with CR LF line breaks; the host converts to and from its own. File paths are
// the exception: they pass untouched in the file system's own encoding, since a path that
// code page 936 cannot spell would otherwise name another file.
class DialogHost {
  public:
    virtual ~DialogHost() = default;

    // Shows the dialog, calls dlg.OnInitDialog() and returns when the dialog has closed.
    virtual int DoModal(CGlyphorDlg& dlg) = 0;
    // Calls about.OnInitDialog() and shows the about box until it is closed.
    virtual void RunAboutBox(CAboutDlg& about) = 0;

    virtual void ResetList(int id) = 0;
    virtual void AddListItem(int id, const std::string& text) = 0;
    virtual void SetListSelection(int id, int index) = 0;
    virtual int ListSelection(int id) const = 0;

    virtual void SetControlText(int id, const std::string& text) = 0;
    virtual std::string ControlText(int id) const = 0;
    // The control's text in UTF-8 with CR LF line breaks, straight from the window: it keeps
    // the characters that code page 936 has no form for.
    virtual std::string ControlTextUtf8(int id) const = 0;
    // Sets the control's text from UTF-8 with CR LF line breaks, keeping every character.
    virtual void SetControlTextUtf8(int id, const std::string& utf8) = 0;
    // The tip shown while the pointer rests on the control; empty for none.
    virtual void SetToolTip(int id, const std::string& text) = 0;
    virtual void SetCheck(int id, bool checked) = 0;
    virtual bool IsChecked(int id) const = 0;
    virtual void EnableControl(int id, bool enable) = 0;
    virtual void SetCaption(const std::string& text) = 0;
    // The window menu: on desktops without one it is the dialog's context menu. A chosen
    // entry comes back as CGlyphorDlg::OnSysCommand(command).
    virtual void AppendSystemMenuSeparator() = 0;
    virtual void AppendSystemMenuItem(unsigned command, const std::string& text) = 0;
    // Shows or hides an entry of that menu.
    virtual void ShowSystemMenuItem(unsigned command, bool shown) = 0;
    // Repaints a control (the swatches take their colour from CGlyphorDlg::OnCtlColor).
    virtual void InvalidateControl(int id, bool erase) = 0;

    virtual int MessageBox(const std::string& text, const std::string& caption,
                           unsigned buttons) = 0;
    virtual FileDialogResult RunFileDialog(const FileDialogRequest& request) = 0;
    virtual ColorChoice RunColorDialog(std::uint32_t initial) = 0;
    // Puts a packed device-independent bitmap on the clipboard; false when it cannot.
    virtual bool PutClipboardDib(const std::vector<std::uint8_t>& dib) = 0;
    // The picture on the clipboard; empty when it holds none.
    virtual Image ClipboardPicture() = 0;
    // The local file a copied file names (text/uri-list), in the file system's own encoding;
    // empty when the clipboard holds none.
    virtual std::string ClipboardFile() = 0;
    virtual bool ClipboardHasText() = 0;
    // Puts a text (UTF-8) on the clipboard.
    virtual void PutClipboardText(const std::string& utf8) = 0;
    // Opens a web address in the user's browser; false when none takes it.
    virtual bool OpenUrl(const std::string& url) = 0;

    // Values kept between runs; empty when none is kept. Anything may be in them.
    virtual std::string ReadSetting(const std::string& key) = 0;
    virtual void WriteSetting(const std::string& key, const std::string& value) = 0;

    // Hides the dialog (returning once it is off the screen) or shows it again.
    virtual void ShowWindow(bool show) = 0;
    // The whole screen as it is shown now; empty when it cannot be read.
    virtual Image GrabScreen() = 0;
    // Shows the grabbed screen frozen over the whole screen and lets the user drag the
    // rectangle to read: Escape cancels, a click without a drag means the whole screen.
    virtual ScreenRegion ChooseScreenRegion(const Image& screen) = 0;
    // Lets the user pick one of several items (UTF-8); the index, or -1 when cancelled.
    virtual int ChooseItem(const std::string& title, const std::vector<std::string>& itemsUtf8) = 0;

    // A live view of a camera (the user's choice when there are several) until a symbol is
    // read in one of its frames, which is outlined, or the view is closed.
    virtual CameraViewResult RunCameraView(const CameraViewRequest&) {
        return {CameraViewResult::Status::NoCamera, {}, {}};
    }

    virtual ClientSize PreviewClientSize() const = 0;
    virtual void ShowPreview(const Image& surface) = 0;
};

}  // namespace glyphor
