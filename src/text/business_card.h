#pragma once

#include <string>

namespace glyphor {

// The business card form and its MECARD string. All texts are in code page 936.

// The seven labelled lines the text box shows when the input type becomes business card.
const std::string& cardTemplate();

// Replaces every non-overlapping occurrence of `from` in `text` by `to`, left to right, and
// returns how many were replaced. A match never starts on the trail byte of a double-byte
// character of code page 936.
int replaceAnsi(std::string& text, const std::string& from, const std::string& to);

// In business-card mode (inputType 1) turns the form into a MECARD string. A form that has
// lost its name label stays as it is and inputType drops to 0 (plain text). With utf8 the
// form and its labels are UTF-8 instead of code page 936, by the same rules.
void CardToMecard(std::string& text, int& inputType, bool utf8 = false);

// Turns a MECARD string that starts with "MECARD:N:" back into the form and sets inputType to
// 1; any other text is left alone.
void MecardToCard(std::string& text, int& inputType);

}  // namespace glyphor
