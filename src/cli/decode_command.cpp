#include <cstdio>

#include "cli/commands.h"

namespace glyphor::cli {

int runDecode(int, char**) {
    std::fputs("glyphor-cli decode: not built yet\n", stderr);
    return 1;
}

}  // namespace glyphor::cli
