// engine_commands: what the player asks of the game, and the input table.
//
//  [X] PlayerCommand: one command whichever way it was asked (keys, presses,
//      the wheel, the host page's buttons); apply is the one place acting on it
//  [X] InputStamp: how an input event asked a command, and when it happened
//  [X] PressTarget: a part of the screen and what a press on it asks
//  [X] command_for_key, command_for_press, command_for_wheel and
//      command_for_page_action: plain functions of the state and the input
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <SDL.h>

#include "constants.hpp"
#include "senior_helpers.hpp"

namespace tirrow {

// How the player asked a command, and when: the input event's own time on the
// engine's input clock (InputClock), in milliseconds.
enum class InputKind { keys, mouse, touch };
struct InputStamp {
    InputKind kind = InputKind::keys;
    std::uint64_t at_ms = 0;
    friend bool operator==(const InputStamp&, const InputStamp&) = default;
};
// "keys", "mouse", "touch", as the answers file writes them.
std::string_view input_kind_name(InputKind kind);

// What the player asks of the game, whichever way they asked. The desktop's
// keys, presses and wheel and the host page's buttons are each translated into
// a command, and MultiSelectGame::apply is the one place that acts on it.
struct PlayerCommand {
    enum class Kind {
        start_game,  // a new game from the title screen
        open_guide,
        pick,          // the cell numbered `value`
        pick_focused,  // the cell the focus ring is on
        move_focus,    // toward the arrow key in `value`
        next_level,
        leave,         // back to the title screen; a game under way is stopped
        scroll_guide,  // by `value` lines
        scroll_page,   // the guide or the list, by `value` screenfuls
        scroll_top,
        scroll_end,
        open_players,    // the screen of players, from the title screen
        choose_player,   // the player numbered `value` in the list; -1: no name
        add_player,      // the name field, for a new player
        rename_player,   // the name field, for the player numbered `value`
        scroll_players,  // the list, by `value` rows
        drag_players,    // the list, with the row numbered `value` first (held to the list)
        type_text,       // `text` written into the name field
        compose_text,    // `text` being composed by the input method
        erase_text,      // the last character of the name field
        confirm_name,
        // Who plays, as the host page asks it by name, whatever the screen;
        // each is refused while a game is under way.
        choose_named,  // the player named `text`; empty: no name
        add_named,     // a new player of the typed name `text`, who then plays
        rename_named,  // the player `name` to the typed name `text`
        quit,          // the window closed: a game under way is stopped
    };
    PlayerCommand(Kind what, int number = 0, std::string written = {}, std::string named = {})
        : kind(what), value(number), text(std::move(written)), name(std::move(named)) {}
    Kind kind;
    int value = 0;
    std::string text;
    std::string name;
    // Set for the commands read from input events; a pick times its answer by it.
    std::optional<InputStamp> stamp;
    friend bool operator==(const PlayerCommand&, const PlayerCommand&) = default;
};

// A part of the screen that a press asks something of.
struct PressTarget {
    Rect rect;
    PlayerCommand command;
};

// The desktop's input table: what a key, a press at a logical point or a turn
// of the wheel asks for in a state, if anything. A press asks what the first
// target under it asks, else what a press anywhere on that screen asks.
std::optional<PlayerCommand> command_for_key(GameState state, SDL_Keycode key);
std::optional<PlayerCommand> command_for_press(GameState state,
                                               const std::vector<PressTarget>& targets, int x,
                                               int y);
std::optional<PlayerCommand> command_for_wheel(GameState state, int wheel_y);
// The host page's buttons: an action acts only in the state whose screen shows
// its button ("start", "guide", "next", "menu").
std::optional<PlayerCommand> command_for_page_action(GameState state, std::string_view action);

}  // namespace tirrow
