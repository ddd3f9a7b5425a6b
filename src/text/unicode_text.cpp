// unicode_text: UTF-8 to code points and back, and Unicode NFC.
//
// [SECTION] UTF-8
// [SECTION] NFC
// [SECTION] CLASSES OF CHARACTERS
#include "unicode_text.hpp"

#include <algorithm>
#include <utility>

#include "unicode_tables.hpp"

namespace tirrow {

// ---------------------------------------------------------------------------
// [SECTION] UTF-8
// ---------------------------------------------------------------------------

// Any byte that does not begin a well-formed sequence (overlong forms and
// surrogates included) becomes one U+FFFD.
std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        std::size_t length = 0;
        char32_t cp = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
            least = 0x10000;
        }
        bool good = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; good && k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) good = false;
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        if (good && (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) good = false;
        if (good) {
            out.push_back(cp);
            i += length;
        } else {
            out.push_back(REPLACEMENT_CHARACTER);
            ++i;
        }
    }
    return out;
}

std::string encode_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (const char32_t cp : text) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// [SECTION] NFC
// ---------------------------------------------------------------------------
// Canonical decomposition, canonical ordering of the combining marks, then
// canonical composition. Hangul syllables are arithmetic; everything else
// comes from the generated tables.

int combining_class(char32_t cp) {
    const auto* begin = unicode::COMBINING_CLASSES;
    const auto* end = begin + unicode::COMBINING_CLASSES_COUNT;
    const auto* run = std::upper_bound(
        begin, end, cp, [](char32_t c, const unicode::CombiningRun& r) { return c < r.first; });
    if (run == begin) return 0;
    --run;
    return cp <= run->last ? run->combining_class : 0;
}

namespace {

constexpr char32_t S_BASE = 0xAC00, L_BASE = 0x1100, V_BASE = 0x1161, T_BASE = 0x11A7;
constexpr char32_t L_COUNT = 19, V_COUNT = 21, T_COUNT = 28;
constexpr char32_t N_COUNT = V_COUNT * T_COUNT, S_COUNT = L_COUNT * N_COUNT;

bool is_syllable(char32_t cp) { return cp >= S_BASE && cp < S_BASE + S_COUNT; }

void decompose(char32_t cp, std::u32string& out) {
    if (is_syllable(cp)) {
        const char32_t s = cp - S_BASE;
        out.push_back(L_BASE + s / N_COUNT);
        out.push_back(V_BASE + s % N_COUNT / T_COUNT);
        if (s % T_COUNT != 0) out.push_back(T_BASE + s % T_COUNT);
        return;
    }
    const auto* begin = unicode::DECOMPOSITIONS;
    const auto* end = begin + unicode::DECOMPOSITIONS_COUNT;
    const auto* found = std::lower_bound(
        begin, end, cp,
        [](const unicode::Decomposition& d, char32_t c) { return d.code_point < c; });
    if (found == end || found->code_point != cp) {
        out.push_back(cp);
        return;
    }
    decompose(found->first, out);
    if (found->second != 0) decompose(found->second, out);
}

// The composite of a pair, or 0.
char32_t compose(char32_t first, char32_t second) {
    if (first >= L_BASE && first < L_BASE + L_COUNT && second >= V_BASE &&
        second < V_BASE + V_COUNT) {
        return S_BASE + ((first - L_BASE) * V_COUNT + (second - V_BASE)) * T_COUNT;
    }
    if (is_syllable(first) && (first - S_BASE) % T_COUNT == 0 && second > T_BASE &&
        second < T_BASE + T_COUNT) {
        return first + (second - T_BASE);
    }
    const auto* begin = unicode::COMPOSITIONS;
    const auto* end = begin + unicode::COMPOSITIONS_COUNT;
    const auto* found =
        std::lower_bound(begin, end, std::pair{first, second},
                         [](const unicode::Composition& c, std::pair<char32_t, char32_t> p) {
                             return std::pair<char32_t, char32_t>{c.first, c.second} < p;
                         });
    if (found != end && found->first == first && found->second == second) return found->composite;
    return 0;
}

}  // namespace

std::u32string nfd(std::u32string_view text) {
    std::u32string d;
    d.reserve(text.size() * 2);
    for (const char32_t cp : text) decompose(cp, d);

    // Each run of combining marks in the order of their classes, equal classes
    // keeping their order.
    for (std::size_t i = 0; i < d.size();) {
        if (combining_class(d[i]) == 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < d.size() && combining_class(d[j]) != 0) ++j;
        std::stable_sort(
            d.begin() + static_cast<std::ptrdiff_t>(i), d.begin() + static_cast<std::ptrdiff_t>(j),
            [](char32_t a, char32_t b) { return combining_class(a) < combining_class(b); });
        i = j;
    }
    return d;
}

std::u32string nfc(std::u32string_view text) {
    const std::u32string d = nfd(text);

    // A mark joins the last starter unless something between them blocks it:
    // a starter, or a mark of the same or a higher class.
    std::u32string out;
    out.reserve(d.size());
    std::size_t starter = std::u32string::npos;
    int last_class = 0;
    for (const char32_t cp : d) {
        const int cls = combining_class(cp);
        if (starter != std::u32string::npos) {
            const bool adjacent = out.size() == starter + 1;
            if (adjacent || (last_class != 0 && last_class < cls)) {
                if (const char32_t composite = compose(out[starter], cp)) {
                    out[starter] = composite;
                    continue;
                }
            }
        }
        if (cls == 0) starter = out.size();
        last_class = cls;
        out.push_back(cp);
    }
    return out;
}

std::string to_nfc(std::string_view text) { return encode_utf8(nfc(decode_utf8(text))); }

// ---------------------------------------------------------------------------
// [SECTION] CLASSES OF CHARACTERS
// ---------------------------------------------------------------------------

namespace {

bool in_runs(char32_t cp, const unicode::CodePointRun* runs, std::size_t count) {
    const auto* end = runs + count;
    const auto* run = std::upper_bound(
        runs, end, cp, [](char32_t c, const unicode::CodePointRun& r) { return c < r.first; });
    return run != runs && cp <= (run - 1)->last;
}

}  // namespace

bool is_space_separator(char32_t cp) {
    return cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
           cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

bool is_white_space(char32_t cp) {
    return is_space_separator(cp) || (cp >= 0x09 && cp <= 0x0D) || cp == 0x85 || cp == 0x2028 ||
           cp == 0x2029;
}

bool is_mark(char32_t cp) { return in_runs(cp, unicode::MARKS, unicode::MARKS_COUNT); }

bool is_default_ignorable(char32_t cp) {
    return in_runs(cp, unicode::DEFAULT_IGNORABLES, unicode::DEFAULT_IGNORABLES_COUNT);
}

}  // namespace tirrow
