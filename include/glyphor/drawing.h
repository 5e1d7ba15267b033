#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "glyphor/export.h"
#include "glyphor/symbol.h"

namespace glyphor {

// Module sizes a drawing may take, in pixels (or SVG user units) per module.
inline constexpr int kMinModuleSize = 1;
// Bitmap and PNG files are refused beyond 16384 pixels a side (Error(Usage)).
inline constexpr int kMaxModuleSize = 100;
// The widest light border a drawing may take, in modules.
inline constexpr int kMaxQuietZone = 40;

// How to draw a symbol. Its fields are hidden as MakeOptions' are (see symbol.h); setters
// chain.
class GLYPHOR_API DrawOptions {
  public:
    DrawOptions() noexcept;
    DrawOptions(const DrawOptions& other);
    DrawOptions(DrawOptions&& other) noexcept;
    DrawOptions& operator=(const DrawOptions& other);
    DrawOptions& operator=(DrawOptions&& other) noexcept;
    ~DrawOptions();

    // Pixels (or SVG user units) per module, kMinModuleSize..kMaxModuleSize. Default 4.
    int moduleSize() const;
    DrawOptions& setModuleSize(int moduleSize);
    // 0xRRGGBB. Default 0x000000.
    std::uint32_t foreground() const;
    DrawOptions& setForeground(std::uint32_t rgb);
    // 0xRRGGBB. Default 0xFFFFFF.
    std::uint32_t background() const;
    DrawOptions& setBackground(std::uint32_t rgb);
    // The light border, in modules: 0..kMaxQuietZone; readers want 4, the default.
    int quietZone() const;
    DrawOptions& setQuietZone(int quietZone);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

enum class FileType {
    Bmp,      // 32-bit colour bitmap
    MonoBmp,  // 1-bit bitmap: the background colour light, all others dark
    Png,      // grey when both colours are grey, RGB otherwise
    Svg,      // scalable; width and height are the side times the module size
    Text,     // UTF-8 block characters for a terminal (module size and colours unused)
};

// The file type a file name's extension names (.bmp, .png, .svg, .txt); throws Error(Usage)
// for any other. MonoBmp is never chosen by name.
GLYPHOR_API FileType fileTypeForPath(const std::string& path);

// The bytes of the file. Throws Error(Usage) for options out of range and Error(Write) when
// the picture cannot be made.
GLYPHOR_API std::vector<std::uint8_t> renderFile(const Symbol& symbol, FileType type,
                                                 const DrawOptions& options = {});

// Writes renderFile's bytes; a file already there is replaced only once the new one is whole,
// keeping its owner, group, mode, ACL and extended attributes (or written into, where they
// cannot be kept, once the new bytes are whole beside it). Threads writing the same path at
// once leave one whole file of theirs there.
// Throws as renderFile, and Error(Write) when the file cannot be written.
GLYPHOR_API void writeFile(const std::string& path, const Symbol& symbol, FileType type,
                           const DrawOptions& options = {});

// Writes each symbol to the path of the same index, as writeFile does, all or none: every
// file is made whole beside its target before the first is put in place, so that a file
// that cannot be written leaves the files already there as they were. Throws as writeFile;
// Error(Usage) when there are not as many paths as symbols.
GLYPHOR_API void writeFileSet(const std::vector<std::string>& paths,
                              const std::vector<Symbol>& symbols, FileType type,
                              const DrawOptions& options = {});

}  // namespace glyphor
