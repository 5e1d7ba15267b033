#pragma once

#include <string>
#include <vector>

#include "support/grey_picture.h"

namespace glyphor::test {

// The real photographs and screenshots beside the source tree (../shared/realworld-dev), each
// with the text it holds.
struct Photograph {
    std::string name;  // the file's name without .png
    GreyPicture picture;
    std::string text;  // as UTF-8, from NAME.txt
};

// The folder of the photographs; empty when it is not there.
std::string photographFolder();

// Every NAME.png with a NAME.txt in the folder, by name, in grey as the reader's own formula
// makes it from the colours.
std::vector<Photograph> loadPhotographs(const std::string& folder);

// The picture turned clockwise by quarterTurns quarters.
GreyPicture turned(const GreyPicture& picture, int quarterTurns);

// Whether stored bytes are the expected UTF-8 text read in a common charset (UTF-8, Shift JIS,
// GB 18030, ISO-8859-1, cp1252), CR LF taken as LF and a trailing newline on either side
// aside.
bool sameText(const std::string& stored, const std::string& expected);

}  // namespace glyphor::test
