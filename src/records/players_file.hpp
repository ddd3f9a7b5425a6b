// players_file: players.tsv, the order players last played in, their colour
// numbers and the player last chosen, read and written as text (a byte-order
// mark passed over), and a file far larger than any real one set aside unread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player_names.hpp"
#include "sessions_file.hpp"

namespace tirrow {

// ---------------------------------------------------------------------------
// The players file
// ---------------------------------------------------------------------------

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

}  // namespace tirrow
