#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glyphor {

// Writes the bytes to path as the kind of target it is:
// - missing: a new file, with the mode the umask gives, made whole beside it and renamed to
//   the name;
// - a regular file: a new file made whole beside it, given the old one's owner and group,
//   mode, ACL and extended attributes and renamed over it, so that a failure half-way
//   leaves the file the user had. Where that cannot keep what the file has (another owner
//   the process may not give a file to, a group it is not in, an attribute it may not set,
//   a second hard link, a folder it may not write), the old file is written into instead,
//   once the new bytes are whole in the file beside it (where the folder allows one) and
//   room for them is reserved; only a fault of the disk itself can then leave a mix. A file
//   the user may not write is refused, as cp refuses it;
// - a character device or a FIFO (/dev/null, a pipe): straight into it;
// - a name of one of the process's own open files (/dev/stdout, /dev/fd/N): into that file
//   where it stands, as a shell's redirection left it, not replacing it;
// - a symbolic link: the same for what it points to; the link stays;
// - anything else (a folder, a block device, a socket) is refused.
// SIGINT, SIGTERM and SIGHUP during the write remove the file beside the target and end the
// process with the signal, the target as it was; once the target is being written, they wait
// until it is done.
// Returns false on any failure, with the target untouched and no temporary file left behind;
// reason, when given, then receives the system's reason ("No space left on device").
bool replaceFileContents(const std::string& path, const std::uint8_t* data, std::size_t size,
                         std::string* reason = nullptr);
bool replaceFileContents(const std::string& path, std::string_view bytes,
                         std::string* reason = nullptr);

struct FileContents {
    std::string path;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Writes several files as replaceFileContents writes one, all or none: each is made whole
// beside its target (or its room reserved) before the first is put in place, so that what
// can fail (no room, no permission, a bad name) fails while every target is as it was;
// putting them in place then fails only on a fault of the disk. On failure, failed (when
// given) is the index of the file that could not be written.
bool replaceFilesContents(const std::vector<FileContents>& files, std::string* reason = nullptr,
                          std::size_t* failed = nullptr);

// The reason the file writers give when there is no image to write.
inline constexpr const char* kUnencodableImage = "the image is empty or too large for the format";

}  // namespace glyphor
