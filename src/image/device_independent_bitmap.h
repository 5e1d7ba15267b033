#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/raster.h"

namespace glyphor {

// The pieces that the bitmap file and the clipboard block have in common: the 40-byte
// information header and the bottom-up pixel rows.
inline constexpr std::size_t kDibHeaderSize = 40;

// Bits per pixel of the colour format (blue, green, red, 0), the depth of a true-colour display.
inline constexpr int kColourBitsPerPixel = 32;

// Bytes per stored row, padded to a multiple of 4.
std::uint64_t dibRowBytes(int width, int bitsPerPixel);

// Size of the pixel data; 0 when the raster is empty or the data would not fit the 32-bit
// size fields of the header (the caller then refuses the image).
std::uint64_t dibImageSize(const Raster& image, int bitsPerPixel);

// Writes the information header at dst (kDibHeaderSize bytes), little-endian.
void writeDibHeader(std::uint8_t* dst, const Raster& image, int bitsPerPixel,
                    std::uint32_t imageSize);

inline constexpr RasterPixel kWhitePixel = 0xFFFFFF;

// Writes the pixel rows at dst, bottom row first. bitsPerPixel is 32 (blue, green, red, 0) or 1
// (most significant bit leftmost; 1 for a pixel that is exactly `light`, 0 for any other
// colour). dst holds dibImageSize bytes, all zero.
void writeDibPixels(std::uint8_t* dst, const Raster& image, int bitsPerPixel,
                    RasterPixel light = kWhitePixel);

void putLittleEndian16(std::uint8_t* dst, std::uint16_t value);
void putLittleEndian32(std::uint8_t* dst, std::uint32_t value);

}  // namespace glyphor
