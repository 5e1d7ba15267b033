/*
 * Stores a symbol's properties and its modules, one byte each, row after row.
 */
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "api/hidden_fields.h"
#include "glyphor/symbol.h"

namespace glyphor {

struct Symbol::Impl {
    int version = 0;
    int mask = 0;
    Level level = Level::M;
    int side = 0;
    std::vector<std::uint8_t> modules;
    Symbology symbology = Symbology::QrCode;
    int width = 0;
    int height = 0;
};

GLYPHOR_HIDDEN_FIELDS(Symbol)
GLYPHOR_FIELD(Symbol, int, version, setVersion, version)
GLYPHOR_FIELD(Symbol, int, mask, setMask, mask)
GLYPHOR_FIELD(Symbol, Level, level, setLevel, level)
GLYPHOR_FIELD(Symbol, Symbology, symbology, setSymbology, symbology)
GLYPHOR_FIELD(Symbol, int, width, setWidth, width)
GLYPHOR_FIELD(Symbol, int, height, setHeight, height)

int Symbol::side() const {
    return fieldsOf(impl_).side;
}

// Makes the symbol square by setting all three sizes. For a rectangular one, call this before
// setWidth and setHeight, or their values are lost.
Symbol& Symbol::setSide(int side) {
    Impl& s = ownFieldsOf(impl_);
    s.side = side;
    s.width = side;
    s.height = side;
    return *this;
}
GLYPHOR_MOVED_FIELD(Symbol, std::vector<std::uint8_t>, modules, setModules, modules)

bool Symbol::dark(int x, int y) const {
    // With width 21, x 3 and y 2 the index is 2 * 21 + 3 = 45. Both coordinates must lie within
    // the symbol.
    const Impl& s = fieldsOf(impl_);
    return s.modules[static_cast<std::size_t>(y) * s.width + x] != 0;
}

}  // namespace glyphor
