#pragma once

#include <functional>
#include <string>
#include <vector>

#include "glyphor/symbology.h"
#include "support/grey_picture.h"

namespace glyphor::test {

#ifdef GLYPHOR_SANITIZE
// Under the sanitizers every eighth picture, which still reaches every category.
constexpr int kCorpusSampleStep = 8;
#else
constexpr int kCorpusSampleStep = 1;
#endif

// One picture of the reading corpus and the bytes its symbol holds.
struct CorpusPicture {
    std::string label;  // version, level, maker and what was done to it
    GreyPicture picture;
    std::string text;  // empty: the picture holds no symbol
};

// A kind of picture that real readers meet. Pictures are made on demand, the same every time.
struct CorpusCategory {
    std::string name;
    int size = 0;
    std::function<CorpusPicture(int index)> make;
    Symbology symbology = Symbology::QrCode;  // of every picture's symbol
};

// Every category; half of the symbols come from the qrencode tool at the path, half from our
// encoder, versions spread from 1 to 40; one category ("no symbol") holds no symbol at
// all; categories added later come after it, so that the earlier pictures stay the same.
std::vector<CorpusCategory> corpusCategories(const std::string& qrencodeTool);

}  // namespace glyphor::test
