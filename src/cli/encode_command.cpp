/*
 * Runs the encode command from its arguments to its exit status. runEncode parses the options,
 * takes the text from the command line or standard input, copies the settings into MakeOptions and
 * DrawOptions, and has the library make one symbol or a linked set. The result goes to files or
 * standard output, while the version, mask and messages go to standard error, so they do not mix
 * with a picture sent down a pipe. Status 2 stands for bad usage and 1 for other reported
 * failures.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/encode_options.h"
#include "cli/symbology_names.h"
#include "cli/terminal_text.h"
#include "glyphor/glyphor.h"

namespace glyphor::cli {
namespace {

void complain(const std::string& message) {
    printErrorLine("glyphor-cli encode: " + message);
}

// Reads at most just past kMaxTextBytes: enough to know a longer input is too long.
bool readStandardInput(std::string& text) {
    char buffer[4096];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
        text.append(buffer, n);
        // Tested after the append, so the text may run past the limit by up to one buffer, 4096
        // bytes.
        if (text.size() > kMaxTextBytes) {
            return true;
        }
        // fread comes back short only at the end of input or on an error, and ferror tells which.
        // Input of exactly 4096 bytes takes a second read, which returns 0.
        if (n < sizeof buffer) {
            return !std::ferror(stdin);
        }
    }
}

bool writeStandardOutput(const std::vector<std::uint8_t>& data) {
    // fwrite may only fill the stdio buffer, so a full disk can show up as late as the flush.
    return std::fwrite(data.data(), 1, data.size(), stdout) == data.size() &&
           std::fflush(stdout) == 0;
}

FileType fileType(OutputType type) {
    switch (type) {
        case OutputType::Bmp:
            return FileType::Bmp;
        case OutputType::MonoBmp:
            return FileType::MonoBmp;
        case OutputType::Png:
            return FileType::Png;
        case OutputType::Svg:
            return FileType::Svg;
        case OutputType::Utf8:
            break;
    }
    return FileType::Text;
}

// NAME.EXT as NAME-01.EXT for part 1.
std::string partPath(const std::string& path, int part) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "out.d/part" becomes "out.d/part-01", while
    // "part.png" is cut at its dot and becomes "part-01.png".
    const std::size_t cut =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path.size() : dot;
    char number[16];
    std::snprintf(number, sizeof number, "-%02d", part);
    return path.substr(0, cut) + number + path.substr(cut);
}

}  // namespace

int runEncode(int argc, char** argv) {
    const ParsedEncodeOptions parsed = parseEncodeOptions(argc, argv);
    if (!parsed.error.empty()) {
        complain(parsed.error);
        std::fputs("Try 'glyphor-cli encode --help' for the options.\n", stderr);
        return 2;
    }
    const EncodeOptions& o = parsed.options;
    if (o.help) {
        std::fputs(encodeUsage(), stdout);
        return 0;
    }
    if (o.showVersion) {
        std::printf("glyphor-cli %s\n", GLYPHOR_VERSION_STRING);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    MakeOptions make;
    std::string text;
    // An empty TEXT argument still counts as given, so standard input is not read for it.
    if (o.text) {
        text = *o.text;
    } else if (!readStandardInput(text)) {
        complain("cannot read standard input");
        return 1;
    }
    // text is moved from here on; later code has to read make.text() instead.
    make.setText(std::move(text));
    // ecLevel is 0 to 3 for L, M, Q, H, so the cast relies on Level numbering them the same way.
    make.setLevel(static_cast<Level>(o.ecLevel));
    make.setVersion(o.version);
    make.setAutoExtend(o.autoExtend);
    make.setMask(o.maskPattern);
    make.setCharset(o.ansiCharset ? Charset::Ansi : Charset::Utf8);
    make.setEci(o.eci);
    make.setHanzi(o.hanzi);
    make.setKanji(o.kanji);
    make.setGs1(o.gs1);
    if (o.micro) {
        make.setSymbology(Symbology::MicroQr).setMaxVersion(4);
    }
    if (o.rmqr) {
        make.setSymbology(Symbology::Rmqr).setHeight(o.height).setWidth(o.width);
    }
    if ((o.ansiCharset || (o.hanzi && o.eci == -1)) &&
        losesCharacters(make.text(), Charset::Ansi)) {
        complain("warning: characters without a code page 936 form were replaced by '?'");
    }

    DrawOptions draw;
    draw.setModuleSize(o.moduleSize);
    draw.setQuietZone(o.quietZone);
    draw.setForeground(o.foreground);
    draw.setBackground(o.background);
    try {
        if (o.structured > 0) {
            const std::vector<Symbol> symbols = makeSymbolSet(make, o.structured);
            std::vector<std::string> paths;
            // paths[k] and symbols[k] must stay in step, as writeFileSet gets them as two parallel
            // lists. Part numbers start at 1.
            for (std::size_t k = 0; k < symbols.size(); ++k) {
                paths.push_back(partPath(o.outputPath, static_cast<int>(k) + 1));
                printErrorLine(paths[k] + ": version " + std::to_string(symbols[k].version()) +
                               ", mask " + std::to_string(symbols[k].mask()));
            }
            // All parts or none: a folder holding some new parts and some old is no set.
            writeFileSet(paths, symbols, fileType(o.type), draw);
            return 0;
        }
        const Symbol symbol = makeSymbol(make);
        std::fprintf(
            stderr, "version %s, mask %d\n",
            versionName(symbol.symbology(), symbol.version(), symbol.width(), symbol.height())
                .c_str(),
            symbol.mask());
        // An empty path means standard output; the parser has already turned "-" into one.
        if (!o.outputPath.empty()) {
            writeFile(o.outputPath, symbol, fileType(o.type), draw);
        } else if (!writeStandardOutput(renderFile(symbol, fileType(o.type), draw))) {
            complain(std::string("cannot write standard output: ") + std::strerror(errno));
            return 1;
        }
    } catch (const Error& e) {
        // The library says which version is needed; the option that held it back is ours.
        const bool heldBack = e.kind() == ErrorKind::Encode && o.version != 0 && !o.autoExtend &&
                              std::strstr(e.what(), "needs version") != nullptr;
        // The hint depends on the words "needs version" in the library's message: if they change
        // there, it silently disappears. It is added for a fixed version such as -v 5, not for
        // auto, which is 0.
        complain(std::string(e.what()) + (heldBack ? " (--no-auto-extend is given)" : ""));
        // Which sizes rMQR has is checked by the library: a size it lacks is bad usage.
        return o.rmqr && e.kind() == ErrorKind::Usage ? 2 : 1;
    }
    return 0;
}

}  // namespace glyphor::cli
