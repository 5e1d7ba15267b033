/*
 * Stores the values behind Segment and SegmentOptions, which callers reach only through member
 * functions. Each Segment factory builds a complete Impl in one step, and the getters read from
 * it. Contents are stored as given, without a test against the mode.
 */
#include <memory>
#include <string>
#include <utility>

#include "api/hidden_fields.h"
#include "glyphor/segments.h"

namespace glyphor {

// The factories fill these fields by position, so reordering them means changing every factory. An
// eci of -1 means that no assignment is given.
struct Segment::Impl {
    Kind kind = Kind::Data;
    DataMode mode = DataMode::Byte;
    std::string data;
    int eci = -1;
};

GLYPHOR_HIDDEN_FIELDS(Segment)

Segment Segment::inMode(DataMode mode, std::string data) {
    Segment s;
    // The string was taken by value, so moving it on avoids a second copy; the other data
    // factories do the same.
    s.impl_ = std::make_unique<Impl>(Impl{Kind::Data, mode, std::move(data)});
    return s;
}

Segment Segment::numeric(std::string digits) {
    Segment s;
    s.impl_ = std::make_unique<Impl>(Impl{Kind::Data, DataMode::Numeric, std::move(digits)});
    return s;
}

Segment Segment::alphanumeric(std::string text) {
    Segment s;
    s.impl_ = std::make_unique<Impl>(Impl{Kind::Data, DataMode::Alphanumeric, std::move(text)});
    return s;
}

Segment Segment::bytes(std::string bytes) {
    Segment s;
    s.impl_ = std::make_unique<Impl>(Impl{Kind::Data, DataMode::Byte, std::move(bytes)});
    return s;
}

Segment Segment::kanji(std::string shiftJis) {
    Segment s;
    s.impl_ = std::make_unique<Impl>(Impl{Kind::Data, DataMode::Kanji, std::move(shiftJis)});
    return s;
}

Segment Segment::hanzi(std::string gb2312) {
    Segment s;
    s.impl_ = std::make_unique<Impl>(Impl{Kind::Data, DataMode::Hanzi, std::move(gb2312)});
    return s;
}

// Only kind and eci carry meaning here; the Byte mode and the empty data are fillers.
Segment Segment::eciDesignator(int assignment) {
    Segment s;
    s.impl_ = std::make_unique<Impl>(Impl{Kind::Eci, DataMode::Byte, {}, assignment});
    return s;
}

Segment Segment::fnc1First() {
    Segment s;
    s.impl_ = std::make_unique<Impl>(Impl{Kind::Fnc1First, DataMode::Byte, {}});
    return s;
}

Segment::Kind Segment::kind() const {
    return fieldsOf(impl_).kind;
}

DataMode Segment::mode() const {
    return fieldsOf(impl_).mode;
}

// The reference points into the stored fields and must not be used after they are gone.
const std::string& Segment::data() const {
    return fieldsOf(impl_).data;
}

int Segment::eci() const {
    return fieldsOf(impl_).eci;
}

// The defaults leave the choice to the encoder: version 0 and mask -1 both stand for automatic,
// with versions allowed up to 40.
struct SegmentOptions::Impl {
    Level level = Level::M;
    int version = 0;
    int maxVersion = 40;
    bool boostLevel = false;
    int mask = -1;
};

GLYPHOR_HIDDEN_FIELDS(SegmentOptions)
GLYPHOR_FIELD(SegmentOptions, Level, level, setLevel, level)
GLYPHOR_FIELD(SegmentOptions, int, version, setVersion, version)
GLYPHOR_FIELD(SegmentOptions, int, maxVersion, setMaxVersion, maxVersion)
GLYPHOR_FIELD(SegmentOptions, bool, boostLevel, setBoostLevel, boostLevel)
GLYPHOR_FIELD(SegmentOptions, int, mask, setMask, mask)

}  // namespace glyphor
