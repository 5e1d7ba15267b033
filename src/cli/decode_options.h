#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glyphor::cli {

enum class DecodeCharset { Auto, Utf8, Ansi };

struct DecodeOptions {
    // How stored bytes that no ECI names are read: guessed, UTF-8, or code page 936.
    DecodeCharset charset = DecodeCharset::Auto;
    bool join = false;     // the files are the parts of one structured-append set
    bool all = false;      // every symbol of each picture
    bool raw = false;      // the stored bytes unchanged
    bool json = false;     // one JSON object per file
    bool modules = false;  // the sampled module matrix instead of the text
    bool fast = false;     // the first search only
    bool nul = false;      // every result ends in NUL instead of a line feed
    int jobs = 0;          // files read at once; 0: one per core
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

// The value of --charset, as decode and scan take it; an error message when it is none of
// auto, utf8 (utf-8) or ansi, otherwise empty.
std::string parseDecodeCharset(std::string_view value, DecodeCharset& charset);

const char* decodeUsage();

}  // namespace glyphor::cli
