#include "image/file_replacer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "image/file_metadata.h"
#include "image/file_target.h"
#include "image/temporary_files.h"

namespace glyphor {
namespace {

std::atomic<unsigned> temporaryCounter{0};

// Room for the pid and counter within the longest name a folder takes.
constexpr std::size_t kNameKeptInTemporary = 200;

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

bool writeAllAt(int fd, const std::uint8_t* data, std::size_t size) {
    off_t offset = 0;
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        offset += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Keeps the first failure's reason: cleaning up after it may set errno again.
bool fail(std::string& reason, int error) {
    reason = std::strerror(error);
    return false;
}

// One file of a write, from its target's name to its new bytes in place. Until commit,
// nothing the user has is touched; a PreparedFile that is dropped removes what it made.
class PreparedFile {
  public:
    explicit PreparedFile(const FileContents& contents) : contents_(contents) {}
    ~PreparedFile() { abandon(); }
    PreparedFile(const PreparedFile&) = delete;
    PreparedFile& operator=(const PreparedFile&) = delete;

    bool prepare(std::string& reason);
    bool commit(std::string& reason);

  private:
    enum class Mode { Rename, InPlace, Stream, Descriptor };

    bool openFolder(std::string& reason);
    bool stage(const struct stat* old, std::string& reason);
    bool reserve(std::string& reason);
    bool writeInPlace(std::string& reason);
    bool writeStream(std::string& reason);
    void abandon();

    FileContents contents_;
    FileTarget target_;
    Mode mode_ = Mode::Rename;
    int folder_ = -1;
    int existing_ = -1;
    std::string name_;
    std::string temporary_;
    int registration_ = -1;
    bool registered_ = false;
};

bool PreparedFile::prepare(std::string& reason) {
    if (!resolveFileTarget(contents_.path, target_, reason)) {
        return false;
    }
    switch (target_.kind) {
        case TargetKind::Stream:
            mode_ = Mode::Stream;
            return true;
        case TargetKind::Descriptor:
            mode_ = Mode::Descriptor;
            return true;
        case TargetKind::Missing:
            return openFolder(reason) && stage(nullptr, reason);
        case TargetKind::Regular:
            break;
    }
    if (!openFolder(reason)) {
        return false;
    }
    // Opened for writing, not truncated: the permission cp asks for, and the file to read the
    // metadata from or to write into.
    existing_ =
        ::openat(folder_, name_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat old {};
    if (existing_ < 0 || ::fstat(existing_, &old) != 0) {
        return fail(reason, errno);
    }
    if (!S_ISREG(old.st_mode)) {
        reason = "not a regular file, character device or FIFO";
        return false;
    }
    return stage(&old, reason) && (mode_ != Mode::InPlace || reserve(reason));
}

bool PreparedFile::openFolder(std::string& reason) {
    const std::size_t slash = target_.path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : target_.path.substr(0, slash + 1);
    name_ = slash == std::string::npos ? target_.path : target_.path.substr(slash + 1);
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return folder_ >= 0 || fail(reason, errno);
}

// The new bytes, whole and on disk, in a file beside the target; for an existing target with
// what it has, or with the mode that says it is to be written into.
bool PreparedFile::stage(const struct stat* old, std::string& reason) {
    // O_EXCL with a fresh name rather than mkstemp, so the file gets the usual mode (0666 less
    // the umask) instead of 0600.
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary_ = "." + name_.substr(0, kNameKeptInTemporary) + ".tmp-" +
                     std::to_string(::getpid()) + "-" +
                     std::to_string(temporaryCounter.fetch_add(1));
        registration_ = registerTemporaryFile(folder_, temporary_);
        registered_ = true;
        fd = ::openat(folder_, temporary_.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            break;
        }
        const int error = errno;
        temporary_.clear();
        forgetTemporaryFile(registration_);
        registered_ = false;
        if (error == EEXIST) {
            continue;
        }
        // A folder the user may not write in: its files can still be written into.
        if (old != nullptr && (error == EACCES || error == EPERM)) {
            mode_ = Mode::InPlace;
            return true;
        }
        return fail(reason, error);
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
    check(writeAll(fd, contents_.data, contents_.size));
    if (error == 0 && old != nullptr) {
        // Other names of the file would keep the old bytes; metadata the process may not give
        // would be lost.
        const bool kept = old->st_nlink == 1 && carryMetadata(existing_, *old, fd);
        mode_ = kept ? Mode::Rename : Mode::InPlace;
    }
    // Flushed before the rename, or a crash could leave an empty file under the target's name.
    if (error == 0) {
        check(::fsync(fd) == 0);
    }
    check(::close(fd) == 0);
    return error == 0 || fail(reason, error);
}

// Written into, the file grows block by block: reserving them first means that a full disk
// or a file size limit stops the write before it starts rather than half-way.
bool PreparedFile::reserve(std::string& reason) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        contents_.size > limit.rlim_cur) {
        return fail(reason, EFBIG);
    }
    if (contents_.size > 0 &&
        ::fallocate(existing_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(contents_.size)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        return fail(reason, errno);
    }
    return true;
}

bool PreparedFile::writeInPlace(std::string& reason) {
    // Threads writing into the same file at once would mix their bytes; renames cannot.
    static std::mutex writingInPlace;
    const std::lock_guard<std::mutex> lock(writingInPlace);
    if (!writeAllAt(existing_, contents_.data, contents_.size) ||
        ::ftruncate(existing_, static_cast<off_t>(contents_.size)) != 0 ||
        ::fsync(existing_) != 0) {
        return fail(reason, errno);
    }
    return true;
}

// Devices and pipes are written as a shell's redirection writes them: opened, not created,
// and not truncated, which they cannot be.
bool PreparedFile::writeStream(std::string& reason) {
    const int fd = ::open(target_.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return fail(reason, errno);
    }
    if (!writeAll(fd, contents_.data, contents_.size)) {
        const int error = errno;
        ::close(fd);
        return fail(reason, error);
    }
    return ::close(fd) == 0 || fail(reason, errno);
}

bool PreparedFile::commit(std::string& reason) {
    switch (mode_) {
        case Mode::Stream:
            return writeStream(reason);
        case Mode::Descriptor:
            return writeAll(target_.descriptor, contents_.data, contents_.size) ||
                   fail(reason, errno);
        case Mode::InPlace:
            return writeInPlace(reason);
        case Mode::Rename:
            break;
    }
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) == 0) {
        temporary_.clear();
        return true;
    }
    // A file mounted on its own (as a container's single-file volume) cannot be renamed over.
    if (existing_ >= 0 && (errno == EXDEV || errno == EBUSY)) {
        mode_ = Mode::InPlace;
        return reserve(reason) && writeInPlace(reason);
    }
    return fail(reason, errno);
}

void PreparedFile::abandon() {
    if (!temporary_.empty()) {
        ::unlinkat(folder_, temporary_.c_str(), 0);
        temporary_.clear();
    }
    if (registered_) {
        forgetTemporaryFile(registration_);
        registered_ = false;
    }
    if (existing_ >= 0) {
        ::close(existing_);
        existing_ = -1;
    }
    if (folder_ >= 0) {
        ::close(folder_);
        folder_ = -1;
    }
}

}  // namespace

bool replaceFilesContents(const std::vector<FileContents>& files, std::string* reason,
                          std::size_t* failed) {
    std::string why;
    std::vector<std::unique_ptr<PreparedFile>> prepared;
    const auto failAt = [&](std::size_t k) {
        if (reason != nullptr) {
            *reason = why;
        }
        if (failed != nullptr) {
            *failed = k;
        }
        return false;
    };
    for (std::size_t k = 0; k < files.size(); ++k) {
        prepared.push_back(std::make_unique<PreparedFile>(files[k]));
        if (!prepared.back()->prepare(why)) {
            return failAt(k);
        }
    }
    // A signal now would leave some files new and some old: it waits until all are in place
    // and what is left beside them is gone.
    const SignalDeferral deferral;
    for (std::size_t k = 0; k < prepared.size(); ++k) {
        if (!prepared[k]->commit(why)) {
            prepared.clear();
            return failAt(k);
        }
    }
    prepared.clear();
    return true;
}

bool replaceFileContents(const std::string& path, const std::uint8_t* data, std::size_t size,
                         std::string* reason) {
    return replaceFilesContents({{path, data, size}}, reason);
}

bool replaceFileContents(const std::string& path, std::string_view bytes, std::string* reason) {
    return replaceFileContents(path, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                               bytes.size(), reason);
}

}  // namespace glyphor
