/*
 * Turns the arguments of the scan command into ScanOptions and holds its help text.
 * scanCommandLine splits the arguments and finds each option in the table; two lambdas store the
 * flags, the charset and the source, and a last check looks at options that conflict. A new option
 * needs an entry in the table, a branch in the first lambda and a line in the help.
 */
#include "cli/scan_options.h"

#include <string_view>

#include "cli/option_scanner.h"

namespace glyphor::cli {
namespace {

// The last field tells whether the option takes a value. Each entry needs a long name, because the
// parser tells options apart by it, also when the short form was typed.
constexpr OptionEntry kOptions[] = {{"-h", "--help", false},          {nullptr, "--json", false},
                                    {nullptr, "--raw", false},        {nullptr, "--once", false},
                                    {nullptr, "--all-frames", false}, {nullptr, "--repeat", false},
                                    {nullptr, "--fast", false},       {nullptr, "--charset", true}};

}  // namespace

// The result holds an error text or accepted options. After an error the options seen before it
// remain set, so callers must look at the error first.
ParsedScanOptions parseScanOptions(int argc, char** argv) {
    ParsedScanOptions parsed;
    ScanOptions& o = parsed.options;
    bool haveSource = false;
    parsed.error = scanCommandLine(
        argc, argv, kOptions,
        [&](const OptionEntry& option, std::string_view value) -> std::string {
            // "-h" arrives here as "--help" too. The chain of conditions below yields a reference
            // to one flag and sets it, so giving a flag twice does no harm. Its last branch takes
            // whatever name is left: a flag added to the table without a branch of its own would
            // turn on o.fast.
            const std::string_view name = option.longName;
            if (name == "--charset") {
                return parseDecodeCharset(value, o.charset);
            }
            (name == "--help"         ? o.help
             : name == "--json"       ? o.json
             : name == "--raw"        ? o.raw
             : name == "--once"       ? o.once
             : name == "--all-frames" ? o.allFrames
             : name == "--repeat"     ? o.repeat
                                      : o.fast) = true;
            return {};
        },
        [&](std::string_view operand) -> std::string {
            // A separate flag, not o.source, records that a source was seen. `scan a b` fails at
            // "b".
            if (haveSource) {
                return "more than one source given";
            }
            // An empty source stands for the first camera in ScanOptions, so `scan ""`, perhaps
            // from an unset shell variable, is refused and does not open a camera.
            if (operand.empty()) {
                return "an empty source name";
            }
            haveSource = true;
            // The scanner passes a lone '-' as an operand; it is replaced by a path, so the code
            // that opens sources gets a name it can open like a file.
            o.source = operand == "-" ? "/dev/stdin" : std::string(operand);
            return {};
        });
    // Checked after the walk, so the order of the two options does not matter. An earlier error is
    // kept, and --help wins over the conflict.
    if (parsed.error.empty() && !o.help && o.json && o.raw) {
        parsed.error = "--raw and --json exclude each other";
    }
    return parsed;
}

// A string literal, so the caller must not free it. The exit statuses it lists are the ones
// runScan returns and have to change together with them.
const char* scanUsage() {
    return "usage: glyphor-cli scan [options] [SOURCE]\n"
           "Reads QR Code symbols from a camera or a video and prints each symbol once, when\n"
           "it first appears. SOURCE is a camera device (/dev/video0), a video file (MP4, MKV,\n"
           "WebM, AVI; H.264, H.265, VP9, MJPEG and more), a stream URL, or '-' for standard\n"
           "input; without one, the first camera. A camera runs until Ctrl+C; a file to its\n"
           "end. While a frame is read newer ones replace the one waiting, so a slow read\n"
           "skips frames rather than falling behind.\n"
           "\n"
           "  --json               one JSON object per line and symbol: time (seconds of the\n"
           "                       frame it was first read in), frame (its number from 0),\n"
           "                       text, bytes (the stored bytes in hex), level, version,\n"
           "                       charset and corners ([x,y] top-left, top-right,\n"
           "                       bottom-right, bottom-left)\n"
           "  --raw                write the stored bytes unchanged, one symbol per line\n"
           "  --once               stop after the first symbol\n"
           "  --all-frames         read every frame of a file, however long that takes (so\n"
           "                       times are exact); a camera's frames are never kept waiting\n"
           "  --repeat             print a symbol again when it comes back after at least a\n"
           "                       second out of sight\n"
           "  --charset auto|utf8|ansi\n"
           "                       how stored bytes that no ECI names are read, as for decode\n"
           "  --fast               only the first search of each frame: quicker, but turned,\n"
           "                       tilted or tiny symbols are missed\n"
           "  -h, --help           this text\n"
           "\n"
           "Exit status: 0 when a symbol was read or the scan was ended by Ctrl+C, 4 when a\n"
           "whole file held no readable symbol, 1 when the source cannot be opened or read\n"
           "(no camera, a busy camera, a missing, unreadable or damaged file), 2 for a bad\n"
           "command line.\n"
           "\n"
           "examples:\n"
           "  glyphor-cli scan\n"
           "  glyphor-cli scan --once /dev/video2\n"
           "  glyphor-cli scan --json --all-frames recording.mp4\n";
}

}  // namespace glyphor::cli
