/*
 * Runs the scan command: parses the options, opens the source and writes each reading as text, raw
 * bytes or a JSON line until the source ends, one symbol is enough or a signal arrives. A second
 * thread waits for the signals and stops the scan; it shares the scan's pointer with the main
 * thread under a mutex, and an atomic flag tells that a stop was asked for. The signal object must
 * exist before the scan is opened, and the scan must be detached from it before it is destroyed.
 */
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/scan_options.h"
#include "cli/terminal_text.h"
#include "glyphor/glyphor.h"
#include "glyphor/video/video_error.h"
#include "video/symbol_scan.h"

namespace glyphor::cli {
namespace {

constexpr const char* kLevelNames[4] = {"L", "M", "Q", "H"};

// The format must take exactly one double. A result longer than 31 characters is cut off, not
// overrun.
std::string fixed(double value, const char* format) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Two digits a byte, high half first: 0x4F gives "4f". The unsigned loop variable keeps the table
// index from going negative.
std::string hexBytes(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Only the text and the charset name pass through jsonString, as the other fields are numbers, hex
// digits or fixed names. The newline at the end makes each object a line of its own.
std::string jsonReading(const video::ScanReading& reading) {
    const ReadResult& r = reading.result;
    std::string json = "{\"time\":" + fixed(reading.time, "%.3f") +
                       ",\"frame\":" + std::to_string(reading.frame) +
                       ",\"text\":" + jsonString(r.text()) + ",\"bytes\":\"" + hexBytes(r.data()) +
                       "\",\"level\":\"" + kLevelNames[static_cast<int>(r.level()) & 3] +
                       "\",\"version\":" + std::to_string(r.version()) +
                       ",\"charset\":" + jsonString(r.charsetName()) + ",\"corners\":[";
    for (std::size_t k = 0; k < r.corners().size(); ++k) {
        json += (k ? ",[" : "[") + fixed(r.corners()[k].x, "%.1f") + "," +
                fixed(r.corners()[k].y, "%.1f") + "]";
    }
    return json + "]}\n";
}

TextCharset textCharset(DecodeCharset charset) {
    return charset == DecodeCharset::Ansi   ? TextCharset::Ansi
           : charset == DecodeCharset::Utf8 ? TextCharset::Utf8
                                            : TextCharset::Auto;
}

// Ctrl+C, a hang-up or a termination request stops the scan from a thread of its own, so
// that the camera is released and everything read is printed. Before the source is open, or
// a second time, the signal takes its usual effect. The same signal again within a second is
// the same request: timeout(1) and kill of a process group deliver it to the process twice.
// SIGUSR1 ends the thread when the scan ended by itself.
class StopOnSignals {
  public:
    StopOnSignals() {
        sigemptyset(&signals_);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) {
            sigaddset(&signals_, s);
        }
        // Blocked before the scan's threads start, so that they inherit it.
        pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
        thread_ = std::thread([this] { watch(); });
    }
    ~StopOnSignals() {
        // Aimed at the watching thread, whose sigwait takes it. SIGUSR1 is in the blocked set
        // because its default action would end the process.
        pthread_kill(thread_.native_handle(), SIGUSR1);
        thread_.join();
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

    // Null detaches. The lock makes the caller wait for a stop() already under way, so the scan
    // can be destroyed once this returns.
    void attach(video::SymbolScan* scan) {
        std::lock_guard lock(mutex_);
        scan_ = scan;
    }
    bool interrupted() const { return interrupted_; }

  private:
    void watch() {
        int signal = 0;
        // sigwait hands the signal to ordinary thread code, not to a handler, so locking a mutex
        // and calling stop() are allowed here.
        while (sigwait(&signals_, &signal) == 0) {
            if (signal == SIGUSR1) {
                return;
            }
            std::lock_guard lock(mutex_);
            const auto now = std::chrono::steady_clock::now();
            // A SIGTERM 0.2 s after the first is skipped, one 1.5 s after it ends the process.
            // Skipped repeats do not restart the second, and a different signal is not skipped.
            if (interrupted_ && signal == firstSignal_ &&
                now - firstTime_ < std::chrono::seconds(1)) {
                continue;
            }
            if (!scan_ || interrupted_) {
                // Default action first, then unblocking, then raise: while blocked, the raised
                // signal would only stay pending. The process then ends by the signal itself,
                // which its parent can see.
                std::signal(signal, SIG_DFL);
                sigset_t one;
                sigemptyset(&one);
                sigaddset(&one, signal);
                pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
                raise(signal);
                return;
            }
            // Set before stop(), so that a main thread woken by the stop already finds
            // interrupted() true.
            interrupted_ = true;
            firstSignal_ = signal;
            firstTime_ = now;
            scan_->stop();
        }
    }

    sigset_t signals_{};
    sigset_t previous_{};
    std::mutex mutex_;
    video::SymbolScan* scan_ = nullptr;
    std::atomic<bool> interrupted_{false};
    int firstSignal_ = 0;
    std::chrono::steady_clock::time_point firstTime_;
    std::thread thread_;
};

}  // namespace

int runScan(int argc, char** argv) {
    const ParsedScanOptions parsed = parseScanOptions(argc, argv);
    if (!parsed.error.empty()) {
        printErrorLine("glyphor-cli scan: " + parsed.error);
        std::fputs("Try 'glyphor-cli scan --help'.\n", stderr);
        return 2;
    }
    const ScanOptions& o = parsed.options;
    if (o.help) {
        std::fputs(scanUsage(), stdout);
        return 0;
    }
    // Raw output must stay unchanged and jsonString escapes for itself, so only plain text on a
    // terminal needs this.
    const bool escaped = !o.raw && !o.json && isTerminal(stdout);
    video::ScanOptions scanOptions;
    scanOptions.read.setFast(o.fast);
    scanOptions.read.setCharset(textCharset(o.charset));
    scanOptions.everyFrame = o.allFrames;
    scanOptions.repeat = o.repeat;

    StopOnSignals signals;
    int printed = 0;
    try {
        video::SymbolScan scan(o.source, scanOptions);
        signals.attach(&scan);
        // Declared after the scan and so destroyed before it, on a return, a break or an exception
        // alike; the watching thread is never left with a dangling pointer.
        struct Detach {
            StopOnSignals& signals;
            ~Detach() { signals.attach(nullptr); }
        } detach{signals};
        while (std::optional<video::ScanReading> reading = scan.next()) {
            std::string line = o.json  ? jsonReading(*reading)
                               : o.raw ? reading->result.data() + "\n"
                                       : reading->result.text() + "\n";
            if (escaped) {
                line = escapeControls(line);
            }
            // Flushed for each reading, so that a program at the other end of a pipe gets it at
            // once and a failed write is noticed now.
            if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
                std::fflush(stdout) != 0) {
                printErrorLine(std::string("glyphor-cli scan: cannot write to standard output: ") +
                               std::strerror(errno));
                return 1;
            }
            ++printed;
            if (o.once) {
                break;
            }
        }
        if (signals.interrupted()) {
            // A source blocked in a read may not notice the stop for a long time; everything
            // read is printed, and the system releases the device.
            std::fflush(stdout);
            // Runs no destructors, so nothing waits for the scan to shut down. It need not flush
            // stdio either, hence the fflush before it.
            std::_Exit(0);
        }
        if (printed == 0 && scan.reachedEnd()) {
            printErrorLine("glyphor-cli scan: no QR Code symbol found in " + scan.sourceName());
            return 4;
        }
    } catch (const video::VideoError& e) {
        printErrorLine(std::string("glyphor-cli scan: ") + e.what());
        return 1;
    } catch (const std::exception& e) {
        printErrorLine(std::string("glyphor-cli scan: ") + e.what());
        return 1;
    }
    return 0;
}

}  // namespace glyphor::cli
