/*
 * Runs outside Micro QR makers and turns what they print into module matrices, so that their
 * symbols can be compared with others or read. A failure is told by side 0, which is why the zint
 * and segno readers settle the side only from complete output. The mask a maker chose can be
 * recovered afterwards from the format modules.
 */
#include "support/micro_peers.h"

#include <bit>
#include <sstream>

#include "support/process.h"
#include "support/zint_dump.h"
#include "symbology/micro_tables.h"

namespace glyphor::test {
namespace {

// Indexed by level 0 to 2.
constexpr const char* kLevels = "LMQ";

}  // namespace

MatrixSymbol qrencodeMicroWith(const std::string& tool, const std::string& bytes, int version,
                               int level, bool kanji) {
    std::vector<std::string> options = {"-M", "-v", std::to_string(version), "-l",
                                        std::string(1, kLevels[level])};
    if (kanji) {
        options.push_back("-k");
    }
    return qrencodeMatrixWith(tool, options, bytes);
}

MatrixSymbol zintMicroWith(const std::string& tool, const std::string& bytes, int version,
                           int level, int mask, bool text) {
    MatrixSymbol symbol;
    std::vector<std::string> argv = {"-b", "MICROQR", "--vers=" + std::to_string(version),
                                     "--secure=" + std::to_string(level + 1)};
    if (!text) {
        argv.push_back("--binary");
    }
    if (mask >= 0) {
        argv.push_back("--mask=" + std::to_string(mask));
    }
    argv.push_back("-d");
    argv.push_back(bytes);
    const std::vector<std::string> rows = zintDumpRows(tool, argv);
    const int side = microSide(version);
    // A failed run or an unexpected size ends here, with side still 0.
    if (rows.size() != static_cast<std::size_t>(side)) {
        return symbol;
    }
    for (int y = 0; y < side; ++y) {
        const std::string& row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < side && x < static_cast<int>(row.size()); ++x) {
            symbol.modules[moduleIndex(x, y)] = row[static_cast<std::size_t>(x)] == '1';
        }
    }
    symbol.side = side;
    return symbol;
}

MatrixSymbol segnoMicroWith(const std::string& python, const std::string& text, int version,
                            int level, int mask) {
    MatrixSymbol symbol;
    // M1 has no level to choose, so error is None there. boost_error=False stops segno from
    // raising the level when there is room. Text that doesn't fit raises an exception, which gives
    // a nonzero exit code.
    const std::string script =
        "import sys, segno\n"
        "text = sys.stdin.buffer.read().decode('utf-8')\n"
        "mask = int(sys.argv[3])\n"
        "q = segno.make(text, micro=True, version='M' + sys.argv[1], error=None if sys.argv[1] == "
        "'1' else sys.argv[2], "
        "mask=None if mask < 0 else mask, boost_error=False)\n"
        "for row in q.matrix:\n"
        "    print(''.join('1' if m else '0' for m in row))\n";
    const ProcessResult result = runProcess(
        {python, "-c", script, std::to_string(version),
         std::string(1, static_cast<char>(kLevels[level] + 'a' - 'A')), std::to_string(mask)},
        text);
    if (result.exitCode != 0) {
        return symbol;
    }
    std::istringstream lines(result.out);
    std::string line;
    int y = 0;
    while (std::getline(lines, line) && y < kMatrixStride) {
        // Modules past the stride are dropped to stay inside the matrix.
        for (std::size_t x = 0; x < line.size() && x < kMatrixStride; ++x) {
            symbol.modules[moduleIndex(static_cast<int>(x), y)] = line[x] == '1';
        }
        symbol.side = static_cast<int>(line.size());
        ++y;
    }
    // Rows must be as many as columns; cut or uneven output is turned into a failure.
    if (y != symbol.side) {
        symbol.side = 0;
    }
    return symbol;
}

int microMaskOf(const MatrixSymbol& symbol) {
    std::uint32_t read = 0;
    for (int k = 0; k < 15; ++k) {
        int x = 0;
        int y = 0;
        microFormatCell(k, x, y);
        // Format cell k gives bit k of the word.
        read |= static_cast<std::uint32_t>(symbol.modules[moduleIndex(x, y)] != 0) << k;
    }
    for (int f = 0; f < 32; ++f) {
        // The match must be exact: nothing is corrected, so a damaged format gives -1. The mask is
        // the low two bits: f = 22, binary 10110, means mask 2.
        if (microFormatCode(f) == read) {
            return f & 3;
        }
    }
    return -1;
}

}  // namespace glyphor::test
