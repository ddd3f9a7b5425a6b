// who_plays: who plays, as a class the engine owns.
//
//  [X] the book of players over the sessions folder, and whoever plays now
//  [X] the players' screen: the list scrolled, the focus over the players and
//      the three buttons below them, a player's "이름 고치기"
//  [X] the name field: typed text, the syllable being composed, the line that
//      says why a name was refused
//  [X] the commands of those two screens, through apply, and their views
//
// Choosing, adding and renaming change the engine's session too (its logger
// follows the player), so the screens ask the engine for them (PlayerChanges).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "constants.hpp"
#include "engine_commands.hpp"
#include "players.hpp"
#include "ui.hpp"

namespace tirrow {

// What adding or renaming a player did, as the player is told it: the name as
// stored, or the line that says why nothing was done.
struct PlayerChangeText {
    std::string name;                    // when accepted
    std::optional<std::string> problem;  // when refused
    bool accepted() const { return !problem.has_value(); }
};

// Who plays as the engine changes it: a game under way keeps whoever plays,
// and the game's records follow the one chosen.
class PlayerChanges {
public:
    // Chooses who plays (nothing: "이름 없이"); false for an unknown name or a
    // game under way.
    virtual bool choose_player(std::optional<std::string_view> name) = 0;
    // Adds a player of a typed name and chooses them; or why not.
    virtual PlayerChangeText add_player(std::string_view typed) = 0;
    virtual PlayerChangeText rename_player(std::string_view old_name, std::string_view typed) = 0;

protected:
    ~PlayerChanges() = default;
};

class WhoPlays {
public:
    // Who played last on this device plays again.
    WhoPlays(const std::filesystem::path& sessions_folder, std::string game_key);

    // The players' list on screen.
    struct List {
        int first_row = 0;  // scrolled
        int focus = 0;      // over the players, then the three buttons
        bool rename_focus = false;
    };
    // The name field: for a new player, or renaming one.
    struct NameField {
        std::optional<std::string> renaming;
        std::string typed;
        std::string composing;
        std::string problem;
        int entry_focus = 0;
    };

    PlayerBook& book() { return book_; }
    const PlayerBook& book() const { return book_; }
    // Nothing: "이름 없이".
    const std::optional<std::string>& current() const { return current_; }
    const List& list() const { return list_; }
    const NameField& name_field() const { return field_; }

    // The book's choice, kept; a players file that could not be written is said on stderr.
    void choose(std::optional<std::string_view> name);
    // Plays without a name for a moment, the book unchanged (while a folder is renamed).
    void set_current_aside() { current_.reset(); }

    // The players' screen as it opens: the one who plays now first in the
    // list, or "이름 없이" focused.
    void open_list(int visible_rows);
    // Acts on a command of the players' screen or the name field, the state
    // `state` names; false when it has no use for it. The state changes to
    // the screen the command leads to.
    bool apply(const PlayerCommand& command, GameState& state, int visible_rows,
               PlayerChanges& changes);

    PlayersView players_view() const;
    NameEntryView name_entry_view() const;

private:
    bool _apply_list(const PlayerCommand& command, GameState& state, int visible_rows,
                     PlayerChanges& changes);
    bool _apply_name_field(const PlayerCommand& command, GameState& state, PlayerChanges& changes);
    // Space or Enter on the focused player or button.
    void _pick_focused(GameState& state, PlayerChanges& changes);
    // The arrows over the list and the buttons below it; false for another key.
    bool _move_focus(int key, int visible_rows);
    void _keep_player_in_view(int visible_rows);
    void _open_name_field(std::optional<std::string> renaming, GameState& state);
    void _leave_name_field(GameState to, GameState& state);
    int _count() const { return static_cast<int>(book_.players().size()); }

    PlayerBook book_;
    std::optional<std::string> current_;
    List list_;
    NameField field_;
};

}  // namespace tirrow
