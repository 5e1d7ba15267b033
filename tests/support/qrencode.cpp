#include "support/qrencode.h"

#include <sstream>

#include "support/process.h"

namespace glyphor::test {

MatrixSymbol qrencodeMatrixWith(const std::string& tool, const std::vector<std::string>& options,
                                const std::string& bytes) {
    std::vector<std::string> argv = {tool, "-t", "ASCII", "-m", "0"};
    argv.insert(argv.end(), options.begin(), options.end());
    ProcessResult result = runProcess(argv, bytes);
    MatrixSymbol symbol;
    if (result.exitCode != 0) {
        return symbol;
    }
    // Every module is two characters, "##" dark and "  " light, one line per row.
    std::istringstream lines(result.out);
    std::string line;
    int y = 0;
    while (std::getline(lines, line) && y < kMatrixStride) {
        int width = static_cast<int>(line.size()) / 2;
        if (width > kMatrixStride) {
            return {};
        }
        for (int x = 0; x < width; ++x) {
            symbol.modules[moduleIndex(x, y)] = line[2 * x] == '#' ? 1 : 0;
        }
        symbol.side = width;
        ++y;
    }
    if (y != symbol.side) {
        return {};
    }
    return symbol;
}

}  // namespace glyphor::test
