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
    if (session_.active()) return false;
    if (name && !people_.book->find(*name)) return false;
    people_.book->choose(name);
    if (const auto& failure = people_.book->write_failure()) {
        std::cerr << "tirrow: " << *failure << std::endl;
    }
    people_.current = people_.book->last_chosen();
    _follow_player();
    return true;
}

namespace {

PlayerChangeText worded(const PlayerChange& change, const LanguageManager& language) {
    if (!change.problem) return {change.name, std::nullopt};
    return {change.name, language.name_problem_text(*change.problem)};
}

}  // namespace

PlayerChangeText MultiSelectGame::add_player(std::string_view typed) {
    if (session_.active()) return {{}, language_manager.get_text("busy")};
    PlayerChange change = people_.book->add(typed);
    if (change.accepted()) choose_player(change.name);
    return worded(change, language_manager);
}

PlayerChangeText MultiSelectGame::rename_player(std::string_view old_name, std::string_view typed) {
    if (session_.active()) return {{}, language_manager.get_text("busy")};
    const bool was_current = people_.current && same_name(*people_.current, old_name);
    if (was_current) {
        // Windows renames no folder with a file open in it: the logger lets go first.
        people_.current.reset();
        _follow_player();
    }
    const std::filesystem::path old_file = people_.book->find(old_name)
                                               ? people_.book->sessions_file_of(old_name)
                                               : std::filesystem::path();
    PlayerChange change = people_.book->rename(old_name, typed);
    // Rows still waiting for the folder go with it: written to the old name,
    // they would make that folder again, a second player.
    if (change.accepted() && !old_file.empty()) {
        for (const auto& waiting : session_.waiting_loggers) {
            if (waiting->file_path() == old_file)
                waiting->follow_renamed_folder(people_.book->sessions_dir_of(change.name));
        }
    }
    // The logger follows the folder, and the device remembers the name it has now.
    if (was_current) choose_player(change.accepted() ? change.name : std::string(old_name));
    return worded(change, language_manager);
}

void MultiSelectGame::_follow_renamed_player() {
    if (!people_.current) return;
    const Player* chosen = people_.book->find(*people_.current);
    std::error_code error;
    if (!chosen ||
        std::filesystem::is_directory(people_.book->sessions_dir_of(chosen->name), error))
        return;
    // A rename keeps the player's colour number, which no other player has.
    const int color = chosen->color;
    for (const std::string& problem : people_.book->reload())
        std::cerr << "tirrow: " << problem << std::endl;
    if (people_.book->find(*people_.current)) return;
    for (const Player& player : people_.book->players()) {
        if (player.color == color) {
            choose_player(player.name);
            return;
        }
    }
}

void MultiSelectGame::_follow_player() {
    const std::filesystem::path folder = people_.book->sessions_dir_of(people_.current);
    const std::filesystem::path file = sessions_file_in(folder, class_settings.SESSION_NAME);
    SessionLogger& logger = session_.logger();
    if (logger.file_path() == file) return;
    // The player's own logger, when it still waits with their rows, plays
    // again, so that those rows come before the next game's.
    std::unique_ptr<SessionLogger> next;
    const auto own =
        std::find_if(session_.waiting_loggers.begin(), session_.waiting_loggers.end(),
                     [&](const auto& waiting) { return waiting->file_path() == file; });
    if (own != session_.waiting_loggers.end()) {
        next = std::move(*own);
        session_.waiting_loggers.erase(own);
    } else {
        next = std::make_unique<SessionLogger>(class_settings.SESSION_NAME, folder, session_clock_);
    }
    // Rows that could not be written yet belong to the last player's file:
    // their logger waits until they are.
    if (!logger.unsaved_rows().empty() || !logger.unsaved_answers().empty())
        session_.waiting_loggers.push_back(std::move(session_.session_logger));
    session_.session_logger = std::move(next);
    _count_practice_days();
}

void MultiSelectGame::_count_practice_days() {
    const SessionLogger& logger = session_.logger();
    const LocalDateTime now = session_clock_().wall;
    practice_days_ = PracticeDays::read(logger.file_path(), now);
    // Rows still waiting to be written are this player's games all the same.
    std::string waiting;
    for (const std::string& row : logger.unsaved_rows()) waiting += row;
    if (!waiting.empty()) practice_days_.add_days(PracticeDays::from_csv(waiting, now));
}

// ---------------------------------------------------------------------------
// [SECTION] THE PLAYERS' SCREEN
// ---------------------------------------------------------------------------

void MultiSelectGame::_keep_player_in_view() {
    const int count = static_cast<int>(people_.book->players().size());
    const int rows = ui_renderer_->players_layout().visible_rows;
    people_.focus = std::clamp(people_.focus, 0, count + 2);
    if (people_.focus >= count) people_.rename_focus = false;
    if (people_.focus < count) {
        if (people_.focus < people_.first_row) people_.first_row = people_.focus;
        if (people_.focus >= people_.first_row + rows) people_.first_row = people_.focus - rows + 1;
    }
    people_.first_row = std::clamp(people_.first_row, 0, std::max(0, count - rows));
}

bool MultiSelectGame::_apply_players(const PlayerCommand& command) {
    using K = PlayerCommand::Kind;
    const int count = static_cast<int>(people_.book->players().size());
    const int rows = ui_renderer_->players_layout().visible_rows;
    switch (command.kind) {
        case K::leave: state_ = GameState::menu; return true;
        case K::choose_player: {
            const std::vector<Player>& players = people_.book->players();
            if (command.value >= count) return false;
            if (command.value < 0) {
                choose_player(std::nullopt);
            } else {
                choose_player(players[static_cast<std::size_t>(command.value)].name);
            }
            state_ = GameState::menu;
            return true;
        }
        case K::add_player: _open_name_entry(std::nullopt); return true;
        case K::rename_player:
            if (command.value < 0 || command.value >= count) return false;
            _open_name_entry(people_.book->players()[static_cast<std::size_t>(command.value)].name);
            return true;
        case K::pick_focused:
            if (people_.focus < count) {
                const std::string& name =
                    people_.book->players()[static_cast<std::size_t>(people_.focus)].name;
                if (people_.rename_focus) {
                    _open_name_entry(name);
                } else {
                    choose_player(name);
                    state_ = GameState::menu;
                }
            } else if (people_.focus == count) {
                _open_name_entry(std::nullopt);
            } else if (people_.focus == count + 1) {
                choose_player(std::nullopt);
                state_ = GameState::menu;
            } else {
                state_ = GameState::menu;  // "돌아가기": nobody chosen
            }
            return true;
        case K::move_focus:
            switch (command.value) {
                case SDLK_UP:
                    if (people_.focus >= count) {
                        if (count > 0)
                            people_.focus = std::min(count - 1, people_.first_row + rows - 1);
                    } else if (people_.focus > 0) {
                        --people_.focus;
                    }
                    break;
                case SDLK_DOWN:
                    if (people_.focus < count) ++people_.focus;
                    break;
                // Along the row of buttons below the list, or to a player's "이름 고치기" and back.
                case SDLK_LEFT:
                    if (people_.focus > count) --people_.focus;
                    people_.rename_focus = false;
                    break;
                case SDLK_RIGHT:
                    if (people_.focus >= count && people_.focus < count + 2) ++people_.focus;
                    if (people_.focus < count) people_.rename_focus = true;
                    break;
                default: return false;
            }
            _keep_player_in_view();
            return true;
        case K::scroll_page:  // Page Up and Page Down move a screenful of players
            if (count == 0) return false;
            people_.focus =
                std::clamp(std::min(people_.focus, count - 1) + command.value * rows, 0, count - 1);
            _keep_player_in_view();
            return true;
        case K::scroll_top:
            people_.focus = 0;
            _keep_player_in_view();
            return true;
        case K::scroll_end:
            people_.focus = count > 0 ? count - 1 : count;
            _keep_player_in_view();
            return true;
        case K::scroll_players:
            people_.first_row = static_cast<int>(
                std::clamp<long long>(static_cast<long long>(people_.first_row) + command.value, 0,
                                      std::max(0, count - rows)));
            return true;
        case K::drag_players:
            people_.first_row = std::clamp(command.value, 0, std::max(0, count - rows));
            return true;
        default: return false;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] THE NAME FIELD
// ---------------------------------------------------------------------------

void MultiSelectGame::_open_name_entry(std::optional<std::string> renaming) {
    people_.renaming = std::move(renaming);
    people_.typed = people_.renaming.value_or("");
    people_.composing.clear();
    people_.problem.clear();
    people_.entry_focus = 0;
    state_ = GameState::name_entry;
    _start_text_input(ui_renderer_->name_entry_layout().field);
}

void MultiSelectGame::_leave_name_entry(GameState to) {
    _stop_text_input();
    people_.composing.clear();
    state_ = to;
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
            if (people_.typed.size() + command.text.size() <= NAME_FIELD_BYTES)
                people_.typed += command.text;
            people_.composing.clear();
            return true;
        case K::compose_text: people_.composing = command.text; return true;
        case K::erase_text:
            if (people_.composing.empty()) erase_last_character(people_.typed);
            return true;
        case K::move_focus:
            if (command.value != SDLK_LEFT && command.value != SDLK_RIGHT) return false;
            people_.entry_focus = command.value == SDLK_RIGHT ? 1 : 0;
            return true;
        case K::leave: _leave_name_entry(GameState::players); return true;
        case K::confirm_name: {
            if (people_.entry_focus == 1) {
                _leave_name_entry(GameState::players);
                return true;
            }
            const std::string name = people_.typed + people_.composing;
            const PlayerChangeText change =
                people_.renaming ? rename_player(*people_.renaming, name) : add_player(name);
            if (!change.accepted()) {
                people_.problem = *change.problem;
                return true;
            }
            // A new player plays at once; a renamed one is shown in the list again.
            if (people_.renaming) {
                _leave_name_entry(GameState::players);
            } else {
                people_.focus = 0;
                people_.first_row = 0;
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
    if (window_) SDL_GetWindowSize(window_.get(), &window_width, &window_height);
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
