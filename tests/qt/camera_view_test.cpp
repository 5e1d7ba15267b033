#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCameraDevice>
#include <QDialog>
#include <QMediaDevices>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <string>
#include <vector>

#include "app/glyphor_dlg.h"
#include "app/qt/camera_view.h"
#include "app/qt/glyphor_window.h"
#include "app/qt/qt_dialog_host.h"
#include "support/video_clips.h"
#include "text/charset_conversion.h"

namespace glyphor {
namespace {

using test::ClipCodec;
using test::ClipSpec;
using test::ClipSymbol;

// The real window; the camera view plays a clip where a camera would be (none is here).
class CameraViewTest : public ::testing::Test {
  protected:
    CameraViewTest() {
        host.messageBoxRunner = [this](const std::string& text, const std::string& caption,
                                       unsigned) {
            messages.push_back(AnsiToUtf8(caption) + ": " + AnsiToUtf8(text));
            return kIdOk;
        };
        host.Attach(dlg);
        host.window().show();
        QApplication::processEvents();
    }
    QAction* cameraItem() {
        for (QAction* action : host.window().contextMenu()->actions()) {
            if (action->text() == QString::fromUtf8("从摄像头扫描(&C)")) {
                return action;
            }
        }
        return nullptr;
    }
    QString text() { return host.window().textEdit()->toPlainText(); }

    QtDialogHost host;
    CGlyphorDlg dlg{host};
    std::vector<std::string> messages;
};

ClipSpec cameraClip(ClipCodec codec, const char* container, int width, int height) {
    ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.seconds = 1.5;
    spec.codec = codec;
    spec.container = container;
    spec.symbols = {ClipSymbol{
        "MECARD:N:Li Lei;TEL:0123456;;", 0.5, 1e9, width / 160.0, {0.4, 0.5}, {0.5, 0.5}, 0, 15}};
    return spec;
}

// The first symbol of the live view fills the form as a load does, in its frame, outlined.
TEST_F(CameraViewTest, FirstSymbolLoadsIntoTheFormAndIsOutlined) {
    ASSERT_NE(cameraItem(), nullptr);
    const ClipSpec spec = cameraClip(ClipCodec::Mjpeg, "avi", 1280, 720);
    host.cameraVideoFile = test::clipFile("camera-view", spec);
    host.window().textEdit()->setPlainText("before");
    // Should the clip end unread, the view would wait for a symbol forever: closed here, the
    // failure shows below.
    QTimer::singleShot(60000, [] {
        if (auto* view = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            view->reject();
        }
    });
    cameraItem()->trigger();
    EXPECT_TRUE(messages.empty()) << messages.front();
    // A MECARD text goes back into the card form, one field a line.
    EXPECT_THAT(text().toStdString(), testing::HasSubstr("Li Lei"));
    EXPECT_EQ(dlg.m_bLoadedImage, 1);
    EXPECT_EQ(dlg.m_symbolBitmap.width(), spec.width);
    EXPECT_EQ(dlg.m_symbolBitmap.height(), spec.height);
    // The outline is drawn in green round the symbol, off the grey frame's colours.
    const QImage& shown = host.lastCameraPicture;
    ASSERT_FALSE(shown.isNull());
    int green = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            green += qGreen(p) > 150 && qRed(p) < 80 && qBlue(p) < 80;
        }
    }
    EXPECT_GT(green, 200);
}

// No camera: a message in Chinese, the form untouched; a video that cannot be used says why.
TEST_F(CameraViewTest, NoCameraAndBadSourceSaySoAndLeaveTheForm) {
    host.window().textEdit()->setPlainText("kept");
    if (QMediaDevices::videoInputs().isEmpty()) {
        cameraItem()->trigger();
        EXPECT_THAT(messages, testing::ElementsAre("提示信息：: 未找到摄像头。"));
    }
    messages.clear();
    host.cameraVideoFile = "no-such-clip.mp4";
    cameraItem()->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], testing::StartsWith("提示信息：: 无法使用摄像头！\r\ncannot open"));
    EXPECT_EQ(text(), "kept");
    EXPECT_EQ(dlg.m_bLoadedImage, 0);
}

// A camera's frames become grey through their luma plane, whatever the packing.
TEST(CameraFrames, LumaOfPlanarSemiPlanarAndPackedFormats) {
    const int width = 6, height = 4;
    auto luma = [](int x, int y) { return static_cast<uchar>(20 * x + 50 * y + 3); };
    for (auto format : {QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::Format_NV12,
                        QVideoFrameFormat::Format_YUYV, QVideoFrameFormat::Format_UYVY}) {
        QVideoFrame frame(QVideoFrameFormat(QSize(width, height), format));
        ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
        const bool packed =
            format == QVideoFrameFormat::Format_YUYV || format == QVideoFrameFormat::Format_UYVY;
        const int offset = format == QVideoFrameFormat::Format_UYVY ? 1 : 0;
        for (int y = 0; y < height; ++y) {
            uchar* row = frame.bits(0) + y * frame.bytesPerLine(0);
            for (int x = 0; x < width; ++x) {
                if (packed) {
                    row[2 * x + offset] = luma(x, y);
                    row[2 * x + 1 - offset] = 128;
                } else {
                    row[x] = luma(x, y);
                }
            }
        }
        frame.unmap();
        const std::optional<video::GreyFrame> grey = greyOfVideoFrame(frame);
        ASSERT_TRUE(grey.has_value()) << format;
        ASSERT_EQ(grey->width, width);
        ASSERT_EQ(grey->height, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(grey->pixels[y * width + x], luma(x, y))
                    << format << " " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace glyphor

// The application has to outlive every widget and go before the libraries unload.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
