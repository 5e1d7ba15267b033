#include "image/file_replacer.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace glyphor {
namespace {

std::atomic<unsigned> temporaryCounter{0};

// As the kernel follows them.
constexpr int kMaxLinks = 40;

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Keeps the first failure's reason: cleaning up after it may set errno again.
bool fail(std::string* reason, int error) {
    if (reason != nullptr) {
        *reason = std::strerror(error);
    }
    return false;
}

bool fail(std::string* reason, const char* why) {
    if (reason != nullptr) {
        *reason = why;
    }
    return false;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name a chain of symbolic links ends at, whether or not that name exists yet; false
// with errno set when a link cannot be read or the chain does not end.
bool followLinks(std::string& path) {
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            return errno == ENOENT;
        }
        if (!S_ISLNK(info.st_mode)) {
            return true;
        }
        if (hops == kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            return false;
        }
        if (static_cast<std::size_t>(n) == target.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string link(target.data(), static_cast<std::size_t>(n));
        path = link.starts_with('/') ? link : folderOf(path) + link;
    }
}

// Devices and pipes are written as a shell's redirection writes them: opened, not created,
// and not truncated, which they cannot be.
bool writeStraight(const std::string& path, const std::uint8_t* data, std::size_t size,
                   std::string* reason) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return fail(reason, errno);
    }
    if (!writeAll(fd, data, size)) {
        const int error = errno;
        ::close(fd);
        return fail(reason, error);
    }
    return ::close(fd) == 0 || fail(reason, errno);
}

bool writeByRename(const std::string& path, const std::uint8_t* data, std::size_t size,
                   const struct stat* existing, std::string* reason) {
    // rename needs only the folder's permission; the file's own is what the user set.
    if (existing != nullptr && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return fail(reason, errno);
    }
    const std::string folder = folderOf(path);
    const std::string name = path.substr(folder.size());

    // O_EXCL with a fresh name rather than mkstemp, so the file gets the usual mode (0666 less
    // the umask) instead of 0600.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
                    std::to_string(temporaryCounter.fetch_add(1));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return fail(reason, errno);
        }
    }
    if (fd < 0) {
        return fail(reason, EEXIST);
    }
    int error = 0;
    const auto check = [&error](bool ok) {
        if (!ok && error == 0) {
            error = errno;
        }
    };
    // A file that is replaced keeps its permissions.
    if (existing != nullptr) {
        check(::fchmod(fd, existing->st_mode & 07777) == 0);
    }
    if (error == 0) {
        check(writeAll(fd, data, size));
    }
    // Flush before the rename, or a crash could leave an empty file under the target's name.
    if (error == 0) {
        check(::fsync(fd) == 0);
    }
    check(::close(fd) == 0);
    if (error == 0) {
        check(std::rename(temporary.c_str(), path.c_str()) == 0);
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return fail(reason, error);
    }
    return true;
}

}  // namespace

bool replaceFileContents(const std::string& path, const std::uint8_t* data, std::size_t size,
                         std::string* reason) {
    if (path.empty()) {
        return fail(reason, ENOENT);
    }
    if (path.back() == '/') {
        return fail(reason, EISDIR);
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return fail(reason, errno);
        }
        // Missing, or a link to a name that does not exist yet: the file is made there.
        std::string target = path;
        if (!followLinks(target)) {
            return fail(reason, errno);
        }
        return writeByRename(target, data, size, nullptr, reason);
    }
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
        return writeStraight(path, data, size, reason);
    }
    if (S_ISDIR(info.st_mode)) {
        return fail(reason, EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        return fail(reason, "not a regular file, character device or FIFO");
    }
    std::string target = path;
    if (!followLinks(target)) {
        return fail(reason, errno);
    }
    return writeByRename(target, data, size, &info, reason);
}

bool replaceFileContents(const std::string& path, std::string_view bytes, std::string* reason) {
    return replaceFileContents(path, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                               bytes.size(), reason);
}

}  // namespace glyphor
