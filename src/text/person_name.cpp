// person_name: one form of a name, and the key that says whether two names are one.
#include "person_name.hpp"

#include <algorithm>
#include <cstdio>

#include "unicode_text.hpp"

namespace tirrow {

namespace {

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Hangul syllables and their letters, composed or as jamo (as NFD keeps them).
bool is_hangul(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3131 && cp <= 0x318E) ||
           (cp >= 0xA960 && cp <= 0xA97F) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
           (cp >= 0xD7B0 && cp <= 0xD7FF);
}

// A Korean name is written without spaces: one typed between two syllables
// ("홍 길동") does not make another name.
std::u32string without_spaces_inside_hangul(std::u32string text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == U' ' && !out.empty() && is_hangul(out.back()) && k + 1 < text.size() &&
            is_hangul(text[k + 1])) {
            continue;
        }
        out.push_back(text[k]);
    }
    return out;
}

}  // namespace

std::u32string single_spaced(std::u32string_view text, bool (*in_run)(char32_t)) {
    std::u32string out;
    out.reserve(text.size());
    bool gap = false;
    for (const char32_t cp : text) {
        if (in_run(cp)) {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out.push_back(U' ');
        gap = false;
        out.push_back(cp);
    }
    return out;
}

std::size_t name_length(std::string_view text) { return decode_utf8(text).size(); }

std::string normalize_name(std::string_view typed) {
    // NFC first: two of the wide spaces are canonically other spaces.
    const std::u32string text = nfc(decode_utf8(typed));
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_white_space(text[begin])) ++begin;
    while (end > begin && is_white_space(text[end - 1])) --end;
    // A space stays between a letter and a mark after it, so no new
    // composition can follow and the text stays NFC.
    return encode_utf8(
        single_spaced(std::u32string_view(text).substr(begin, end - begin), is_space_separator));
}

bool draws_nothing(char32_t cp) { return is_default_ignorable(cp) || cp == 0x2800; }

std::string name_key(std::string_view name) {
    // Decomposed, so that a Latin letter with its marks ("À") is its ASCII
    // letter and marks, folded alike whether it came composed or not.
    std::u32string text = nfd(decode_utf8(name));
    std::erase_if(text, draws_nothing);
    text = without_spaces_inside_hangul(single_spaced(text, is_white_space));
    for (char32_t& cp : text) {
        if (cp >= U'A' && cp <= U'Z') cp = cp - U'A' + U'a';
    }
    // Composed again: what drew nothing may have stood between a letter and
    // its mark.
    return encode_utf8(nfc(text));
}

bool same_name(std::string_view a, std::string_view b) { return name_key(a) == name_key(b); }

bool shows_something(std::string_view name) {
    const std::u32string text = decode_utf8(name);
    return std::any_of(text.begin(), text.end(), [](char32_t cp) {
        return !is_white_space(cp) && !is_control(cp) && !is_mark(cp) && !draws_nothing(cp);
    });
}

std::string spelled_out(std::string_view name) {
    std::string out;
    for (const char32_t cp : decode_utf8(name)) {
        if (draws_nothing(cp) || is_control(cp)) {
            char code[16];
            std::snprintf(code, sizeof code, "[U+%04X]", static_cast<unsigned>(cp));
            out += code;
        } else {
            out += encode_utf8(std::u32string(1, cp));
        }
    }
    return out;
}

}  // namespace tirrow
