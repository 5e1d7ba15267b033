#pragma once

#include <algorithm>

#include "glyphor/error.h"
#include "glyphor/symbol.h"

namespace glyphor {

// The settings that the one-call maker and the segment maker share, refused as bad usage.
inline void checkSymbolSettings(Level level, int version, int maxVersion, int mask) {
    if (static_cast<unsigned>(level) > static_cast<unsigned>(Level::H)) {
        throw Error(ErrorKind::Usage, "the level must be L, M, Q or H");
    }
    if (version < 0 || version > 40) {
        throw Error(ErrorKind::Usage, "the version must be 1 to 40, or 0 for automatic");
    }
    if (maxVersion < std::max(version, 1) || maxVersion > 40) {
        throw Error(ErrorKind::Usage,
                    "the largest version must be 1 to 40, and not below the version");
    }
    if (mask < -1 || mask > 7) {
        throw Error(ErrorKind::Usage, "the mask must be 0 to 7, or -1 for automatic");
    }
}

}  // namespace glyphor
