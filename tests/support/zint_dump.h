#pragma once

#include <string>
#include <vector>

namespace glyphor::test {

// The symbol zint makes with these arguments and --dump, as rows of '1' (dark) and '0'
// (light), each padded to whole hexadecimal digits; empty when zint refuses the data.
std::vector<std::string> zintDumpRows(const std::string& tool,
                                      const std::vector<std::string>& arguments);

}  // namespace glyphor::test
