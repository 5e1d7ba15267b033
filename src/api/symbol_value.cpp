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
};

GLYPHOR_HIDDEN_FIELDS(Symbol)
GLYPHOR_FIELD(Symbol, int, version, setVersion, version)
GLYPHOR_FIELD(Symbol, int, mask, setMask, mask)
GLYPHOR_FIELD(Symbol, Level, level, setLevel, level)
GLYPHOR_FIELD(Symbol, int, side, setSide, side)
GLYPHOR_MOVED_FIELD(Symbol, std::vector<std::uint8_t>, modules, setModules, modules)

bool Symbol::dark(int x, int y) const {
    const Impl& s = fieldsOf(impl_);
    return s.modules[static_cast<std::size_t>(y) * s.side + x] != 0;
}

}  // namespace glyphor
