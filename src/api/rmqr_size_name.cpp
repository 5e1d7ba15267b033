/*
 * Writes and reads rMQR size names such as R13x59, height first, checking the form of a name but
 * not whether that size exists.
 */
#include <charconv>
#include <string>
#include <string_view>

#include "glyphor/symbol.h"

namespace glyphor {
namespace {

// Whole decimal digits only: no sign, no spaces, nothing after them.
bool parseDigits(std::string_view text, int& value) {
    // Three digits at most keep the value below 1000, so the conversion cannot overflow.
    if (text.empty() || text.size() > 3) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

}  // namespace

std::string rmqrSizeName(int height, int width) {
    return "R" + std::to_string(height) + "x" + std::to_string(width);
}

bool parseRmqrSize(std::string_view name, int& height, int& width) {
    if (name.size() < 4 || (name[0] != 'R' && name[0] != 'r')) {
        return false;
    }
    const std::size_t cross = name.find_first_of("xX");
    int h = 0;
    int w = 0;
    // "Rx59" leaves no digits for the height and fails; so does a second x, which lands in the
    // width.
    if (cross == std::string_view::npos || !parseDigits(name.substr(1, cross - 1), h) ||
        !parseDigits(name.substr(cross + 1), w)) {
        return false;
    }
    // The outputs are written only on success, so a refused name leaves them untouched.
    height = h;
    width = w;
    return true;
}

}  // namespace glyphor
