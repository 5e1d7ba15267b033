/*
 * Turns the decode command line into a DecodeOptions, or into an error text. parseDecodeOptions
 * hands the option table and two callbacks to scanCommandLine: one stores an option, the other
 * collects a file name, and both answer with an empty string to accept or a message to refuse.
 * Options that exclude each other are compared after the scan, when their order on the command
 * line no longer matters. parseDecodeCharset is a function of its own, so the same charset names
 * can be read outside this parser.
 */
#include "cli/decode_options.h"

#include "cli/option_scanner.h"

#include <charconv>
#include <string_view>

namespace glyphor::cli {

namespace {

// An entry holds a short name or nullptr, a long name, and whether the option takes a value. The
// callback in parseDecodeOptions tells the options apart by long name and treats --modules as the
// case left over, so a new flag added here without a test of its own there would switch on
// o.modules.
constexpr OptionEntry kOptions[] = {{"-h", "--help", false},    {nullptr, "--raw", false},
                                    {nullptr, "--json", false}, {nullptr, "--modules", false},
                                    {nullptr, "--join", false}, {nullptr, "--all", false},
                                    {nullptr, "--fast", false}, {nullptr, "--charset", true},
                                    {"-0", "--null", false},    {"-j", "--jobs", true}};

}  // namespace

std::string parseDecodeCharset(std::string_view value, DecodeCharset& charset) {
    // The match is exact, so "UTF8" in capitals is refused. Both spellings of UTF-8 end in the
    // last arm below. On a refusal charset keeps the value it had.
    if (value == "utf8" || value == "utf-8" || value == "ansi" || value == "auto") {
        charset = value == "ansi"   ? DecodeCharset::Ansi
                  : value == "auto" ? DecodeCharset::Auto
                                    : DecodeCharset::Utf8;
        return {};
    }
    return "unknown charset '" + std::string(value) + "' (auto, utf8 or ansi)";
}

ParsedDecodeOptions parseDecodeOptions(int argc, char** argv) {
    ParsedDecodeOptions parsed;
    // The callbacks write through this reference straight into the object that is returned, so
    // after an error the options stored up to then are still in it.
    DecodeOptions& o = parsed.options;
    parsed.error = scanCommandLine(
        argc, argv, kOptions,
        [&](const OptionEntry& option, std::string_view value) -> std::string {
            // The short name cannot serve as the key, because it is nullptr for most entries; the
            // long name is set in all of them.
            const std::string_view name = option.longName;
            if (name == "--charset") {
                return parseDecodeCharset(value, o.charset);
            }
            if (name == "--jobs") {
                int jobs = 0;
                const auto [end, ec] =
                    std::from_chars(value.data(), value.data() + value.size(), jobs);
                // The empty test must come before value[0] is read. "4x" fails because from_chars
                // stops at the x, short of the end; "99999999999" fails through ec; "0" and "1025"
                // fail the range; "007" passes as 7.
                if (value.empty() || value[0] < '0' || value[0] > '9' || ec != std::errc() ||
                    end != value.data() + value.size() || jobs < 1 || jobs > 1024) {
                    return "jobs must be 1 to 1024 (got '" + std::string(value) + "')";
                }
                // Stored only after the checks, so 0 in o.jobs still means that no number was
                // given.
                o.jobs = jobs;
                return {};
            }
            (name == "--help"   ? o.help
             : name == "--raw"  ? o.raw
             : name == "--json" ? o.json
             : name == "--join" ? o.join
             : name == "--all"  ? o.all
             : name == "--fast" ? o.fast
             : name == "--null" ? o.nul
                                : o.modules) = true;
            return {};
        },
        [&](std::string_view operand) -> std::string {
            // Copies the name, since the view does not own its characters. Order and duplicates
            // are kept, and "-" is stored like any other name.
            o.files.emplace_back(operand);
            return {};
        });
    // A scan error comes first: the combination checks below would otherwise overwrite its
    // message.
    if (!parsed.error.empty()) {
        return parsed;
    }
    // Help is answered before the checks below, so "--help" without a file, or next to options
    // that conflict, is no error.
    if (o.help) {
        return parsed;
    }
    // The flags are added as 0 or 1, so --raw with --json gives 2 and fails. The chain stops at
    // the first conflict: --modules --join --all gets the --modules message, not the one about
    // --join and --all.
    if (int(o.raw) + int(o.json) + int(o.modules) > 1) {
        parsed.error = "--raw, --json and --modules exclude each other";
    } else if (o.modules && (o.join || o.all)) {
        parsed.error = "--modules excludes --join and --all";
    } else if (o.join && o.all) {
        parsed.error = "--join and --all exclude each other";
    } else if (o.nul && (o.json || o.modules)) {
        parsed.error = "-0 goes with the text or --raw, not --json or --modules";
    } else if (o.files.empty()) {
        // Tested last, so a conflict between options is reported even when the file is missing
        // too.
        parsed.error = "no picture file given";
    }
    return parsed;
}

// The adjacent literals join into one string with static lifetime, which the caller must not free.
// Nothing ties the text to kOptions or to the checks above, so a changed option has to be changed
// here by hand. A doubled backslash prints as one.
const char* decodeUsage() {
    return "usage: glyphor-cli decode [options] FILE...\n"
           "Reads the QR Code, Micro QR or rMQR symbol in each picture (BMP, PNG, JPEG, GIF,\n"
           "WebP, TIFF or PNM) and prints its text.\n"
           "A FILE of '-' is standard input. On a terminal, control characters in the text\n"
           "and in file names are shown as escapes (\\x1b); --raw and --json do not do that.\n"
           "\n"
           "  --charset auto|utf8|ansi\n"
           "                       how stored bytes that no ECI names are read: auto (default)\n"
           "                       takes UTF-8 when they are valid UTF-8, otherwise GB 18030,\n"
           "                       Shift JIS or ISO-8859-1, whichever reads as plausible text;\n"
           "                       utf8 as UTF-8; ansi as code page 936 (GBK). Bytes after an\n"
           "                       ECI, and Kanji mode text, are read in the charset they name.\n"
           "                       The text is printed in UTF-8, unreadable bytes as U+FFFD\n"
           "  --raw                write the stored bytes unchanged, nothing added\n"
           "  -0, --null           end each result with a NUL byte instead of a line feed, so\n"
           "                       that several --raw results (or texts holding line feeds)\n"
           "                       can be told apart\n"
           "  --json               one JSON object per line and symbol: file, text, bytes (the\n"
           "                       stored bytes in hexadecimal), level, version (1 to 4 for\n"
           "                       M1 to M4, 1 to 32 for R7x43 to R17x139), mask, size\n"
           "                       (rMQR only: \"R13x59\"), symbology (]Q1 to ]Q6), format\n"
           "                       (qr-code, micro-qr or rmqr), eci (null without), charset,\n"
           "                       corners ([x,y] top-left, top-right, bottom-right,\n"
           "                       bottom-left) and, for a part of a set, structuredAppend\n"
           "                       (position from 1, total, parity); or file, error and kind\n"
           "                       (picture, locate, decode, other). Control characters, C1\n"
           "                       ones too, are escaped (\\u009b)\n"
           "  --modules            print the version and the sampled module matrix ('#' dark)\n"
           "                       instead of the text\n"
           "  --join               the files are the parts of one structured-append set, in\n"
           "                       any order: print the whole message once. Missing, repeated\n"
           "                       or foreign parts, or a parity that does not match, fail\n"
           "  --all                every symbol of each picture, each once, in reading order\n"
           "                       (top to bottom, left to right), one line each\n"
           "  --fast               only the first search, made for clean upright scans: quicker\n"
           "                       on such pictures, but turned, tilted, tiny or noisy symbols\n"
           "                       are not read\n"
           "  -j, --jobs N         read N files at once (default: one per core); the results\n"
           "                       are printed in the order the files were given\n"
           "  -h, --help           this text\n"
           "\n"
           "Short options may be bundled (-0j4); long ones take their value after '=' too.\n"
           "\n"
           "Exit status, as zbarimg's: 0 when a symbol was read in every file; 4 when every\n"
           "file was read as a picture but in some no symbol was found (or none could be\n"
           "decoded); 1 for any other failure: a file that cannot be read as a picture, a bad\n"
           "command line, standard output that cannot be written. The reason goes to standard\n"
           "error after the file name.\n"
           "\n"
           "examples:\n"
           "  glyphor-cli decode card.bmp\n"
           "  curl -s https://example.com/code.png | glyphor-cli decode -\n"
           "  glyphor-cli decode --charset ansi --json *.png\n"
           "  glyphor-cli decode --join part-01.png part-02.png part-03.png\n";
}

}  // namespace glyphor::cli
