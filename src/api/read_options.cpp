/*
 * Keeps the settings of a reading in a private struct, whose defaults hold until a setter is
 * called; the field macros supply the accessors.
 */
#include "api/hidden_fields.h"
#include "glyphor/reading.h"

namespace glyphor {

struct ReadOptions::Impl {
    bool fast = false;
    bool all = false;
    TextCharset charset = TextCharset::Auto;
    bool includeFailures = false;
};

GLYPHOR_HIDDEN_FIELDS(ReadOptions)
GLYPHOR_FIELD(ReadOptions, bool, fast, setFast, fast)
GLYPHOR_FIELD(ReadOptions, bool, all, setAll, all)
GLYPHOR_FIELD(ReadOptions, TextCharset, charset, setCharset, charset)
GLYPHOR_FIELD(ReadOptions, bool, includeFailures, setIncludeFailures, includeFailures)

}  // namespace glyphor
