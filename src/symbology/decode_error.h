#pragma once

#include <stdexcept>
#include <string>

#include "glyphor/read_stage.h"

namespace glyphor {


// A decoder stage that cannot go on throws this; what() is the stage's message (UTF-8), and
// stage() the stage that failed.
class DecodeError : public std::runtime_error {
  public:
    DecodeError(ReadStage stage, const std::string& message)
        : std::runtime_error(message), stage_(stage) {}
    ReadStage stage() const noexcept { return stage_; }

  private:
    ReadStage stage_;
};

}  // namespace glyphor
