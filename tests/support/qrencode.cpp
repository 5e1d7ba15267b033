/*
 * Runs the qrencode tool through runProcess and turns its ASCII pictures into module matrices. A
 * single symbol is read from the tool's standard output; a set is written into a TempDir and read
 * back file by file before the folder goes. A non-zero exit code or a picture that does not parse
 * comes back as an empty value, not as an exception.
 */
#include "support/qrencode.h"

#include <filesystem>
#include <sstream>

#include "support/process.h"

namespace glyphor::test {

namespace {

// Every module is two characters, "##" dark and "  " light, one line per row.
MatrixSymbol parseAscii(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    MatrixSymbol symbol;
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
    // side holds the width of the last line read, so 21 lines ending in one of 42 characters pass;
    // empty text passes too, with side 0.
    if (y != symbol.side) {
        return {};
    }
    return symbol;
}

}  // namespace

std::vector<MatrixSymbol> qrencodeStructuredWith(const std::string& tool,
                                                 const std::vector<std::string>& options,
                                                 const std::string& bytes) {
    TempDir dir;
    std::vector<std::string> argv = {tool, "-S", "-t", "ASCII", "-m", "0", "-o", dir.file("s.txt")};
    argv.insert(argv.end(), options.begin(), options.end());
    if (runProcess(argv, bytes).exitCode != 0) {
        return {};
    }
    std::vector<MatrixSymbol> symbols;
    // The tool numbers the files from 01, so s-01.txt to s-12.txt are read in order and the first
    // missing number ends the set.
    for (int k = 1;; ++k) {
        const std::string name = dir.file((k < 10 ? "s-0" : "s-") + std::to_string(k) + ".txt");
        if (!std::filesystem::exists(name)) {
            return symbols;
        }
        symbols.push_back(parseAscii(readFileBytes(name)));
    }
}

MatrixSymbol qrencodeMatrixWith(const std::string& tool, const std::vector<std::string>& options,
                                const std::string& bytes) {
    std::vector<std::string> argv = {tool, "-t", "ASCII", "-m", "0"};
    argv.insert(argv.end(), options.begin(), options.end());
    ProcessResult result = runProcess(argv, bytes);
    if (result.exitCode != 0) {
        return {};
    }
    return parseAscii(result.out);
}

}  // namespace glyphor::test
