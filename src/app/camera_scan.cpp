// The camera command of the dialog: the host's live view, and its first symbol loaded as a
// picture file's would be.
#include <string>
#include <string_view>
#include <utility>

#include "dialog_host.h"
#include "glyphor/symbol.h"
#include "glyphor_dlg.h"

namespace glyphor {
namespace {

// The literals below are UTF-8, while the dialog shows ANSI text.
std::string ansi(std::string_view utf8) {
    return encodeText(utf8, Charset::Ansi);
}

struct CameraTexts {
    std::string title = ansi("从摄像头扫描");
    std::string choose = ansi("选择摄像头：");
    std::string cancel = ansi("取消");
    std::string noCamera = ansi("未找到摄像头。");
    std::string failed = ansi("无法使用摄像头！");
};

// The texts are converted once, on the first call, and shared from then on.
const CameraTexts& cameraTexts() {
    static const CameraTexts texts;
    return texts;
}

}  // namespace

void CGlyphorDlg::OnScanCamera() {
    const CameraTexts& t = cameraTexts();
    CameraViewResult result = host_.RunCameraView({t.title, t.choose, t.cancel});
    switch (result.status) {
        case CameraViewResult::Status::Read:
            // The picture is moved out, so result must not be read after this.
            LoadPicture(std::move(result.picture));
            return;
        case CameraViewResult::Status::NoCamera:
            ShowInformation(t.noCamera);
            return;
        case CameraViewResult::Status::Failed:
            // t.failed is already ANSI, so only the reason is converted; converting the joined
            // string would garble the first half.
            ShowInformation(t.failed + "\r\n" + ansi(result.reason));
            return;
        case CameraViewResult::Status::Cancelled:
            // Closing the view is no error: the dialog stays as it was, without a message.
            return;
    }
}

}  // namespace glyphor
