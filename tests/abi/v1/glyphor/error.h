#pragma once

#include <stdexcept>
#include <string>

#include "glyphor/export.h"

namespace glyphor {

// Which step failed.
enum class ErrorKind {
    Usage,    // an option or argument out of range
    Encode,   // the text does not fit the settings
    Picture,  // the file or pixels are not a readable picture
    Locate,   // no symbol found in the picture
    Decode,   // a symbol was found but its data cannot be read
    Write,    // the file cannot be written
};

// Every failure of the library. what() is the message the fronts show (UTF-8).
class GLYPHOR_API Error : public std::runtime_error {
  public:
    Error(ErrorKind kind, const std::string& message);
    ~Error() override;
    ErrorKind kind() const noexcept { return kind_; }

  private:
    ErrorKind kind_;
};

}  // namespace glyphor
