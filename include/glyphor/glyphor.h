#pragma once

// Glyphor: makes and reads QR Code symbols.
//
//   glyphor::MakeOptions make;
//   make.text = "https://example.org";
//   const glyphor::Symbol symbol = glyphor::makeSymbol(make);
//   glyphor::writeFile("code.png", symbol, glyphor::FileType::Png, {});
//   for (const glyphor::ReadResult& r : glyphor::readSymbols("code.png")) { ... r.text ... }
//
// Every failure throws glyphor::Error.

#include "glyphor/drawing.h"
#include "glyphor/error.h"
#include "glyphor/export.h"
#include "glyphor/reading.h"
#include "glyphor/symbol.h"
#include "glyphor/version.h"
