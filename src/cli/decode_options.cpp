#include "cli/decode_options.h"

#include <string_view>

namespace glyphor::cli {

ParsedDecodeOptions parseDecodeOptions(int argc, char** argv) {
    ParsedDecodeOptions parsed;
    DecodeOptions& o = parsed.options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            o.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            o.help = true;
        } else if (arg == "--raw") {
            o.raw = true;
        } else if (arg == "--json") {
            o.json = true;
        } else if (arg == "--modules") {
            o.modules = true;
        } else if (arg == "--charset" || arg.starts_with("--charset=")) {
            std::string_view value;
            if (arg == "--charset") {
                if (i + 1 >= argc) {
                    parsed.error = "--charset needs a value: utf8 or ansi";
                    return parsed;
                }
                value = argv[++i];
            } else {
                value = arg.substr(10);
            }
            if (value == "utf8" || value == "utf-8") {
                o.ansiCharset = false;
            } else if (value == "ansi") {
                o.ansiCharset = true;
            } else {
                parsed.error = "unknown charset '" + std::string(value) + "' (utf8 or ansi)";
                return parsed;
            }
        } else {
            parsed.error = "unknown option '" + std::string(arg) + "'";
            return parsed;
        }
    }
    if (o.help) {
        return parsed;
    }
    if (int(o.raw) + int(o.json) + int(o.modules) > 1) {
        parsed.error = "--raw, --json and --modules exclude each other";
    } else if (o.files.empty()) {
        parsed.error = "no picture file given";
    }
    return parsed;
}

const char* decodeUsage() {
    return "usage: glyphor-cli decode [options] FILE...\n"
           "Reads the QR Code symbol in each picture (BMP, PNG or JPEG) and prints its text.\n"
           "\n"
           "  --charset utf8|ansi  how the stored bytes are read: as UTF-8 (default) or as\n"
           "                       code page 936 (GBK); the text is printed in UTF-8, invalid\n"
           "                       UTF-8 shown as U+FFFD\n"
           "  --raw                write the stored bytes unchanged, nothing added\n"
           "  --json               one JSON object per line and file: file, text, level,\n"
           "                       version, mask; or file and error\n"
           "  --modules            print the version and the sampled module matrix ('#' dark)\n"
           "                       instead of the text\n"
           "  -h, --help           this text\n"
           "\n"
           "Exit status: 0 when every file was decoded, 1 when any failed (the reason on\n"
           "standard error after the file name), 2 for a bad command line.\n"
           "\n"
           "examples:\n"
           "  glyphor-cli decode card.bmp\n"
           "  glyphor-cli decode --charset ansi --json *.png\n";
}

}  // namespace glyphor::cli
