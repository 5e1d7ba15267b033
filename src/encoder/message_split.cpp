#include "encoder/message_split.h"

#include <cstddef>

namespace glyphor {
namespace {

// Bytes of the character that starts at bytes[k].
std::size_t characterLength(std::string_view bytes, std::size_t k, CharacterLayout layout) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const std::size_t left = bytes.size() - k;
    const unsigned lead = at(k);
    std::size_t length = 1;
    switch (layout) {
        case CharacterLayout::SingleByte:
            break;
        case CharacterLayout::Utf8:
            length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            // A broken sequence ends at the first byte that does not continue it.
            for (std::size_t i = 1; i < length; ++i) {
                if (i >= left || (at(k + i) & 0xC0) != 0x80) {
                    return i;
                }
            }
            break;
        case CharacterLayout::Utf16:
            length = left >= 4 && lead >= 0xD8 && lead <= 0xDB ? 4 : 2;
            break;
        case CharacterLayout::ShiftJis:
            length = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
            break;
        case CharacterLayout::Gbk:
            length = lead >= 0x81 && lead <= 0xFE ? 2 : 1;
            break;
    }
    return length < left ? length : left;
}

}  // namespace

int messageParity(std::string_view bytes) {
    int parity = 0;
    for (unsigned char c : bytes) {
        parity ^= c;
    }
    return parity;
}

std::vector<std::string_view> splitMessage(std::string_view bytes, int parts,
                                           CharacterLayout layout) {
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < bytes.size(); k += characterLength(bytes, k, layout)) {
        starts.push_back(k);
    }
    if (parts < 1 || starts.size() < static_cast<std::size_t>(parts)) {
        return {};
    }
    std::vector<std::string_view> pieces;
    std::size_t begin = 0;
    std::size_t c = 0;  // index into starts of the next piece's first character
    for (int p = 1; p <= parts; ++p) {
        std::size_t end = bytes.size();
        if (p < parts) {
            // The first character boundary at or past the even share, leaving one character
            // at least for each piece still to come.
            const std::size_t target = bytes.size() * static_cast<std::size_t>(p) / parts;
            std::size_t next = c + 1;
            while (next < starts.size() - (parts - p) && starts[next] < target) {
                ++next;
            }
            end = starts[next];
            c = next;
        }
        pieces.push_back(bytes.substr(begin, end - begin));
        begin = end;
    }
    return pieces;
}

}  // namespace glyphor
