/*
 * Holds the drawing settings and generates their getters and chainable setters, which store values
 * unchecked.
 */
#include <cstdint>

#include "api/hidden_fields.h"
#include "glyphor/drawing.h"

namespace glyphor {

// These initialisers are also what an object without fields reads, so changing one changes the
// public defaults.
struct DrawOptions::Impl {
    int moduleSize = 4;
    std::uint32_t foreground = 0x000000;
    std::uint32_t background = 0xFFFFFF;
    int quietZone = 4;
};

GLYPHOR_HIDDEN_FIELDS(DrawOptions)
GLYPHOR_FIELD(DrawOptions, int, moduleSize, setModuleSize, moduleSize)
GLYPHOR_FIELD(DrawOptions, std::uint32_t, foreground, setForeground, foreground)
GLYPHOR_FIELD(DrawOptions, std::uint32_t, background, setBackground, background)
GLYPHOR_FIELD(DrawOptions, int, quietZone, setQuietZone, quietZone)

}  // namespace glyphor
