#pragma once

#include <QImage>
#include <QMap>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "dialog_host.h"

class QDialog;
class QAction;
class QUrl;

namespace glyphor {

class GlyphorWindow;

// Text from the controller (code page 936, CR LF) to Qt and back.
QString fromAnsi(const std::string& text);
std::string toAnsi(const QString& text);
// "description|pattern|...||" as Qt name filters, each pattern in brackets at its end.
QStringList nameFiltersFromFilter(const QString& filter);

// The dialog host on Qt Widgets. The modal dialogs it runs can be replaced (tests drive the
// window without anyone to answer them).
class QtDialogHost : public DialogHost {
  public:
    QtDialogHost();
    ~QtDialogHost() override;

    GlyphorWindow& window() { return *window_; }
    // Connects the window to the controller and runs its set-up, without the modal loop.
    void Attach(CGlyphorDlg& dlg);

    std::function<FileDialogResult(const FileDialogRequest&)> fileDialogRunner;
    std::function<ColorChoice(std::uint32_t)> colorDialogRunner;
    std::function<int(const std::string& text, const std::string& caption, unsigned buttons)>
        messageBoxRunner;
    std::function<bool(const QUrl&)> urlOpener;
    std::function<int(const std::string& title, const std::vector<std::string>& items)> itemChooser;
    // A video file the camera view plays in place of a camera; empty: the camera.
    std::string cameraVideoFile;
    // The picture the camera view showed last, its outline included.
    QImage lastCameraPicture;

    // The about box as it will be shown, for RunAboutBox and for a look at it.
    std::unique_ptr<QDialog> BuildAboutBox(CAboutDlg& about);

    int DoModal(CGlyphorDlg& dlg) override;
    void RunAboutBox(CAboutDlg& about) override;
    void ResetList(int id) override;
    void AddListItem(int id, const std::string& text) override;
    void SetListSelection(int id, int index) override;
    int ListSelection(int id) const override;
    void SetControlText(int id, const std::string& text) override;
    std::string ControlText(int id) const override;
    std::string ControlTextUtf8(int id) const override;
    void SetControlTextUtf8(int id, const std::string& utf8) override;
    void SetToolTip(int id, const std::string& text) override;
    void SetCheck(int id, bool checked) override;
    bool IsChecked(int id) const override;
    void EnableControl(int id, bool enable) override;
    void SetCaption(const std::string& text) override;
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned command, const std::string& text) override;
    void ShowSystemMenuItem(unsigned command, bool shown) override;
    void InvalidateControl(int id, bool erase) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned buttons) override;
    FileDialogResult RunFileDialog(const FileDialogRequest& request) override;
    ColorChoice RunColorDialog(std::uint32_t initial) override;
    bool PutClipboardDib(const std::vector<std::uint8_t>& dib) override;
    Image ClipboardPicture() override;
    std::string ClipboardFile() override;
    bool ClipboardHasText() override;
    void PutClipboardText(const std::string& utf8) override;
    bool OpenUrl(const std::string& url) override;
    std::string ReadSetting(const std::string& key) override;
    void WriteSetting(const std::string& key, const std::string& value) override;
    void ShowWindow(bool show) override;
    Image GrabScreen() override;
    ScreenRegion ChooseScreenRegion(const Image& screen) override;
    int ChooseItem(const std::string& title, const std::vector<std::string>& itemsUtf8) override;
    CameraViewResult RunCameraView(const CameraViewRequest& request) override;
    ClientSize PreviewClientSize() const override;
    void ShowPreview(const Image& surface) override;

  private:
    void setText(int id, const QString& text);

    std::unique_ptr<GlyphorWindow> window_;
    CGlyphorDlg* dlg_ = nullptr;
    QPoint hiddenAt_;
    QMap<unsigned, QAction*> menuItems_;
};

}  // namespace glyphor
