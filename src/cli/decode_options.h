#pragma once

#include <string>
#include <vector>

namespace glyphor::cli {

struct DecodeOptions {
    bool ansiCharset = false;  // stored bytes are code page 936, not UTF-8
    bool raw = false;          // the stored bytes unchanged
    bool json = false;         // one JSON object per file
    bool modules = false;      // the sampled module matrix instead of the text
    bool fast = false;         // the first search only
    bool help = false;
    std::vector<std::string> files;
};

struct ParsedDecodeOptions {
    DecodeOptions options;
    std::string error;  // empty when the command line was accepted
};

// Strict parsing of `decode [options] FILE...`; argv[0] is the command's own name. "--"
// ends the options; --charset takes its value as the next argument or after '='.
ParsedDecodeOptions parseDecodeOptions(int argc, char** argv);

const char* decodeUsage();

}  // namespace glyphor::cli
