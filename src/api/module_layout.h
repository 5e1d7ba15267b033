#pragma once

#include <cstdint>
#include <vector>

#include "encoder/module_matrix.h"

namespace glyphor {

// The public row-by-row module list and the core's column-major matrix, each from the other.
// A side outside 1..kMatrixStride gives an empty result.
std::vector<std::uint8_t> rowMajorModules(const ModuleMatrix& matrix, int side);
ModuleMatrix moduleMatrixFrom(const std::vector<std::uint8_t>& modules, int side);

}  // namespace glyphor
