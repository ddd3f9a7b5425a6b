// person_name: a person's name in one form, and when two names are one
// person's. The game's players and the report over a folder tree both ask
// here, so they always agree on who is one person.
//
//  [X] normalize_name: white space trimmed at both ends, each run of spaces
//      inside made one plain space, Unicode NFC
//  [X] name_key: a name without what does not tell names apart (characters
//      that draw nothing, fillers, the kind and number of spaces, a space
//      between two Hangul syllables, the case of the Latin letters A to Z, with or without marks);
//      same_name compares keys
//  [X] shows_something: whether a name has a character that can be seen
//  [X] spelled_out: a name with its invisible characters written as codes,
//      so that two names that look alike can be told apart on paper
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tirrow {

// Trims Unicode white space at both ends, makes each run of spaces inside
// (of any width, no-break ones too) one U+0020, and converts to NFC. Bytes
// that are not UTF-8 become U+FFFD. Tabs and line ends inside are kept, for
// the name's check to refuse.
std::string normalize_name(std::string_view typed);

// Each run of characters that `in_run` takes made one U+0020, and those at
// both ends dropped.
std::u32string single_spaced(std::u32string_view text, bool (*in_run)(char32_t));

// Code points in UTF-8 text.
std::size_t name_length(std::string_view text);

// Whether a character draws nothing wherever it stands: the default-ignorable
// ones (joiners, variation selectors, the soft hyphen, the Hangul fillers)
// and the Braille blank.
bool draws_nothing(char32_t cp);

// What tells one name from another: the name without the characters that
// draw nothing, its white space as single spaces between words (none between
// two Hangul syllables, since a Korean name is written without), the letters
// A to Z small (marks and all: "À" is "à"), in NFC. Two names with one key
// look alike, and are one person's.
std::string name_key(std::string_view name);

bool same_name(std::string_view a, std::string_view b);

// Whether a name has a character that can be seen: one that is not white
// space, a control, a combining mark or a character that draws nothing.
bool shows_something(std::string_view name);

// The name with every character that draws nothing, and every control,
// written as "[U+200D]".
std::string spelled_out(std::string_view name);

}  // namespace tirrow
