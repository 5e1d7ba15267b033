#pragma once

#include <QIcon>

namespace glyphor {

// The program's icon: a small QR-like glyph, drawn at the usual icon sizes.
QIcon glyphorIcon();

}  // namespace glyphor
