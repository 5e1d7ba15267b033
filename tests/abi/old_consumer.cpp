// A program as it was written against libglyphor.so.1: plain option structs filled in place.
#include <cstdio>

#include "glyphor/symbol.h"

int main() {
    glyphor::MakeOptions make;
    make.text = "built against the first headers";
    make.level = glyphor::Level::Q;
    const glyphor::Symbol symbol = glyphor::makeSymbol(make);
    std::printf("version %d\n", symbol.version);
    return 0;
}
