// json_text: values as the ASCII JSON text that a page or a report reads.
#include "json_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tirrow {

namespace {

void write_u_escape(std::string& out, unsigned unit) {
    static const char* const hex = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
}

// Decodes one UTF-8 sequence at text[i]; a malformed one counts as U+FFFD of one byte.
char32_t next_code_point(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<std::size_t>(length);
    return cp;
}

// The shortest decimal text that reads back as the same double (1.2, not
// 1.2000000000000002). Not every C++ library has the floating-point to_chars,
// so the precision is searched with printf. %g writes a whole number with
// fewer digits than it has in exponent form (80 as 8e+01); up to 15 digits
// before the point it is given them all, as a reader expects.
std::string shortest_decimal(double value) {
    char buffer[40];
    int precision = 1;
    for (; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    const double size = std::fabs(value);
    if (size >= 1.0 && size < 1e15) {
        for (int digits = precision + 1; std::strchr(buffer, 'e') != nullptr && digits <= 17;
             ++digits)
            std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    }
    return buffer;
}

}  // namespace

void write_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = next_code_point(text, i);
        switch (cp) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            default: break;
        }
        if (cp >= 0x20 && cp <= 0x7E) {
            out += static_cast<char>(cp);
        } else if (cp < 0x10000) {
            write_u_escape(out, static_cast<unsigned>(cp));
        } else {
            const char32_t v = cp - 0x10000;
            write_u_escape(out, static_cast<unsigned>(0xD800 + (v >> 10)));
            write_u_escape(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        }
    }
    out += '"';
}

Json Json::lines(const std::vector<std::string>& lines) {
    Array items;
    items.reserve(lines.size());
    for (const std::string& line : lines) items.emplace_back(line);
    return Json(std::move(items));
}

std::string Json::dump() const {
    std::string out;
    write(out, true);
    return out;
}

std::string Json::dump_compact() const {
    std::string out;
    write(out, false);
    return out;
}

void Json::write(std::string& out, bool spaced) const {
    if (std::holds_alternative<std::nullptr_t>(value_)) {
        out += "null";
    } else if (const bool* b = std::get_if<bool>(&value_)) {
        out += *b ? "true" : "false";
    } else if (const long long* i = std::get_if<long long>(&value_)) {
        out += std::to_string(*i);
    } else if (const double* d = std::get_if<double>(&value_)) {
        if (!std::isfinite(*d)) {
            out += "null";  // JSON has no spelling for these
        } else {
            out += shortest_decimal(*d);
        }
    } else if (const std::string* s = std::get_if<std::string>(&value_)) {
        write_json_string(out, *s);
    } else if (const Array* a = std::get_if<Array>(&value_)) {
        out += '[';
        for (std::size_t k = 0; k < a->size(); ++k) {
            if (k) out += spaced ? ", " : ",";
            (*a)[k].write(out, spaced);
        }
        out += ']';
    } else if (const Object* o = std::get_if<Object>(&value_)) {
        out += '{';
        for (std::size_t k = 0; k < o->size(); ++k) {
            if (k) out += spaced ? ", " : ",";
            write_json_string(out, (*o)[k].first);
            out += spaced ? ": " : ":";
            (*o)[k].second.write(out, spaced);
        }
        out += '}';
    }
}

std::string hex_color(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
    return text;
}

}  // namespace tirrow
