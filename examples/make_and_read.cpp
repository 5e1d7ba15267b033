// Makes a symbol, writes it as PNG and reads it back: the library from the outside.
#include <cstdio>
#include <exception>

#include <glyphor/glyphor.h>

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "example.png";
    try {
        glyphor::MakeOptions make;
        make.setText(argc > 2 ? argv[2] : "Hello from Glyphor");
        make.setLevel(glyphor::Level::Q);
        const glyphor::Symbol symbol = glyphor::makeSymbol(make);
        glyphor::writeFile(path, symbol, glyphor::FileType::Png, {});
        for (const glyphor::ReadResult& r : glyphor::readSymbols(path)) {
            std::printf("version %d, mask %d: %s\n", r.version(), r.mask(), r.text().c_str());
        }
    } catch (const glyphor::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
