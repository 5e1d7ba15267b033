/*
 * Shows live frames in a modal dialog until a symbol is read in one of them. Frames come from a Qt
 * camera sink or from a thread playing a video file, and both paths meet in takeFrame on the
 * window's thread, which displays each frame and offers it to the frame reader. The reader's
 * callback queues its result back to takeReading, which freezes the view, draws the outline and
 * lets a timer accept the dialog. runCameraView picks the source, runs the dialog and turns its
 * outcome into a status.
 */
#include "qt/camera_view.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <chrono>
#include <cstring>

#include "glyphor/video/frame_reader.h"
#include "glyphor/video/frame_source.h"
#include "glyphor/video/video_error.h"
#include "qt/qt_dialog_host.h"
#include "qt/qt_image.h"

namespace glyphor {
namespace {

// Bounds the grey buffer, one byte a pixel: at most 8192 x 8192 = 67,108,864 bytes a frame.
constexpr int kMaxSide = 8192;
// How long the outline stays on screen before the view closes.
constexpr int kOutlineMilliseconds = 400;

QImage imageOf(const video::GreyFrame& frame) {
    QImage image(frame.width, frame.height, QImage::Format_Grayscale8);
    // Rows are copied one by one because QImage pads each line to a multiple of four bytes while
    // the frame is packed: a width of 5 takes 8 bytes a line in the image.
    for (int y = 0; y < frame.height; ++y) {
        std::memcpy(image.scanLine(y),
                    frame.pixels.data() + static_cast<std::size_t>(y) * frame.width,
                    static_cast<std::size_t>(frame.width));
    }
    return image;
}

}  // namespace

std::optional<video::GreyFrame> greyOfVideoFrame(const QVideoFrame& input) {
    // Mapping is not a const operation, so it goes through a second handle to the same frame.
    QVideoFrame frame = input;
    const int width = frame.width();
    const int height = frame.height();
    // The size is tested before map is tried, so this return never leaves a mapping behind.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        !frame.map(QVideoFrame::ReadOnly)) {
        return std::nullopt;
    }
    video::GreyFrame grey;
    grey.width = width;
    grey.height = height;
    grey.pixels.resize(static_cast<std::size_t>(width) * height);
    // Qt gives the start time in microseconds; 2,500,000 becomes 2.5 seconds.
    grey.time = static_cast<double>(frame.startTime()) / 1e6;
    // step is the distance in bytes between two luma samples of a row and offset the place of the
    // first; a step left at 0 sends the frame to the conversion below.
    int step = 0, offset = 0;
    switch (frame.pixelFormat()) {
        case QVideoFrameFormat::Format_YUV420P:
        case QVideoFrameFormat::Format_YUV422P:
        case QVideoFrameFormat::Format_YV12:
        case QVideoFrameFormat::Format_NV12:
        case QVideoFrameFormat::Format_NV21:
        case QVideoFrameFormat::Format_IMC1:
        case QVideoFrameFormat::Format_IMC2:
        case QVideoFrameFormat::Format_IMC3:
        case QVideoFrameFormat::Format_IMC4:
        case QVideoFrameFormat::Format_Y8:
            step = 1;
            break;
        // Packed as Y U Y V, so luma is at bytes 0, 2, 4; UYVY below has it at 1, 3, 5.
        case QVideoFrameFormat::Format_YUYV:
            step = 2;
            break;
        case QVideoFrameFormat::Format_UYVY:
            step = 2;
            offset = 1;
            break;
        default:
            break;
    }
    // The line must reach its last luma sample: UYVY at width 640 needs 639 * 2 + 1 + 1 = 1280
    // bytes. A shorter line falls through to the conversion.
    if (step > 0 && frame.bytesPerLine(0) >= (width - 1) * step + offset + 1) {
        for (int y = 0; y < height; ++y) {
            const uchar* row =
                frame.bits(0) + static_cast<std::ptrdiff_t>(y) * frame.bytesPerLine(0) + offset;
            std::uint8_t* to = grey.pixels.data() + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                to[x] = row[static_cast<std::ptrdiff_t>(x) * step];
            }
        }
        frame.unmap();
        return grey;
    }
    frame.unmap();
    const QImage image = input.toImage().convertToFormat(QImage::Format_Grayscale8);
    // The copy below reads width bytes from each of height lines, so an image of another size is
    // refused.
    if (image.width() != width || image.height() != height) {
        return std::nullopt;
    }
    for (int y = 0; y < height; ++y) {
        std::memcpy(grey.pixels.data() + static_cast<std::size_t>(y) * width,
                    image.constScanLine(y), static_cast<std::size_t>(width));
    }
    return grey;
}

CameraView::CameraView(const QString& title, const QString& cancel, QWidget* parent)
    : QDialog(parent), picture_(new QLabel(this)) {
    setWindowTitle(title);
    picture_->setMinimumSize(320, 240);
    picture_->setAlignment(Qt::AlignCenter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture_, 1);
    layout->addWidget(buttons);
    resize(660, 540);
    // The callback's frame is only a reference, so it is copied before the call is queued to the
    // window's thread. Only the first of several readings is passed on.
    reader_ = std::make_unique<video::FrameReader>(
        ReadOptions{}, video::FramePolicy::Latest,
        [this](const video::GreyFrame& frame, std::vector<ReadResult>&& readings) {
            if (readings.empty()) {
                return;
            }
            auto copy = std::make_shared<video::GreyFrame>(frame);
            ReadResult first = std::move(readings.front());
            QMetaObject::invokeMethod(
                this, [this, copy, first] { takeReading(copy, first); }, Qt::QueuedConnection);
        });
}

// The order matters: the playing thread uses file_ and must be joined before that member goes, and
// the camera stops before the reader that takeFrame offers to is released. The flag is set ahead
// of the interrupt so that the loop ends once next returns.
CameraView::~CameraView() {
    stopping_ = true;
    if (file_) {
        file_->interrupt();
    }
    if (fileThread_.joinable()) {
        fileThread_.join();
    }
    if (camera_) {
        camera_->stop();
    }
    reader_.reset();
}

bool CameraView::startCamera(const QCameraDevice& device, QString& reason) {
    camera_ = std::make_unique<QCamera>(device);
    session_ = std::make_unique<QMediaCaptureSession>();
    sink_ = std::make_unique<QVideoSink>();
    session_->setCamera(camera_.get());
    session_->setVideoSink(sink_.get());
    connect(sink_.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
        if (std::optional<video::GreyFrame> grey = greyOfVideoFrame(f)) {
            takeFrame(std::move(*grey));
        }
    });
    // Keeping the message before rejecting lets runCameraView tell a device failure from the
    // user's cancel.
    connect(camera_.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString& message) {
                failure_ = message;
                reject();
            });
    camera_->start();
    if (camera_->error() != QCamera::NoError) {
        reason = camera_->errorString();
        return false;
    }
    return true;
}

bool CameraView::startFile(const std::string& path, QString& reason) {
    try {
        file_ = std::make_unique<video::FrameSource>(video::FrameSource::open(path));
    } catch (const video::VideoError& e) {
        reason = QString::fromUtf8(e.what());
        return false;
    }
    // At the file's own pace, as a camera would give its frames.
    fileThread_ = std::thread([this] {
        // Each frame waits for start plus its own time, so decoding delays do not add up: a frame
        // at 2.5 is due 2.5 seconds after the start, and a late one goes out at once.
        const auto start = std::chrono::steady_clock::now();
        video::GreyFrame frame;
        try {
            while (!stopping_ && file_->next(frame)) {
                std::this_thread::sleep_until(
                    start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(frame.time)));
                auto shared = std::make_shared<video::GreyFrame>(std::move(frame));
                QMetaObject::invokeMethod(
                    this, [this, shared] { takeFrame(std::move(*shared)); }, Qt::QueuedConnection);
                // The pixels were moved out above, so next starts from a fresh frame.
                frame = video::GreyFrame();
            }
        } catch (const video::VideoError&) {
            // The frames before the damage have been shown; the view stays open.
        }
    });
    return true;
}

void CameraView::takeFrame(video::GreyFrame frame) {
    // Frames still arriving after a reading would replace the outlined picture.
    if (read_) {
        return;
    }
    // The picture is made first because offer takes the frame's pixels.
    const QImage picture = imageOf(frame);
    reader_->offer(std::move(frame));
    show(picture);
}

void CameraView::takeReading(std::shared_ptr<video::GreyFrame> frame, ReadResult reading) {
    // Further readings may already be queued when the first is handled; they are dropped.
    if (read_) {
        return;
    }
    // Must be set before show, which draws the outline only once read_ is true.
    read_ = true;
    readFrame_ = imageOf(*frame);
    outline_.clear();
    for (const Corner& c : reading.corners()) {
        outline_ << QPointF(c.x, c.y);
    }
    show(readFrame_);
    QTimer::singleShot(kOutlineMilliseconds, this, &QDialog::accept);
}

void CameraView::show(const QImage& picture) {
    // A grey image cannot hold the green pen. Drawing on this converted copy also leaves
    // readFrame_ without the outline.
    QImage shown = picture.convertToFormat(QImage::Format_RGB32);
    if (read_ && !outline_.isEmpty()) {
        QPainter painter(&shown);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen grows with the frame, since the picture is scaled afterwards: 1920 wide gives 9,
        // 320 gives the minimum of 3.
        painter.setPen(QPen(QColor(0, 200, 0), std::max(3, shown.width() / 200)));
        painter.drawPolygon(outline_);
    }
    shown_ = shown;
    picture_->setPixmap(QPixmap::fromImage(shown).scaled(picture_->size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
}

CameraViewResult runCameraView(QWidget* parent, const CameraViewRequest& request,
                               const std::string& videoFile, QImage* shown) {
    // As a local, the view stops its thread and camera on every return below.
    CameraView view(fromAnsi(request.title), fromAnsi(request.cancel), parent);
    QString reason;
    if (!videoFile.empty()) {
        if (!view.startFile(videoFile, reason)) {
            return {CameraViewResult::Status::Failed, {}, reason.toStdString()};
        }
    } else {
        const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
        if (cameras.isEmpty()) {
            return {CameraViewResult::Status::NoCamera, {}, {}};
        }
        int chosen = 0;
        if (cameras.size() > 1) {
            QStringList names;
            for (const QCameraDevice& camera : cameras) {
                names << camera.description();
            }
            bool ok = false;
            const QString name =
                QInputDialog::getItem(parent, fromAnsi(request.title),
                                      fromAnsi(request.choosePrompt), names, 0, false, &ok);
            if (!ok) {
                return {CameraViewResult::Status::Cancelled, {}, {}};
            }
            // indexOf gives -1 for a name not in the list, which becomes the first camera.
            chosen = std::max(0, static_cast<int>(names.indexOf(name)));
        }
        if (!view.startCamera(cameras[chosen], reason)) {
            return {CameraViewResult::Status::Failed, {}, reason.toStdString()};
        }
    }
    const int answer = view.exec();
    // Filled whatever the answer was; the image is null when no frame was shown.
    if (shown) {
        *shown = view.shownPicture();
    }
    // Cancelling while the outline is on show still counts as cancelled, though a frame was read.
    if (answer == QDialog::Accepted && !view.readFrame().isNull()) {
        return {CameraViewResult::Status::Read, imageFromQImage(view.readFrame()), {}};
    }
    if (!view.failure().isEmpty()) {
        return {CameraViewResult::Status::Failed, {}, view.failure().toStdString()};
    }
    return {CameraViewResult::Status::Cancelled, {}, {}};
}

}  // namespace glyphor
