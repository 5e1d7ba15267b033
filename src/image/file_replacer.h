#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace glyphor {

// Writes the bytes to a new file in the target's folder and renames it over the target only
// once all of it is on disk, so that a failure half-way leaves the file the user had. Returns
// false, with the target untouched and no temporary file left behind, on any failure.
bool replaceFileContents(const std::string& path, const std::uint8_t* data, std::size_t size);
bool replaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace glyphor
