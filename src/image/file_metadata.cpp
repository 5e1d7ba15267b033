#include "image/file_metadata.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace glyphor {
namespace {

// The lists and values can change between the call that sizes them and the one that reads
// them; a few tries are enough for anything but a file being rewritten all the time.
constexpr int kTries = 4;

// The names of the file's extended attributes; empty where the file system has none.
bool attributeNames(int fd, std::vector<std::string>& names) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            return errno == ENOTSUP;
        }
        std::vector<char> list(static_cast<std::size_t>(size) + 1);
        const ssize_t n = ::flistxattr(fd, list.data(), list.size());
        if (n < 0) {
            if (errno == ERANGE) {
                continue;
            }
            return false;
        }
        names.clear();
        for (std::size_t k = 0; k < static_cast<std::size_t>(n);) {
            const std::string name(list.data() + k);
            k += name.size() + 1;
            if (!name.empty()) {
                names.push_back(name);
            }
        }
        return true;
    }
    return false;
}

// False with errno ENODATA when the attribute went away meanwhile.
bool attributeValue(int fd, const std::string& name, std::vector<char>& value) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) {
            return false;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t n = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (n >= 0) {
            value.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE) {
            return false;
        }
    }
    return false;
}

bool carryAttributes(int from, int to) {
    std::vector<std::string> names, present;
    if (!attributeNames(from, names) || !attributeNames(to, present)) {
        return false;
    }
    for (const std::string& name : present) {
        if (std::find(names.begin(), names.end(), name) == names.end() &&
            ::fremovexattr(to, name.c_str()) != 0) {
            return false;
        }
    }
    std::vector<char> value;
    for (const std::string& name : names) {
        if (name == "security.capability") {
            continue;
        }
        if (!attributeValue(from, name, value)) {
            if (errno == ENODATA) {
                continue;
            }
            return false;
        }
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool carryMetadata(int from, const struct stat& fromInfo, int to) {
    struct stat toInfo {};
    if (::fstat(to, &toInfo) != 0) {
        return false;
    }
    if ((toInfo.st_uid != fromInfo.st_uid || toInfo.st_gid != fromInfo.st_gid) &&
        ::fchown(to, fromInfo.st_uid, fromInfo.st_gid) != 0) {
        return false;
    }
    // The mode last: a change of owner clears the set-ID bits, and an ACL sets the group's.
    return carryAttributes(from, to) && ::fchmod(to, fromInfo.st_mode & 07777) == 0;
}

}  // namespace glyphor
