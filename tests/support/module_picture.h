#pragma once

#include <string>

#include "symbology/module_matrix.h"

namespace glyphor::test {

// A finished module matrix (1 = dark) as a binary PGM file: black on white, `scale` pixels
// per module and a light border of `quiet` modules. Both peer decoders read this format.
std::string modulePgm(const ModuleMatrix& modules, int side, int scale = 4, int quiet = 4);

}  // namespace glyphor::test
