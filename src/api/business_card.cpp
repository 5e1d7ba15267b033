/*
 * Offers the card form and its conversion to and from MECARD text; both converters work in place
 * on a local copy, so the caller's text stays as it was.
 */
#include "glyphor/business_card.h"

#include <string>

#include "text/business_card.h"
#include "text/charset_conversion.h"

namespace glyphor {

std::string businessCardForm(Charset charset) {
    return charset == Charset::Ansi ? cardTemplate() : AnsiToUtf8(cardTemplate());
}

std::optional<std::string> composeMecard(std::string_view form, Charset charset) {
    std::string text(form);
    // Getting BusinessCard back means success; any other type becomes nullopt.
    if (CardToMecard(text, InputType::BusinessCard, charset == Charset::Utf8) !=
        InputType::BusinessCard) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> parseMecard(std::string_view mecard, Charset charset) {
    std::string text(mecard);
    if (!MecardToCard(text, charset == Charset::Utf8)) {
        return std::nullopt;
    }
    return text;
}

}  // namespace glyphor
