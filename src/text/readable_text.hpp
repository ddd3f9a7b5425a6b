// readable_text: a file's text as UTF-8 whatever saved it. Excel on Korean
// Windows saves "CSV (쉼표로 분리)" in CP949, the Windows code page for
// Korean, so a line that is not UTF-8 is read as CP949; a file that is UTF-8
// throughout is taken as it is, without a copy.
#pragma once

#include <string>
#include <string_view>

namespace tirrow {

// Whether the text is well-formed UTF-8 (no overlong form, no surrogate,
// nothing past U+10FFFF).
bool is_utf8(std::string_view text);

// CP949 bytes as UTF-8; a byte or a pair that stands for no character becomes
// U+FFFD.
std::string cp949_to_utf8(std::string_view text);

// The text, or when some line of it is not UTF-8, the text in `storage` with
// each such line read as CP949 (the line ends as they were).
std::string_view as_utf8_lines(std::string_view text, std::string& storage);

}  // namespace tirrow
