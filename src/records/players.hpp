// players: who plays on this copy, each with a folder of their own records.
//
//  [X] names in one form and compared by their keys (person_name), the same
//      on every system and in the report
//  [X] what a name may be, its initial and the players' colours
//      (player_names.hpp)
//  [X] players.tsv read and written as text (players_file.hpp)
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
#include "player_names.hpp"
#include "players_file.hpp"
#include "unicode_text.hpp"

namespace tirrow {

// ---------------------------------------------------------------------------
// Players
// ---------------------------------------------------------------------------

// What add or rename did: the player's name as stored, or why nothing was done.
struct PlayerChange {
    std::string name;                    // when accepted
    std::optional<NameRefusal> problem;  // why not, when refused
    bool accepted() const { return !problem.has_value(); }
};

class PlayerBook {
public:
    // Reads the players of a sessions folder (which may not exist yet). The
    // game key names the sessions file ("<game>_sessions.csv") in each folder.
    PlayerBook(std::filesystem::path sessions_dir, std::string game_key);

    // Reads the folder and the players file again. A players file over
    // MAX_PLAYERS_FILE_SIZE is not read but renamed beside it
    // (players.tsv.too-large), as set_aside says. A rename that a crash cut
    // short is first finished, or undone when something now holds the new
    // name, and the players file then names the player as the folder does.
    // Returns what could not be done, as read_problems() keeps it.
    const std::vector<std::string>& reload();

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

    // What the last reading of the folder (at construction, or by reload)
    // could not do, a line each with its path and the reason, for the
    // terminal: the players file set aside, a rename cut short that could not
    // be finished. Nothing when all was well.
    const std::vector<std::string>& read_problems() const { return read_problems_; }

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
    std::vector<std::string> read_problems_;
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
