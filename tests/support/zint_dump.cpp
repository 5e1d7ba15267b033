/*
 * Runs the tool with --dump ahead of the caller's arguments and unpacks its hexadecimal lines into
 * rows of module characters, or gives no rows when the exit code is not 0.
 */
#include "support/zint_dump.h"

#include "support/process.h"

namespace glyphor::test {

std::vector<std::string> zintDumpRows(const std::string& tool,
                                      const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {tool, "--dump"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ProcessResult result = runProcess(argv);
    std::vector<std::string> rows;
    if (result.exitCode != 0) {
        return rows;
    }
    // One line a row, the modules as hex digits, most significant bit first, in groups.
    std::string row;
    // The added newline flushes a last line that has no line end; blank lines make no row.
    for (const char c : result.out + "\n") {
        if (c == '\n') {
            if (!row.empty()) {
                rows.push_back(row);
            }
            row.clear();
        } else if (c != ' ') {
            // Digit A becomes 1010; stoi throws on a character that is not hexadecimal.
            const int nibble = std::stoi(std::string(1, c), nullptr, 16);
            for (int b = 3; b >= 0; --b) {
                row += (nibble >> b & 1) ? '1' : '0';
            }
        }
    }
    return rows;
}

}  // namespace glyphor::test
