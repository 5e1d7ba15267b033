// Segments composed by a caller through the public call: any kinds, modes, bytes and
// options must give a consistent symbol within the options, or a plain refusal.
// Input: level, smallest and largest version, mask, boost, one byte each; then segments, each
// a kind-and-mode byte, a length byte and that many bytes (an ECI's number from them).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "glyphor/error.h"
#include "glyphor/segments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return 0;
    }
    glyphor::SegmentOptions o;
    o.setLevel(static_cast<glyphor::Level>(data[0] % 5))
        .setVersion(data[1] % 42)
        .setMaxVersion(data[2] % 42)
        .setMask(static_cast<int>(data[3] % 10) - 1)
        .setBoostLevel(data[4] & 1);
    std::vector<glyphor::Segment> segments;
    for (std::size_t k = 5; k + 1 < size;) {
        const int kind = data[k] >> 4, mode = data[k] & 0x0F;
        const std::size_t length = std::min<std::size_t>(data[k + 1], size - k - 2);
        const std::string bytes(reinterpret_cast<const char*>(data + k + 2), length);
        k += 2 + length;
        switch (kind % 3) {
            case 0:
                segments.push_back(
                    glyphor::Segment::inMode(static_cast<glyphor::DataMode>(mode % 6), bytes));
                break;
            case 1:
                // Numbers of every width of the designator, and past the range.
                segments.push_back(glyphor::Segment::eciDesignator(
                    length == 0 ? -1 : static_cast<int>(data[k - 1]) * (length > 1 ? 4000 : 1)));
                break;
            default:
                segments.push_back(glyphor::Segment::fnc1First());
                break;
        }
    }
    try {
        const glyphor::Symbol symbol = glyphor::makeSymbol(segments, o);
        if (symbol.version() < std::max(o.version(), 1) || symbol.version() > o.maxVersion() ||
            symbol.side() != 17 + 4 * symbol.version() ||
            symbol.modules().size() != static_cast<std::size_t>(symbol.side()) * symbol.side() ||
            (!o.boostLevel() && symbol.level() != o.level()) ||
            (o.mask() >= 0 && symbol.mask() != o.mask())) {
            std::abort();
        }
    } catch (const glyphor::Error&) {
    }
    return 0;
}
