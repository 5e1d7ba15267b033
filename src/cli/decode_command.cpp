#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli/commands.h"
#include "cli/decode_options.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "glyphor/glyphor.h"

namespace glyphor::cli {
namespace {

constexpr const char* kLevelNames[4] = {"L", "M", "Q", "H"};

bool writeOut(const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

// "-" is standard input, as for most tools; the system names it for the readers.
std::string pathOf(const std::string& file) {
    return file == "-" ? "/dev/stdin" : file;
}

// The text as the dialog shows it, in UTF-8 for the terminal.
std::string shownText(const std::string& stored, bool ansiCharset) {
    return decodeText(stored, ansiCharset ? Charset::Ansi : Charset::Utf8);
}

// The version found, then the sampled matrix, one line per module row, '#' dark and '.'
// light. The data is not decoded, so a symbol whose data cannot be read still shows its
// modules.
std::string moduleRows(const std::string& file) {
    const LocatedSymbol located = locateSymbol(pathOf(file));
    std::string rows = "version " + std::to_string(located.version) + "\n";
    for (int y = 0; y < located.side; ++y) {
        for (int x = 0; x < located.side; ++x) {
            rows += located.modules[static_cast<std::size_t>(y) * located.side + x] ? '#' : '.';
        }
        rows += '\n';
    }
    return rows;
}

std::string jsonReading(const std::string& file, const ReadResult& r, bool ansiCharset) {
    return "{\"file\":" + jsonString(file) +
           ",\"text\":" + jsonString(shownText(r.data, ansiCharset)) + ",\"level\":\"" +
           kLevelNames[static_cast<int>(r.level) & 3] +
           "\",\"version\":" + std::to_string(r.version) + ",\"mask\":" + std::to_string(r.mask) +
           "}\n";
}

}  // namespace

int runDecode(int argc, char** argv) {
    const ParsedDecodeOptions parsed = parseDecodeOptions(argc, argv);
    if (!parsed.error.empty()) {
        printErrorLine("glyphor-cli decode: " + parsed.error);
        std::fputs(decodeUsage(), stderr);
        return 2;
    }
    const DecodeOptions& o = parsed.options;
    if (o.help) {
        std::fputs(decodeUsage(), stdout);
        return 0;
    }
    // The text as it is, unless a terminal would take some of it for commands.
    const bool escaped = !o.raw && !o.json && isTerminal(stdout);
    bool allDecoded = true;
    for (const std::string& file : o.files) {
        std::string output;
        try {
            if (o.modules) {
                output = moduleRows(file);
            } else {
                const ReadResult reading = readSymbols(pathOf(file)).front();
                output = o.raw    ? reading.data
                         : o.json ? jsonReading(file, reading, o.ansiCharset)
                                  : shownText(reading.data, o.ansiCharset) + "\n";
                if (escaped) {
                    output = escapeControls(output);
                }
            }
        } catch (const std::exception& e) {
            // Error, or anything else: this file failed, the rest go on.
            printErrorLine(file + ": " + e.what());
            allDecoded = false;
            if (o.json) {
                output =
                    "{\"file\":" + jsonString(file) + ",\"error\":" + jsonString(e.what()) + "}\n";
            }
        }
        if (!writeOut(output)) {
            printErrorLine(std::string("glyphor-cli decode: cannot write to standard output: ") +
                           std::strerror(errno));
            return 1;
        }
    }
    if (std::fflush(stdout) != 0) {
        printErrorLine(std::string("glyphor-cli decode: cannot write to standard output: ") +
                       std::strerror(errno));
        return 1;
    }
    return allDecoded ? 0 : 1;
}

}  // namespace glyphor::cli
