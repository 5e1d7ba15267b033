#pragma once

#include <string>

#include <glyphor/symbology.h>

namespace glyphor::cli {

// The symbology as --json names it: "qr-code", "micro-qr" or "rmqr".
const char* symbologyName(Symbology symbology);

// A version as people write it: "3" for QR Code, "M3" for Micro QR, "R13x59" for rMQR (its
// height and width).
std::string versionName(Symbology symbology, int version, int width, int height);

}  // namespace glyphor::cli
