#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace glyphor {

// Writes the bytes to path as the kind of target it is:
// - missing or a regular file: into a new file in the target's folder, renamed over the
//   target only once all of it is on disk, so that a failure half-way leaves the file the
//   user had; a file the user may not write is refused, as cp refuses it;
// - a character device or a FIFO (/dev/null, a pipe): straight into it;
// - a symbolic link: the same for the file it points to, which is replaced, not the link;
// - anything else (a folder, a block device, a socket) is refused.
// Returns false on any failure, with the target untouched and no temporary file left behind;
// reason, when given, then receives the system's reason ("No space left on device").
bool replaceFileContents(const std::string& path, const std::uint8_t* data, std::size_t size,
                         std::string* reason = nullptr);
bool replaceFileContents(const std::string& path, std::string_view bytes,
                         std::string* reason = nullptr);

// The reason the file writers give when there is no image to write.
inline constexpr const char* kUnencodableImage = "the image is empty or too large for the format";

}  // namespace glyphor
