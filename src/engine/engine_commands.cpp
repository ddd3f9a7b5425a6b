// engine_commands: input into commands: the input table for keys, presses, the
// wheel and the page's buttons, and the engine's reading of SDL's events.
//
// [SECTION] INPUT TABLE
// [SECTION] EVENTS
// [SECTION] PRESSES AND DRAGS
#include "multi_select_engine.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform_utils.hpp"

namespace tirrow {

namespace {

// How far a press must move before it is a drag rather than a tap.
constexpr int DRAG_START_PIXELS = 16;

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] INPUT TABLE
// ---------------------------------------------------------------------------

namespace {

// The keys of a screen that scrolls (the guide, the players' list): Escape
// leaves it, Page Up and Page Down move a screenful, Home and End to its ends.
std::optional<PlayerCommand> scrolling_screen_key(SDL_Keycode key) {
    using K = PlayerCommand::Kind;
    switch (key) {
        case SDLK_ESCAPE: return PlayerCommand{K::leave};
        case SDLK_PAGEUP: return PlayerCommand{K::scroll_page, -1};
        case SDLK_PAGEDOWN: return PlayerCommand{K::scroll_page, 1};
        case SDLK_HOME: return PlayerCommand{K::scroll_top};
        case SDLK_END: return PlayerCommand{K::scroll_end};
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<PlayerCommand> command_for_key(GameState state, SDL_Keycode key) {
    using K = PlayerCommand::Kind;
    const bool confirm = key == SDLK_SPACE || key == SDLK_RETURN;
    const bool arrow = key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_UP || key == SDLK_DOWN;
    switch (state) {
        case GameState::menu:
            if (key == SDLK_i) return PlayerCommand{K::open_guide};
            if (key == SDLK_p) return PlayerCommand{K::open_players};
            if (confirm) return PlayerCommand{K::start_game};
            break;
        case GameState::playing:
            if (arrow) return PlayerCommand{K::move_focus, static_cast<int>(key)};
            if (confirm) return PlayerCommand{K::pick_focused};
            [[fallthrough]];
        case GameState::feedback:
            if (key == SDLK_ESCAPE) return PlayerCommand{K::leave};
            break;
        case GameState::level_complete:
            if (confirm) return PlayerCommand{K::next_level};
            break;
        case GameState::game_complete:
            if (confirm) return PlayerCommand{K::leave};
            break;
        case GameState::guide:
            switch (key) {
                case SDLK_UP: return PlayerCommand{K::scroll_guide, -1};
                case SDLK_DOWN: return PlayerCommand{K::scroll_guide, 1};
                default: return scrolling_screen_key(key);
            }
        case GameState::players:
            if (arrow) return PlayerCommand{K::move_focus, static_cast<int>(key)};
            if (confirm) return PlayerCommand{K::pick_focused};
            return scrolling_screen_key(key);
        case GameState::name_entry:
            // Letters arrive as text, not as keys; Space is a letter here.
            switch (key) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER: return PlayerCommand{K::confirm_name};
                case SDLK_ESCAPE: return PlayerCommand{K::leave};
                case SDLK_BACKSPACE: return PlayerCommand{K::erase_text};
                case SDLK_LEFT:
                case SDLK_RIGHT: return PlayerCommand{K::move_focus, static_cast<int>(key)};
                default: break;
            }
            break;
    }
    return std::nullopt;
}

std::optional<PlayerCommand> command_for_press(GameState state,
                                               const std::vector<PressTarget>& targets, int x,
                                               int y) {
    using K = PlayerCommand::Kind;
    for (const PressTarget& target : targets) {
        if (target.rect.contains(x, y)) return target.command;
    }
    switch (state) {
        case GameState::menu: return PlayerCommand{K::start_game};
        case GameState::level_complete: return PlayerCommand{K::next_level};
        case GameState::game_complete:
        case GameState::guide: return PlayerCommand{K::leave};
        default: return std::nullopt;
    }
}

std::optional<PlayerCommand> command_for_wheel(GameState state, int wheel_y) {
    // The wheel turned toward the player (negative) moves the text up.
    if (wheel_y == 0) return std::nullopt;
    const int lines = wheel_y == INT_MIN ? INT_MAX : -wheel_y;
    if (state == GameState::guide) return PlayerCommand{PlayerCommand::Kind::scroll_guide, lines};
    if (state == GameState::players)
        return PlayerCommand{PlayerCommand::Kind::scroll_players, lines};
    return std::nullopt;
}

std::string_view input_kind_name(InputKind kind) {
    switch (kind) {
        case InputKind::keys: return "keys";
        case InputKind::mouse: return "mouse";
        case InputKind::touch: return "touch";
    }
    return "keys";
}

std::optional<PlayerCommand> command_for_page_action(GameState state, std::string_view action) {
    using K = PlayerCommand::Kind;
    if (action == "start" && state == GameState::menu) return PlayerCommand{K::start_game};
    if (action == "guide" && state == GameState::menu) return PlayerCommand{K::open_guide};
    if (action == "next" && state == GameState::level_complete) return PlayerCommand{K::next_level};
    if (action == "menu" && (state == GameState::level_complete ||
                             state == GameState::game_complete || state == GameState::guide))
        return PlayerCommand{K::leave};
    // "restart" belongs to a game-over state this game never enters.
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// [SECTION] EVENTS
// ---------------------------------------------------------------------------

bool MultiSelectGame::handle_events() {
    std::vector<SDL_Event> events;
    SDL_Event event;
    while (SDL_PollEvent(&event)) events.push_back(event);

    for (SDL_Event& e : events) {
        const auto stamp = [&](InputKind kind) {
            return InputStamp{kind, input_clock_->event_ms(e.common.timestamp)};
        };
        switch (e.type) {
            case SDL_QUIT: apply(PlayerCommand{PlayerCommand::Kind::quit}); return false;
            case SDL_KEYDOWN:
                if (!e.key.repeat) _key_pressed(e.key.keysym.sym, stamp(InputKind::keys));
                break;
            case SDL_WINDOWEVENT: _window_event(e.window); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                // SDL's mouse emulation of a touch would count the touch twice.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (auto point = press_on_screen(e, window_.get(), screen_.get()))
                    _press_down(point->x, point->y, stamp(InputKind::mouse));
                break;
            case SDL_FINGERDOWN:
                if (auto point = press_on_screen(e, window_.get(), screen_.get()))
                    _press_down(point->x, point->y, stamp(InputKind::touch));
                break;
            case SDL_MOUSEWHEEL:
                if (const std::optional<PlayerCommand> command =
                        command_for_wheel(state_, e.wheel.y))
                    apply(*command);
                break;
            // A press held and drawn along, and its release: only the players'
            // list acts on them (its presses count on release, so a drag scrolls).
            case SDL_MOUSEMOTION:
                if (drag_ && e.motion.which != SDL_TOUCH_MOUSEID) {
                    const SDL_Point p = window_to_logical(e.motion.x, e.motion.y);
                    _press_moved(p.x, p.y);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    _press_up();
                break;
            case SDL_FINGERMOTION:
                if (drag_) {
                    const SDL_Point p = _finger_to_logical(e.tfinger.x, e.tfinger.y);
                    _press_moved(p.x, p.y);
                }
                break;
            case SDL_FINGERUP: _press_up(); break;
            // Letters for the name field, as the input method gives them.
            case SDL_TEXTINPUT:
                if (state_ == GameState::name_entry)
                    apply(PlayerCommand{PlayerCommand::Kind::type_text, 0, e.text.text});
                break;
            case SDL_TEXTEDITING:
                if (state_ == GameState::name_entry)
                    apply(PlayerCommand{PlayerCommand::Kind::compose_text, 0, e.edit.text});
                break;
            default: break;
        }
    }
    return true;
}

void MultiSelectGame::_key_pressed(SDL_Keycode key, const InputStamp& stamp) {
    if (std::optional<PlayerCommand> command = command_for_key(state_, key)) {
        command->stamp = stamp;
        apply(*command);
    }
}

void MultiSelectGame::_pointer_pressed(int x, int y, std::optional<InputStamp> stamp) {
    if (std::optional<PlayerCommand> command = command_for_press(state_, _press_targets(), x, y)) {
        command->stamp = stamp;
        apply(*command);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] PRESSES AND DRAGS
// ---------------------------------------------------------------------------

std::vector<PressTarget> MultiSelectGame::_press_targets() {
    using K = PlayerCommand::Kind;
    std::vector<PressTarget> targets;
    switch (state_) {
        case GameState::menu:
            targets.push_back({ui_renderer_->menu_layout().players_button, {K::open_players}});
            break;
        case GameState::playing:
            for (std::size_t i = 0; i < board_.cell_rects.size(); ++i)
                targets.push_back({board_.cell_rects[i], {K::pick, static_cast<int>(i)}});
            break;
        case GameState::players: {
            const PlayersLayout layout = ui_renderer_->players_layout();
            const int count = static_cast<int>(who_plays_.book().players().size());
            const int first = who_plays_.list().first_row;
            const int last = std::min(count, first + layout.visible_rows);
            for (int i = first; i < last; ++i) {
                const int slot = i - first;
                // The smaller button first: it lies inside its row.
                targets.push_back({layout.rename_button(slot), {K::rename_player, i}});
                targets.push_back({layout.row(slot), {K::choose_player, i}});
            }
            targets.push_back({layout.add_button, {K::add_player}});
            targets.push_back({layout.anonymous_button, {K::choose_player, -1}});
            targets.push_back({layout.back_button, {K::leave}});
            break;
        }
        case GameState::name_entry: {
            const NameEntryLayout layout = ui_renderer_->name_entry_layout();
            targets.push_back({layout.ok_button, {K::confirm_name}});
            targets.push_back({layout.cancel_button, {K::leave}});
            break;
        }
        default: break;
    }
    return targets;
}

void MultiSelectGame::_press_down(int x, int y, const InputStamp& stamp) {
    if (state_ == GameState::players) {
        // A press on the list waits for its release: a finger drawn along
        // the list scrolls it instead.
        drag_ = Drag{SDL_Point{x, y}, who_plays_.list().first_row, false};
        return;
    }
    _pointer_pressed(x, y, stamp);
}

void MultiSelectGame::_press_moved(int x, int y) {
    if (!drag_ || state_ != GameState::players) return;
    // In 64 bits: a pointer reported far outside the window is far from where it went down.
    const long long dy = static_cast<long long>(y) - drag_->at.y;
    const long long dx = static_cast<long long>(x) - drag_->at.x;
    if (!drag_->moved && std::llabs(dy) < DRAG_START_PIXELS && std::llabs(dx) < DRAG_START_PIXELS)
        return;
    drag_->moved = true;
    const long long step = std::max(1, ui_renderer_->players_layout().row_step);
    const long long first = std::clamp<long long>(drag_->first_row - dy / step, INT_MIN, INT_MAX);
    apply(PlayerCommand{PlayerCommand::Kind::drag_players, static_cast<int>(first)});
}

SDL_Point MultiSelectGame::_finger_to_logical(float x, float y) const {
    int window_width = settings.SCREEN_WIDTH;
    int window_height = settings.SCREEN_HEIGHT;
    if (window_) SDL_GetWindowSize(window_.get(), &window_width, &window_height);
    // A finger reported far outside the window, or at no number at all, stays
    // outside it: the fraction is held to a few windows' width before it
    // becomes pixels, so it always fits an int.
    const auto held = [](float fraction) {
        return std::isfinite(fraction) ? std::clamp(fraction, -4.0f, 4.0f) : -4.0f;
    };
    return window_to_logical(static_cast<int>(held(x) * static_cast<float>(window_width)),
                             static_cast<int>(held(y) * static_cast<float>(window_height)));
}

void MultiSelectGame::_press_up() {
    const std::optional<Drag> drag = std::exchange(drag_, std::nullopt);
    if (drag && !drag->moved && state_ == GameState::players)
        _pointer_pressed(drag->at.x, drag->at.y);
}

}  // namespace tirrow
