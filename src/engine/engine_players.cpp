// engine_players: who plays: choosing, adding and renaming players, the
// players' screen and the name field, and the session logger following the player.
//
// [SECTION] WHO PLAYS
// [SECTION] THE PLAYERS' SCREEN
// [SECTION] THE NAME FIELD
#include "multi_select_engine.hpp"

#include <algorithm>
#include <iostream>

namespace tirrow {

// ---------------------------------------------------------------------------
// [SECTION] WHO PLAYS
// ---------------------------------------------------------------------------

bool MultiSelectGame::choose_player(std::optional<std::string_view> name) {
    if (session.active()) return false;
    if (name && !people.book->find(*name)) return false;
    people.book->choose(name);
    if (const auto& failure = people.book->write_failure()) {
        std::cerr << "tirrow: " << *failure << std::endl;
    }
    people.current = people.book->last_chosen();
    _follow_player();
    return true;
}

PlayerChange MultiSelectGame::add_player(std::string_view typed) {
    if (session.active()) return PlayerChange{{}, std::string(language_manager.get_text("busy"))};
    PlayerChange change = people.book->add(typed);
    if (change.accepted()) choose_player(change.name);
    return change;
}

PlayerChange MultiSelectGame::rename_player(std::string_view old_name, std::string_view typed) {
    if (session.active()) return PlayerChange{{}, std::string(language_manager.get_text("busy"))};
    const bool was_current = people.current && same_name(*people.current, old_name);
    if (was_current) {
        // Windows renames no folder with a file open in it: the logger lets go first.
        people.current.reset();
        _follow_player();
    }
    const std::filesystem::path old_file = people.book->find(old_name)
                                               ? people.book->sessions_file_of(old_name)
                                               : std::filesystem::path();
    PlayerChange change = people.book->rename(old_name, typed);
    // Rows still waiting for the folder go with it: written to the old name,
    // they would make that folder again, a second player.
    if (change.accepted() && !old_file.empty()) {
        for (const auto& waiting : session.waiting_loggers) {
            if (waiting->file_path() == old_file)
                waiting->follow_renamed_folder(people.book->sessions_dir_of(change.name));
        }
    }
    // The logger follows the folder, and the device remembers the name it has now.
    if (was_current) choose_player(change.accepted() ? change.name : std::string(old_name));
    return change;
}

void MultiSelectGame::_follow_player() {
    const std::filesystem::path folder = people.book->sessions_dir_of(people.current);
    const std::filesystem::path file = sessions_file_in(folder, class_settings.SESSION_NAME);
    SessionLogger& logger = session.logger();
    if (logger.file_path() == file) return;
    // The player's own logger, when it still waits with their rows, plays
    // again, so that those rows come before the next game's.
    std::unique_ptr<SessionLogger> next;
    const auto own =
        std::find_if(session.waiting_loggers.begin(), session.waiting_loggers.end(),
                     [&](const auto& waiting) { return waiting->file_path() == file; });
    if (own != session.waiting_loggers.end()) {
        next = std::move(*own);
        session.waiting_loggers.erase(own);
    } else {
        next = std::make_unique<SessionLogger>(class_settings.SESSION_NAME, folder, session_clock_);
    }
    // Rows that could not be written yet belong to the last player's file:
    // their logger waits until they are.
    if (!logger.unsaved_rows().empty())
        session.waiting_loggers.push_back(std::move(session.session_logger));
    session.session_logger = std::move(next);
}

// ---------------------------------------------------------------------------
// [SECTION] THE PLAYERS' SCREEN
// ---------------------------------------------------------------------------

void MultiSelectGame::_keep_player_in_view() {
    const int count = static_cast<int>(people.book->players().size());
    const int rows = ui_renderer->players_layout().visible_rows;
    people.focus = std::clamp(people.focus, 0, count + 2);
    if (people.focus >= count) people.rename_focus = false;
    if (people.focus < count) {
        if (people.focus < people.first_row) people.first_row = people.focus;
        if (people.focus >= people.first_row + rows) people.first_row = people.focus - rows + 1;
    }
    people.first_row = std::clamp(people.first_row, 0, std::max(0, count - rows));
}

bool MultiSelectGame::_apply_players(const PlayerCommand& command) {
    using K = PlayerCommand::Kind;
    const int count = static_cast<int>(people.book->players().size());
    const int rows = ui_renderer->players_layout().visible_rows;
    switch (command.kind) {
        case K::leave: state = GameState::menu; return true;
        case K::choose_player: {
            const std::vector<Player>& players = people.book->players();
            if (command.value >= count) return false;
            if (command.value < 0) {
                choose_player(std::nullopt);
            } else {
                choose_player(players[static_cast<std::size_t>(command.value)].name);
            }
            state = GameState::menu;
            return true;
        }
        case K::add_player: _open_name_entry(std::nullopt); return true;
        case K::rename_player:
            if (command.value < 0 || command.value >= count) return false;
            _open_name_entry(people.book->players()[static_cast<std::size_t>(command.value)].name);
            return true;
        case K::pick_focused:
            if (people.focus < count) {
                const std::string& name =
                    people.book->players()[static_cast<std::size_t>(people.focus)].name;
                if (people.rename_focus) {
                    _open_name_entry(name);
                } else {
                    choose_player(name);
                    state = GameState::menu;
                }
            } else if (people.focus == count) {
                _open_name_entry(std::nullopt);
            } else if (people.focus == count + 1) {
                choose_player(std::nullopt);
                state = GameState::menu;
            } else {
                state = GameState::menu;  // "돌아가기": nobody chosen
            }
            return true;
        case K::move_focus:
            switch (command.value) {
                case SDLK_UP:
                    if (people.focus >= count) {
                        if (count > 0)
                            people.focus = std::min(count - 1, people.first_row + rows - 1);
                    } else if (people.focus > 0) {
                        --people.focus;
                    }
                    break;
                case SDLK_DOWN:
                    if (people.focus < count) ++people.focus;
                    break;
                // Along the row of buttons below the list, or to a player's "이름 고치기" and back.
                case SDLK_LEFT:
                    if (people.focus > count) --people.focus;
                    people.rename_focus = false;
                    break;
                case SDLK_RIGHT:
                    if (people.focus >= count && people.focus < count + 2) ++people.focus;
                    if (people.focus < count) people.rename_focus = true;
                    break;
                default: return false;
            }
            _keep_player_in_view();
            return true;
        case K::scroll_page:  // Page Up and Page Down move a screenful of players
            if (count == 0) return false;
            people.focus =
                std::clamp(std::min(people.focus, count - 1) + command.value * rows, 0, count - 1);
            _keep_player_in_view();
            return true;
        case K::scroll_top:
            people.focus = 0;
            _keep_player_in_view();
            return true;
        case K::scroll_end:
            people.focus = count > 0 ? count - 1 : count;
            _keep_player_in_view();
            return true;
        case K::scroll_players:
            people.first_row = static_cast<int>(
                std::clamp<long long>(static_cast<long long>(people.first_row) + command.value, 0,
                                      std::max(0, count - rows)));
            return true;
        case K::drag_players:
            people.first_row = std::clamp(command.value, 0, std::max(0, count - rows));
            return true;
        default: return false;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] THE NAME FIELD
// ---------------------------------------------------------------------------

void MultiSelectGame::_open_name_entry(std::optional<std::string> renaming) {
    people.renaming = std::move(renaming);
    people.typed = people.renaming.value_or("");
    people.composing.clear();
    people.problem.clear();
    people.entry_focus = 0;
    state = GameState::name_entry;
    _start_text_input(ui_renderer->name_entry_layout().field);
}

void MultiSelectGame::_leave_name_entry(GameState to) {
    _stop_text_input();
    people.composing.clear();
    state = to;
}

namespace {

// The text without its last character (a whole UTF-8 sequence).
void erase_last_character(std::string& text) {
    if (text.empty()) return;
    std::size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    text.erase(at);
}

// A name field holds a name and a little more: enough to see a slip, never
// an endless paste.
constexpr std::size_t NAME_FIELD_BYTES = 4 * (MAX_NAME_LENGTH + 20);

}  // namespace

bool MultiSelectGame::_apply_name_entry(const PlayerCommand& command) {
    using K = PlayerCommand::Kind;
    switch (command.kind) {
        case K::type_text:
            if (people.typed.size() + command.text.size() <= NAME_FIELD_BYTES)
                people.typed += command.text;
            people.composing.clear();
            return true;
        case K::compose_text: people.composing = command.text; return true;
        case K::erase_text:
            if (people.composing.empty()) erase_last_character(people.typed);
            return true;
        case K::move_focus:
            if (command.value != SDLK_LEFT && command.value != SDLK_RIGHT) return false;
            people.entry_focus = command.value == SDLK_RIGHT ? 1 : 0;
            return true;
        case K::leave: _leave_name_entry(GameState::players); return true;
        case K::confirm_name: {
            if (people.entry_focus == 1) {
                _leave_name_entry(GameState::players);
                return true;
            }
            const std::string name = people.typed + people.composing;
            const PlayerChange change =
                people.renaming ? rename_player(*people.renaming, name) : add_player(name);
            if (!change.accepted()) {
                people.problem = *change.problem;
                return true;
            }
            // A new player plays at once; a renamed one is shown in the list again.
            if (people.renaming) {
                _leave_name_entry(GameState::players);
            } else {
                people.focus = 0;
                people.first_row = 0;
                _leave_name_entry(GameState::menu);
            }
            return true;
        }
        default: return false;
    }
}

void MultiSelectGame::_start_text_input(const Rect& field) {
    // The input method's window goes under the field, in the window's pixels.
    int window_width = settings.SCREEN_WIDTH;
    int window_height = settings.SCREEN_HEIGHT;
    if (window) SDL_GetWindowSize(window.get(), &window_width, &window_height);
    const SDL_Rect fit =
        fit_rect(settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT, window_width, window_height);
    if (fit.w > 0 && fit.h > 0) {
        SDL_Rect place{fit.x + field.x * fit.w / settings.SCREEN_WIDTH,
                       fit.y + field.y * fit.h / settings.SCREEN_HEIGHT,
                       field.width * fit.w / settings.SCREEN_WIDTH,
                       field.height * fit.h / settings.SCREEN_HEIGHT};
        SDL_SetTextInputRect(&place);
    }
    SDL_StartTextInput();
}

void MultiSelectGame::_stop_text_input() {
    if (SDL_IsTextInputActive()) SDL_StopTextInput();
}

}  // namespace tirrow
