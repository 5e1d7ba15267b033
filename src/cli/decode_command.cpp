#include <cstdio>
#include <exception>
#include <string>

#include "cli/commands.h"
#include "cli/decode_options.h"
#include "cli/json_writer.h"
#include "glyphor/glyphor.h"

namespace glyphor::cli {
namespace {

constexpr const char* kLevelNames[4] = {"L", "M", "Q", "H"};

bool writeOut(const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

// The text as the dialog shows it, in UTF-8 for the terminal.
std::string shownText(const std::string& stored, bool ansiCharset) {
    return decodeText(stored, ansiCharset ? Charset::Ansi : Charset::Utf8);
}

// The version found, then the sampled matrix, one line per module row, '#' dark and '.'
// light. The data is not decoded, so a symbol whose data cannot be read still shows its
// modules.
std::string moduleRows(const std::string& file, const ReadOptions& options) {
    const LocatedSymbol located = locateSymbol(file, options);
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
        std::fprintf(stderr, "glyphor-cli decode: %s\n", parsed.error.c_str());
        std::fputs(decodeUsage(), stderr);
        return 2;
    }
    const DecodeOptions& o = parsed.options;
    if (o.help) {
        std::fputs(decodeUsage(), stdout);
        return 0;
    }
    ReadOptions readOptions;
    readOptions.fast = o.fast;
    bool allDecoded = true;
    for (const std::string& file : o.files) {
        std::string output;
        try {
            if (o.modules) {
                output = moduleRows(file, readOptions);
            } else {
                const ReadResult reading = readSymbols(file, readOptions).front();
                output = o.raw    ? reading.data
                         : o.json ? jsonReading(file, reading, o.ansiCharset)
                                  : shownText(reading.data, o.ansiCharset) + "\n";
            }
        } catch (const std::exception& e) {
            // Error, or anything else: this file failed, the rest go on.
            std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
            allDecoded = false;
            if (o.json) {
                output =
                    "{\"file\":" + jsonString(file) + ",\"error\":" + jsonString(e.what()) + "}\n";
            }
        }
        if (!writeOut(output)) {
            std::fputs("glyphor-cli decode: cannot write to standard output\n", stderr);
            return 1;
        }
    }
    if (std::fflush(stdout) != 0) {
        std::fputs("glyphor-cli decode: cannot write to standard output\n", stderr);
        return 1;
    }
    return allDecoded ? 0 : 1;
}

}  // namespace glyphor::cli
