#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace glyphor::cli {

struct OptionEntry {
    const char* shortName;  // may be null
    const char* longName;
    bool takesValue;
};

// Walks argv[1..]. An argument that is empty, "-", does not start with '-', or follows "--" is
// an operand; any other must be one of `options`: a long name with its value after '=' or as
// the next argument, or short names bundled as getopt takes them ("-lH", "-s8", "-0r"), a
// value being the rest of the argument or the next one. The callbacks return an error text, empty
// when accepted. Returns the first error, empty when the whole command line was accepted.
std::string scanCommandLine(
    int argc, char** argv, std::span<const OptionEntry> options,
    const std::function<std::string(const OptionEntry&, std::string_view value)>& onOption,
    const std::function<std::string(std::string_view operand)>& onOperand);

}  // namespace glyphor::cli
