#include <cstdio>
#include <exception>
#include <string>

#include "cli/commands.h"
#include "cli/decode_options.h"
#include "cli/json_writer.h"
#include "decoder/glyphor_image.h"
#include "decoder/symbol_reader.h"
#include "image/picture_reader.h"
#include "text/charset_conversion.h"
#include "text/utf8_repair.h"

namespace glyphor::cli {
namespace {

constexpr const char* kLevelNames[4] = {"L", "M", "Q", "H"};

bool writeOut(const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

// The text as the dialog shows it, in UTF-8 for the terminal.
std::string shownText(const std::string& stored, bool ansiCharset) {
    if (ansiCharset) {
        return AnsiToUtf8(stored);
    }
    std::string text = repairUtf8(stored);
    // The dialog's conversion drops a byte-order mark; so does this.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
    }
    return text;
}

// The version found, then the sampled matrix, one line per module row, '#' dark and '.'
// light. Only the picture pipeline runs, so a symbol whose data cannot be read still shows
// its modules.
std::string moduleRows(const std::string& file) {
    GlyphorImage image(readPictureFile(file));
    image.decode();
    const ModuleMatrix modules = image.moduleMatrix();
    std::string rows = "version " + std::to_string(image.finderPattern->version) + "\n";
    for (int y = 0; y < image.moduleGridSide; ++y) {
        for (int x = 0; x < image.moduleGridSide; ++x) {
            rows += modules[moduleIndex(x, y)] ? '#' : '.';
        }
        rows += '\n';
    }
    return rows;
}

std::string jsonReading(const std::string& file, const SymbolReading& r, bool ansiCharset) {
    return "{\"file\":" + jsonString(file) +
           ",\"text\":" + jsonString(shownText(r.text, ansiCharset)) + ",\"level\":\"" +
           kLevelNames[r.ecLevel & 3] + "\",\"version\":" + std::to_string(r.version) +
           ",\"mask\":" + std::to_string(r.maskPattern) + "}\n";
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
    bool allDecoded = true;
    for (const std::string& file : o.files) {
        std::string output;
        try {
            if (o.modules) {
                output = moduleRows(file);
            } else {
                const SymbolReading reading = readSymbolFile(file);
                output = o.raw    ? reading.text
                         : o.json ? jsonReading(file, reading, o.ansiCharset)
                                  : shownText(reading.text, o.ansiCharset) + "\n";
            }
        } catch (const std::exception& e) {
            // PictureError, DecodeError, or anything else: this file failed, the rest go on.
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
