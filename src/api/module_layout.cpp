/*
 * Converts modules between the public list and the core's matrix, and checks file names. The
 * overloads with one side forward to those with a width and height, where the bounds are tested.
 * Any non-zero module becomes 1, so both forms hold only 0 and 1 after a conversion.
 */
#include "api/module_layout.h"

#include <cstddef>

#include "glyphor/error.h"

namespace glyphor {
namespace {

bool fitsMatrix(int width, int height) {
    return width >= 1 && width <= kMatrixStride && height >= 1 && height <= kMatrixStride;
}

}  // namespace

std::vector<std::uint8_t> rowMajorModules(const ModuleMatrix& matrix, int side) {
    return rowMajorModules(matrix, side, side);
}

ModuleMatrix moduleMatrixFrom(const std::vector<std::uint8_t>& modules, int side) {
    return moduleMatrixFrom(modules, side, side);
}

std::vector<std::uint8_t> rowMajorModules(const ModuleMatrix& matrix, int width, int height) {
    std::vector<std::uint8_t> modules;
    if (!fitsMatrix(width, height)) {
        return modules;
    }
    modules.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // In a list 10 modules wide, x = 3 and y = 2 land at 2 * 10 + 3 = 23.
            modules[static_cast<std::size_t>(y) * width + x] = matrix[moduleIndex(x, y)] ? 1 : 0;
        }
    }
    return modules;
}

ModuleMatrix moduleMatrixFrom(const std::vector<std::uint8_t>& modules, int width, int height) {
    ModuleMatrix matrix{};
    // A list of the wrong length also gives the all-zero matrix, as a shorter one would be read
    // past its end.
    if (!fitsMatrix(width, height) || modules.size() != static_cast<std::size_t>(width) * height) {
        return matrix;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            matrix[moduleIndex(x, y)] = modules[static_cast<std::size_t>(y) * width + x] ? 1 : 0;
        }
    }
    return matrix;
}

void checkPath(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        throw Error(ErrorKind::Usage, "the file name holds a NUL character");
    }
}

}  // namespace glyphor
