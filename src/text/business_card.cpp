/*
 * Converts between the labelled business card form and its MECARD string by text substitution in
 * both directions. One table pairs each form label with its MECARD field, and the template and
 * both conversions walk it. Replacements go through replaceAnsi, which advances by whole
 * characters of the code page, so a label cannot match in the middle of one.
 */
#include "text/business_card.h"

#include <array>
#include <cstddef>

#include "text/ansi_literal.h"

namespace glyphor {

namespace {

struct CardField {
    std::string label;  // as the form shows it, code page 936
    std::string field;  // as the MECARD string holds it
};

// In the order every rule processes them; the name comes first and has no leading ";".
const std::array<CardField, 7>& cardFields() {
    // A local static puts off the code page conversion until the first call.
    static const std::array<CardField, 7> fields = {{
        {ansi("->姓名："), "N:"},
        {ansi("->电话："), ";TEL:"},
        {ansi("->公司："), ";ORG:"},
        {ansi("->职位："), ";TIL:"},
        {ansi("->邮箱："), ";EMAIL:"},
        {ansi("->地址："), ";ADR:"},
        {ansi("->备注："), ";NOTE:"},
    }};
    return fields;
}

bool isLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

const std::string kMecard = "MECARD:";
const std::string kMecardName = "MECARD:N:";
const std::string kLineBreak = "\r\n";

}  // namespace

const std::string& cardTemplate() {
    static const std::string text = [] {
        std::string t;
        for (const CardField& f : cardFields()) {
            if (!t.empty()) {
                t += kLineBreak;
            }
            t += f.label;
        }
        return t;
    }();
    return text;
}

int replaceAnsi(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) {
        return 0;
    }
    std::string result;
    int count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, from.size(), from) == 0) {
            result += to;
            i += from.size();
            ++count;
            continue;
        }
        // Copies a double-byte character whole, so the next comparison starts on a character
        // boundary. A lead byte that ends the text has no trail byte and is copied alone.
        std::size_t step =
            isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        result.append(text, i, step);
        i += step;
    }
    if (count > 0) {
        text = std::move(result);
    }
    return count;
}

InputType CardToMecard(std::string& text, InputType inputType) {
    if (inputType != InputType::BusinessCard) {
        return inputType;
    }
    const auto& fields = cardFields();
    // Works on a copy, so the form is unchanged if the name label is missing.
    std::string mecard = text;
    if (replaceAnsi(mecard, fields[0].label, fields[0].field) == 0) {
        return InputType::Text;
    }
    for (std::size_t i = 1; i < fields.size(); ++i) {
        replaceAnsi(mecard, fields[i].label, fields[i].field);
    }
    // The other fields bring their own leading ";", so only the last one still needs closing.
    mecard = kMecard + mecard + ";";
    // Line breaks typed inside a value go too, not just those between the form's lines.
    replaceAnsi(mecard, kLineBreak, "");
    for (const CardField& f : fields) {
        // Each field's leading ";" closed the one before, so "TEL:;" is an empty telephone.
        std::string empty = f.field.substr(f.field[0] == ';' ? 1 : 0) + ";";
        // Removes fields without a value: "N:A;TEL:;ORG:B;" becomes "N:A;ORG:B;".
        replaceAnsi(mecard, empty, "");
    }
    text = std::move(mecard);
    return InputType::BusinessCard;
}

bool MecardToCard(std::string& text) {
    // Ten bytes are the nine of the prefix and one more, which the pop_back below takes.
    if (text.size() < 10 || text.compare(0, kMecardName.size(), kMecardName) != 0) {
        return false;
    }
    const auto& fields = cardFields();
    if (replaceAnsi(text, kMecardName, fields[0].label) == 0) {
        return false;
    }
    for (std::size_t i = 1; i < fields.size(); ++i) {
        // A field absent from the string gets no line, and the lines follow the string's order.
        replaceAnsi(text, fields[i].field, kLineBreak + fields[i].label);
    }
    // In a string made by CardToMecard this is the closing ";".
    text.pop_back();
    return true;
}

}  // namespace glyphor
