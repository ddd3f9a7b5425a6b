// readable_text: UTF-8 checked, and lines in CP949 read as UTF-8.
#include "readable_text.hpp"

#include <cstdint>
#include <cstring>

#include "cp949_table.hpp"

namespace tirrow {

namespace {

// Three bytes are the longest form written here, so a code point must not lie past U+FFFF. U+AC00
// takes the last branch and becomes EA B0 80.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool is_utf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // Most of a records file is ASCII: eight bytes at a time.
        if (i + 8 <= size) {
            std::uint64_t word;
            // Copied rather than read through a cast pointer, since position i need not be aligned
            // for a 64-bit load.
            std::memcpy(&word, bytes + i, 8);
            // Only the top bit of each byte is tested, so the machine's byte order does not
            // matter. One byte outside ASCII sends the word to the byte-by-byte path below.
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range
        // C0 and C1 are left out because they could begin only overlong forms of ASCII.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;   // overlong
            if (c == 0xED) high = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;  // past U+10FFFF
        } else {
            return false;
        }
        // The length test must come first: it keeps the reads of later bytes inside the text, and
        // makes a sequence cut off at the end count as malformed.
        if (i + length > size || bytes[i + 1] < low || bytes[i + 1] > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

std::string cp949_to_utf8(std::string_view text) {
    std::string out;
    // A two-byte pair grows to three bytes at most, hence half as much again. Stray bytes that
    // each become a three-byte U+FFFD can exceed this, and the string then grows.
    out.reserve(text.size() + text.size() / 2);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned lead = bytes[i];
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            continue;
        }
        // Zero means no character throughout, including in the table. A lead out of range, a lead
        // with nothing after it and a trail out of range all leave it so.
        char32_t cp = 0;
        if (lead >= cp949::LEAD_FIRST && lead <= cp949::LEAD_LAST && i + 1 < text.size()) {
            const unsigned trail = bytes[i + 1];
            if (trail >= cp949::TRAIL_FIRST && trail <= cp949::TRAIL_LAST) {
                cp = cp949::PAIRS[(lead - cp949::LEAD_FIRST) * cp949::TRAILS +
                                  (trail - cp949::TRAIL_FIRST)];
                // A pair of no character still takes its trail byte, unless
                // that is a character of its own.
                if (cp != 0 || trail >= 0x80) ++i;
            }
        }
        append_utf8(out, cp != 0 ? cp : U'\uFFFD');
    }
    return out;
}

// The result points into either the caller's text or the storage, so both must outlive it. The
// text must not itself lie in the storage, which is cleared before the lines are read.
std::string_view as_utf8_lines(std::string_view text, std::string& storage) {
    if (is_utf8(text)) return text;
    storage.clear();
    storage.reserve(text.size() + text.size() / 4);
    std::size_t start = 0;
    while (start < text.size()) {
        // A lone CR ends a line too, as an old Mac wrote them.
        std::size_t end = text.find_first_of("\r\n", start);
        // The line keeps its end character. CR LF is cut between the two, leaving a line of LF
        // alone, which is copied unchanged, so the pair comes out whole.
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(start, end - start);
        if (is_utf8(line))
            storage += line;
        else
            storage += cp949_to_utf8(line);
        start = end;
    }
    return storage;
}

}  // namespace tirrow
