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

// What the text box holds; the values are the input type list's entries, in order.
enum class InputType { Text = 0, BusinessCard = 1 };

// For a business card turns the form into a MECARD string and returns the type the text now
// has: a form that has lost its name label stays as it is and is plain text.
InputType CardToMecard(std::string& text, InputType inputType);

// Turns a MECARD string that starts with "MECARD:N:" back into the form and returns true;
// any other text is left alone and false returned.
bool MecardToCard(std::string& text);

}  // namespace glyphor
