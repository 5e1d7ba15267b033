#include "glyphor/error.h"

namespace glyphor {

Error::Error(ErrorKind kind, const std::string& message)
    : std::runtime_error(message), kind_(kind) {}

// Out of line so that the type's identity lives in the library, and a front catching it
// across the shared library's boundary matches it.
Error::~Error() = default;

}  // namespace glyphor
