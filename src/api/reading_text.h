#pragma once

#include <string>

#include "content/decoded_content.h"
#include "glyphor/reading.h"

namespace glyphor {

// Fills text, charset, charsetName and charsetFromSymbol of the result from the stored
// bytes: in the charsets the symbol names, the rest as `wanted` says.
void chooseText(const std::string& data, const DecodedContent& content, TextCharset wanted,
                ReadResult& result);

}  // namespace glyphor
