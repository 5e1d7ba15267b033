#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/encode_options.h"
#include "encoder/symbol_encoder.h"
#include "image/bitmap_file_writer.h"
#include "image/file_replacer.h"
#include "image/png_file_writer.h"
#include "image/svg_file_writer.h"
#include "image/symbol_image.h"
#include "image/terminal_renderer.h"
#include "text/charset_conversion.h"

namespace glyphor::cli {
namespace {

// More than any symbol holds (7089 digits at 40-L), so a longer input is refused as too long
// without being read whole.
constexpr std::size_t kInputLimit = 64 * 1024;

constexpr const char* kLevelNames = "LMQH";

void complain(const std::string& message) {
    std::fprintf(stderr, "glyphor-cli encode: %s\n", message.c_str());
}

bool readStandardInput(std::string& text) {
    char buffer[4096];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
        text.append(buffer, n);
        if (text.size() > kInputLimit) {
            return true;  // enough to know it is too long
        }
        if (n < sizeof buffer) {
            return !std::ferror(stdin);
        }
    }
}

bool writeStandardOutput(const std::uint8_t* data, std::size_t size) {
    return std::fwrite(data, 1, size, stdout) == size && std::fflush(stdout) == 0;
}

// Says why the encoder refused the bytes.
std::string whyNotEncoded(const EncodeOptions& o, const std::string& bytes) {
    if (bytes.empty()) {
        return "nothing to encode: the text is empty";
    }
    // Standard input is read only up to just past the limit, so its true size is unknown.
    const std::string what = bytes.size() > kInputLimit
                                 ? "the text (more than " + std::to_string(kInputLimit) + " bytes)"
                                 : "the text (" + std::to_string(bytes.size()) + " bytes)";
    const std::string level = std::string("level ") + kLevelNames[o.ecLevel];
    if (o.version != 0 && !o.autoExtend && bytes.size() <= kInputLimit) {
        auto probe = std::make_unique<SymbolEncoder>();
        if (probe->encode(o.ecLevel, 0, true, o.maskPattern, std::string_view(bytes))) {
            return what + " needs version " + std::to_string(probe->version) + " at " + level +
                   ", more than version " + std::to_string(o.version) +
                   " (--no-auto-extend is given)";
        }
    }
    return what + " is too long for " + level + " even at version 40";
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

    std::string bytes;
    if (o.text) {
        bytes = *o.text;
    } else if (!readStandardInput(bytes)) {
        complain("cannot read standard input");
        return 1;
    }
    if (o.ansiCharset) {
        const std::string converted = Utf8ToAnsi(bytes);
        // A round trip that differs means characters became '?'; a byte-order mark goes anyway.
        const bool marked = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
        if (AnsiToUtf8(converted) != std::string_view(bytes).substr(marked ? 3 : 0)) {
            complain("warning: characters without a code page 936 form were replaced by '?'");
        }
        bytes = converted;
    }

    auto encoder = std::make_unique<SymbolEncoder>();
    if (bytes.empty() || bytes.size() > kInputLimit ||
        !encoder->encode(o.ecLevel, o.version, o.autoExtend, o.maskPattern,
                         std::string_view(bytes))) {
        complain(whyNotEncoded(o, bytes));
        return 1;
    }
    std::fprintf(stderr, "version %d, mask %d\n", encoder->version, encoder->maskPattern);

    // Built exactly as the dialog builds what it saves.
    const Raster symbolImage =
        buildSymbolImage(encoder->modules, encoder->side, o.foreground, o.background);
    const auto outputImage = [&] {
        return makeOutputImage(symbolImage,
                               outputSide(symbolImage.width(), o.moduleSize - 1, false));
    };
    std::vector<std::uint8_t> data;
    std::string text;
    switch (o.type) {
        case OutputType::Bmp:
        case OutputType::MonoBmp:
            data = encodeBitmapFile(outputImage(), o.type == OutputType::MonoBmp);
            break;
        case OutputType::Png:
            data = encodePngFile(outputImage());
            break;
        case OutputType::Svg:
            text = buildSymbolSvg(encoder->modules, encoder->side, o.moduleSize, o.foreground,
                                  o.background);
            break;
        case OutputType::Utf8:
            text = renderSymbolForTerminal(encoder->modules, encoder->side);
            break;
    }
    if (!text.empty()) {
        data.assign(text.begin(), text.end());
    }
    if (data.empty()) {
        complain("cannot build the output image");
        return 1;
    }
    const bool toFile = !o.outputPath.empty();
    const bool written = toFile ? replaceFileContents(o.outputPath, data.data(), data.size())
                                : writeStandardOutput(data.data(), data.size());
    if (!written) {
        complain(toFile ? "cannot write '" + o.outputPath + "'" : "cannot write standard output");
        return 1;
    }
    return 0;
}

}  // namespace glyphor::cli
