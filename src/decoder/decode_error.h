#pragma once

#include <stdexcept>
#include <string>

namespace glyphor {

// A decoder stage that cannot go on throws this; what() is the stage's message (UTF-8).
class DecodeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace glyphor
