#pragma once

#include <string>

namespace glyphor {

// What a path given for writing names, after its symbolic links.
enum class TargetKind {
    Missing,     // nothing yet: a file is made at path
    Regular,     // a file, replaced at path
    Stream,      // a character device or FIFO at path, written into
    Descriptor,  // one of the process's own open files (/dev/stdout, /dev/fd/N), written into
};

struct FileTarget {
    TargetKind kind = TargetKind::Missing;
    std::string path;     // the name the chain of links ends at
    int descriptor = -1;  // for Descriptor
};

// False, with reason set to the system's reason or to why the kind is refused (a folder, a
// block device, a socket, a chain of links without end), when the path cannot be written.
bool resolveFileTarget(const std::string& path, FileTarget& target, std::string& reason);

}  // namespace glyphor
