// players: who plays on this copy, each with a folder of their own records.
//
//  [X] names in one form and compared by their keys (person_name), the same
//      on every system and in the report
//  [X] name_problem: why a name cannot be a player's (empty, nothing to see,
//      too long, a character or a name that some file system cannot hold, a
//      name that looks like one already taken) as a reason the engine's
//      language puts in words, or nothing
//  [X] initial_of: the first syllable (or letter with its marks) of a name
//  [X] a colour number of its own per player, kept across renames, and the
//      palette it picks from
//  [X] players.tsv read and written as text (a byte-order mark passed over),
//      and a file far larger than any real one set aside unread
//  [X] PlayerBook: the players of a sessions folder, most recently played
//      first, the player last chosen on this device, adding, renaming and
//      choosing; nothing here deletes a player or a record
//  [X] a rename cut short by a crash, finished or undone at the next start
//  [X] recover_open_games_of_everyone: the games that an earlier run left
//      open, in the sessions folder and in every player's folder
//
// The layout, as a caregiver sees it in the sessions folder:
//   <game>_sessions.csv        the games played "이름 없이" (as before players)
//   <name>/<game>_sessions.csv a player's games, the same columns and bytes
//   players.tsv                the order last played, the colour numbers and
//                              the player last chosen; rebuilt from the
//                              folders when missing or damaged
// Every folder in the sessions folder whose name could be a player's is a
// player, so a folder copied in by hand is one and a lost players.tsv loses
// nobody. Folders whose names have one key (one "Bada", one "bada", as a
// Linux disk or a copy may hold) are one player: new games go to one of them,
// and the open games and the report come from all of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "person_name.hpp"
#include "unicode_text.hpp"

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

struct Player;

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

// ---------------------------------------------------------------------------
// Players
// ---------------------------------------------------------------------------

struct Player {
    std::string name;  // NFC, as shown
    int color = 0;     // the smallest number no other player had when it was given
    friend bool operator==(const Player&, const Player&) = default;
};

// What add or rename did: the player's name as stored, or why nothing was done.
struct PlayerChange {
    std::string name;                    // when accepted
    std::optional<NameRefusal> problem;  // why not, when refused
    bool accepted() const { return !problem.has_value(); }
};

inline constexpr std::string_view PLAYERS_FILE = "players.tsv";

// Far more than the lines of every name there can be on one device.
inline constexpr std::uintmax_t MAX_PLAYERS_FILE_SIZE = 1024 * 1024;

// A renamed player's folder passes through this hidden name, followed by the
// new name, when only the capitals or what draws nothing change.
inline constexpr std::string_view RENAMING_PREFIX = ".renaming-";

// A rename under way: a player's folder, as named on the disk, and the name it
// is given. Written to the players file before the folder moves and gone
// once the file names the player anew, so a rename cut short is finished or
// undone at the next start.
struct FolderRename {
    std::string from;
    std::string to;
    friend bool operator==(const FolderRename&, const FolderRename&) = default;
};

// What the players file says: the player chosen last on this device (nothing:
// "이름 없이") and the players, most recently played first, with their colour
// numbers (-1 where the number cannot be read). Names are normalized, not
// checked: the folders decide who plays.
struct PlayersFile {
    std::optional<std::string> chosen;
    std::vector<Player> players;
    std::optional<FolderRename> renaming;
};

// Reads the text of players.tsv; a line that cannot be read is passed over,
// and text that does not begin with the file's first line (after a
// byte-order mark) says nothing.
PlayersFile parse_players_file(std::string_view text);

// The text of players.tsv, which parse_players_file reads back.
std::string players_file_text(const PlayersFile& file);

// The players file, read whole unless it is far larger than any real one:
// then it is renamed beside (players.tsv.too-large, or -2, -3, ...), so that
// nothing is lost and the next save starts afresh, and `set_aside` says so.
PlayersFile read_players_file(const std::filesystem::path& file,
                              std::optional<std::string>& set_aside);

class PlayerBook {
public:
    // Reads the players of a sessions folder (which may not exist yet). The
    // game key names the sessions file ("<game>_sessions.csv") in each folder.
    PlayerBook(std::filesystem::path sessions_dir, std::string game_key);

    // Reads the folder and the players file again. A players file over
    // MAX_PLAYERS_FILE_SIZE is not read but renamed beside it
    // (players.tsv.too-large), as a line on stderr and set_aside say. A rename
    // that a crash cut short is first finished, or undone when something now
    // holds the new name, and the players file then names the player as the
    // folder does.
    void reload();

    const std::filesystem::path& sessions_dir() const { return sessions_dir_; }
    const std::string& game_key() const { return game_key_; }

    // Most recently played (chosen) first.
    const std::vector<Player>& players() const { return players_; }
    const Player* find(std::string_view name) const;

    // The player chosen last on this device; nothing for "이름 없이" (and for a
    // copy where no player was ever chosen, or the chosen one is gone).
    const std::optional<std::string>& last_chosen() const { return last_chosen_; }

    // Makes a player of a typed name: normalized, checked, its folder made and
    // a colour given. On a refusal nothing is created.
    PlayerChange add(std::string_view typed);

    // Renames a player and its folder (the one new games go to); it keeps its
    // colour and place. Refused as add is, and when there is no such player or
    // the folder cannot move. Other folders of the player keep their names and,
    // when those are no longer the player's name, are a player again.
    PlayerChange rename(std::string_view old_name, std::string_view typed);

    // Remembers who plays now on this device (nothing: "이름 없이"); a player
    // moves to the front of the order. An unknown name is taken as nothing.
    void choose(std::optional<std::string_view> name);

    // The folder whose sessions file a player's games go to: the player's own
    // folder, or the sessions folder itself for "이름 없이" (and an unknown name).
    std::filesystem::path sessions_dir_of(std::optional<std::string_view> name) const;
    std::filesystem::path sessions_file_of(std::optional<std::string_view> name) const;

    // Every folder of a player (their names differ only in what name_key
    // passes over), the one new games go to first; nothing for an unknown name.
    std::vector<std::filesystem::path> folders_of(std::string_view name) const;
    std::vector<std::filesystem::path> sessions_files_of(std::string_view name) const;

    // What could not be written at the last change (the players file, or the
    // folder that add or rename could not make or move), with its path and
    // the reason, for the terminal; nothing when all went well. A players file
    // that cannot be written loses no player or record: the change holds in
    // this run, and the folders still say who the players are.
    const std::optional<std::string>& write_failure() const { return write_failure_; }

    // The players file that the last reload found too large, with its path,
    // its size and where it went; nothing when all was well.
    const std::optional<std::string>& set_aside() const { return set_aside_; }

private:
    void save(std::optional<FolderRename> renaming = std::nullopt);
    bool finish_cut_short_renames(const std::optional<FolderRename>& renaming);

    std::filesystem::path sessions_dir_;
    std::string game_key_;
    std::vector<Player> players_;
    // Beside players_: the names on the disk of each player's folders, the one
    // new games go to first (they may differ from the name, as in NFD).
    std::vector<std::vector<std::string>> folders_;
    std::optional<std::string> last_chosen_;
    std::optional<std::string> write_failure_;
    std::optional<std::string> set_aside_;
};

// ---------------------------------------------------------------------------
// Open games
// ---------------------------------------------------------------------------

struct RecoveryResult {
    int appended = 0;                   // rows added (games' and answers'), over every folder
    std::vector<std::string> failures;  // one line per folder that could not be written
};

// Gives a row to every game that an earlier run left open, in the sessions
// folder ("이름 없이") and in every player's folder. A folder that fails does
// not keep the others from being recovered.
RecoveryResult recover_open_games_of_everyone(const PlayerBook& book);

}  // namespace tirrow
