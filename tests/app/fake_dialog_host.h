/*
 * Stands in for the window system behind DialogHost, so dialog code runs without real windows.
 * What the controller sets lands in public maps and vectors that a test reads directly, while
 * dialogs that would wait for the user take a reply queued beforehand, or a default one when the
 * queue is empty. DoModal has to come first, because it records the dialog that type, choose and
 * clickAutoExtend notify. Control texts are held as code page 936 bytes, with a second UTF-8 copy
 * where the text was given in UTF-8.
 */
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/about_dlg.h"
#include "app/dialog_host.h"
#include "app/glyphor_dlg.h"
#include "image/raster.h"
#include "support/raster_of_image.h"
#include "text/ansi_literal.h"
#include "text/charset_conversion.h"

namespace glyphor::test {

// A window system in memory: keeps what the controller sets, answers its dialogs from
// scripted replies, and plays the user through the message map.
class FakeDialogHost : public DialogHost {
  public:
    struct Message {
        std::string text;  // UTF-8, for readable expectations
        std::string caption;
        unsigned buttons;
    };

    FakeDialogHost() {
        // Texts the dialog template gives its controls.
        texts[kIdSizeLabel] = "0 x 0";
        // IsChecked reads with at(), which throws for an unknown id, so the box needs an entry
        // before the controller reads it.
        checks[kIdAutoExtend] = false;
    }

    // Runs no message loop: it initialises the dialog, paints it once and returns, leaving the
    // test to drive it afterwards. The dialog is kept by address and must outlive those later
    // calls.
    int DoModal(CGlyphorDlg& dlg) override {
        dlg_ = &dlg;
        dlg.OnInitDialog();
        dlg.OnPaint();
        return kIdOk;
    }
    void RunAboutBox(CAboutDlg& about) override {
        about.OnInitDialog();
        aboutCaptions.push_back(AnsiToUtf8(about.caption));
    }

    void ResetList(int id) override {
        lists[id].clear();
        // -1 means no selection. The entry must exist before ListSelection or selectedItem asks
        // for it, since both use at().
        selection[id] = -1;
    }
    void AddListItem(int id, const std::string& text) override { lists[id].push_back(text); }
    void SetListSelection(int id, int index) override {
        // An index outside the list clears the selection: in a list of 9 items, index 8 is kept
        // and index 9 becomes -1. Lists must therefore be filled before they are selected in.
        selection[id] = index >= 0 && index < int(lists[id].size()) ? index : -1;
    }
    int ListSelection(int id) const override { return selection.at(id); }
    void SetControlText(int id, const std::string& text) override {
        texts[id] = text;
        // Without this, ControlTextUtf8 would go on returning the older UTF-8 text instead of the
        // one just set.
        typedUtf8.erase(id);
    }
    std::string ControlText(int id) const override {
        auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    // Prefers the UTF-8 copy, which has lost nothing, and converts the code page text only when
    // there is no such copy.
    std::string ControlTextUtf8(int id) const override {
        auto it = typedUtf8.find(id);
        return it == typedUtf8.end() ? AnsiToUtf8(ControlText(id)) : it->second;
    }
    void SetControlTextUtf8(int id, const std::string& utf8) override {
        texts[id] = Utf8ToAnsi(utf8);
        typedUtf8[id] = utf8;
    }
    void SetToolTip(int id, const std::string& text) override { toolTips[id] = AnsiToUtf8(text); }
    void SetCheck(int id, bool checked) override { checks[id] = checked; }
    bool IsChecked(int id) const override { return checks.at(id); }
    void EnableControl(int id, bool enable) override { enabled[id] = enable; }
    void SetCaption(const std::string& text) override { caption = AnsiToUtf8(text); }
    void AppendSystemMenuSeparator() override { systemMenu.push_back("-"); }
    void AppendSystemMenuItem(unsigned command, const std::string& text) override {
        systemMenu.push_back(std::to_string(command) + " " + AnsiToUtf8(text));
    }
    void ShowSystemMenuItem(unsigned command, bool shown) override {
        if (shown) {
            hiddenMenuItems.erase(command);
        } else {
            // Hiding is recorded apart from systemMenu, so the menu's entries and their order stay
            // as they were appended.
            hiddenMenuItems.insert(command);
        }
    }
    void InvalidateControl(int id, bool) override {
        events.push_back("invalidate " + std::to_string(id));
    }
    int MessageBox(const std::string& text, const std::string& cap, unsigned buttons) override {
        messages.push_back({AnsiToUtf8(text), AnsiToUtf8(cap), buttons});
        return kIdOk;
    }
    FileDialogResult RunFileDialog(const FileDialogRequest& request) override {
        fileRequests.push_back(request);
        // With nothing queued the result is default-constructed, which the tests use as a dialog
        // the user dismissed.
        if (fileReplies.empty()) {
            return {};
        }
        FileDialogResult reply = fileReplies.front();
        fileReplies.pop_front();
        return reply;
    }
    ColorChoice RunColorDialog(std::uint32_t initial) override {
        colorRequests.push_back(initial);
        if (colorReplies.empty()) {
            return {};
        }
        ColorChoice reply = colorReplies.front();
        colorReplies.pop_front();
        return reply;
    }
    bool PutClipboardDib(const std::vector<std::uint8_t>& dib) override {
        // A refused write leaves the earlier clipboard content in place, so a test can tell it
        // from a successful one.
        if (!clipboardWorks) {
            return false;
        }
        clipboard = dib;
        return true;
    }
    Image ClipboardPicture() override { return imageOf(clipboardPicture); }
    std::string ClipboardFile() override { return clipboardFile; }
    bool ClipboardHasText() override { return clipboardHasText; }
    void PutClipboardText(const std::string& utf8) override { clipboardText = utf8; }
    bool OpenUrl(const std::string& url) override {
        openedUrls.push_back(url);
        return urlsOpen;
    }
    std::string ReadSetting(const std::string& key) override {
        auto it = settings.find(key);
        return it == settings.end() ? std::string() : it->second;
    }
    void WriteSetting(const std::string& key, const std::string& value) override {
        settings[key] = value;
    }
    void ShowWindow(bool show) override { events.push_back(show ? "show" : "hide"); }
    Image GrabScreen() override {
        events.push_back("grab");
        return imageOf(screen);
    }
    // Without a scripted reply the user clicks: the whole screen.
    ScreenRegion ChooseScreenRegion(const Image& shown) override {
        events.push_back("region");
        if (regionReplies.empty()) {
            return {true, 0, 0, shown.width(), shown.height()};
        }
        const ScreenRegion reply = regionReplies.front();
        regionReplies.pop_front();
        return reply;
    }
    int ChooseItem(const std::string& title, const std::vector<std::string>& items) override {
        itemChoices.push_back({AnsiToUtf8(title), items});
        return itemReply;
    }
    ClientSize PreviewClientSize() const override { return previewSize; }
    void ShowPreview(const Image& surface) override {
        preview = rasterOf(surface);
        // The count lets a test show that one action painted exactly once, which the last picture
        // alone cannot tell.
        ++paints;
        events.push_back("paint");
    }

    // What the user sees, in UTF-8.
    std::string shown(int id) const { return AnsiToUtf8(ControlText(id)); }
    std::string selectedItem(int id) const {
        const int i = selection.at(id);
        return i < 0 ? std::string() : AnsiToUtf8(lists.at(id)[i]);
    }

    // The user at work; each raises the notification of the message map.
    // The text box holds what was typed; the controller's code page 936 view of it may have
    // lost characters.
    void type(const std::string& utf8) {
        texts[kIdText] = Utf8ToAnsi(utf8);
        typedUtf8[kIdText] = utf8;
        dlg_->OnSettingChanged();
    }
    // Selects first and notifies afterwards, since the handler reads the new selection from the
    // host. Version and input type have handlers of their own; other ids go to the general one.
    // Choosing the current index again still notifies.
    void choose(int id, int index) {
        SetListSelection(id, index);
        if (id == kIdVersion) {
            dlg_->OnVersionChanged();
        } else if (id == kIdInputType) {
            dlg_->OnInputTypeChanged();
        } else {
            dlg_->OnSettingChanged();
        }
    }
    // Flips the box itself, as no real control does it here, and does so even if the controller
    // has disabled the box.
    void clickAutoExtend() {
        checks[kIdAutoExtend] = !checks[kIdAutoExtend];
        dlg_->OnSettingChanged();
    }

    std::map<int, std::vector<std::string>> lists;
    std::map<int, int> selection;
    std::map<int, std::string> texts;
    // Has an entry only while a control's latest text came in as UTF-8; SetControlText removes it.
    std::map<int, std::string> typedUtf8;
    std::map<int, bool> checks;
    std::map<int, bool> enabled;
    std::map<int, std::string> toolTips;  // UTF-8
    std::string caption;
    std::vector<std::string> systemMenu;
    std::vector<std::string> aboutCaptions;
    // ShowWindow, GrabScreen and ChooseScreenRegion add entries too, so the order of hiding the
    // window and grabbing the screen can be checked.
    std::vector<std::string> events;  // paints and invalidations, in order
    std::vector<Message> messages;
    std::vector<FileDialogRequest> fileRequests;
    std::deque<FileDialogResult> fileReplies;
    std::vector<std::uint32_t> colorRequests;
    std::deque<ColorChoice> colorReplies;
    bool clipboardWorks = true;
    std::vector<std::uint8_t> clipboard;
    Raster clipboardPicture;
    std::string clipboardFile;
    bool clipboardHasText = false;
    std::string clipboardText;
    std::vector<std::string> openedUrls;
    bool urlsOpen = true;
    // Copying this map into another host plays a second run of the program with the settings of
    // the first.
    std::map<std::string, std::string> settings;
    std::set<unsigned> hiddenMenuItems;
    Raster screen;
    std::deque<ScreenRegion> regionReplies;
    struct ItemChoice {
        std::string title;  // UTF-8
        std::vector<std::string> items;
    };
    std::vector<ItemChoice> itemChoices;
    int itemReply = 0;
    ClientSize previewSize{171, 159};
    Raster preview;
    int paints = 0;

  private:
    // Not owned, and null until DoModal; the user actions above dereference it without a check.
    CGlyphorDlg* dlg_ = nullptr;
};

}  // namespace glyphor::test
