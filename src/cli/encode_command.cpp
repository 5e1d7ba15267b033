#include <cstdio>

#include "cli/commands.h"

namespace glyphor::cli {

int runEncode(int, char**) {
    std::fputs("glyphor-cli encode: not built yet\n", stderr);
    return 1;
}

}  // namespace glyphor::cli
