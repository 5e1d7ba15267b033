/*
 * Turns the encode command line into an EncodeOptions, or into an error text. scanCommandLine
 * walks the arguments and calls back into apply, which checks one value by itself and stores it.
 * parseEncodeOptions then tests the options against each other, which has to wait for the end of
 * the scan because they may come in any order, and last derives the output type from the file name
 * if none was given. Special values mark what was not asked for, such as version 0, mask -1 and
 * ECI -1, and the later checks depend on them.
 */
#include "cli/encode_options.h"

#include "cli/option_scanner.h"

#include <glyphor/symbol.h>

#include <charconv>
#include <cstring>
#include <string_view>

namespace glyphor::cli {
namespace {

// A whole decimal number within [low, high]; no sign, spaces or trailing text.
std::optional<int> parseNumber(std::string_view text, int low, int high) {
    int value = 0;
    // The empty test protects text[0], and the digit test turns away a minus sign, which
    // from_chars would accept.
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return std::nullopt;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // With the range 1 to 40, "12px" fails because parsing stops before the end, "99999999999"
    // fails through ec, and "41" fails the range. Leading zeros pass, so "007" is 7.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Gives 0 to 15, or -1 for a character that is no hex digit: 'c' and 'C' both give 12. The result
// is signed so that parseColour can test for the -1 before it shifts the digit in.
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
    // The exact length makes the fixed loop below stay inside the text, and it rules out the short
    // form "#FFF".
    if (text.size() != 7 || text[0] != '#') {
        return std::nullopt;
    }
    std::uint32_t rgb = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0) {
            return std::nullopt;
        }
        // Each digit pushes the earlier ones up by four bits: "#102080" grows as 0x1, 0x10, 0x102
        // and so on to 0x102080. Six digits fill 24 bits, so the top byte stays zero.
        rgb = (rgb << 4) | static_cast<std::uint32_t>(d);
    }
    return rgb;
}

struct NamedType {
    std::string_view name;
    OutputType type;
};

// These are the names that -t takes. They differ from the file extensions below: text output is
// "utf8" here but "txt" there, and "mono-bmp" has no extension of its own, so a .bmp file gets the
// colour bitmap unless -t says otherwise.
constexpr NamedType kTypeNames[] = {{"bmp", OutputType::Bmp},
                                    {"mono-bmp", OutputType::MonoBmp},
                                    {"png", OutputType::Png},
                                    {"svg", OutputType::Svg},
                                    {"utf8", OutputType::Utf8}};
constexpr NamedType kExtensions[] = {{"bmp", OutputType::Bmp},
                                     {"png", OutputType::Png},
                                     {"svg", OutputType::Svg},
                                     {"txt", OutputType::Utf8}};

// N is deduced from the array, so both tables can be searched without passing a length. The
// comparison is exact; typeFromFileName lowers the case of its extension first, while a -t value
// must already be in lower case.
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
    // A dot before the last slash is part of a folder name: "out.d/card" has no extension. A name
    // that ends in a dot, such as "card.", passes this test but gives an empty extension, which
    // the table does not hold.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::nullopt;
    }
    std::string extension = path.substr(dot + 1);
    // Only A to Z are changed, independent of the locale, so "card.PNG" is found as "png".
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lookUpType(kExtensions, extension);
}

// The short names are qrencode's where it has the same option: -m is the margin, -v the
// symbol's version, -V the program's.
constexpr OptionEntry kOptions[] = {
    {"-l", "--level", true},      {"-v", "--symversion", true},
    {"-V", "--version", false},   {nullptr, "--no-auto-extend", false},
    {nullptr, "--mask", true},    {"-m", "--margin", true},
    {"-s", "--size", true},       {nullptr, "--module-size", true},
    {nullptr, "--charset", true}, {nullptr, "--fg", true},
    {nullptr, "--bg", true},      {"-o", "--output", true},
    {"-t", "--type", true},       {"-h", "--help", false},
    {nullptr, "--eci", true},     {nullptr, "--structured", true},
    {nullptr, "--hanzi", false},  {nullptr, "--kanji", false},
    {nullptr, "--gs1", false},    {nullptr, "--micro", false},
    {nullptr, "--rmqr", false},   {nullptr, "--height", true},
    {nullptr, "--width", true},
};

// Applies one option with its value; returns an error text, empty when accepted.
std::string apply(EncodeOptions& o, std::string_view name, std::string_view value,
                  bool& typeGiven) {
    // The branches are tried from the top and leave at the first match, so order matters where a
    // name occurs twice: the R form of --size must stand before the plain number. Where an option
    // is repeated with another value, the later value replaces the earlier one.
    if (name == "--level") {
        static constexpr std::string_view kLevels[] = {"L", "M", "Q", "H"};
        static constexpr std::string_view kLowerLevels[] = {"l", "m", "q", "h"};
        // The index becomes the stored level, L 0, M 1, Q 2, H 3, so both arrays must keep this
        // order; parseEncodeOptions compares against these numbers.
        for (int i = 0; i < 4; ++i) {
            if (value == kLevels[i] || value == kLowerLevels[i]) {
                o.ecLevel = i;
                return {};
            }
        }
        return "level must be L, M, Q or H";
    }
    if (name == "--version") {
        o.showVersion = true;
        return {};
    }
    if (name == "--symversion") {
        // M1 to M4 are Micro QR's versions, and make a Micro QR symbol.
        if (value.size() == 2 && (value[0] == 'M' || value[0] == 'm')) {
            // "M3" is cut to "3" and gives 3, while "M5" is out of range. "M10" has three
            // characters, so it does not get here and fails below as an ordinary version.
            const std::optional<int> m = parseNumber(value.substr(1), 1, 4);
            if (!m) {
                return "a Micro QR version must be M1 to M4";
            }
            o.version = *m;
            // The number alone is ambiguous, as "M2" and "2" both store 2. This flag lets
            // parseEncodeOptions accept the first for a Micro QR symbol and refuse the second.
            o.microVersion = true;
            o.micro = true;
            return {};
        }
        // For "auto" the 0 becomes a filled optional, not an empty one, so it passes the test
        // below. A typed number cannot be mistaken for it, because the range starts at 1.
        const std::optional<int> v = value == "auto" ? 0 : parseNumber(value, 1, 40);
        if (!v) {
            return "version must be auto, 1 to 40 or M1 to M4";
        }
        o.version = *v;
        // Cleared so that a plain number after an earlier M form is not taken for a Micro QR
        // version.
        o.microVersion = false;
        return {};
    }
    if (name == "--micro") {
        o.micro = true;
        return {};
    }
    if (name == "--rmqr") {
        o.rmqr = true;
        return {};
    }
    if (name == "--height" || name == "--width") {
        // Which heights and widths the symbology has is the library's to say.
        const std::optional<int> n = parseNumber(value, 1, 999);
        if (!n) {
            // substr(2) drops the two dashes, which gives "--height must be an rMQR height in
            // modules".
            return std::string(name) + " must be an rMQR " + std::string(name.substr(2)) +
                   " in modules";
        }
        (name == "--height" ? o.height : o.width) = *n;
        // A height or width makes sense for an rMQR symbol alone, so giving one selects that
        // symbology without --rmqr.
        o.rmqr = true;
        return {};
    }
    if (name == "--no-auto-extend") {
        o.autoExtend = false;
        return {};
    }
    if (name == "--mask") {
        // -1 stands for auto because 0 is a mask of its own.
        const std::optional<int> m = value == "auto" ? -1 : parseNumber(value, 0, 7);
        if (!m) {
            return "mask must be auto or 0 to 7";
        }
        o.maskPattern = *m;
        return {};
    }
    // --size has two meanings, told apart by the first character: "R13x59" is handled here, while
    // "8" goes on to the module size below. The empty test protects value[0]; an empty value also
    // goes on and is refused there as a number.
    if (name == "--size" && !value.empty() && (value[0] == 'R' || value[0] == 'r')) {
        // R13x59 names an rMQR symbol's size (height 13, width 59); a number, a module's.
        if (!parseRmqrSize(value, o.height, o.width)) {
            return "an rMQR size is written R13x59 (height x width)";
        }
        o.rmqr = true;
        return {};
    }
    // --module-size comes here directly, so it takes a number and refuses the R form.
    if (name == "--size" || name == "--module-size") {
        const std::optional<int> s = parseNumber(value, 1, 100);
        if (!s) {
            return "module size must be 1 to 100";
        }
        o.moduleSize = *s;
        return {};
    }
    if (name == "--margin") {
        const std::optional<int> m = parseNumber(value, 0, 40);
        if (!m) {
            return "margin must be 0 to 40 modules";
        }
        o.quietZone = *m;
        return {};
    }
    if (name == "--charset") {
        if (value != "utf8" && value != "ansi") {
            return "charset must be utf8 or ansi";
        }
        // The test above has left two possible values, so comparing with one of them settles it.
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
        // An empty path stands for standard output in EncodeOptions, so storing an empty name
        // would quietly send the picture there instead of reporting the mistake.
        if (value.empty()) {
            return "output file name is empty";
        }
        // "-" is standard output, as no -o is; a file of that name is "./-".
        o.outputPath = value == "-" ? std::string() : std::string(value);
        return {};
    }
    if (name == "--type") {
        const std::optional<OutputType> t = lookUpType(kTypeNames, value);
        if (!t) {
            return "type must be bmp, mono-bmp, png, svg or utf8";
        }
        o.type = *t;
        // The type alone cannot show whether it was chosen or is the default. With this flag set,
        // "-t mono-bmp -o raw.bmp" keeps mono-bmp instead of taking the type from the extension.
        typeGiven = true;
        return {};
    }
    if (name == "--eci") {
        // 0 is accepted as a number here, which is why -1 marks a missing ECI. This checks just
        // the range; the pairing with --hanzi, --kanji and --charset is checked in
        // parseEncodeOptions.
        const std::optional<int> e = parseNumber(value, 0, 999999);
        if (!e) {
            return "ECI must be an assignment number 0 to 999999";
        }
        o.eci = *e;
        return {};
    }
    if (name == "--structured") {
        const std::optional<int> n = parseNumber(value, 1, 16);
        if (!n) {
            return "structured append takes 1 to 16 symbols";
        }
        // Even 1 selects the set path in runEncode, with a numbered file name; 0 is the value for
        // a single plain symbol.
        o.structured = *n;
        return {};
    }
    if (name == "--hanzi" || name == "--kanji" || name == "--gs1") {
        (name == "--hanzi" ? o.hanzi : name == "--kanji" ? o.kanji : o.gs1) = true;
        return {};
    }
    // Reached by whatever name was not matched above. A new entry in kOptions without a branch
    // here would therefore show the help text.
    o.help = true;  // --help
    return {};
}

}  // namespace

ParsedEncodeOptions parseEncodeOptions(int argc, char** argv) {
    ParsedEncodeOptions parsed;
    EncodeOptions& o = parsed.options;
    bool typeGiven = false;
    // Stores the message and returns a copy of parsed, so a failed check can leave in one
    // statement. The copy also carries the options read so far, so callers must look at error
    // first.
    auto fail = [&](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };
    const std::string error = scanCommandLine(
        argc, argv, kOptions,
        [&](const OptionEntry& option, std::string_view value) -> std::string {
            // The long name is passed even when the short one was typed, so apply needs no
            // knowledge of "-l". A refused value is quoted after the message: "-l X" gives "level
            // must be L, M, Q or H (got 'X')".
            std::string e = apply(o, option.longName, value, typeGiven);
            return e.empty() ? e : e + " (got '" + std::string(value) + "')";
        },
        [&](std::string_view operand) -> std::string {
            // Tests whether a TEXT was given, not whether it has characters, so an empty argument
            // followed by a second one is refused too.
            if (o.text) {
                return "only one TEXT may be given (quote it if it has spaces)";
            }
            o.text = std::string(operand);
            return {};
        });
    if (!error.empty()) {
        return fail(error);
    }
    // Help and the program's version are answered whatever else was given, so the combination
    // checks and the file type do not apply to them.
    if (o.help || o.showVersion) {
        return parsed;
    }
    if (o.hanzi && o.kanji) {
        return fail("--hanzi and --kanji exclude each other");
    }
    if (o.micro) {
        // Version 0, auto, passes. "--micro -v 2" stops here, while "-v M2" has set microVersion
        // and goes on.
        if (o.version != 0 && !o.microVersion) {
            return fail("a Micro QR version is M1 to M4 (-v M2)");
        }
        if (o.ecLevel == 3) {
            return fail("Micro QR has the levels L, M and Q only");
        }
        // Auto is -1 and passes this test, as do 0 to 3.
        if (o.maskPattern > 3) {
            return fail("a Micro QR mask is 0 to 3");
        }
        // --kanji is left out of this list on purpose of the rule it states: it may be combined
        // with --micro.
        if (o.eci != -1 || o.hanzi || o.gs1 || o.structured > 0) {
            return fail("--micro excludes --eci, --hanzi, --gs1 and --structured");
        }
    }
    if (o.rmqr) {
        // Both flags can be set without being typed: "-v M2 --height 7" ends here as well.
        if (o.micro) {
            return fail("--rmqr and --micro exclude each other");
        }
        if (o.version != 0) {
            return fail("an rMQR size is given by --size R13x59, --height or --width, not -v");
        }
        // 1 is M and 3 is H, by the order of the level table in apply.
        if (o.ecLevel != 1 && o.ecLevel != 3) {
            return fail("rMQR has the levels M and H only");
        }
        // Auto (-1) and an explicit 0 both pass; 1 to 7 are refused.
        if (o.maskPattern > 0) {
            return fail("rMQR has one mask pattern (0)");
        }
        if (o.hanzi || o.structured > 0) {
            return fail("--rmqr excludes --hanzi and --structured");
        }
    }
    if (o.eci != -1 && o.ansiCharset) {
        return fail("--eci names the stored charset itself; it excludes --charset ansi");
    }
    if (o.kanji && o.ansiCharset) {
        return fail("--kanji stores the text in Shift JIS; it excludes --charset ansi");
    }
    // Without an ECI, --hanzi stands alone; with one, 29 is the number that passes. --kanji below
    // follows the same pattern with 20.
    if (o.hanzi && o.eci != -1 && o.eci != 29) {
        return fail("--hanzi goes with --eci 29 (GB 18030) only");
    }
    if (o.kanji && o.eci != -1 && o.eci != 20) {
        return fail("--kanji goes with --eci 20 (Shift JIS) only");
    }
    // "-o -" fails here too, since apply has stored it as an empty path, and a set needs a name to
    // number its parts from.
    if (o.structured > 0 && o.outputPath.empty()) {
        return fail("--structured needs -o NAME.EXT for its files NAME-01.EXT ...");
    }
    // Without a path the default type stands, and with -t the extension is not looked at. So "-o
    // raw.dat" fails, but "-t png -o raw.dat" is accepted.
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

// The adjacent literals form one static string that the caller must not free. The ranges and
// defaults in it are copies, so a limit changed in apply has to be changed here as well. The \x
// escapes are UTF-8 bytes, printed as they are; a hex escape swallows the hex digits that follow
// it, so do not put a letter from a to f or a digit right after one.
const char* encodeUsage() {
    return "usage: glyphor-cli encode [options] [TEXT]\n"
           "\n"
           "Makes a QR Code symbol (or a Micro QR or rMQR one) of TEXT, or of standard input\n"
           "when TEXT is absent (its bytes as they come, nothing trimmed), and prints the\n"
           "version and mask used to standard error, as in \"version 3, mask 5\" (\"version M2,\n"
           "mask 1\", \"version R13x59, mask 0\").\n"
           "\n"
           "options:\n"
           "  -l, --level L|M|Q|H       error correction level (default M; lower case too)\n"
           "  -v, --symversion auto|1..40|M1..M4\n"
           "                            symbol version (default auto: the smallest that fits);\n"
           "                            M1 to M4 make a Micro QR symbol of that version\n"
           "      --micro               make a Micro QR symbol (one finder pattern, 11 to 17\n"
           "                            modules a side, for small parts and labels): levels\n"
           "                            L, M, Q as the version has them (M1: L only, Q: M4\n"
           "                            only), masks 0 to 3, digits only in M1, digits and\n"
           "                            upper-case letters in M2; a quiet zone of 2 is enough\n"
           "      --rmqr                make a rectangular Micro QR (rMQR) symbol, 7 to 17\n"
           "                            modules high and 27 to 139 wide, for narrow strips:\n"
           "                            levels M and H, one mask; the smallest area that\n"
           "                            holds the text unless a size, height or width is given;\n"
           "                            a quiet zone of 2 is enough\n"
           "  -s, --size R7x43..R17x139 that rMQR size, height x width (implies --rmqr; a\n"
           "                            number is the module size, below)\n"
           "      --height 7..17        an rMQR symbol of that height: 7, 9, 11, 13, 15, 17\n"
           "      --width 27..139       an rMQR symbol of that width: 27, 43, 59, 77, 99, 139\n"
           "                            (27 only at heights 11 and 13); both imply --rmqr\n"
           "      --no-auto-extend      fail when the text does not fit the -v version, instead\n"
           "                            of taking a larger one\n"
           "      --mask auto|0..7      mask pattern (default auto: the lowest penalty)\n"
           "  -m, --margin 0..40        width of the quiet zone, the light border, in modules\n"
           "                            (default 4; readers want 4)\n"
           "  -s, --size 1..100         pixels per module in bmp and png, and the SVG's\n"
           "                            nominal size (default 4; --module-size is the same);\n"
           "                            a bmp or png over 16384 pixels a side is refused\n"
           "      --charset utf8|ansi   utf8: the input bytes go in unchanged (default);\n"
           "                            ansi: UTF-8 input is converted to code page 936 (GBK)\n"
           "      --eci N               an ECI header naming the stored charset, and the text\n"
           "                            (UTF-8 input) stored in it: 26 UTF-8, 29 GB 18030,\n"
           "                            20 Shift JIS, 3 ISO-8859-1, 4-18 ISO-8859-2 to -16,\n"
           "                            21-24 Windows-1250, -1251, -1252, -1256, 25 UTF-16BE,\n"
           "                            27 ASCII, 28 Big5, 30 EUC-KR; a text the charset cannot\n"
           "                            hold fails\n"
           "      --hanzi               store the text in code page 936 (as --charset ansi), its\n"
           "                            GB 2312 characters in the Hanzi mode: 13 bits instead of\n"
           "                            16 each. Readers without that mode cannot read it\n"
           "      --kanji               store the text in Shift JIS, its kanji and kana in the\n"
           "                            Kanji mode (13 bits each)\n"
           "      --gs1                 FNC1 in first position: the text is GS1 element\n"
           "                            strings, separated by the GS character (0x1D)\n"
           "      --structured N        split the text over N symbols (1 to 16) linked by\n"
           "                            structured-append headers, written as NAME-01.EXT to\n"
           "                            NAME-NN.EXT for -o NAME.EXT; decode --join reads them\n"
           "      --fg #RRGGBB          colour of the dark modules (default #000000)\n"
           "      --bg #RRGGBB          colour of the light modules and quiet zone\n"
           "                            (default #FFFFFF)\n"
           "  -o, --output FILE         write FILE (an existing one, or the one a link names,\n"
           "                            is replaced only once the new one is complete, and\n"
           "                            keeps its owner, mode, ACL and attributes; a device,\n"
           "                            FIFO or /dev/stdout is written into); '-' or none:\n"
           "                            standard output\n"
           "  -t, --type TYPE           bmp (32-bit colour bitmap), mono-bmp (1-bit bitmap),\n"
           "                            png, svg or utf8 (block characters for a terminal);\n"
           "                            default from FILE's extension (.bmp, .png, .svg, .txt),\n"
           "                            utf8 without -o; utf8 is drawn white on black with\n"
           "                            colour escapes, so it scans in light and dark terminals\n"
           "  -V, --version             print the program's version\n"
           "  -h, --help                show this text\n"
           "\n"
           "The options are qrencode's where it has them (-l, -v, -m, -s, -o, -V). Short\n"
           "options may be bundled (-lH, -s8); long options also take their value after '='\n"
           "(--level=H); '--' ends the options.\n"
           "\n"
           "exit status: 0 done; 1 the text cannot be encoded (empty or too long) or the output\n"
           "not written; 2 bad usage\n"
           "\n"
           "examples:\n"
           "  glyphor-cli encode 'HELLO WORLD'\n"
           "  glyphor-cli encode -l H -s 8 -o card.png 'MECARD:N:Li Lei;TEL:0123456;;'\n"
           "  glyphor-cli encode -v 5 --no-auto-extend --mask 3 --fg '#102080' -o hello.svg hello\n"
           "  glyphor-cli encode -lH -s8 -m2 -o small-margin.png hello\n"
           "  printf 'raw\\200\\377' | glyphor-cli encode -t mono-bmp -o raw.bmp\n"
           "  glyphor-cli encode --charset ansi -t bmp -o gbk.bmp '\xE4\xB8\xAD\xE6\x96\x87'\n"
           "  glyphor-cli encode --eci 26 -o utf8.png '\xE4\xB8\xAD\xE6\x96\x87'\n"
           "  glyphor-cli encode --structured 3 -o part.png < long.txt\n"
           "  glyphor-cli encode --micro -m 2 -o label.png 'PART-0042'\n"
           "  glyphor-cli encode -v M2 -l L -o m2.svg 12345678\n"
           "  glyphor-cli encode --rmqr -m 2 -o strip.png 'LOT 2026-12-22'\n"
           "  glyphor-cli encode --rmqr --size R13x59 -l H -o r13x59.svg 'https://example.com'\n"
           "  glyphor-cli encode --rmqr --height 7 -o low.png 'ABC-0123'\n";
}

}  // namespace glyphor::cli
