#pragma once

#include <string>
#include <vector>

#include "support/corpus_cases.h"

namespace glyphor::test {

// The reading corpus's categories of Micro QR and rMQR symbols: small modules, turned, in
// perspective, noisy and blurred. Micro QR symbols come in turn from our encoder, the qrencode
// tool and the zint tool at the paths, rMQR symbols from our encoder and zint; versions, sizes
// and levels are mixed. An empty path leaves that maker's turns to our encoder.
std::vector<CorpusCategory> microCorpusCategories(const std::string& qrencodeTool,
                                                  const std::string& zintTool);

}  // namespace glyphor::test
