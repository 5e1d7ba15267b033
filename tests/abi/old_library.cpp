// Stands in for libglyphor.so.1 when the old program is linked: only its name and the symbols
// the program takes from it matter.
#include "glyphor/error.h"
#include "glyphor/symbol.h"

namespace glyphor {

Symbol makeSymbol(const MakeOptions&) {
    throw Error(ErrorKind::Usage, "not the library");
}

Error::Error(ErrorKind kind, const std::string& message)
    : std::runtime_error(message), kind_(kind) {}

Error::~Error() = default;

}  // namespace glyphor
