#pragma once

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

namespace glyphor {

// One iconv conversion, closed with its owner; the callers differ only in what stands for a
// sequence the conversion cannot take.
class IconvConverter {
  public:
    IconvConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvConverter() {
        if (ok()) {
            iconv_close(cd_);
        }
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input; on a sequence it cannot take, calls onError with the input left
    // from there and whether it is only cut off at the end. onError appends what stands for it
    // and returns how many bytes to skip, 0 to give up. False when given up or failed.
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
                std::size_t skip = onError(std::string_view(in, inLeft), error == EINVAL);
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

}  // namespace glyphor
