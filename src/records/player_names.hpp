// player_names: what a player's name may be, its initial, and the colours
// players are drawn in.
//
//  [X] name_problem: why a name cannot be a player's (empty, nothing to see,
//      too long, a character or a name that some file system cannot hold, a
//      name that looks like one already taken) as a reason the engine's
//      language puts in words, or nothing
//  [X] initial_of: the first syllable (or letter with its marks) of a name
//  [X] a colour number of its own per player, kept across renames, and the
//      palette it picks from
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tirrow {

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

inline constexpr std::size_t MAX_NAME_LENGTH = 20;  // characters (code points after NFC)

// The words for playing without a name: the players screen offers it, the
// report titles those games with it, and no player can be named so (typed
// with its space or without).
inline constexpr std::string_view NO_NAME_LABEL = "이름 없이";
inline constexpr std::string_view NO_NAME_LABEL_UNSPACED = "이름없이";

struct Player {
    std::string name;  // NFC, as shown
    int color = 0;     // the smallest number no other player had when it was given
    friend bool operator==(const Player&, const Player&) = default;
};

// Why a name cannot be a player's, or why adding or renaming one did nothing.
// Each has its line in the engine's language; these files hold no words.
enum class NameProblem {
    empty,
    invisible_character,    // a line end, a tab, or another that hides a gap or turns text
    unreadable_character,   // bytes that were not UTF-8
    too_long,               // more than MAX_NAME_LENGTH characters
    forbidden_character,    // one that some file system keeps out of a folder's name
    nothing_visible,        // only spaces, marks or characters that draw nothing
    leading_dot,            // a hidden folder's name
    trailing_dot_or_space,  // Windows drops them from a folder's name
    device_name,            // CON, NUL, COM1 and the like, which Windows keeps for itself
    unnamed_words,          // the words under which the players screen offers no name
    folder_file_name,       // a file the sessions folder holds beside the players
    taken,                  // looks like a player's name (the same name_key)
    // Adding or renaming, beyond the name itself:
    folder_taken,      // something of that name is in the sessions folder already
    folder_not_made,   // the new player's folder could not be made
    no_such_player,    // renaming a player the book does not have
    folder_not_moved,  // the renamed player's folder could not move
};

// A refusal with what its line names.
struct NameRefusal {
    NameRefusal(NameProblem why, std::string named = {}, std::size_t characters = 0)
        : reason(why), shown(std::move(named)), length(characters) {}

    NameProblem reason;
    std::string shown;       // forbidden_character: the character; taken: the player's name
    std::size_t length = 0;  // too_long: the characters the name has
    friend bool operator==(const NameRefusal&, const NameRefusal&) = default;
};

// The reason as its enumerator's name, with what it names: "too_long 21",
// for test messages and the terminal.
std::ostream& operator<<(std::ostream& out, const NameRefusal& refusal);

// Why `normalized` (the result of normalize_name) cannot be a player's name,
// or nothing when it can. A name that looks like a player's (the same
// name_key) is taken. `renaming` is the player being renamed, whose own name
// does not count as taken.
std::optional<NameRefusal> name_problem(std::string_view normalized,
                                        const std::vector<Player>& players,
                                        std::optional<std::string_view> renaming = {});

// The first character of a name: its first Hangul syllable, or its first code
// point with the combining marks that follow it. Empty for an empty name.
std::string initial_of(std::string_view name);

// ---------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------

// A player's colour, drawn behind the initial with white text on it; every
// one gives white text at least 7:1.
struct PlayerColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::string hex() const;  // "#rrggbb"
    friend bool operator==(const PlayerColor&, const PlayerColor&) = default;
};

inline constexpr std::array<PlayerColor, 8> PLAYER_PALETTE = {{
    {0x1A, 0x4F, 0x9C},  // blue
    {0xA3, 0x1F, 0x1F},  // red
    {0x1C, 0x60, 0x30},  // green
    {0x6B, 0x2C, 0x91},  // purple
    {0x80, 0x45, 0x00},  // brown
    {0x00, 0x5F, 0x6B},  // teal
    {0xA0, 0x1B, 0x5E},  // raspberry
    {0x3D, 0x4A, 0x57},  // slate
}};

// The colour of a colour number; numbers past the palette come round again
// (the initial and the name still tell the players apart).
PlayerColor player_color(int color_number);

}  // namespace tirrow
