#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "symbology/module_matrix.h"

namespace glyphor {

// The public row-by-row module list and the core's column-major matrix, each from the other.
// A side outside 1..kMatrixStride gives an empty result.
std::vector<std::uint8_t> rowMajorModules(const ModuleMatrix& matrix, int side);
ModuleMatrix moduleMatrixFrom(const std::vector<std::uint8_t>& modules, int side);
// The same for width x height modules; either outside 1..kMatrixStride gives an empty result.
std::vector<std::uint8_t> rowMajorModules(const ModuleMatrix& matrix, int width, int height);
ModuleMatrix moduleMatrixFrom(const std::vector<std::uint8_t>& modules, int width, int height);

// Throws Error(Usage) for a file name the system would cut short at an embedded NUL.
void checkPath(const std::string& path);

}  // namespace glyphor
