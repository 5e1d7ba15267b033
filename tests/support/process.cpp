/*
 * Starts child programs for the tests and gathers their output and exit code, and offers temporary
 * folders, whole-file reads and writes and a cap on file size. Both runners follow the same path:
 * create the descriptors, start the child, close the child's ends in the parent, poll until both
 * outputs have ended, then collect the exit status with waitpid. The parent's copies of the
 * child's ends must go before the loop, since an output only ends when its last writer has closed
 * it.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace glyphor::test {

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 ||
        pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies, so just descriptors 0, 1 and 2 of these pipes reach
    // the program; the O_CLOEXEC originals close at exec.
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // A child that exits before reading all its input must not kill the caller: the write
    // then fails with EPIPE instead. The child gets the default action back.
    signal(SIGPIPE, SIG_IGN);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(inPipe[1]);
        close(outPipe[0]);
        close(errPipe[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }

    ProcessResult result;
    std::size_t written = 0;
    if (input.empty()) {
        // With no input the child must see end-of-file at once; -1 marks the end as closed, and
        // the loop then leaves it out.
        close(inPipe[1]);
        inPipe[1] = -1;
    } else {
        // A blocking write of a large input could stall here while the child is stalled on a full
        // output pipe that no one reads, so neither would move again.
        fcntl(inPipe[1], F_SETFL, O_NONBLOCK);
    }
    int openOutputs = 2;
    char buffer[65536];
    while (openOutputs > 0 || inPipe[1] >= 0) {
        pollfd fds[3];
        int n = 0;
        if (outPipe[0] >= 0)
            fds[n++] = {outPipe[0], POLLIN, 0};
        if (errPipe[0] >= 0)
            fds[n++] = {errPipe[0], POLLIN, 0};
        if (inPipe[1] >= 0)
            fds[n++] = {inPipe[1], POLLOUT, 0};
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            // POLLHUP and POLLERR count as events too: an ended output then reaches read, which
            // returns 0, and an input the child has closed reaches write, which fails.
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == inPipe[1]) {
                // A pipe may take part of the data: of 100000 bytes, a first write of 65536 leaves
                // written at 65536 and the next round sends the other 34464.
                const ssize_t w = write(inPipe[1], input.data() + written, input.size() - written);
                if (w > 0)
                    written += static_cast<std::size_t>(w);
                // Any error but a full pipe counts as all written, so that the test below closes
                // the pipe and the loop can end.
                if (w < 0 && errno != EAGAIN)
                    written = input.size();
                if (written >= input.size()) {
                    close(inPipe[1]);
                    inPipe[1] = -1;
                }
                continue;
            }
            const ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
            if (r > 0) {
                (fds[i].fd == outPipe[0] ? result.out : result.err).append(buffer, r);
            } else if (r == 0 || errno != EINTR) {
                int& fd = fds[i].fd == outPipe[0] ? outPipe[0] : errPipe[0];
                close(fd);
                fd = -1;
                --openOutputs;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ProcessResult runOnTerminal(const std::vector<std::string>& argv, bool outputOnTerminal,
                            bool errorOnTerminal) {
    int terminal = -1, device = -1, pipeEnds[2];
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&terminal, &device, nullptr, &raw, nullptr) != 0 ||
        pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("openpty failed");
    }
    // Built before fork, so that the child makes system calls only between fork and exec and
    // allocates nothing.
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        dup2(outputOnTerminal ? device : pipeEnds[1], 1);
        dup2(errorOnTerminal ? device : pipeEnds[1], 2);
        execv(args[0], args.data());
        // _exit skips the parent's exit handlers and the buffered output copied by fork; the
        // caller sees 127 when the program cannot be started.
        _exit(127);
    }
    close(device);
    close(pipeEnds[1]);
    ProcessResult result;
    std::string& onTerminal = outputOnTerminal ? result.out : result.err;
    std::string& onPipe = outputOnTerminal ? result.err : result.out;
    int fds[2] = {terminal, pipeEnds[0]};
    char buffer[4096];
    while (fds[0] >= 0 || fds[1] >= 0) {
        // poll skips a negative descriptor and clears its revents, so a closed one keeps its slot
        // and i still tells terminal from pipe.
        pollfd polled[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        if (poll(polled, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i] < 0 || polled[i].revents == 0)
                continue;
            const ssize_t r = read(fds[i], buffer, sizeof buffer);
            if (r > 0) {
                (i == 0 ? onTerminal : onPipe).append(buffer, r);
            } else if (r == 0 || errno != EINTR) {
                // The terminal ends with EIO once the program's side is closed.
                close(fds[i]);
                fds[i] = -1;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TempDir::TempDir() {
    // mkdtemp writes the real name over the six X characters, so pattern holds the folder's path
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "glyphor-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool withFileSizeLimit(std::size_t bytes, const std::function<void()>& action) {
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit drops; the unchanged hard limit is what lets the soft one be raised
    // again after action.
    rlimit small = saved;
    small.rlim_cur = bytes;
    const bool limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
    if (limited) {
        action();
        setrlimit(RLIMIT_FSIZE, &saved);
    }
    sigaction(SIGXFSZ, &previous, nullptr);
    return limited;
}

}  // namespace glyphor::test
