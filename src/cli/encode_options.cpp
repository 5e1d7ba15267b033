#include "cli/encode_options.h"

#include "cli/option_scanner.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace glyphor::cli {
namespace {

// A whole decimal number within [low, high]; no sign, spaces or trailing text.
std::optional<int> parseNumber(std::string_view text, int low, int high) {
    int value = 0;
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return std::nullopt;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "#RRGGBB" as 0xRRGGBB.
std::optional<std::uint32_t> parseColour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') {
        return std::nullopt;
    }
    std::uint32_t rgb = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0) {
            return std::nullopt;
        }
        rgb = (rgb << 4) | static_cast<std::uint32_t>(d);
    }
    return rgb;
}

struct NamedType {
    std::string_view name;
    OutputType type;
};

constexpr NamedType kTypeNames[] = {{"bmp", OutputType::Bmp},
                                    {"mono-bmp", OutputType::MonoBmp},
                                    {"png", OutputType::Png},
                                    {"svg", OutputType::Svg},
                                    {"utf8", OutputType::Utf8}};
constexpr NamedType kExtensions[] = {{"bmp", OutputType::Bmp},
                                     {"png", OutputType::Png},
                                     {"svg", OutputType::Svg},
                                     {"txt", OutputType::Utf8}};

template <std::size_t N>
std::optional<OutputType> lookUpType(const NamedType (&table)[N], std::string_view name) {
    for (const NamedType& t : table) {
        if (t.name == name) {
            return t.type;
        }
    }
    return std::nullopt;
}

std::optional<OutputType> typeFromFileName(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::nullopt;
    }
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lookUpType(kExtensions, extension);
}

constexpr OptionEntry kOptions[] = {
    {"-l", "--level", true}, {"-v", "--version", true},     {nullptr, "--no-auto-extend", false},
    {"-m", "--mask", true},  {"-s", "--module-size", true}, {nullptr, "--charset", true},
    {nullptr, "--fg", true}, {nullptr, "--bg", true},       {"-o", "--output", true},
    {"-t", "--type", true},  {"-h", "--help", false},
};

// Applies one option with its value; returns an error text, empty when accepted.
std::string apply(EncodeOptions& o, std::string_view name, std::string_view value,
                  bool& typeGiven) {
    if (name == "--level") {
        static constexpr std::string_view kLevels[] = {"L", "M", "Q", "H"};
        for (int i = 0; i < 4; ++i) {
            if (value == kLevels[i]) {
                o.ecLevel = i;
                return {};
            }
        }
        return "level must be L, M, Q or H";
    }
    if (name == "--version") {
        const std::optional<int> v = value == "auto" ? 0 : parseNumber(value, 1, 40);
        if (!v) {
            return "version must be auto or 1 to 40";
        }
        o.version = *v;
        return {};
    }
    if (name == "--no-auto-extend") {
        o.autoExtend = false;
        return {};
    }
    if (name == "--mask") {
        const std::optional<int> m = value == "auto" ? -1 : parseNumber(value, 0, 7);
        if (!m) {
            return "mask must be auto or 0 to 7";
        }
        o.maskPattern = *m;
        return {};
    }
    if (name == "--module-size") {
        const std::optional<int> s = parseNumber(value, 1, 20);
        if (!s) {
            return "module size must be 1 to 20";
        }
        o.moduleSize = *s;
        return {};
    }
    if (name == "--charset") {
        if (value != "utf8" && value != "ansi") {
            return "charset must be utf8 or ansi";
        }
        o.ansiCharset = value == "ansi";
        return {};
    }
    if (name == "--fg" || name == "--bg") {
        const std::optional<std::uint32_t> c = parseColour(value);
        if (!c) {
            return std::string(name) + " must be a colour #RRGGBB";
        }
        (name == "--fg" ? o.foreground : o.background) = *c;
        return {};
    }
    if (name == "--output") {
        if (value.empty()) {
            return "output file name is empty";
        }
        o.outputPath = value;
        return {};
    }
    if (name == "--type") {
        const std::optional<OutputType> t = lookUpType(kTypeNames, value);
        if (!t) {
            return "type must be bmp, mono-bmp, png, svg or utf8";
        }
        o.type = *t;
        typeGiven = true;
        return {};
    }
    o.help = true;  // --help
    return {};
}

}  // namespace

ParsedEncodeOptions parseEncodeOptions(int argc, char** argv) {
    ParsedEncodeOptions parsed;
    EncodeOptions& o = parsed.options;
    bool typeGiven = false;
    auto fail = [&](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };
    const std::string error = scanCommandLine(
        argc, argv, kOptions,
        [&](const OptionEntry& option, std::string_view value) -> std::string {
            std::string e = apply(o, option.longName, value, typeGiven);
            return e.empty() ? e : e + " (got '" + std::string(value) + "')";
        },
        [&](std::string_view operand) -> std::string {
            if (o.text) {
                return "only one TEXT may be given (quote it if it has spaces)";
            }
            o.text = std::string(operand);
            return {};
        });
    if (!error.empty()) {
        return fail(error);
    }
    if (!typeGiven && !o.outputPath.empty()) {
        const std::optional<OutputType> t = typeFromFileName(o.outputPath);
        if (!t) {
            return fail("cannot tell the type from '" + o.outputPath +
                        "' (.bmp, .png, .svg, .txt); give -t");
        }
        o.type = *t;
    }
    return parsed;
}

const char* encodeUsage() {
    return "usage: glyphor-cli encode [options] [TEXT]\n"
           "\n"
           "Makes a QR Code symbol of TEXT, or of standard input when TEXT is absent (its bytes\n"
           "as they come, nothing trimmed), and prints the version and mask used to standard\n"
           "error, as in \"version 3, mask 5\".\n"
           "\n"
           "options:\n"
           "  -l, --level L|M|Q|H       error correction level (default M)\n"
           "  -v, --version auto|1..40  symbol version (default auto: the smallest that fits)\n"
           "      --no-auto-extend      fail when the text does not fit the -v version, instead\n"
           "                            of taking a larger one\n"
           "  -m, --mask auto|0..7      mask pattern (default auto: the lowest penalty)\n"
           "  -s, --module-size 1..20   pixels per module in bmp and png, and the SVG's\n"
           "                            nominal size (default 4)\n"
           "      --charset utf8|ansi   utf8: the input bytes go in unchanged (default);\n"
           "                            ansi: UTF-8 input is converted to code page 936 (GBK)\n"
           "      --fg #RRGGBB          colour of the dark modules (default #000000)\n"
           "      --bg #RRGGBB          colour of the light modules and quiet zone\n"
           "                            (default #FFFFFF)\n"
           "  -o, --output FILE         write FILE (an existing one is replaced only once the\n"
           "                            new one is complete); default standard output\n"
           "  -t, --type TYPE           bmp (32-bit colour bitmap), mono-bmp (1-bit bitmap),\n"
           "                            png, svg or utf8 (block characters for a terminal);\n"
           "                            default from FILE's extension (.bmp, .png, .svg, .txt),\n"
           "                            utf8 without -o; utf8 is drawn white on black with\n"
           "                            colour escapes, so it scans in light and dark terminals\n"
           "  -h, --help                show this text\n"
           "\n"
           "Long options also take their value after '=' (--level=H); '--' ends the options.\n"
           "\n"
           "exit status: 0 done; 1 the text cannot be encoded (empty or too long) or the output\n"
           "not written; 2 bad usage\n"
           "\n"
           "examples:\n"
           "  glyphor-cli encode 'HELLO WORLD'\n"
           "  glyphor-cli encode -l H -s 8 -o card.png 'MECARD:N:Li Lei;TEL:0123456;;'\n"
           "  glyphor-cli encode -v 5 --no-auto-extend -m 3 --fg '#102080' -o hello.svg hello\n"
           "  printf 'raw\\200\\377' | glyphor-cli encode -t mono-bmp -o raw.bmp\n"
           "  glyphor-cli encode --charset ansi -t bmp -o gbk.bmp '\xE4\xB8\xAD\xE6\x96\x87'\n";
}

}  // namespace glyphor::cli
