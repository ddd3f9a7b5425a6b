// unicode_text: UTF-8 text as code points, Unicode NFC, the same on every
// system (Hangul syllables composed from their jamo arithmetically, other
// scripts from the tables in unicode_tables.cpp), and the few classes of
// characters that say whether text shows anything.
//
// A name typed on one system and a folder's name read on another may spell
// the same text differently (macOS keeps file names decomposed); NFC makes
// them one.
#pragma once

#include <string>
#include <string_view>

namespace tirrow {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Code points of UTF-8 text; a byte that does not begin a well-formed
// sequence (overlong forms and surrogates included) becomes one U+FFFD.
std::u32string decode_utf8(std::string_view text);

std::string encode_utf8(std::u32string_view text);

// A code point's canonical combining class (0 for a starter).
int combining_class(char32_t cp);

// Canonical decomposition, then canonical ordering of the combining marks.
std::u32string nfd(std::u32string_view text);

// NFD, then canonical composition.
std::u32string nfc(std::u32string_view text);

// NFC of UTF-8 text (invalid bytes become U+FFFD).
std::string to_nfc(std::string_view text);

// Unicode's White_Space: spaces of every width, tab, the line ends and the
// line and paragraph separators.
bool is_white_space(char32_t cp);

// The spaces among them (general category Zs): a gap on one line.
bool is_space_separator(char32_t cp);

// A combining mark (general categories Mn, Mc, Me), drawn on or beside the
// character before it.
bool is_mark(char32_t cp);

// Unicode's Default_Ignorable_Code_Point: joiners, variation selectors, the
// soft hyphen, marks of text direction, the Hangul fillers and the like,
// drawn as nothing unless a script or an emoji makes use of them.
bool is_default_ignorable(char32_t cp);

}  // namespace tirrow
