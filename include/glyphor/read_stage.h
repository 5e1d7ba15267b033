#pragma once

namespace glyphor {

// How far a reading got, in the order its stages come: the picture itself, finding and
// sampling the symbol, its format information, its version, the correction of its data and
// the decoding of its segments. The values stay as they are; new ones come at the end.
enum class ReadStage { Picture, Locate, Format, Version, Correction, Content };

}  // namespace glyphor
