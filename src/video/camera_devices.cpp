/*
 * Recognises V4L2 device paths and lists the capture devices found under /dev. The listing filters
 * by path first, so only matching nodes are opened and queried, then orders them by number.
 */
#include "video/camera_devices.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace glyphor::video {
namespace {

constexpr const char kPrefix[] = "/dev/video";

// The path must start with kPrefix, which isCameraPath checks first. Gives -1 unless one to four
// digits follow, a limit that also keeps stoi in range: "/dev/video10" gives 10, "/dev/video"
// gives -1.
int deviceNumber(const std::string& path) {
    const std::string digits = path.substr(sizeof kPrefix - 1);
    if (digits.empty() || digits.size() > 4 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::stoi(digits);
}

bool capturesVideo(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A device we may not query (busy or not permitted) still counts: opening it later
        // says why it cannot be used.
        return true;
    }
    v4l2_capability caps{};
    bool capture = true;
    if (::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0) {
        // capabilities describes the whole physical device, device_caps just this node; without
        // the distinction a camera's metadata node would pass as a capture device.
        const unsigned flags =
            (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
        capture = (flags & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) != 0;
    }
    ::close(fd);
    return capture;
}

}  // namespace

bool isCameraPath(const std::string& source) {
    return source.rfind(kPrefix, 0) == 0 && deviceNumber(source) >= 0;
}

std::vector<std::string> cameraDevices() {
    std::vector<std::pair<int, std::string>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        const std::string path = entry.path().string();
        if (isCameraPath(path) && capturesVideo(path)) {
            found.emplace_back(deviceNumber(path), path);
        }
    }
    // Sorting by number puts video2 before video10, which sorting by path would not.
    std::sort(found.begin(), found.end());
    std::vector<std::string> devices;
    for (auto& [number, path] : found) {
        devices.push_back(std::move(path));
    }
    return devices;
}

}  // namespace glyphor::video
