// player_names: what a player's name may be, its initial, and the colours
// players are drawn in.
//
// [SECTION] NAMES
// [SECTION] COLOURS
#include "player_names.hpp"

#include <algorithm>
#include <ostream>

#include "json_text.hpp"
#include "person_name.hpp"
#include "sessions_file.hpp"
#include "unicode_text.hpp"

namespace tirrow {

// ---------------------------------------------------------------------------
// [SECTION] NAMES
// ---------------------------------------------------------------------------

namespace {

constexpr std::u32string_view FORBIDDEN = U"/\\:*?\"<>|";

// Control characters, line ends, and the invisible characters that no name
// needs and that would hide a gap or turn a name around on screen (zero-width
// space, word joiner, invisible operators, byte order mark, the marks and
// overrides of text direction). The joiners, variation selectors and tags
// that some scripts and emoji need are kept: name_key passes over them.
bool is_invisible(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200B ||
           cp == 0x200E || cp == 0x200F || cp == 0x2028 || cp == 0x2029 ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) ||
           (cp >= 0x2066 && cp <= 0x206F) || cp == 0xFEFF;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Device names that Windows gives no file, with or without an extension; the
// part before the first dot decides, its trailing spaces aside.
bool is_windows_device_name(std::string_view name) {
    std::string base = ascii_upper(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    static constexpr std::string_view FIXED[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(std::begin(FIXED), std::end(FIXED), base) != std::end(FIXED)) return true;
    if (base.size() < 4 || (base.substr(0, 3) != "COM" && base.substr(0, 3) != "LPT")) return false;
    const std::string_view number = std::string_view(base).substr(3);
    // A digit, or superscript one, two or three (which Windows also reserves).
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

// Files the sessions folder holds besides the players' folders.
bool is_folder_file_name(std::string_view name) {
    const std::string upper = ascii_upper(name);
    const std::string players = ascii_upper(PLAYERS_FILE);
    // players.tsv.tmp while it is written, players.tsv.too-large once set aside.
    return upper.starts_with(players) || upper == "REPORT.HTML" ||
           upper.ends_with(ascii_upper(SESSIONS_FILE_SUFFIX));
}

}  // namespace

std::optional<NameRefusal> name_problem(std::string_view normalized,
                                        const std::vector<Player>& players,
                                        std::optional<std::string_view> renaming) {
    using P = NameProblem;
    const std::u32string text = decode_utf8(normalized);
    if (text.empty()) return NameRefusal{P::empty};
    if (std::any_of(text.begin(), text.end(), is_invisible))
        return NameRefusal{P::invisible_character};
    if (text.find(REPLACEMENT_CHARACTER) != std::u32string::npos)
        return NameRefusal{P::unreadable_character};
    if (text.size() > MAX_NAME_LENGTH) return NameRefusal{P::too_long, {}, text.size()};
    for (const char32_t cp : text) {
        if (FORBIDDEN.find(cp) != std::u32string_view::npos)
            return NameRefusal{P::forbidden_character, encode_utf8(std::u32string(1, cp))};
    }
    if (!shows_something(normalized)) return NameRefusal{P::nothing_visible};
    if (text.front() == U'.') return NameRefusal{P::leading_dot};
    if (text.back() == U'.' || is_white_space(text.back()))
        return NameRefusal{P::trailing_dot_or_space};
    if (is_windows_device_name(normalized)) return NameRefusal{P::device_name};
    // The players screen offers playing without a name under these words.
    if (same_name(normalized, NO_NAME_LABEL) || same_name(normalized, NO_NAME_LABEL_UNSPACED))
        return NameRefusal{P::unnamed_words};
    if (is_folder_file_name(normalized)) return NameRefusal{P::folder_file_name};
    for (const Player& player : players) {
        if (renaming && player.name == *renaming) continue;
        if (same_name(player.name, normalized)) return NameRefusal{P::taken, player.name};
    }
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const NameRefusal& refusal) {
    static constexpr std::string_view NAMES[] = {
        "empty",
        "invisible_character",
        "unreadable_character",
        "too_long",
        "forbidden_character",
        "nothing_visible",
        "leading_dot",
        "trailing_dot_or_space",
        "device_name",
        "unnamed_words",
        "folder_file_name",
        "taken",
        "folder_taken",
        "folder_not_made",
        "no_such_player",
        "folder_not_moved",
    };
    static_assert(std::size(NAMES) == static_cast<std::size_t>(NameProblem::folder_not_moved) + 1);
    out << NAMES[static_cast<std::size_t>(refusal.reason)];
    if (!refusal.shown.empty()) out << ' ' << refusal.shown;
    if (refusal.length > 0) out << ' ' << refusal.length;
    return out;
}

std::string initial_of(std::string_view name) {
    const std::u32string text = decode_utf8(name);
    if (text.empty()) return {};
    std::size_t end = 1;
    const auto is_vowel_jamo = [](char32_t c) {
        return (c >= 0x1160 && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6);
    };
    const auto is_final_jamo = [](char32_t c) {
        return (c >= 0x11A8 && c <= 0x11FF) || (c >= 0xD7CB && c <= 0xD7FB);
    };
    const char32_t first = text[0];
    if ((first >= 0x1100 && first <= 0x115F) || (first >= 0xA960 && first <= 0xA97C)) {
        // A syllable that NFC has no single character for stays in its jamo.
        while (end < text.size() && is_vowel_jamo(text[end])) ++end;
        while (end < text.size() && is_final_jamo(text[end])) ++end;
    }
    const auto joins = [](char32_t c) {
        return combining_class(c) != 0 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D;
    };
    while (end < text.size() && joins(text[end])) ++end;
    return encode_utf8(std::u32string_view(text).substr(0, end));
}

// ---------------------------------------------------------------------------
// [SECTION] COLOURS
// ---------------------------------------------------------------------------

std::string PlayerColor::hex() const { return hex_color(r, g, b); }

PlayerColor player_color(int color_number) {
    const int size = static_cast<int>(PLAYER_PALETTE.size());
    return PLAYER_PALETTE[static_cast<std::size_t>(((color_number % size) + size) % size)];
}

}  // namespace tirrow
