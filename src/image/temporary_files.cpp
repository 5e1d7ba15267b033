#include "image/temporary_files.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace glyphor {
namespace {

constexpr int kSignals[] = {SIGHUP, SIGINT, SIGTERM};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// More than the parts of the largest set written at once, for several threads.
constexpr int kSlots = 64;

enum SlotState : int { kFree, kFilling, kRegistered };

// Read by the signal handler: only lock-free atomics and plain fields written before the
// state says they are there.
struct Slot {
    std::atomic<int> state{kFree};
    int folder = -1;
    pid_t owner = 0;
    char name[NAME_MAX + 1] = {};
};

Slot slots[kSlots];
std::atomic<int> deferrals{0};
std::atomic<int> pendingSignal{0};

std::mutex handlerMutex;
int handlerUsers = 0;
struct sigaction previousActions[kSignalCount];
bool handlerInstalled[kSignalCount] = {};

void removeTemporaryFiles() {
    // A child forked without exec shares the table but not the files' fate.
    const pid_t self = ::getpid();
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) == kRegistered && slot.owner == self) {
            ::unlinkat(slot.folder, slot.name, 0);
        }
    }
}

// Ends the process as the signal's default action would have, so that the parent sees the
// signal in the exit status.
[[noreturn]] void endWith(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::raise(signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::_exit(128 + signal);
}

void actOnPendingSignal() {
    if (const int signal = pendingSignal.exchange(0); signal != 0) {
        removeTemporaryFiles();
        endWith(signal);
    }
}

void onSignal(int signal) {
    const int savedErrno = errno;
    pendingSignal.store(signal);
    // Whoever sees no deferral left acts; a deferral that ended meanwhile may already have.
    if (deferrals.load() == 0) {
        actOnPendingSignal();
    }
    errno = savedErrno;
}

void useHandler() {
    const std::lock_guard<std::mutex> lock(handlerMutex);
    if (handlerUsers++ > 0) {
        return;
    }
    for (int k = 0; k < kSignalCount; ++k) {
        handlerInstalled[k] = false;
        if (::sigaction(kSignals[k], nullptr, &previousActions[k]) != 0 ||
            (previousActions[k].sa_flags & SA_SIGINFO) != 0 ||
            previousActions[k].sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = onSignal;
        // Interrupted writes go on; the other two signals wait while one is handled.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (const int signal : kSignals) {
            sigaddset(&action.sa_mask, signal);
        }
        handlerInstalled[k] = ::sigaction(kSignals[k], &action, nullptr) == 0;
    }
}

void stopUsingHandler() {
    const std::lock_guard<std::mutex> lock(handlerMutex);
    if (--handlerUsers > 0) {
        return;
    }
    for (int k = 0; k < kSignalCount; ++k) {
        struct sigaction current {};
        // An action the application set meanwhile stays.
        if (handlerInstalled[k] && ::sigaction(kSignals[k], nullptr, &current) == 0 &&
            (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == onSignal) {
            ::sigaction(kSignals[k], &previousActions[k], nullptr);
        }
        handlerInstalled[k] = false;
    }
}

}  // namespace

int registerTemporaryFile(int folder, const std::string& name) {
    useHandler();
    if (name.size() > NAME_MAX) {
        return -1;
    }
    for (int k = 0; k < kSlots; ++k) {
        int expected = kFree;
        if (slots[k].state.compare_exchange_strong(expected, kFilling)) {
            slots[k].folder = folder;
            slots[k].owner = ::getpid();
            std::memcpy(slots[k].name, name.c_str(), name.size() + 1);
            slots[k].state.store(kRegistered, std::memory_order_release);
            return k;
        }
    }
    return -1;
}

void forgetTemporaryFile(int registration) {
    if (registration >= 0 && registration < kSlots) {
        slots[registration].state.store(kFree, std::memory_order_release);
    }
    stopUsingHandler();
}

SignalDeferral::SignalDeferral() {
    useHandler();
    deferrals.fetch_add(1);
}

SignalDeferral::~SignalDeferral() {
    if (deferrals.fetch_sub(1) == 1) {
        actOnPendingSignal();
    }
    stopUsingHandler();
}

}  // namespace glyphor
