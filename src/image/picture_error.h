#pragma once

#include <stdexcept>
#include <string>

namespace glyphor {

// A file that cannot be read as a picture; what() says what is wrong with it.
class PictureError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace glyphor
