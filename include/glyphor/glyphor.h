#pragma once

// Glyphor: makes and reads QR Code symbols.
//
//   glyphor::MakeOptions make;
//   make.setText("https://example.org");
//   const glyphor::Symbol symbol = glyphor::makeSymbol(make);
//   glyphor::writeFile("code.png", symbol, glyphor::FileType::Png, {});
//   for (const glyphor::ReadResult& r : glyphor::readSymbols("code.png")) { ... r.text() ... }
//
// Every failure throws glyphor::Error.
//
// Threads: every function may be called from any number of threads at once. The library
// keeps no state between calls (its tables are constant, initialised before first use in a
// thread-safe way, and each call has its own converters and decoder state), so calls share
// nothing but their arguments. Arguments are read, never written, while a call runs: several
// threads may pass the same MakeOptions, ReadOptions, Symbol or pixels at once, as long as
// no thread changes them meanwhile. Results are plain values owned by the caller. Writing
// the same path from two threads at once leaves one of the two whole files there.

#include "glyphor/business_card.h"
#include "glyphor/drawing.h"
#include "glyphor/error.h"
#include "glyphor/export.h"
#include "glyphor/image.h"
#include "glyphor/image_view.h"
#include "glyphor/picture_limits.h"
#include "glyphor/reading.h"
#include "glyphor/segments.h"
#include "glyphor/symbol.h"
#include "glyphor/version.h"
