#pragma once

#include <string>
#include <vector>

#include "symbology/module_matrix.h"

namespace glyphor::test {

struct MatrixSymbol {
    ModuleMatrix modules{};
    int side = 0;  // the width; a square symbol's side
    int rows = 0;  // a rectangular symbol's height; 0: as many as side
    int version() const { return (side - 17) / 4; }
    int height() const { return rows > 0 ? rows : side; }
};

// Runs the qrencode tool at the given path with the options (-t ASCII -m 0 are added) on the
// bytes as standard input and reads its symbol back; side 0 when it made none.
MatrixSymbol qrencodeMatrixWith(const std::string& tool, const std::vector<std::string>& options,
                                const std::string& bytes);

// The symbols of a structured-append set the tool makes (-S is added; give -v), in order;
// empty when it made none.
std::vector<MatrixSymbol> qrencodeStructuredWith(const std::string& tool,
                                                 const std::vector<std::string>& options,
                                                 const std::string& bytes);

#ifdef QRENCODE
inline std::vector<MatrixSymbol> qrencodeStructured(const std::vector<std::string>& options,
                                                    const std::string& bytes) {
    return qrencodeStructuredWith(QRENCODE, options, bytes);
}

inline MatrixSymbol qrencodeMatrix(const std::vector<std::string>& options,
                                   const std::string& bytes) {
    return qrencodeMatrixWith(QRENCODE, options, bytes);
}
#endif

}  // namespace glyphor::test
