#pragma once

#include <string>

#include "cli/decode_options.h"

namespace glyphor::cli {

struct ScanOptions {
    DecodeCharset charset = DecodeCharset::Auto;
    bool json = false;       // one JSON object per line and symbol
    bool raw = false;        // the stored bytes unchanged
    bool once = false;       // stop after the first symbol
    bool allFrames = false;  // read every frame of a file
    bool repeat = false;     // a symbol back after a gap is printed again
    bool fast = false;       // the first search only
    bool help = false;
    std::string source;  // empty: the first camera
};

struct ParsedScanOptions {
    ScanOptions options;
    std::string error;  // empty when the command line was accepted
};

// Strict parsing of `scan [options] [SOURCE]`; argv[0] is the command's own name.
ParsedScanOptions parseScanOptions(int argc, char** argv);

const char* scanUsage();

}  // namespace glyphor::cli
