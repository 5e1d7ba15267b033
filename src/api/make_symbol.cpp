#include <memory>
#include <string>

#include "api/module_layout.h"
#include "encoder/symbol_encoder.h"
#include "glyphor/error.h"
#include "glyphor/symbol.h"

namespace glyphor {
namespace {

constexpr const char* kLevelNames = "LMQH";

// Past this a text is refused before it is converted: no conversion shrinks it below
// kMaxTextBytes, so the answer is the same and no large copy is made.
constexpr std::size_t kMaxUnconvertedBytes = 4 * kMaxTextBytes;

void checkSettings(const MakeOptions& o) {
    if (static_cast<unsigned>(o.level) > static_cast<unsigned>(Level::H)) {
        throw Error(ErrorKind::Usage, "the level must be L, M, Q or H");
    }
    if (o.version < 0 || o.version > 40) {
        throw Error(ErrorKind::Usage, "the version must be 1 to 40, or 0 for automatic");
    }
    if (o.mask < -1 || o.mask > 7) {
        throw Error(ErrorKind::Usage, "the mask must be 0 to 7, or -1 for automatic");
    }
    if (o.charset != Charset::Utf8 && o.charset != Charset::Ansi) {
        throw Error(ErrorKind::Usage, "the character set must be UTF-8 or ANSI");
    }
}

// Says why the encoder refused the bytes.
std::string whyNotEncoded(const MakeOptions& o, int ecLevel, const std::string& bytes,
                          bool beyondLimit) {
    if (bytes.empty() && !beyondLimit) {
        return "nothing to encode: the text is empty";
    }
    // Past the limit the true size is not looked at (a front may have read only that much).
    const std::string what =
        beyondLimit ? "the text (more than " + std::to_string(kMaxTextBytes) + " bytes)"
                    : "the text (" + std::to_string(bytes.size()) + " bytes)";
    const std::string level = std::string("level ") + kLevelNames[ecLevel];
    if (o.version != 0 && !o.autoExtend && !beyondLimit) {
        auto probe = std::make_unique<SymbolEncoder>();
        if (probe->encode(ecLevel, 0, true, o.mask, std::string_view(bytes))) {
            return what + " needs version " + std::to_string(probe->version) + " at " + level +
                   ", more than version " + std::to_string(o.version) +
                   " (--no-auto-extend is given)";
        }
    }
    return what + " is too long for " + level + " even at version 40";
}

}  // namespace

Symbol makeSymbol(const MakeOptions& o) {
    checkSettings(o);
    const int ecLevel = static_cast<int>(o.level);
    const bool unconvertible = o.text.size() > kMaxUnconvertedBytes;
    const std::string bytes = unconvertible ? std::string() : encodeText(o.text, o.charset);
    const bool beyondLimit = unconvertible || bytes.size() > kMaxTextBytes;
    // The encoder keeps every buffer for version 40 inside itself: too large for the stack.
    auto encoder = std::make_unique<SymbolEncoder>();
    if (beyondLimit || bytes.empty() ||
        !encoder->encode(ecLevel, o.version, o.autoExtend, o.mask, std::string_view(bytes))) {
        throw Error(ErrorKind::Encode, whyNotEncoded(o, ecLevel, bytes, beyondLimit));
    }
    Symbol symbol;
    symbol.version = encoder->version;
    symbol.mask = encoder->maskPattern;
    symbol.level = o.level;
    symbol.side = encoder->side;
    symbol.modules = rowMajorModules(encoder->modules, encoder->side);
    return symbol;
}

}  // namespace glyphor
