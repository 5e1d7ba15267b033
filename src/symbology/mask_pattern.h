#pragma once

namespace glyphor {

// Whether mask pattern 0..7 inverts the module in row i, column j (data modules only).
constexpr bool maskCondition(int pattern, int i, int j) {
    switch (pattern) {
        case 0:
            return (i + j) % 2 == 0;
        case 1:
            return i % 2 == 0;
        case 2:
            return j % 3 == 0;
        case 3:
            return (i + j) % 3 == 0;
        case 4:
            return ((i / 2) + (j / 3)) % 2 == 0;
        case 5:
            return (i * j) % 2 + (i * j) % 3 == 0;
        case 6:
            return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        default:
            return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

}  // namespace glyphor
