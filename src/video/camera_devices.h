#pragma once

#include <string>
#include <vector>

namespace glyphor::video {

// Whether the source names a V4L2 device (/dev/videoN) rather than a file or a stream.
bool isCameraPath(const std::string& source);

// The video capture devices of this machine, /dev/video0 first; nodes that only carry
// metadata are left out.
std::vector<std::string> cameraDevices();

}  // namespace glyphor::video
