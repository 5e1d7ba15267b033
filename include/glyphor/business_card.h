#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "glyphor/export.h"
#include "glyphor/symbol.h"

namespace glyphor {

// A business card as a form of seven labelled lines, name first ("->姓名：", then telephone,
// company, title, e-mail, address and note), and the MECARD string it becomes
// ("MECARD:N:...;TEL:...;;"). Each text is UTF-8, or code page 936 with Charset::Ansi; lines
// end in CR LF.

// The empty form to fill in.
GLYPHOR_API std::string businessCardForm(Charset charset);

// The form as a MECARD string: each label becomes its field, line breaks go and empty fields
// are left out. Nothing when the text has lost the name's label: it is then no form.
GLYPHOR_API std::optional<std::string> composeMecard(std::string_view form, Charset charset);

// A MECARD string that starts with "MECARD:N:" as the form; nothing for any other text.
GLYPHOR_API std::optional<std::string> parseMecard(std::string_view mecard, Charset charset);

}  // namespace glyphor
