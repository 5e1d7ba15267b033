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

using CardFields = std::array<CardField, 7>;

// In the order every rule processes them; the name comes first and has no leading ";".
const CardFields& utf8CardFields() {
    static const CardFields fields = {{
        {"->姓名：", "N:"},
        {"->电话：", ";TEL:"},
        {"->公司：", ";ORG:"},
        {"->职位：", ";TIL:"},
        {"->邮箱：", ";EMAIL:"},
        {"->地址：", ";ADR:"},
        {"->备注：", ";NOTE:"},
    }};
    return fields;
}

const CardFields& cardFields() {
    static const CardFields fields = [] {
        CardFields f = utf8CardFields();
        for (CardField& field : f) {
            field.label = ansi(field.label);
        }
        return f;
    }();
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

namespace {

// UTF-8 needs no care for trail bytes: no character's encoding starts inside another's.
int replaceText(std::string& text, const std::string& from, const std::string& to,
                bool doubleByte) {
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
        std::size_t step =
            doubleByte && isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()
                ? 2
                : 1;
        result.append(text, i, step);
        i += step;
    }
    if (count > 0) {
        text = std::move(result);
    }
    return count;
}

}  // namespace

int replaceAnsi(std::string& text, const std::string& from, const std::string& to) {
    return replaceText(text, from, to, true);
}

InputType CardToMecard(std::string& text, InputType inputType, bool utf8) {
    if (inputType != InputType::BusinessCard) {
        return inputType;
    }
    const auto& fields = utf8 ? utf8CardFields() : cardFields();
    const auto replace = [utf8](std::string& t, const std::string& from, const std::string& to) {
        return replaceText(t, from, to, !utf8);
    };
    std::string mecard = text;
    if (replace(mecard, fields[0].label, fields[0].field) == 0) {
        return InputType::Text;
    }
    for (std::size_t i = 1; i < fields.size(); ++i) {
        replace(mecard, fields[i].label, fields[i].field);
    }
    mecard = kMecard + mecard + ";";
    replace(mecard, kLineBreak, "");
    for (const CardField& f : fields) {
        // Each field's leading ";" closed the one before, so "TEL:;" is an empty telephone.
        std::string empty = f.field.substr(f.field[0] == ';' ? 1 : 0) + ";";
        replace(mecard, empty, "");
    }
    text = std::move(mecard);
    return InputType::BusinessCard;
}

bool MecardToCard(std::string& text, bool utf8) {
    if (text.size() < 10 || text.compare(0, kMecardName.size(), kMecardName) != 0) {
        return false;
    }
    const auto& fields = utf8 ? utf8CardFields() : cardFields();
    if (replaceText(text, kMecardName, fields[0].label, !utf8) == 0) {
        return false;
    }
    for (std::size_t i = 1; i < fields.size(); ++i) {
        replaceText(text, fields[i].field, kLineBreak + fields[i].label, !utf8);
    }
    text.pop_back();
    return true;
}

}  // namespace glyphor
