#pragma once

#include <stdexcept>
#include <string>

namespace glyphor {

// How far a reading got, in the order its stages come: the picture itself, finding and
// sampling the symbol, its format information, its version, the correction of its data and
// the decoding of its segments.
enum class ReadStage { Picture, Locate, Format, Version, Correction, Content };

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
