#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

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
    std::string rows = "version " + std::to_string(located.version) + "\n";
    for (int y = 0; y < located.side; ++y) {
        for (int x = 0; x < located.side; ++x) {
            rows += located.modules[static_cast<std::size_t>(y) * located.side + x] ? '#' : '.';
        }
        rows += '\n';
    }
    return rows;
}

// whence: "file" and its name, or "files" and the list of the parts joined.
std::string jsonReading(const std::string& whence, const ReadResult& r, bool joined) {
    std::string json = "{" + whence + ",\"text\":" + jsonString(r.text);
    if (!joined) {
        json += ",\"level\":\"" + std::string(kLevelNames[static_cast<int>(r.level) & 3]) +
                "\",\"version\":" + std::to_string(r.version) +
                ",\"mask\":" + std::to_string(r.mask);
    }
    json += ",\"symbology\":" + jsonString(r.symbologyIdentifier) +
            ",\"eci\":" + (r.eci < 0 ? std::string("null") : std::to_string(r.eci)) +
            ",\"charset\":" + jsonString(r.charsetName);
    bool located = false;
    for (const Corner& c : r.corners) {
        located = located || c.x != 0 || c.y != 0;
    }
    if (!joined && !located) {
        json += ",\"corners\":null";
    } else if (!joined) {
        json += ",\"corners\":[";
        for (std::size_t k = 0; k < r.corners.size(); ++k) {
            json += (k ? ",[" : "[") + number(r.corners[k].x) + "," + number(r.corners[k].y) + "]";
        }
        json += "]";
    }
    const StructuredAppend& sa = r.structuredAppend;
    if (sa.count > 0) {
        json += ",\"structuredAppend\":{";
        if (sa.index >= 0) {
            json += "\"position\":" + std::to_string(sa.index + 1) + ",";
        }
        json += "\"total\":" + std::to_string(sa.count) +
                ",\"parity\":" + std::to_string(sa.parity) + "}";
    }
    return json + "}\n";
}

// What one reading prints.
std::string shown(const std::string& whence, const ReadResult& r, const DecodeOptions& o) {
    return o.raw ? r.data : o.json ? jsonReading(whence, r, o.join) : r.text + "\n";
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
    ReadOptions read;
    read.all = o.all;
    read.fast = o.fast;
    read.charset = textCharset(o.charset);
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
            return 1;
        }
        if (!writeOut(output) || std::fflush(stdout) != 0) {
            printErrorLine(std::string("glyphor-cli decode: cannot write to standard output: ") +
                           std::strerror(errno));
            return 1;
        }
        return 0;
    }
    bool allDecoded = true;
    for (const std::string& file : o.files) {
        std::string output;
        try {
            if (o.modules) {
                output = moduleRows(file, read);
            } else {
                for (const ReadResult& reading : readSymbols(pathOf(file), read)) {
                    output += shown("\"file\":" + jsonString(file), reading, o);
                }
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
