/*
 * Stores what a reading found: the content of one symbol, the place of one symbol, or the list of
 * results for a whole picture. Each class keeps its values in a private Impl, which getters reach
 * through fieldsOf and setters through ownFieldsOf. Plain fields get their accessors from macros,
 * while failures, corners and structured-append data have theirs written out. Setters return the
 * object, so a result can be filled in one chain of calls.
 */
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "api/hidden_fields.h"
#include "glyphor/reading.h"

namespace glyphor {

// The defaults describe a successful QR Code reading in UTF-8 without an ECI, so code that fills a
// result has to set only what differs. For a failed symbol, fields such as level keep these
// defaults and say nothing about the symbol.
struct ReadResult::Impl {
    std::string data;
    std::string text;
    Level level = Level::M;
    int version = 0;
    int mask = 0;
    int side = 0;
    std::vector<std::uint8_t> modules;
    std::array<Corner, 4> corners{};
    int eci = -1;
    std::string symbologyIdentifier;
    StructuredAppend structuredAppend;
    Charset charset = Charset::Utf8;
    std::string charsetName = "utf-8";
    bool charsetFromSymbol = false;
    Symbology symbology = Symbology::QrCode;
    int width = 0;
    int height = 0;
    // Only setFailure changes this, and no setter here turns it back to true.
    bool ok = true;
    // Holds a value even when ok is true, so ok has to be asked first.
    ReadStage failureStage = ReadStage::Content;
    std::string failureMessage;
};

GLYPHOR_HIDDEN_FIELDS(ReadResult)
GLYPHOR_MOVED_FIELD(ReadResult, std::string, data, setData, data)
GLYPHOR_MOVED_FIELD(ReadResult, std::string, text, setText, text)
GLYPHOR_FIELD(ReadResult, Level, level, setLevel, level)
GLYPHOR_FIELD(ReadResult, int, version, setVersion, version)
GLYPHOR_FIELD(ReadResult, int, mask, setMask, mask)
GLYPHOR_FIELD(ReadResult, int, side, setSide, side)
GLYPHOR_MOVED_FIELD(ReadResult, std::vector<std::uint8_t>, modules, setModules, modules)
GLYPHOR_FIELD(ReadResult, int, eci, setEci, eci)
GLYPHOR_MOVED_FIELD(ReadResult, std::string, symbologyIdentifier, setSymbologyIdentifier,
                    symbologyIdentifier)
GLYPHOR_FIELD(ReadResult, Charset, charset, setCharset, charset)
GLYPHOR_MOVED_FIELD(ReadResult, std::string, charsetName, setCharsetName, charsetName)
GLYPHOR_FIELD(ReadResult, bool, charsetFromSymbol, setCharsetFromSymbol, charsetFromSymbol)
GLYPHOR_FIELD(ReadResult, Symbology, symbology, setSymbology, symbology)
GLYPHOR_FIELD(ReadResult, int, width, setWidth, width)
GLYPHOR_FIELD(ReadResult, int, height, setHeight, height)

bool ReadResult::ok() const {
    return fieldsOf(impl_).ok;
}

ReadStage ReadResult::failureStage() const {
    return fieldsOf(impl_).failureStage;
}

const std::string& ReadResult::failureMessage() const {
    return fieldsOf(impl_).failureMessage;
}

// Sets the three failure fields together so that they cannot disagree. The other fields stay as
// they are, which lets a failed symbol keep its corners and modules.
ReadResult& ReadResult::setFailure(ReadStage stage, std::string message) {
    Impl& r = ownFieldsOf(impl_);
    r.ok = false;
    r.failureStage = stage;
    r.failureMessage = std::move(message);
    return *this;
}

const std::array<Corner, 4>& ReadResult::corners() const {
    return fieldsOf(impl_).corners;
}

ReadResult& ReadResult::setCorners(const std::array<Corner, 4>& corners) {
    ownFieldsOf(impl_).corners = corners;
    return *this;
}

const StructuredAppend& ReadResult::structuredAppend() const {
    return fieldsOf(impl_).structuredAppend;
}

ReadResult& ReadResult::setStructuredAppend(const StructuredAppend& structuredAppend) {
    ownFieldsOf(impl_).structuredAppend = structuredAppend;
    return *this;
}

// The geometry part of a ReadResult without its content: there is no level, mask, text or failure.
struct LocatedSymbol::Impl {
    int version = 0;
    int side = 0;
    std::vector<std::uint8_t> modules;
    std::array<Corner, 4> corners{};
    Symbology symbology = Symbology::QrCode;
    int width = 0;
    int height = 0;
};

GLYPHOR_HIDDEN_FIELDS(LocatedSymbol)
GLYPHOR_FIELD(LocatedSymbol, int, version, setVersion, version)
GLYPHOR_FIELD(LocatedSymbol, int, side, setSide, side)
GLYPHOR_MOVED_FIELD(LocatedSymbol, std::vector<std::uint8_t>, modules, setModules, modules)
GLYPHOR_FIELD(LocatedSymbol, Symbology, symbology, setSymbology, symbology)
GLYPHOR_FIELD(LocatedSymbol, int, width, setWidth, width)
GLYPHOR_FIELD(LocatedSymbol, int, height, setHeight, height)

const std::array<Corner, 4>& LocatedSymbol::corners() const {
    return fieldsOf(impl_).corners;
}

LocatedSymbol& LocatedSymbol::setCorners(const std::array<Corner, 4>& corners) {
    ownFieldsOf(impl_).corners = corners;
    return *this;
}

// This failure speaks for the picture as a whole, while each entry of symbols carries its own.
// There is no ok flag: the stage is Content and the message empty until setFailure is called.
struct Readings::Impl {
    std::vector<ReadResult> symbols;
    ReadStage failureStage = ReadStage::Content;
    std::string failureMessage;
};

GLYPHOR_HIDDEN_FIELDS(Readings)

Readings::Readings(std::vector<ReadResult> symbols) : impl_(std::make_unique<Impl>()) {
    impl_->symbols = std::move(symbols);
}

ReadStage Readings::failureStage() const {
    return fieldsOf(impl_).failureStage;
}

const std::string& Readings::failureMessage() const {
    return fieldsOf(impl_).failureMessage;
}

// Leaves symbols alone, so a picture-wide failure can stand beside a list of symbols that were
// found but not read.
Readings& Readings::setFailure(ReadStage stage, std::string message) {
    Impl& r = ownFieldsOf(impl_);
    r.failureStage = stage;
    r.failureMessage = std::move(message);
    return *this;
}

// The reference leads into this object's fields and must not outlive it.
const std::vector<ReadResult>& Readings::symbols() const {
    return fieldsOf(impl_).symbols;
}

}  // namespace glyphor
