// who_plays: the book of players and whoever plays now, the players' screen
// and the name field, and their commands.
//
// [SECTION] WHO PLAYS
// [SECTION] THE PLAYERS' SCREEN
// [SECTION] THE NAME FIELD
#include "who_plays.hpp"

#include <algorithm>
#include <iostream>
#include <utility>

#include <SDL.h>

namespace tirrow {

// ---------------------------------------------------------------------------
// [SECTION] WHO PLAYS
// ---------------------------------------------------------------------------

WhoPlays::WhoPlays(const std::filesystem::path& sessions_folder, std::string game_key)
    : book_(sessions_folder, std::move(game_key)), current_(book_.last_chosen()) {
    // The class declares book_ before current_, so the book is built by the time last_chosen is
    // asked; swapping the two members would break that. Problems in reading are reported and do
    // not stop the construction.
    for (const std::string& problem : book_.read_problems())
        std::cerr << "tirrow: " << problem << std::endl;
}

// A failed write is only reported: the choice still holds for this run as far as the book has
// taken it.
void WhoPlays::choose(std::optional<std::string_view> name) {
    book_.choose(name);
    if (const auto& failure = book_.write_failure()) {
        std::cerr << "tirrow: " << *failure << std::endl;
    }
    // Read back from the book, not taken from the argument, so that current_ and the book agree
    // whatever the book made of the name.
    current_ = book_.last_chosen();
}

// ---------------------------------------------------------------------------
// [SECTION] THE PLAYERS' SCREEN
// ---------------------------------------------------------------------------

void WhoPlays::open_list(int visible_rows) {
    // Forgets the scroll and focus of the last visit. With 5 players and nobody chosen the focus
    // goes to 6, the second button; otherwise it stays on player 0.
    list_ = List{};
    // The one who plays now is first in the list; "이름 없이" is the last button.
    if (!current_) list_.focus = _count() + 1;
    _keep_player_in_view(visible_rows);
}

// Keeps the book's order, so that an index in the view, in the focus and in a command's value
// means the same player.
PlayersView WhoPlays::players_view() const {
    PlayersView players;
    for (const Player& player : book_.players()) {
        const PlayerColor c = player_color(player.color);
        players.players.push_back(
            PlayerButtonView{player.name, initial_of(player.name), Color{c.r, c.g, c.b}});
    }
    players.first_row = list_.first_row;
    players.focus = list_.focus;
    players.rename_focus = list_.rename_focus;
    return players;
}

// Every change of focus by key ends here. It scrolls no further than needed: with 10 players, 4
// rows and first_row 0, a focus of 6 makes first_row 3, showing players 3 to 6. A focus on a
// button leaves the scroll alone, apart from the last clamp.
void WhoPlays::_keep_player_in_view(int rows) {
    const int count = _count();
    list_.focus = std::clamp(list_.focus, 0, count + 2);
    // The buttons have no rename part, so moving down onto them drops it; between players, up and
    // down keep it.
    if (list_.focus >= count) list_.rename_focus = false;
    if (list_.focus < count) {
        if (list_.focus < list_.first_row) list_.first_row = list_.focus;
        if (list_.focus >= list_.first_row + rows) list_.first_row = list_.focus - rows + 1;
    }
    // With fewer players than rows count - rows is negative, and std::clamp needs an upper bound
    // not below the lower one, hence the inner max.
    list_.first_row = std::clamp(list_.first_row, 0, std::max(0, count - rows));
}

// The state on entry picks the handler, and that handler may then change it, so one command is
// acted on by one screen only.
bool WhoPlays::apply(const PlayerCommand& command, GameState& state, int visible_rows,
                     PlayerChanges& changes) {
    switch (state) {
        case GameState::players: return _apply_list(command, state, visible_rows, changes);
        case GameState::name_entry: return _apply_name_field(command, state, changes);
        default: return false;
    }
}

bool WhoPlays::_apply_list(const PlayerCommand& command, GameState& state, int rows,
                           PlayerChanges& changes) {
    using K = PlayerCommand::Kind;
    const int count = _count();
    switch (command.kind) {
        case K::leave: state = GameState::menu; return true;
        case K::choose_player: {
            const std::vector<Player>& players = book_.players();
            // Too large an index is refused, but a negative one is a valid choice here: it means
            // playing without a name.
            if (command.value >= count) return false;
            if (command.value < 0) {
                changes.choose_player(std::nullopt);
            } else {
                changes.choose_player(players[static_cast<std::size_t>(command.value)].name);
            }
            state = GameState::menu;
            return true;
        }
        case K::add_player: _open_name_field(std::nullopt, state); return true;
        case K::rename_player:
            // Here a negative index names nobody and is refused, unlike in choose_player.
            if (command.value < 0 || command.value >= count) return false;
            _open_name_field(book_.players()[static_cast<std::size_t>(command.value)].name, state);
            return true;
        case K::pick_focused: _pick_focused(state, changes); return true;
        case K::move_focus:
            // The focus moves first and the scroll follows it; the other way round the row just
            // reached could be out of view.
            if (!_move_focus(command.value, rows)) return false;
            _keep_player_in_view(rows);
            return true;
        case K::scroll_page:  // Page Up and Page Down move a screenful of players
            // Without players the upper bound below would be -1, which std::clamp does not allow.
            if (count == 0) return false;
            // A focus on a button counts as the last player before the page is added. With 10
            // players and 4 rows, a value of -1 from focus 11 gives 9 - 4 = 5.
            list_.focus =
                std::clamp(std::min(list_.focus, count - 1) + command.value * rows, 0, count - 1);
            _keep_player_in_view(rows);
            return true;
        case K::scroll_top:
            list_.focus = 0;
            _keep_player_in_view(rows);
            return true;
        case K::scroll_end:
            // In an empty list this is 0, which is then the add button.
            list_.focus = count > 0 ? count - 1 : count;
            _keep_player_in_view(rows);
            return true;
        case K::scroll_players:
            // The sum is made in long long so that a huge value cannot overflow int before the
            // clamp. Only the rows move: the focus may go out of view, and the next arrow key
            // brings it back.
            list_.first_row = static_cast<int>(
                std::clamp<long long>(static_cast<long long>(list_.first_row) + command.value, 0,
                                      std::max(0, count - rows)));
            return true;
        case K::drag_players:
            // The value is the first row itself, not a distance as in scroll_players.
            list_.first_row = std::clamp(command.value, 0, std::max(0, count - rows));
            return true;
        default: return false;
    }
}

// Reads the focus as the screen draws it: below count a player, then add, no name and back.
void WhoPlays::_pick_focused(GameState& state, PlayerChanges& changes) {
    const int count = _count();
    if (list_.focus < count) {
        const std::string& name = book_.players()[static_cast<std::size_t>(list_.focus)].name;
        if (list_.rename_focus) {
            _open_name_field(name, state);
        } else {
            changes.choose_player(name);
            state = GameState::menu;
        }
    } else if (list_.focus == count) {
        _open_name_field(std::nullopt, state);
    } else if (list_.focus == count + 1) {
        changes.choose_player(std::nullopt);
        state = GameState::menu;
    } else {
        state = GameState::menu;  // "돌아가기": nobody chosen
    }
}

bool WhoPlays::_move_focus(int key, int rows) {
    const int count = _count();
    switch (key) {
        case SDLK_UP:
            if (list_.focus >= count) {
                // Up from a button goes to the lowest player in view: with 10 players, 4 rows and
                // first_row 2, that is min(9, 5) = 5. With no players the focus stays, and the key
                // still counts as used.
                if (count > 0) list_.focus = std::min(count - 1, list_.first_row + rows - 1);
            } else if (list_.focus > 0) {
                --list_.focus;
            }
            return true;
        case SDLK_DOWN:
            // From the last player this reaches count, the add button; on the buttons it does
            // nothing.
            if (list_.focus < count) ++list_.focus;
            return true;
        // Along the row of buttons below the list, or to a player's "이름 고치기" and back.
        case SDLK_LEFT:
            if (list_.focus > count) --list_.focus;
            list_.rename_focus = false;
            return true;
        case SDLK_RIGHT:
            // Only one of these two steps can apply, since the first leaves the focus above count.
            if (list_.focus >= count && list_.focus < count + 2) ++list_.focus;
            if (list_.focus < count) list_.rename_focus = true;
            return true;
        default: return false;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] THE NAME FIELD
// ---------------------------------------------------------------------------

NameEntryView WhoPlays::name_entry_view() const {
    return NameEntryView{field_.renaming.has_value(), field_.typed, field_.composing,
                         field_.problem, field_.entry_focus};
}

// Renaming starts from the old name, a new player from an empty field. Everything left from the
// last use is replaced here, because leaving the field clears only the syllable being composed.
void WhoPlays::_open_name_field(std::optional<std::string> renaming, GameState& state) {
    field_.renaming = std::move(renaming);
    field_.typed = field_.renaming.value_or("");
    field_.composing.clear();
    field_.problem.clear();
    field_.entry_focus = 0;
    state = GameState::name_entry;
}

void WhoPlays::_leave_name_field(GameState to, GameState& state) {
    field_.composing.clear();
    state = to;
}

namespace {

// The text without its last character (a whole UTF-8 sequence).
void erase_last_character(std::string& text) {
    if (text.empty()) return;
    // Bytes of the form 10xxxxxx continue a character, so the walk goes back to its first byte. In
    // "a가", 4 bytes long, it goes from 3 to 1 and leaves "a".
    std::size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    text.erase(at);
}

// A name field holds a name and a little more: enough to see a slip, never
// an endless paste.
constexpr std::size_t NAME_FIELD_BYTES = 4 * (MAX_NAME_LENGTH + 20);

}  // namespace

bool WhoPlays::_apply_name_field(const PlayerCommand& command, GameState& state,
                                 PlayerChanges& changes) {
    using K = PlayerCommand::Kind;
    switch (command.kind) {
        case K::type_text:
            // Text that does not fit is left out whole, never cut, so no character is split. The
            // limit counts bytes, not characters.
            if (field_.typed.size() + command.text.size() <= NAME_FIELD_BYTES)
                field_.typed += command.text;
            // Typed text takes the place of the syllable being composed; left there, it would show
            // twice.
            field_.composing.clear();
            return true;
        // Replaces the earlier composition, as each command carries all of it.
        case K::compose_text: field_.composing = command.text; return true;
        case K::erase_text:
            // While a syllable is being composed the erase key is the input method's, and the
            // typed text must not lose a character to it.
            if (field_.composing.empty()) erase_last_character(field_.typed);
            return true;
        case K::move_focus:
            if (command.value != SDLK_LEFT && command.value != SDLK_RIGHT) return false;
            field_.entry_focus = command.value == SDLK_RIGHT ? 1 : 0;
            return true;
        case K::leave: _leave_name_field(GameState::players, state); return true;
        case K::confirm_name: {
            // Confirming with the focus on cancel leaves without a change.
            if (field_.entry_focus == 1) {
                _leave_name_field(GameState::players, state);
                return true;
            }
            // A syllable still being composed belongs to the name: "바" typed and "다" composing
            // give "바다".
            const std::string name = field_.typed + field_.composing;
            const PlayerChangeText change = field_.renaming
                                                ? changes.rename_player(*field_.renaming, name)
                                                : changes.add_player(name);
            // A refusal keeps the field open with its text, to be corrected. The problem stays on
            // screen until the next confirmation or until the field is opened anew.
            if (!change.accepted()) {
                field_.problem = *change.problem;
                return true;
            }
            // A new player plays at once; a renamed one is shown in the list again.
            if (field_.renaming) {
                _leave_name_field(GameState::players, state);
            } else {
                list_.focus = 0;
                list_.first_row = 0;
                _leave_name_field(GameState::menu, state);
            }
            return true;
        }
        default: return false;
    }
}

}  // namespace tirrow
