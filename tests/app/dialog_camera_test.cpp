/*
 * Drives the dialog's camera command with a fake host whose camera view returns a prepared result.
 * The outcomes without a picture come first and must leave the form as it was; then a frame with a
 * symbol in it is returned and must be read into the form. The symbol in that frame is made by the
 * same dialog, so one dialog carries its state through the whole test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "api/image_raster.h"
#include "app/fake_dialog_host.h"
#include "app/glyphor_dlg.h"
#include "image/symbol_image.h"
#include "text/charset_conversion.h"

namespace glyphor {
namespace {

// The host's live view answers as told and remembers what it was asked.
class CameraHost : public test::FakeDialogHost {
  public:
    CameraViewResult RunCameraView(const CameraViewRequest& request) override {
        // The dialog passes its strings in the ANSI code page; they are converted here so that the
        // test can compare them with UTF-8 literals.
        asked = AnsiToUtf8(request.title) + "|" + AnsiToUtf8(request.choosePrompt) + "|" +
                AnsiToUtf8(request.cancel);
        return answer;
    }
    CameraViewResult answer;
    std::string asked;
};

// The camera command: its menu entry, what each outcome of the view shows, and a read frame
// that loads as a picture does; nothing else touches the form.
TEST(DialogCamera, ViewOutcomesAndTheReadFrameLoading) {
    CameraHost host;
    CGlyphorDlg dlg{host};
    host.DoModal(dlg);
    EXPECT_THAT(host.systemMenu, testing::Contains("64 从摄像头扫描(&C)"));
    host.type("from the camera");
    // The picture is taken while the field holds "from the camera". Typing another text afterwards
    // makes sure that the first one can return only by reading the frame.
    const Raster symbol = makeOutputImage(test::rasterOf(dlg.m_symbolBitmap), 4 * dlg.m_nImageSide);
    // The symbol lies off centre on mid-grey, so the reader has to find it within a larger
    // picture.
    Raster frame(640, 480, makePixel(120, 120, 120));
    frame.copyFrom(symbol, 200, 100, symbol.width(), symbol.height(), 0, 0);
    host.type("typed");

    using Status = CameraViewResult::Status;
    struct Case {
        CameraViewResult answer;
        const char* message;  // nullptr: none
    };
    const Case cases[] = {
        {{Status::NoCamera, {}, {}}, "未找到摄像头。"},
        {{Status::Failed, {}, "the camera /dev/video0 is busy"},
         "无法使用摄像头！\r\nthe camera /dev/video0 is busy"},
        {{Status::Cancelled, {}, {}}, nullptr},
    };
    for (const Case& c : cases) {
        host.answer = c.answer;
        host.messages.clear();
        // The command counts as handled whatever the outcome, so it returns true even after a
        // failure or a cancel.
        EXPECT_TRUE(dlg.OnSysCommand(CGlyphorDlg::kIdmScanCamera));
        if (c.message) {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0].text, c.message);
        } else {
            EXPECT_TRUE(host.messages.empty());
        }
        // The typed text and the loaded-image flag are checked after each outcome, since all three
        // run on the same dialog.
        EXPECT_EQ(host.shown(kIdText), "typed");
        EXPECT_EQ(dlg.m_bLoadedImage, 0);
    }
    EXPECT_EQ(host.asked, "从摄像头扫描|选择摄像头：|取消");

    host.answer = {Status::Read, imageOf(frame), {}};
    host.messages.clear();
    dlg.OnSysCommand(CGlyphorDlg::kIdmScanCamera);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.shown(kIdText), "from the camera");
    // The label gives the size of the whole frame, not of the symbol found in it.
    EXPECT_EQ(host.shown(kIdSizeLabel), "640 x 480");
    EXPECT_EQ(dlg.m_bLoadedImage, 1);
}

}  // namespace
}  // namespace glyphor
