#pragma once

#include <QDialog>
#include <QImage>
#include <QPolygonF>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "dialog_host.h"
#include "glyphor/reading.h"
#include "glyphor/video/grey_frame.h"

class QCamera;
class QCameraDevice;
class QLabel;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace glyphor {

namespace video {
class FrameReader;
class FrameSource;
}  // namespace video

// The brightness of a frame from Qt Multimedia: its luma plane where the format has one, a
// grey conversion otherwise; nothing for a frame that cannot be mapped or is too large.
std::optional<video::GreyFrame> greyOfVideoFrame(const QVideoFrame& frame);

// The live view: frames from a camera, or from a video file in its stead, are shown and
// handed to the video library's frame reader, which keeps only the newest waiting frame. The
// first symbol read is outlined in its frame, and the view closes.
class CameraView : public QDialog {
    Q_OBJECT

  public:
    CameraView(const QString& title, const QString& cancel, QWidget* parent);
    ~CameraView() override;

    // False, with the reason, when the camera or the file cannot be used.
    bool startCamera(const QCameraDevice& device, QString& reason);
    bool startFile(const std::string& path, QString& reason);

    // A frame from either source, on the window's thread.
    void takeFrame(video::GreyFrame frame);

    // Once closed: the frame the symbol was read in (empty when none was) and the picture
    // shown last, outline included.
    const QImage& readFrame() const { return readFrame_; }
    const QImage& shownPicture() const { return shown_; }
    const QString& failure() const { return failure_; }

  private:
    void takeReading(std::shared_ptr<video::GreyFrame> frame, ReadResult reading);
    void show(const QImage& picture);

    QLabel* picture_;
    QImage shown_;
    QImage readFrame_;
    QPolygonF outline_;
    QString failure_;
    bool read_ = false;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QVideoSink> sink_;
    std::unique_ptr<video::FrameSource> file_;
    std::thread fileThread_;
    std::atomic<bool> stopping_{false};
    // Last: its thread ends before anything it reports to goes.
    std::unique_ptr<video::FrameReader> reader_;
};

// Runs the view modally over parent: a file given plays in place of a camera; otherwise the
// camera, asked for among several. shown, when given, receives the last picture shown.
CameraViewResult runCameraView(QWidget* parent, const CameraViewRequest& request,
                               const std::string& videoFile, QImage* shown);

}  // namespace glyphor
