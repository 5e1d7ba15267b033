#pragma once

#include <string_view>
#include <vector>

namespace glyphor {

// How the bytes of a message form characters, so that no character is cut in two.
enum class CharacterLayout { SingleByte, Utf8, Utf16, ShiftJis, Gbk };

// XOR of every byte: the parity of a structured-append set.
int messageParity(std::string_view bytes);

// The message in `parts` consecutive pieces of about equal size, each cut between two
// characters; empty when it has fewer characters than parts.
std::vector<std::string_view> splitMessage(std::string_view bytes, int parts,
                                           CharacterLayout layout);

}  // namespace glyphor
