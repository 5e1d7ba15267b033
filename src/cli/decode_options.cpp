#include "cli/decode_options.h"

#include "cli/option_scanner.h"

#include <string_view>

namespace glyphor::cli {

namespace {

constexpr OptionEntry kOptions[] = {{"-h", "--help", false},    {nullptr, "--raw", false},
                                    {nullptr, "--json", false}, {nullptr, "--modules", false},
                                    {nullptr, "--fast", false}, {nullptr, "--charset", true}};

}  // namespace

ParsedDecodeOptions parseDecodeOptions(int argc, char** argv) {
    ParsedDecodeOptions parsed;
    DecodeOptions& o = parsed.options;
    parsed.error = scanCommandLine(
        argc, argv, kOptions,
        [&](const OptionEntry& option, std::string_view value) -> std::string {
            const std::string_view name = option.longName;
            if (name == "--charset") {
                if (value == "utf8" || value == "utf-8" || value == "ansi") {
                    o.ansiCharset = value == "ansi";
                    return {};
                }
                return "unknown charset '" + std::string(value) + "' (utf8 or ansi)";
            }
            (name == "--help"   ? o.help
             : name == "--raw"  ? o.raw
             : name == "--json" ? o.json
             : name == "--fast" ? o.fast
                                : o.modules) = true;
            return {};
        },
        [&](std::string_view operand) -> std::string {
            o.files.emplace_back(operand);
            return {};
        });
    if (!parsed.error.empty()) {
        return parsed;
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
           "  --fast               only the first search, made for clean upright scans: quicker\n"
           "                       on such pictures, but turned, tilted, tiny or noisy symbols\n"
           "                       are not read\n"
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
