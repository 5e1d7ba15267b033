#include "text/eci_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "text/eci_charsets.h"
#include "text/utf8_repair.h"

namespace glyphor {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input; on a sequence it cannot take, calls onError (which appends what
    // stands for it and returns how many bytes to skip, 0 to give up). False when given up.
    template <class OnError>
    bool run(std::string_view input, std::string& output, OnError onError) {
        char buffer[4096];
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        for (bool flushing = false;;) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t rc = flushing ? iconv(cd_, nullptr, nullptr, &out, &outLeft)
                                            : iconv(cd_, &in, &inLeft, &out, &outLeft);
            const int error = rc == static_cast<std::size_t>(-1) ? errno : 0;
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (error == E2BIG) {
                continue;
            }
            if (error == EILSEQ || error == EINVAL) {
                std::size_t skip = onError(inLeft);
                if (skip == 0) {
                    return false;
                }
                skip = std::min(skip, inLeft);
                in += skip;
                inLeft -= skip;
                continue;
            }
            if (error != 0) {
                return false;
            }
            if (flushing) {
                return true;
            }
            flushing = true;
        }
    }

  private:
    iconv_t cd_;
};

}  // namespace

std::string eciBytesToUtf8(std::string_view bytes, int eci) {
    const EciCharset* charset = eciCharset(eci);
    if (charset == nullptr || eci == kEciUtf8 || bytes.empty()) {
        return repairUtf8(bytes);
    }
    Converter converter("UTF-8", charset->iconvName);
    if (!converter.ok()) {
        return repairUtf8(bytes);
    }
    std::string output;
    // One replacement per unreadable code unit, and the rest goes on.
    const std::size_t unit = eci == kEciUtf16Be ? 2 : 1;
    converter.run(bytes, output, [&](std::size_t) {
        output += kReplacement;
        return unit;
    });
    return output;
}

std::optional<std::string> utf8ToEciBytes(std::string_view text, int eci) {
    const EciCharset* charset = eciCharset(eci);
    if (charset == nullptr || repairUtf8(text) != text) {
        return std::nullopt;
    }
    if (eci == kEciUtf8 || text.empty()) {
        return std::string(text);
    }
    Converter converter(charset->iconvName, "UTF-8");
    if (!converter.ok()) {
        return std::nullopt;
    }
    std::string output;
    if (!converter.run(text, output, [](std::size_t) { return std::size_t{0}; })) {
        return std::nullopt;
    }
    return output;
}

}  // namespace glyphor
