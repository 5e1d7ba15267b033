#include "image/file_target.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace glyphor {
namespace {

// As the kernel follows them.
constexpr int kMaxLinks = 40;

bool fail(std::string& reason, int error) {
    reason = std::strerror(error);
    return false;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The descriptor a name in /proc/self/fd (reached as /dev/stdout, /dev/fd/N, ...) stands
// for. Opening such a name opens the file anew, at its start and without the redirection's
// append mode; renaming over it replaces the file a shell redirected standard output into.
std::optional<int> ownDescriptor(const std::string& name) {
    const std::string folder = folderOf(name);
    const std::string number = name.substr(folder.size());
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (real == nullptr) {
        return std::nullopt;
    }
    const std::string resolved = real;
    std::free(real);
    const std::string process = "/proc/" + std::to_string(::getpid());
    if (resolved != process + "/fd" &&
        resolved != process + "/task/" + std::to_string(::gettid()) + "/fd") {
        return std::nullopt;
    }
    return std::atoi(number.c_str());
}

}  // namespace

bool resolveFileTarget(const std::string& path, FileTarget& target, std::string& reason) {
    if (path.empty()) {
        return fail(reason, ENOENT);
    }
    if (path.back() == '/') {
        return fail(reason, EISDIR);
    }
    std::string name = path;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                return fail(reason, errno);
            }
            // Missing, or a link to a name that does not exist yet: the file is made there,
            // as a shell's '>' makes it.
            target = {TargetKind::Missing, name, -1};
            return true;
        }
        if (S_ISLNK(info.st_mode)) {
            if (const std::optional<int> fd = ownDescriptor(name)) {
                if (::fcntl(*fd, F_GETFD) == -1) {
                    return fail(reason, errno);
                }
                target = {TargetKind::Descriptor, name, *fd};
                return true;
            }
            if (hops == kMaxLinks) {
                return fail(reason, ELOOP);
            }
            std::vector<char> link(PATH_MAX + 1);
            const ssize_t n = ::readlink(name.c_str(), link.data(), link.size());
            if (n < 0) {
                return fail(reason, errno);
            }
            if (static_cast<std::size_t>(n) == link.size()) {
                return fail(reason, ENAMETOOLONG);
            }
            const std::string next(link.data(), static_cast<std::size_t>(n));
            name = next.starts_with('/') ? next : folderOf(name) + next;
            continue;
        }
        if (S_ISREG(info.st_mode)) {
            target = {TargetKind::Regular, name, -1};
            return true;
        }
        if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
            target = {TargetKind::Stream, name, -1};
            return true;
        }
        if (S_ISDIR(info.st_mode)) {
            return fail(reason, EISDIR);
        }
        reason = "not a regular file, character device or FIFO";
        return false;
    }
}

}  // namespace glyphor
