#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "decoder/alignment_pattern.h"
#include "decoder/finder_pattern.h"
#include "decoder/geometry.h"
#include "decoder/sampling_grid.h"
#include "image/grey_image.h"
#include "image/raster.h"
#include "symbology/binary_pixels.h"
#include "symbology/module_matrix.h"

namespace glyphor {

// One picture to read a symbol from, and everything one decode of it finds.
class GlyphorImage {
  public:
    // Reads the picture file; throws PictureError when it is not one.
    explicit GlyphorImage(const std::string& fileName);
    // The picture's grey levels are made here, once; the picture is not kept.
    explicit GlyphorImage(const Raster& picture);
    // Reads the caller's grey levels, which must outlive the image.
    explicit GlyphorImage(const GreyImage& grey);

    // Binarise, find the finder and alignment patterns, build the grid, sample. Throws
    // DecodeError with the failing stage's message.
    void decode();
    // The same again on decode()'s binary pixels turned over: a symbol of light modules on a
    // dark ground. The pixels stay turned over.
    void decodeInverted();

    void makeBinary();
    void buildSamplingGrid(const FinderPattern& finder, const AlignmentPattern& alignment);
    void sampleModules();
    int edgePitch(Point a, Point b, int steps) const;

    // The grey levels the binarisation works on.
    const GreyImage& grey() const { return borrowed_ != nullptr ? *borrowed_ : owned_; }
    // The sampled modules in the encoder's layout (column x, row y).
    ModuleMatrix moduleMatrix() const;
    std::uint8_t module(int u, int v) const { return moduleGrid[u * moduleGridSide + v]; }

    BinaryPixels binaryPixels;
    // moduleGridSide columns of moduleGridSide modules, [u][v]; 1 dark.
    std::vector<std::uint8_t> moduleGrid;
    int fractionBits = 21;
    int width = 0;
    int height = 0;
    int moduleGridSide = 0;
    std::unique_ptr<FinderPattern> finderPattern;
    std::unique_ptr<AlignmentPattern> alignmentPattern;
    SamplingGrid samplingGrid;

  private:
    void locateAndSample();

    GreyImage owned_;
    const GreyImage* borrowed_ = nullptr;  // the caller's grey levels, when not owned_
};

}  // namespace glyphor
