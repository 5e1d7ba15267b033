/*
 * Stops a file write at a chosen stage: a forked child does the writing while the parent polls the
 * folder, sends the signal once the stage shows, and reaps the child. The two share no state, so
 * progress is judged from file sizes alone. A stage that passes between two polls can therefore be
 * missed, and then momentSeen stays false.
 */
#include "support/interrupted_write.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace glyphor::test {
namespace {

// The largest file beside the target being written, 0 when there is none yet; -1 when there
// is none any more after there was one.
long long temporarySize(const std::string& folder, const std::string& target) {
    // Starting below 0 lets an empty temporary file, size 0, count as made.
    long long size = -1;
    std::error_code ec;
    // With ec, a folder that can't be opened gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string path = entry.path().string();
        struct stat info {};
        // The file may be renamed or removed after it was listed; lstat then fails and the entry
        // is skipped.
        if (path != target && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            path.find(".tmp-") != std::string::npos) {
            size = std::max(size, static_cast<long long>(info.st_size));
        }
    }
    return size;
}

bool reached(WriteMoment moment, const std::string& folder, const std::string& target,
             std::size_t targetSize, std::size_t newSize) {
    const long long staged = temporarySize(folder, target);
    switch (moment) {
        case WriteMoment::AtOnce:
            return true;
        case WriteMoment::TemporaryMade:
            return staged >= 0;
        case WriteMoment::HalfWritten:
            return staged >= static_cast<long long>(newSize / 2);
        case WriteMoment::Written:
            return staged >= static_cast<long long>(newSize);
        case WriteMoment::WritingInPlace: {
            struct stat info {};
            // A missing target doesn't count, nor does a rewrite that leaves the size at
            // targetSize.
            return ::stat(target.c_str(), &info) == 0 &&
                   static_cast<std::size_t>(info.st_size) != targetSize;
        }
    }
    return false;
}

}  // namespace

const char* momentName(WriteMoment moment) {
    switch (moment) {
        case WriteMoment::AtOnce:
            return "at once";
        case WriteMoment::TemporaryMade:
            return "temporary file made";
        case WriteMoment::HalfWritten:
            return "half written";
        case WriteMoment::Written:
            return "all written";
        case WriteMoment::WritingInPlace:
            return "writing in place";
    }
    return "?";
}

InterruptedWrite interruptWrite(const std::function<void()>& write, const std::string& folder,
                                const std::string& target, std::size_t targetSize,
                                std::size_t newSize, int signal, WriteMoment moment) {
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // As a user's shell leaves them, whatever the test runner ignores.
        for (const int s : {SIGHUP, SIGINT, SIGTERM}) {
            ::signal(s, SIG_DFL);
        }
        // The child leaves through _exit, which runs no exit handlers and doesn't flush stdio
        // buffers copied from the parent, so the parent's pending output isn't written twice.
        write();
        ::_exit(0);
    }
    InterruptedWrite result;
    // After 60 seconds the signal is sent anyway, with momentSeen still false.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        if (reached(moment, folder, target, targetSize, newSize)) {
            result.momentSeen = true;
            break;
        }
        int status = 0;
        // WNOHANG gives 0 while the child runs. Once its pid comes back the child is reaped, so
        // return without kill: the pid may already belong to another process.
        if (::waitpid(child, &status, WNOHANG) == child) {
            result.status = status;
            return result;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ::kill(child, signal);
    // A child that ended after the last poll is still a zombie, so the kill hit no other process
    // and the status tells how it ended.
    while (::waitpid(child, &result.status, 0) < 0 && errno == EINTR) {
    }
    return result;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace glyphor::test
