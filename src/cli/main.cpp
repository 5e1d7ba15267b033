/*
 * Entry point of the program: the first argument picks a subcommand, which gets the remaining
 * arguments and whose result becomes the exit status. Help and version are answered here. A
 * missing or unknown command ends with status 2 and a message on standard error, so standard
 * output stays empty.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "glyphor/version.h"

namespace {

void printUsage(std::FILE* out) {
    std::fputs(
        "usage: glyphor-cli encode [options] [TEXT]   make a QR Code symbol\n"
        "       glyphor-cli decode [options] FILE...  read QR Code symbols from pictures\n"
        "       glyphor-cli scan [options] [SOURCE]   read QR Code symbols from a camera or video\n"
        "       glyphor-cli COMMAND --help            the options of a command\n"
        "       glyphor-cli --version                 the program's version\n",
        out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const char* command = argv[1];
    if (std::strcmp(command, "encode") == 0) {
        // Shifted by one, so the command's name takes the place of argv[0]: `glyphor-cli encode
        // --help` arrives as argc 2 with "--help" at index 1.
        return glyphor::cli::runEncode(argc - 1, argv + 1);
    }
    if (std::strcmp(command, "decode") == 0) {
        return glyphor::cli::runDecode(argc - 1, argv + 1);
    }
    if (std::strcmp(command, "scan") == 0) {
        return glyphor::cli::runScan(argc - 1, argv + 1);
    }
    if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
        printUsage(stdout);
        return 0;
    }
    if (std::strcmp(command, "--version") == 0 || std::strcmp(command, "-V") == 0) {
        std::printf("glyphor-cli %s\n", GLYPHOR_VERSION_STRING);
        // printf may only fill the buffer, so the flush is what brings out a failed write, such as
        // to a full disk.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    glyphor::cli::printErrorLine(std::string("glyphor-cli: unknown command '") + command + "'");
    std::fputs("Try 'glyphor-cli --help' for the commands.\n", stderr);
    return 2;
}
