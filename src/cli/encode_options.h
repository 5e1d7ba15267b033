#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace glyphor::cli {

enum class OutputType { Bmp, MonoBmp, Png, Svg, Utf8 };

struct EncodeOptions {
    int ecLevel = 1;  // L 0, M 1, Q 2, H 3
    int version = 0;  // 0: automatic
    bool autoExtend = true;
    int maskPattern = -1;  // -1: automatic
    int moduleSize = 4;
    int quietZone = 4;  // light border in modules
    bool ansiCharset = false;
    int eci = -1;               // ECI header and the charset it names; -1 none
    int structured = 0;         // symbols of a structured-append set; 0 one plain symbol
    bool hanzi = false;         // code page 936 text, GB 2312 characters in the Hanzi mode
    bool kanji = false;         // Shift JIS text in the Kanji mode
    bool gs1 = false;           // FNC1 in first position
    bool micro = false;         // Micro QR; version 1..4 then names M1..M4
    bool microVersion = false;  // the version was given as M1..M4
    bool rmqr = false;          // rMQR, sized by height and width (0: any)
    int height = 0;
    int width = 0;
    std::uint32_t foreground = 0x000000;  // 0xRRGGBB
    std::uint32_t background = 0xFFFFFF;
    std::string outputPath;  // empty: standard output
    OutputType type = OutputType::Utf8;
    std::optional<std::string> text;  // absent: read standard input
    bool help = false;
    bool showVersion = false;  // print the program's version
};

struct ParsedEncodeOptions {
    EncodeOptions options;
    std::string error;  // empty when the command line was accepted
};

// Strict parsing of `encode [options] [TEXT]`; argv[0] is the command's own name. Values may
// follow their option as the next argument or, for long options, after '='. "--" ends the
// options.
ParsedEncodeOptions parseEncodeOptions(int argc, char** argv);

// The --help text, with every option and examples.
const char* encodeUsage();

}  // namespace glyphor::cli
