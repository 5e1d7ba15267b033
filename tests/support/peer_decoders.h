#pragma once

#include <optional>
#include <string>

#include "support/process.h"

namespace glyphor::test {

// The bytes of the QR Code symbol the peer reader finds in the picture file, exactly as stored
// (no charset conversion), or nothing when it finds none. Inline, because the tool paths are
// compile definitions of the test executables.

inline std::optional<std::string> readWithZbarimg(const std::string& path) {
    // --raw with the binary setting hands the bytes through untouched and without a newline.
    const ProcessResult r = runProcess({ZBARIMG, "--nodbus", "--raw", "-q", "-Sbinary", path});
    if (r.exitCode != 0) {
        return std::nullopt;
    }
    return r.out;
}

// pure: the picture is the symbol alone, so the reader skips its detector.
inline std::optional<std::string> readWithZxingReader(const std::string& path, bool pure = false) {
    std::vector<std::string> args = {ZXINGREADER, "-bytes", "-format", "QRCode"};
    if (pure) {
        args.push_back("-ispure");
    }
    args.push_back(path);
    const ProcessResult r = runProcess(args);
    if (r.exitCode != 0 || r.out.empty()) {
        return std::nullopt;
    }
    return r.out;
}

// The bytes of the Micro QR symbol ZXingReader finds in the picture file.
inline std::optional<std::string> readMicroWithZxingReader(const std::string& path) {
    const ProcessResult r = runProcess({ZXINGREADER, "-bytes", "-format", "MicroQRCode", path});
    if (r.exitCode != 0 || r.out.empty()) {
        return std::nullopt;
    }
    return r.out;
}

}  // namespace glyphor::test
