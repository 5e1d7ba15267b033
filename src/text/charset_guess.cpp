#include "text/charset_guess.h"

#include <limits>

#include "text/eci_charsets.h"
#include "text/utf8_repair.h"

namespace glyphor {
namespace {

constexpr int kInvalid = std::numeric_limits<int>::min();

unsigned at(std::string_view b, std::size_t i) {
    return static_cast<unsigned char>(b[i]);
}

bool asciiLetter(unsigned c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Scores reward characters that text in the charset is made of and punish those that it
// rarely holds; a byte sequence the charset does not have rules it out.

int gb18030Score(std::string_view b) {
    int score = 0;
    for (std::size_t i = 0; i < b.size();) {
        const unsigned lead = at(b, i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead == 0x80 || lead == 0xFF || i + 1 >= b.size()) {
            return kInvalid;
        }
        const unsigned trail = at(b, i + 1);
        if (trail >= 0x30 && trail <= 0x39) {
            // Four-byte form: outside GBK, so rare in Chinese text.
            if (i + 3 >= b.size() || at(b, i + 2) < 0x81 || at(b, i + 2) > 0xFE ||
                at(b, i + 3) < 0x30 || at(b, i + 3) > 0x39) {
                return kInvalid;
            }
            score -= 2;
            i += 4;
            continue;
        }
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) {
            return kInvalid;
        }
        const bool gb2312Trail = trail >= 0xA1 && trail <= 0xFE;
        if (gb2312Trail && lead >= 0xB0 && lead <= 0xF7) {
            score += 2;  // GB 2312 hanzi
        } else if (gb2312Trail && lead >= 0xA1 && lead <= 0xA9) {
            score += 1;  // GB 2312 punctuation, kana, full-width forms
        } else {
            score -= 1;  // GBK extensions and user-defined areas
        }
        i += 2;
    }
    return score;
}

int shiftJisScore(std::string_view b) {
    int score = 0;
    for (std::size_t i = 0; i < b.size();) {
        const unsigned lead = at(b, i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xA1 && lead <= 0xDF) {
            // Half-width katakana come in words; one alone is more likely something else.
            const auto halfWidth = [&](std::size_t k) {
                return at(b, k) >= 0xA1 && at(b, k) <= 0xDF;
            };
            const bool inWord =
                (i > 0 && halfWidth(i - 1)) || (i + 1 < b.size() && halfWidth(i + 1));
            score -= inWord ? 0 : 2;
            ++i;
            continue;
        }
        if (lead == 0x80 || lead == 0xA0 || lead > 0xFC || i + 1 >= b.size()) {
            return kInvalid;
        }
        const unsigned trail = at(b, i + 1);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) {
            return kInvalid;
        }
        const unsigned code = lead << 8 | trail;
        if ((code >= 0x829F && code <= 0x82F1) || (code >= 0x8340 && code <= 0x8396) ||
            (code >= 0x889F && code <= 0x9872)) {
            score += 2;  // hiragana, katakana, level 1 kanji
        } else if ((code >= 0x8140 && code <= 0x81AC) || (code >= 0x824F && code <= 0x829A)) {
            score += 1;  // punctuation, full-width digits and letters
        } else if (code >= 0x989F && code <= 0xEAA4) {
            // level 2 kanji: real, but rarer
        } else {
            score -= 1;
        }
        i += 2;
    }
    return score;
}

int latin1Score(std::string_view b) {
    int score = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const unsigned c = at(b, i);
        if (c < 0x80) {
            continue;
        }
        if (c < 0xA0) {
            return kInvalid;  // C1 controls are not text
        }
        if (c < 0xC0 || c == 0xD7 || c == 0xF7) {
            continue;  // signs and symbols
        }
        // An accented letter stands in a word, next to plain letters.
        const bool inWord =
            (i > 0 && asciiLetter(at(b, i - 1))) || (i + 1 < b.size() && asciiLetter(at(b, i + 1)));
        score += inWord ? 1 : -1;
    }
    return score;
}

}  // namespace

int guessCharset(std::string_view bytes, int besideEci) {
    if (repairUtf8(bytes) == bytes) {
        return kEciUtf8;
    }
    if (besideEci == kEciShiftJis && shiftJisScore(bytes) != kInvalid) {
        return kEciShiftJis;
    }
    const std::pair<int, int> candidates[] = {{kEciGb18030, gb18030Score(bytes)},
                                              {kEciShiftJis, shiftJisScore(bytes)},
                                              {kEciLatin1, latin1Score(bytes)}};
    int best = kEciLatin1;
    int bestScore = kInvalid;
    for (auto [eci, score] : candidates) {
        if (score != kInvalid && (bestScore == kInvalid || score > bestScore)) {
            best = eci;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace glyphor
