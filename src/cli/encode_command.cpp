#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/encode_options.h"
#include "glyphor/glyphor.h"

namespace glyphor::cli {
namespace {

void complain(const std::string& message) {
    std::fprintf(stderr, "glyphor-cli encode: %s\n", message.c_str());
}

// Reads at most just past kMaxTextBytes: enough to know a longer input is too long.
bool readStandardInput(std::string& text) {
    char buffer[4096];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
        text.append(buffer, n);
        if (text.size() > kMaxTextBytes) {
            return true;
        }
        if (n < sizeof buffer) {
            return !std::ferror(stdin);
        }
    }
}

bool writeStandardOutput(const std::vector<std::uint8_t>& data) {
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

}  // namespace

int runEncode(int argc, char** argv) {
    const ParsedEncodeOptions parsed = parseEncodeOptions(argc, argv);
    if (!parsed.error.empty()) {
        complain(parsed.error);
        std::fputs(encodeUsage(), stderr);
        return 2;
    }
    const EncodeOptions& o = parsed.options;
    if (o.help) {
        std::fputs(encodeUsage(), stdout);
        return 0;
    }

    MakeOptions make;
    if (o.text) {
        make.text = *o.text;
    } else if (!readStandardInput(make.text)) {
        complain("cannot read standard input");
        return 1;
    }
    make.level = static_cast<Level>(o.ecLevel);
    make.version = o.version;
    make.autoExtend = o.autoExtend;
    make.mask = o.maskPattern;
    make.charset = o.ansiCharset ? Charset::Ansi : Charset::Utf8;
    if (o.ansiCharset) {
        const std::string converted = encodeText(make.text, Charset::Ansi);
        // A round trip that differs means characters became '?'; a byte-order mark goes anyway.
        const bool marked = make.text.rfind("\xEF\xBB\xBF", 0) == 0;
        if (decodeText(converted, Charset::Ansi) !=
            std::string_view(make.text).substr(marked ? 3 : 0)) {
            complain("warning: characters without a code page 936 form were replaced by '?'");
        }
    }

    DrawOptions draw;
    draw.moduleSize = o.moduleSize;
    draw.foreground = o.foreground;
    draw.background = o.background;
    try {
        const Symbol symbol = makeSymbol(make);
        std::fprintf(stderr, "version %d, mask %d\n", symbol.version, symbol.mask);
        if (!o.outputPath.empty()) {
            writeFile(o.outputPath, symbol, fileType(o.type), draw);
        } else if (!writeStandardOutput(renderFile(symbol, fileType(o.type), draw))) {
            complain("cannot write standard output");
            return 1;
        }
    } catch (const Error& e) {
        complain(e.what());
        return 1;
    }
    return 0;
}

}  // namespace glyphor::cli
