#include "api/module_layout.h"

#include <cstddef>

namespace glyphor {

std::vector<std::uint8_t> rowMajorModules(const ModuleMatrix& matrix, int side) {
    std::vector<std::uint8_t> modules;
    if (side < 1 || side > kMatrixStride) {
        return modules;
    }
    modules.resize(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            modules[static_cast<std::size_t>(y) * side + x] = matrix[moduleIndex(x, y)] ? 1 : 0;
        }
    }
    return modules;
}

ModuleMatrix moduleMatrixFrom(const std::vector<std::uint8_t>& modules, int side) {
    ModuleMatrix matrix{};
    if (side < 1 || side > kMatrixStride ||
        modules.size() != static_cast<std::size_t>(side) * side) {
        return matrix;
    }
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            matrix[moduleIndex(x, y)] = modules[static_cast<std::size_t>(y) * side + x] ? 1 : 0;
        }
    }
    return matrix;
}

}  // namespace glyphor
