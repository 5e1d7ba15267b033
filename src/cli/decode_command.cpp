/*
 * Runs the decode command: options become read settings, each picture is read into a block of
 * output text, and the blocks are printed in the order the files were given. Reading may be spread
 * over several threads, but printing stays on the calling thread, so output never interleaves. A
 * failure is carried as data in a FileReading and decides the exit status only at the end. Joining
 * the parts of a set takes a separate path that yields a single reading or a single error.
 */
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/decode_options.h"
#include "cli/json_writer.h"
#include "cli/symbology_names.h"
#include "cli/terminal_text.h"
#include "glyphor/glyphor.h"

namespace glyphor::cli {
namespace {

constexpr const char* kLevelNames[4] = {"L", "M", "Q", "H"};

// Writes by length, not up to a terminator, so raw data and text holding NUL bytes come out whole.
// An empty string counts as written.
bool writeOut(const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

// "-" is standard input, as for most tools; the system names it for the readers.
std::string pathOf(const std::string& file) {
    return file == "-" ? "/dev/stdin" : file;
}

TextCharset textCharset(DecodeCharset charset) {
    return charset == DecodeCharset::Ansi   ? TextCharset::Ansi
           : charset == DecodeCharset::Utf8 ? TextCharset::Utf8
                                            : TextCharset::Auto;
}

std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

// The version found, then the sampled matrix, one line per module row, '#' dark and '.'
// light. The data is not decoded, so a symbol whose data cannot be read still shows its
// modules.
std::string moduleRows(const std::string& file, const ReadOptions& options) {
    const LocatedSymbol located = locateSymbol(pathOf(file), options);
    std::string rows =
        "version " +
        versionName(located.symbology(), located.version(), located.width(), located.height()) +
        "\n";
    for (int y = 0; y < located.height(); ++y) {
        for (int x = 0; x < located.width(); ++x) {
            // The modules lie row after row: at width 21, column 3 of row 2 is element 2 * 21 + 3
            // = 45.
            rows +=
                located.modules()[static_cast<std::size_t>(y) * located.width() + x] ? '#' : '.';
        }
        rows += '\n';
    }
    return rows;
}

// whence: "file" and its name, or "files" and the list of the parts joined.
std::string hexOf(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // The cast keeps bytes from 0x80 up positive where char is signed; otherwise the shift
        // would give a negative index. Byte 0xe4 becomes "e4".
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

// Builds one JSON object on a line of its own. A joined reading comes from several symbols, so
// level, version, mask and corners, which belong to a single symbol, are left out of it.
std::string jsonReading(const std::string& whence, const ReadResult& r, bool joined) {
    std::string json = "{" + whence + ",\"text\":" + jsonString(r.text()) + ",\"bytes\":\"" +
                       hexOf(r.data()) + "\"";
    if (!joined) {
        // The mask keeps the index within the four names whatever value the level has.
        json += ",\"level\":\"" + std::string(kLevelNames[static_cast<int>(r.level()) & 3]) +
                "\",\"version\":" + std::to_string(r.version()) +
                ",\"mask\":" + std::to_string(r.mask());
        if (r.symbology() == Symbology::Rmqr) {
            json += ",\"size\":\"" + rmqrSizeName(r.height(), r.width()) + "\"";
        }
    }
    json += ",\"symbology\":" + jsonString(r.symbologyIdentifier()) + ",\"format\":\"" +
            symbologyName(r.symbology()) + "\"" +
            ",\"eci\":" + (r.eci() < 0 ? std::string("null") : std::to_string(r.eci())) +
            ",\"charset\":" + jsonString(r.charsetName());
    // Corners that are all at 0,0 mean that no position is known, and are written as null rather
    // than as a point in the picture.
    bool located = false;
    for (const Corner& c : r.corners()) {
        located = located || c.x != 0 || c.y != 0;
    }
    if (!joined && !located) {
        json += ",\"corners\":null";
    } else if (!joined) {
        json += ",\"corners\":[";
        for (std::size_t k = 0; k < r.corners().size(); ++k) {
            json +=
                (k ? ",[" : "[") + number(r.corners()[k].x) + "," + number(r.corners()[k].y) + "]";
        }
        json += "]";
    }
    const StructuredAppend& sa = r.structuredAppend();
    if (sa.count() > 0) {
        json += ",\"structuredAppend\":{";
        // The index counts from 0 and the printed position from 1, so index 0 of 3 prints position
        // 1, total 3. A negative index leaves the position out but keeps total and parity.
        if (sa.index() >= 0) {
            json += "\"position\":" + std::to_string(sa.index() + 1) + ",";
        }
        json += "\"total\":" + std::to_string(sa.count()) +
                ",\"parity\":" + std::to_string(sa.parity()) + "}";
    }
    return json + "}\n";
}

// What one reading prints.
std::string shown(const std::string& whence, const ReadResult& r, const DecodeOptions& o) {
    // Raw wins over JSON, and JSON over plain text. Raw data gets no terminator unless NUL was
    // asked for, so the bytes stay exact; JSON records end in a newline either way.
    const char end = o.nul ? '\0' : '\n';
    return o.raw    ? (o.nul ? r.data() + end : r.data())
           : o.json ? jsonReading(whence, r, o.join)
                    : r.text() + end;
}

// How a failure counts: a picture that reads but holds no readable symbol, or anything else.
enum class Outcome { Read, NoSymbol, Failed };

const char* kindName(const std::exception& e) {
    const auto* error = dynamic_cast<const Error*>(&e);
    if (!error) {
        return "other";
    }
    switch (error->kind()) {
        case ErrorKind::Picture:
            return "picture";
        case ErrorKind::Locate:
            return "locate";
        case ErrorKind::Decode:
            return "decode";
        default:
            return "other";
    }
}

// Locate and decode errors mean the picture itself could be read; everything else, exceptions of
// other types included, counts as a failure.
Outcome outcomeOf(const std::exception& e) {
    const auto* error = dynamic_cast<const Error*>(&e);
    return error && (error->kind() == ErrorKind::Locate || error->kind() == ErrorKind::Decode)
               ? Outcome::NoSymbol
               : Outcome::Failed;
}

// One file's reading, made on any thread and printed in the given order.
struct FileReading {
    std::string output;
    std::string error;  // the line for standard error, empty when read
    Outcome outcome = Outcome::Read;
};

// The failure line and, with --json, its record.
void failed(FileReading& reading, const std::string& file, const std::string& message,
            const char* kind, Outcome outcome, const DecodeOptions& o) {
    reading.error = file + ": " + message;
    reading.outcome = outcome;
    // Readings gathered before the failure are dropped, so a file yields either its readings or
    // its error, not a mix.
    reading.output.clear();
    if (o.json) {
        reading.output = "{\"file\":" + jsonString(file) + ",\"error\":" + jsonString(message) +
                         ",\"kind\":\"" + kind + "\"}\n";
    }
}

// Turns every standard exception into a failed reading. This matters because it runs on worker
// threads, where an exception leaving the thread function would end the whole program.
FileReading readFile(const std::string& file, const ReadOptions& read, const DecodeOptions& o,
                     bool escaped) {
    FileReading reading;
    try {
        if (o.modules) {
            reading.output = moduleRows(file, read);
        } else {
            const Readings readings = readSymbols(pathOf(file), read);
            if (readings.empty()) {
                // A picture that reads but holds no symbol whose data read.
                failed(reading, file, readings.failureMessage(),
                       readings.failureStage() == ReadStage::Locate ? "locate" : "decode",
                       Outcome::NoSymbol, o);
                return reading;
            }
            for (const ReadResult& r : readings) {
                reading.output += shown("\"file\":" + jsonString(file), r, o);
            }
            if (escaped) {
                reading.output = escapeControls(reading.output);
            }
        }
    } catch (const std::exception& e) {
        // Error, or anything else: this file failed, the rest go on.
        failed(reading, file, e.what(), kindName(e), outcomeOf(e), o);
    }
    return reading;
}

// Reads the files on `jobs` threads; `print` gets each reading in the order of the files, as
// soon as it and all before it are done, and stops the work by returning false.
bool readInOrder(const std::vector<std::string>& files, int jobs, const ReadOptions& read,
                 const DecodeOptions& o, bool escaped,
                 const std::function<bool(FileReading&)>& print) {
    const std::size_t n = files.size();
    // No more threads than files: 8 jobs for 3 files give 3. A job count of 0 or less is taken as
    // 1, and an empty list gives 0 and falls into the plain loop, which then prints nothing and
    // succeeds.
    const std::size_t threads = std::min<std::size_t>(std::max(jobs, 1), n);
    if (threads <= 1) {
        for (const std::string& file : files) {
            FileReading reading = readFile(file, read, o, escaped);
            if (!print(reading)) {
                return false;
            }
        }
        return true;
    }
    std::vector<FileReading> readings(n);
    std::vector<char> done(n, 0);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ready;
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            // The atomic increment hands each index to exactly one worker. The stop flag is looked
            // at only between files, so a file already begun is read to its end.
            for (std::size_t k; !stop && (k = next++) < n;) {
                FileReading reading = readFile(files[k], read, o, escaped);
                // The lock is taken after the slow reading, so workers hold it only to store the
                // result and set its flag.
                std::lock_guard lock(mutex);
                readings[k] = std::move(reading);
                done[k] = 1;
                ready.notify_all();
            }
        });
    }
    bool printed = true;
    for (std::size_t k = 0; k < n && printed; ++k) {
        std::unique_lock lock(mutex);
        // Waits for file k in particular: if file 2 is done before file 0, it stays in its slot
        // until its turn. The flag is checked under the lock, so a notification sent before the
        // wait is not missed.
        ready.wait(lock, [&] { return done[k] != 0; });
        FileReading reading = std::move(readings[k]);
        // Printing happens without the lock, so slow output does not hold up the workers.
        lock.unlock();
        printed = print(reading);
    }
    // Needed when printing failed, so that workers take no further files. The joins must come
    // before the return, as the threads use this function's locals by reference.
    stop = true;
    for (std::thread& worker : workers) {
        worker.join();
    }
    return printed;
}

}  // namespace

int runDecode(int argc, char** argv) {
    const ParsedDecodeOptions parsed = parseDecodeOptions(argc, argv);
    if (!parsed.error.empty()) {
        printErrorLine("glyphor-cli decode: " + parsed.error);
        std::fputs("Try 'glyphor-cli decode --help' for the options.\n", stderr);
        return 1;
    }
    const DecodeOptions& o = parsed.options;
    if (o.help) {
        std::fputs(decodeUsage(), stdout);
        return 0;
    }
    // The text as it is, unless a terminal would take some of it for commands.
    const bool escaped = !o.raw && !o.json && isTerminal(stdout);
    ReadOptions read;
    read.setAll(o.all);
    read.setFast(o.fast);
    read.setCharset(textCharset(o.charset));
    if (o.join) {
        std::string output;
        try {
            std::string files = "\"files\":[";
            for (std::size_t k = 0; k < o.files.size(); ++k) {
                files += (k ? "," : "") + jsonString(o.files[k]);
            }
            std::vector<std::string> paths;
            for (const std::string& file : o.files) {
                paths.push_back(pathOf(file));
            }
            output = shown(files + "]", readStructuredSet(paths, read), o);
            if (escaped) {
                output = escapeControls(output);
            }
        } catch (const std::exception& e) {
            printErrorLine(std::string("glyphor-cli decode: ") + e.what());
            // Missing or foreign parts are a fault of the set given, not of a picture.
            return 1;
        }
        // Output is buffered, so a full disk or closed pipe may show only at the flush; both
        // results are needed to know the text got out.
        if (!writeOut(output) || std::fflush(stdout) != 0) {
            printErrorLine(std::string("glyphor-cli decode: cannot write to standard output: ") +
                           std::strerror(errno));
            return 1;
        }
        return 0;
    }
    // The hardware count may be 0 when unknown; readInOrder then uses a single thread.
    const int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::thread::hardware_concurrency());
    bool failed = false, noSymbol = false;
    // Only a failed write ends the run. A file that could not be read is noted in the flags and
    // the next one follows; without JSON its output is empty, which writes successfully.
    const bool written = readInOrder(o.files, jobs, read, o, escaped, [&](FileReading& reading) {
        if (!reading.error.empty()) {
            printErrorLine(reading.error);
            failed = failed || reading.outcome == Outcome::Failed;
            noSymbol = noSymbol || reading.outcome == Outcome::NoSymbol;
        }
        return writeOut(reading.output);
    });
    if (!written || std::fflush(stdout) != 0) {
        printErrorLine(std::string("glyphor-cli decode: cannot write to standard output: ") +
                       std::strerror(errno));
        return 1;
    }
    // A failure outranks a missing symbol: one unreadable file and one picture without a symbol
    // give 1, and 4 is returned only when missing symbols were the sole trouble.
    return failed ? 1 : noSymbol ? 4 : 0;
}

}  // namespace glyphor::cli
