// [SECTION] HELPERS
// [SECTION] CONSTRUCTION AND SHUTDOWN
// [SECTION] SESSION BRACKET
// [SECTION] QUESTIONS AND LEVELS
// [SECTION] FRAME STEPS
// [SECTION] WINDOW
// [SECTION] INPUT
// [SECTION] WHO PLAYS
// [SECTION] LAYOUT AND CONTENT BLOCKS
#include "multi_select_engine.hpp"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <climits>
#include <cstring>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "keyboard_nav.hpp"
#include "platform_utils.hpp"
#include "surface_pixels.hpp"

namespace tirrow {

namespace {

// How far a press must move before it is a drag rather than a tap.
constexpr int DRAG_START_PIXELS = 16;

// A title bar's height where the system does not tell it.
constexpr int ASSUMED_TITLE_BAR = 32;

std::uint32_t map_color(const SDL_Surface* surface, Color c) {
    return SDL_MapRGB(surface->format, c.r, c.g, c.b);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] HELPERS
// ---------------------------------------------------------------------------

StyleValue _css_color(const StyleValue& value) {
    if (const Color* c = std::get_if<Color>(&value)) {
        char text[8];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", c->r, c->g, c->b);
        return std::string(text);
    }
    return value;
}

FrameClock::FrameClock() : last_(SDL_GetPerformanceCounter()), due_(last_) {}

double FrameClock::tick(int fps) {
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const std::uint64_t period = fps > 0 ? frequency / static_cast<std::uint64_t>(fps) : 0;
    const std::uint64_t due = due_ + period;
    // Sleep the whole wait: a waiting game must leave the processor alone, so
    // there is no spinning for the last fraction of a millisecond.
    std::uint64_t now = SDL_GetPerformanceCounter();
    while (now < due) {
        const auto left = std::chrono::nanoseconds((due - now) * 1'000'000'000ULL / frequency);
        std::this_thread::sleep_for(left);
        now = SDL_GetPerformanceCounter();
    }
    // The next frame is due one period after this one was due, so the little
    // that each sleep overshoots does not add up; a frame that came late by
    // more than that starts the count again from now.
    due_ = now - due <= frequency / 500 ? due : now;
    const double ms = static_cast<double>(now - last_) * 1000.0 / static_cast<double>(frequency);
    last_ = now;
    return ms;
}

// ---------------------------------------------------------------------------
// [SECTION] CONSTRUCTION AND SHUTDOWN
// ---------------------------------------------------------------------------

MultiSelectGame::MultiSelectGame(ClassSettings settings_of_class, const Settings& screen_settings,
                                 EngineSeams seams)
    : class_settings(std::move(settings_of_class)),
      settings(screen_settings),
      level_manager(seams.random ? LevelManager(*seams.random) : LevelManager()),
      session_clock_(seams.clock ? seams.clock : SessionClock(read_system_clock)) {
    // Who played last on this device plays again; their games go to their own file.
    people.book = std::make_unique<PlayerBook>(seams.log_dir ? *seams.log_dir : sessions_dir(),
                                               class_settings.SESSION_NAME);
    people.current = people.book->last_chosen();
    session.session_logger = std::make_unique<SessionLogger>(
        class_settings.SESSION_NAME, people.book->sessions_dir_of(people.current), session_clock_);
    setup_sdl_environment();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        throw std::runtime_error(std::string("SDL could not start: ") + SDL_GetError());
    }
    sdl_running_ = true;

    window.reset(SDL_CreateWindow(class_settings.CAPTION.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, settings.SCREEN_WIDTH,
                                  settings.SCREEN_HEIGHT, game_window_flags()));
    if (!window)
        throw std::runtime_error(std::string("the window could not open: ") + SDL_GetError());
    SDL_SetWindowTitle(window.get(), class_settings.CAPTION.c_str());
    show_program_icon(window.get());

    // Draw into a picture of the logical size in the window's own format, so
    // that presenting is a plain copy whenever the window has that size.
    Uint32 format = SDL_PIXELFORMAT_RGB888;
    if (SDL_Surface* window_surface = SDL_GetWindowSurface(window.get())) {
        if (window_surface->format->BytesPerPixel == 4) format = window_surface->format->format;
    }
    screen.reset(SDL_CreateRGBSurfaceWithFormat(0, settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT,
                                                32, format));
    if (!screen) throw std::runtime_error(std::string("no drawing surface: ") + SDL_GetError());

    clock = FrameClock();
    ui_renderer = std::make_unique<UIRenderer>(screen.get(), language_manager, settings);
    screen_ops = ui_renderer.get();
    update = [this] { engine_update(); };
    draw = [this] { engine_draw(); };

    // A game that an earlier run left open (killed, crashed, a power cut) gets its row now.
    // Every player's folder is looked at, and one that fails keeps none of the others back.
    const RecoveryResult recovered = recover_open_games_of_everyone(*people.book);
    for (const std::string& failure : recovered.failures) {
        std::cerr << "tirrow: 세션 기록을 쓰지 못했습니다: " << failure
                  << " (기록은 보관했다가 다음 기회에 다시 씁니다)" << std::endl;
    }
    if (recovered.appended > 0) persist_written_files();
    // Text input runs only while the name field is open.
    _stop_text_input();
}

MultiSelectGame::~MultiSelectGame() = default;

void MultiSelectGame::shutdown_sdl() {
    window.reset();
    if (sdl_running_) {
        SDL_Quit();
        sdl_running_ = false;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] SESSION BRACKET
// ---------------------------------------------------------------------------

void MultiSelectGame::_report_session_failure(const std::exception& failure) const {
    std::cerr << "tirrow: 세션 기록을 쓰지 못했습니다: " << failure.what()
              << " (기록은 보관했다가 다음 기회에 다시 씁니다)" << std::endl;
}

void MultiSelectGame::_ensure_session_started() {
    if (session.active()) return;
    try {
        session.logger().start(language_manager.get_current_language());
    } catch (const std::exception& failure) {
        // The folder could not be made now; the session still counts in memory
        // and its row is written, or kept, when it closes.
        _report_session_failure(failure);
    }
    _save_open_game();
}

void MultiSelectGame::_save_open_game() {
    if (!session.active()) return;
    try {
        session.logger().save_open_game();
    } catch (const std::exception&) {
        // Not kept this time; the row is still written when the game closes.
        return;
    }
    persist_written_files();
}

void MultiSelectGame::_finish_session(std::string_view status) {
    if (!session.active()) return;
    try {
        session.logger().finish(status);
        persist_written_files();
    } catch (const std::exception& failure) {
        _report_session_failure(failure);
    }
    // Rows of players played before, kept while their folder failed.
    std::erase_if(session.waiting_loggers, [](const std::unique_ptr<SessionLogger>& waiting) {
        try {
            waiting->write_unsaved_rows();
        } catch (const std::exception&) {
        }
        return waiting->unsaved_rows().empty();
    });
}

bool MultiSelectGame::flush_unsaved_rows() {
    if (unsaved_rows().empty()) return true;
    try {
        session.logger().write_unsaved_rows();
        persist_written_files();
        return true;
    } catch (const std::exception& failure) {
        _report_session_failure(failure);
        return false;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] QUESTIONS AND LEVELS
// ---------------------------------------------------------------------------

void MultiSelectGame::start_level(int level_index) {
    _ensure_session_started();
    level_manager.start_level(level_index);
    _prepare_trial();
}

void MultiSelectGame::_prepare_trial() {
    // Between questions is the calm moment to give back what the last one freed.
    release_free_memory();
    const Trial* trial = level_manager.get_current_trial();
    _layout(trial ? static_cast<int>(trial->cells.size()) : 0);
    board.keyboard_focus_index = 0;
    toast.pending_advance = false;
    state = GameState::playing;
}

void MultiSelectGame::_set_feedback(std::string_view text_key, Color color) {
    toast.feedback_text = language_manager.get_text(text_key);
    toast.feedback_color = color;
    toast.feedback_timer = toast.duration;
}

void MultiSelectGame::_advance_after_feedback() {
    if (!toast.pending_advance) {
        state = GameState::playing;
        return;
    }
    if (level_manager.next_trial()) {
        _prepare_trial();
        return;
    }
    const LevelInfo info = level_manager.get_level_info();
    session.summary_lines = {level_summary_line(info.found, info.targets)};
    session.logger().counts.levels_cleared += 1;
    if (level_manager.is_last_level()) {
        state = GameState::game_complete;
        _finish_session("completed");
    } else {
        state = GameState::level_complete;
        _save_open_game();
    }
}

void MultiSelectGame::_start_new_game() {
    session.total_found = 0;
    session.total_misses = 0;
    // Whatever way the last game ended, the new one starts with no toast.
    toast.feedback_timer = 0;
    toast.feedback_text.clear();
    session.summary_lines.clear();
    start_level(0);
}

void MultiSelectGame::_go_next_level() {
    level_manager.next_level();
    start_level(level_manager.current_level);
}

// ---------------------------------------------------------------------------
// [SECTION] FRAME STEPS
// ---------------------------------------------------------------------------

void MultiSelectGame::engine_update() {
    if (toast.feedback_timer > 0) {
        --toast.feedback_timer;
        if (toast.feedback_timer == 0 && state == GameState::feedback) _advance_after_feedback();
    }
}

FrameView MultiSelectGame::_frame_view() const {
    FrameView view;
    view.state = state;
    switch (state) {
        case GameState::menu: view.player = people.current; break;
        case GameState::players: {
            PlayersView players;
            for (const Player& player : people.book->players()) {
                const PlayerColor c = player_color(player.color);
                players.players.push_back(
                    PlayerButtonView{player.name, initial_of(player.name), Color{c.r, c.g, c.b}});
            }
            players.first_row = people.first_row;
            players.focus = people.focus;
            players.rename_focus = people.rename_focus;
            view.players = std::move(players);
            break;
        }
        case GameState::name_entry:
            view.name_entry = NameEntryView{people.renaming.has_value(), people.typed,
                                            people.composing, people.problem, people.entry_focus};
            break;
        case GameState::playing:
        case GameState::feedback:
            view.board = _board_view();
            if (toast.feedback_timer > 0)
                view.toast = ToastView{toast.feedback_text, toast.feedback_color};
            break;
        case GameState::level_complete: view.lines = session.summary_lines; break;
        case GameState::game_complete: view.lines = {game_total_line(session.total_found)}; break;
        case GameState::guide: view.scroll_offset = guide.license_scroll_offset; break;
    }
    return view;
}

FrameChange FrameChange::whole(int width, int height) {
    const Rect screen{0, 0, width, height};
    return FrameChange{0, 0, 0, {screen}, {screen}};
}

namespace {

// Rectangles that overlap become their bounding box, so that no pixel is
// drawn twice; what lies outside the screen is dropped.
std::vector<Rect> merged(std::vector<Rect> rects, const Rect& screen) {
    std::vector<Rect> result;
    for (Rect& r : rects) {
        r = r.clipped_to(screen);
        if (!r.empty()) result.push_back(r);
    }
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < result.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < result.size(); ++j) {
                if (result[i].intersects(result[j])) {
                    result[i] = result[i].union_with(result[j]);
                    result.erase(result.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                    break;
                }
            }
        }
    }
    return result;
}

// Where a focus ring's pixels lie: four bands along its edges, deep enough to
// hold its rounded corners, that do not overlap one another.
std::vector<Rect> ring_edges(const FocusRing& ring) {
    const Rect& r = ring.rect;
    const int depth = std::max(ring.radius, FOCUS_RING_WIDTH) + 1;
    if (2 * depth >= r.width || 2 * depth >= r.height) return {r};
    return {Rect{r.x, r.y, r.width, depth}, Rect{r.x, r.bottom() - depth, r.width, depth},
            Rect{r.x, r.y + depth, depth, r.height - 2 * depth},
            Rect{r.right() - depth, r.y + depth, depth, r.height - 2 * depth}};
}

// Past this share of the screen, one whole frame costs less than its parts.
constexpr long long WHOLE_FRAME_SHARE_PERCENT = 60;

}  // namespace

FrameChange MultiSelectGame::_frame_change(const FrameView& shown, const FrameView& next) {
    const int W = screen->w;
    const int H = screen->h;
    const Rect whole_screen{0, 0, W, H};
    const FrameChange whole = FrameChange::whole(W, H);
    const bool boards = shown.board && next.board;
    if (shown.state != next.state && !boards) return whole;

    if (next.state == GameState::guide && shown.state == GameState::guide) {
        if (shown.lines != next.lines) return whole;
        // The lines move by whole slots of one line height: the slots whose
        // line is still shown move as one block, and only the slots where
        // lines come in are drawn again.
        const GuideLayout& layout = ui_renderer->guide_layout();
        const int top = layout.lines_top();
        const int bottom = layout.lines_bottom();
        const int lines = ui_renderer->clamp_guide_scroll(next.scroll_offset) -
                          ui_renderer->clamp_guide_scroll(shown.scroll_offset);
        FrameChange change;
        if (lines == 0) return change;
        change.changed = {Rect{0, top, W, bottom - top}};
        const int distance = lines < 0 ? -lines : lines;
        if (distance >= layout.visible) {
            change.redraw = change.changed;
            return change;
        }
        const int kept = (layout.visible - distance) * layout.line_step;
        change.moved_by = lines * layout.line_step;
        if (lines > 0) {
            change.moved_top = top;
            change.moved_bottom = top + kept;
            change.redraw = {Rect{0, change.moved_bottom, W, bottom - change.moved_bottom}};
        } else {
            change.moved_top = bottom - kept;
            change.moved_bottom = bottom;
            change.redraw = {Rect{0, top, W, change.moved_top - top}};
        }
        return change;
    }
    if (!boards) return whole;

    const BoardView& a = *shown.board;
    const BoardView& b = *next.board;
    // Another question: drawn whole, so that the game makes all its pictures
    // before it draws any (the odd one is made from the plain one).
    if (a.prompt_rect != b.prompt_rect || a.prompt != b.prompt || a.cells != b.cells) return whole;
    std::vector<Rect> parts;
    if (a.left_lines != b.left_lines || a.center_line != b.center_line ||
        a.right_lines != b.right_lines) {
        parts.push_back(ui_renderer->top_bar_box(a.left_lines, a.center_line, a.right_lines));
        parts.push_back(ui_renderer->top_bar_box(b.left_lines, b.center_line, b.right_lines));
    }
    if (a.focus != b.focus) {
        for (const std::optional<Rect>& focus : {a.focus, b.focus}) {
            if (!focus) continue;
            const std::vector<Rect> edges = ring_edges(focus_ring(*focus));
            parts.insert(parts.end(), edges.begin(), edges.end());
        }
    }
    if (shown.toast != next.toast) {
        if (shown.toast)
            parts.push_back(ui_renderer->feedback_box(shown.toast->text, shown.toast->color));
        if (next.toast)
            parts.push_back(ui_renderer->feedback_box(next.toast->text, next.toast->color));
    }
    FrameChange change;
    change.redraw = merged(std::move(parts), whole_screen);
    long long area = 0;
    for (const Rect& r : change.redraw) area += r.area();
    if (area * 100 > whole_screen.area() * WHOLE_FRAME_SHARE_PERCENT) return whole;
    change.changed = change.redraw;
    return change;
}

void MultiSelectGame::_describe_view(const FrameView& view, ScreenOps& ops) {
    board._web_content_blocks.clear();
    switch (view.state) {
        case GameState::menu: ops.draw_menu(view.player); break;
        case GameState::playing:
        case GameState::feedback:
            if (view.board) {
                const BoardView& board = *view.board;
                ops.draw_top_bar(board.left_lines, board.center_line, board.right_lines);
                if (!board.prompt.empty()) ops.draw_prompt(board.prompt_rect, board.prompt);
            }
            if (view.toast) ops.draw_feedback(view.toast->text, view.toast->color);
            break;
        case GameState::level_complete: ops.draw_level_complete(view.lines, false); break;
        case GameState::game_complete: ops.draw_game_complete(view.lines); break;
        case GameState::guide: ops.draw_license(view.scroll_offset); break;
        case GameState::players:
            if (view.players) ops.draw_players(*view.players);
            break;
        case GameState::name_entry:
            if (view.name_entry) ops.draw_name_entry(*view.name_entry);
            break;
    }
}

void MultiSelectGame::_draw_view(const FrameView& view, const FrameChange& change) {
    SDL_Surface* target = screen.get();
    if (change.moved_bottom > change.moved_top) {
        // One move of the rows as a block: memmove copes with the overlap.
        SurfaceAccess access(target);
        if (access.ok()) {
            std::memmove(pixel_row(target, change.moved_top),
                         pixel_row(target, change.moved_top + change.moved_by),
                         static_cast<std::size_t>(change.moved_bottom - change.moved_top) *
                             static_cast<std::size_t>(target->pitch));
        }
    }
    for (const Rect& part : change.redraw) {
        const SDL_Rect clip{part.x, part.y, part.width, part.height};
        SDL_SetClipRect(target, &clip);
        // Every part draws the whole frame, clipped; the page's blocks are those of the last.
        board._web_content_blocks.clear();
        ui_renderer->clear(COLORS.BACKGROUND);
        switch (view.state) {
            case GameState::menu: screen_ops->draw_menu(view.player); break;
            case GameState::playing:
            case GameState::feedback:
                // The game draws the board on the screen itself.
                ui_renderer->flush_clear();
                if (view.board) _draw_board(*view.board);
                if (view.toast) screen_ops->draw_feedback(view.toast->text, view.toast->color);
                break;
            // The level-complete screen never follows the last level.
            case GameState::level_complete:
                screen_ops->draw_level_complete(view.lines, false);
                break;
            case GameState::game_complete: screen_ops->draw_game_complete(view.lines); break;
            case GameState::guide: screen_ops->draw_license(view.scroll_offset); break;
            case GameState::players:
                if (view.players) screen_ops->draw_players(*view.players);
                break;
            case GameState::name_entry:
                if (view.name_entry) screen_ops->draw_name_entry(*view.name_entry);
                break;
        }
        // The page's own screen ops draw nothing: the background is filled all the same.
        ui_renderer->flush_clear();
    }
    SDL_SetClipRect(target, nullptr);
}

void MultiSelectGame::engine_draw() {
    FrameView view = _frame_view();
    frame_drawn_ = !shown_view_ || *shown_view_ != view;
    if (!frame_drawn_) {
        if (present_pending_) present();
        return;
    }
    const FrameChange change =
        shown_view_ ? _frame_change(*shown_view_, view) : FrameChange::whole(screen->w, screen->h);
    // Forgotten first: should drawing fail, the next frame draws again.
    shown_view_.reset();
    _draw_view(view, change);
    shown_view_ = std::move(view);
    if (present_pending_) {
        present();
    } else {
        present(change.changed);
    }
}

bool MultiSelectGame::frame() {
    const bool keep_running = handle_events();
    update();
    draw();
    return keep_running;
}

void MultiSelectGame::run() {
    bool keep_running = true;
    while (keep_running) {
        keep_running = frame();
        // The flag is tested after pacing, so the quitting frame still draws.
        clock.tick(FPS);
    }
    shutdown_sdl();
}

// ---------------------------------------------------------------------------
// [SECTION] WINDOW
// ---------------------------------------------------------------------------

void MultiSelectGame::present() {
    present_pending_ = false;
    if (!window) return;
    SDL_Surface* target = SDL_GetWindowSurface(window.get());
    if (!target) return;
    if (target->w == screen->w && target->h == screen->h) {
        SDL_BlitSurface(screen.get(), nullptr, target, nullptr);
    } else {
        // A resized window: bars of the background around the scaled picture.
        SDL_FillRect(target, nullptr, map_color(target, COLORS.BACKGROUND));
        SDL_Rect fit = fit_rect(screen->w, screen->h, target->w, target->h);
        if (fit.w > 0 && fit.h > 0) {
            if (target->format->format != screen->format->format ||
                SDL_SoftStretchLinear(screen.get(), nullptr, target, &fit) != 0) {
                SDL_BlitScaled(screen.get(), nullptr, target, &fit);
            }
        }
    }
    SDL_UpdateWindowSurface(window.get());
    presented_surface_ = target;
    presented_size_ = SDL_Point{target->w, target->h};
    ++frames_presented_;
}

void MultiSelectGame::present(const std::vector<Rect>& parts) {
    if (!window || parts.empty()) return;
    SDL_Surface* target = SDL_GetWindowSurface(window.get());
    // A scaled picture is presented whole: the smoothing of a part's edge
    // depends on the pixels around it.
    const bool same_window = target && target == presented_surface_ &&
                             target->w == presented_size_.x && target->h == presented_size_.y &&
                             target->w == screen->w && target->h == screen->h;
    if (!same_window) {
        present();
        return;
    }
    std::vector<SDL_Rect> rects;
    rects.reserve(parts.size());
    for (const Rect& part : parts) {
        SDL_Rect r{part.x, part.y, part.width, part.height};
        SDL_Rect place = r;
        SDL_BlitSurface(screen.get(), &r, target, &place);
        rects.push_back(place);
    }
    SDL_UpdateWindowSurfaceRects(window.get(), rects.data(), static_cast<int>(rects.size()));
    ++frames_presented_;
}

SDL_Point MultiSelectGame::window_to_logical(int x, int y) const {
    int window_width = settings.SCREEN_WIDTH;
    int window_height = settings.SCREEN_HEIGHT;
    if (window) SDL_GetWindowSize(window.get(), &window_width, &window_height);
    return window_to_picture(x, y, settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT, window_width,
                             window_height);
}

SDL_Rect first_window_rect(int logical_width, int logical_height, const SDL_Rect& usable,
                           const WindowBorders& borders) {
    const int room_w = usable.w - borders.left - borders.right;
    const int room_h = usable.h - borders.top - borders.bottom;
    SDL_Rect inside{0, 0, logical_width, logical_height};
    if (room_w <= 0 || room_h <= 0)
        return SDL_Rect{usable.x, usable.y, logical_width, logical_height};
    if (logical_width > room_w || logical_height > room_h) {
        const SDL_Rect fit = fit_rect(logical_width, logical_height, room_w, room_h);
        inside.w = std::max(1, fit.w);
        inside.h = std::max(1, fit.h);
    }
    inside.x = usable.x + borders.left + (room_w - inside.w) / 2;
    inside.y = usable.y + borders.top + (room_h - inside.h) / 2;
    return inside;
}

void MultiSelectGame::fit_window_to_display() {
    if (!window) return;
    const int display = SDL_GetWindowDisplayIndex(window.get());
    SDL_Rect usable{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    WindowBorders borders;
    if (SDL_GetWindowBordersSize(window.get(), &borders.top, &borders.left, &borders.bottom,
                                 &borders.right) != 0) {
        // Not known before the window is shown on some systems: room for a
        // usual title bar, so the foot of the window stays above the taskbar.
        borders = WindowBorders{ASSUMED_TITLE_BAR, 0, 0, 0};
    }
    const SDL_Rect place =
        first_window_rect(settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT, usable, borders);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window.get(), &w, &h);
    if (place.w != w || place.h != h) SDL_SetWindowSize(window.get(), place.w, place.h);
    SDL_SetWindowPosition(window.get(), place.x, place.y);
    // The new size is presented as a resize is.
    present_pending_ = true;
}

// ---------------------------------------------------------------------------
// [SECTION] INPUT
// ---------------------------------------------------------------------------

bool MultiSelectGame::handle_events() {
    std::vector<SDL_Event> events;
    SDL_Event event;
    while (SDL_PollEvent(&event)) events.push_back(event);

    for (SDL_Event& e : events) {
        switch (e.type) {
            case SDL_QUIT: _finish_session("stopped"); return false;
            case SDL_KEYDOWN:
                if (!e.key.repeat) _key_pressed(e.key.keysym.sym);
                break;
            case SDL_WINDOWEVENT: _window_event(e.window); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                // SDL's mouse emulation of a touch would count the touch twice.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (auto point = press_on_screen(e, window.get(), screen.get()))
                    _press_down(point->x, point->y);
                break;
            case SDL_FINGERDOWN:
                if (auto point = press_on_screen(e, window.get(), screen.get()))
                    _press_down(point->x, point->y);
                break;
            case SDL_MOUSEWHEEL:
                if (const std::optional<PlayerCommand> command =
                        command_for_wheel(state, e.wheel.y))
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
                if (state == GameState::name_entry)
                    apply(PlayerCommand{PlayerCommand::Kind::type_text, 0, e.text.text});
                break;
            case SDL_TEXTEDITING:
                if (state == GameState::name_entry)
                    apply(PlayerCommand{PlayerCommand::Kind::compose_text, 0, e.edit.text});
                break;
            default: break;
        }
    }
    return true;
}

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

bool MultiSelectGame::apply(const PlayerCommand& command) {
    using K = PlayerCommand::Kind;
    switch (state) {
        case GameState::menu:
            if (command.kind == K::start_game) {
                _start_new_game();
                return true;
            }
            if (command.kind == K::open_guide) {
                state = GameState::guide;
                return true;
            }
            if (command.kind == K::open_players) {
                // A host page shows none of the game's screens of players: it
                // opens its own, and the game stays on its title screen.
                if (extension && extension->open_host_players()) return true;
                people.focus = 0;
                people.first_row = 0;
                people.rename_focus = false;
                // The one who plays now is first in the list; "이름 없이" is the last button.
                if (!people.current)
                    people.focus = static_cast<int>(people.book->players().size()) + 1;
                _keep_player_in_view();
                state = GameState::players;
                return true;
            }
            return false;
        case GameState::playing:
            if (board.cell_rects.empty() && command.kind != K::leave) return false;
            switch (command.kind) {
                case K::pick: _handle_cell(command.value); return true;
                case K::pick_focused: _handle_cell(board.keyboard_focus_index); return true;
                case K::move_focus:
                    board.keyboard_focus_index = move_rect_focus(
                        board.cell_rects, board.keyboard_focus_index, command.value);
                    return true;
                case K::leave: _leave_to_menu(); return true;
                default: return false;
            }
        case GameState::feedback:
            if (command.kind != K::leave) return false;
            _leave_to_menu();
            return true;
        case GameState::level_complete:
            if (command.kind == K::next_level) {
                _go_next_level();
                return true;
            }
            if (command.kind == K::leave) {
                _leave_to_menu();
                return true;
            }
            return false;
        case GameState::game_complete:
            if (command.kind != K::leave) return false;
            _leave_to_menu();
            return true;
        case GameState::guide: {
            const GuideLayout& layout = ui_renderer->guide_layout();
            // A screenful keeps one line of the last in view, so the reader finds their place.
            const long long page = std::max(1, layout.visible - 1);
            switch (command.kind) {
                case K::leave: state = GameState::menu; return true;
                case K::scroll_guide: _scroll_guide(command.value); return true;
                case K::scroll_page: _scroll_guide(page * command.value); return true;
                case K::scroll_top: guide.license_scroll_offset = 0; return true;
                case K::scroll_end: guide.license_scroll_offset = layout.max_scroll(); return true;
                default: return false;
            }
        }
        case GameState::players: return _apply_players(command);
        case GameState::name_entry: return _apply_name_entry(command);
    }
    return false;
}

void MultiSelectGame::_key_pressed(SDL_Keycode key) {
    if (const std::optional<PlayerCommand> command = command_for_key(state, key)) apply(*command);
}

void MultiSelectGame::_pointer_pressed(int x, int y) {
    if (const std::optional<PlayerCommand> command =
            command_for_press(state, _press_targets(), x, y))
        apply(*command);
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

void MultiSelectGame::_scroll_guide(long long lines) {
    guide.license_scroll_offset = ui_renderer->clamp_guide_scroll(
        static_cast<long long>(guide.license_scroll_offset) + lines);
}

void MultiSelectGame::_leave_to_menu() {
    _finish_session("stopped");
    toast.feedback_timer = 0;
    toast.feedback_text.clear();
    session.summary_lines.clear();
    state = GameState::menu;
}

void MultiSelectGame::_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        // The window's pixels were lost or its size changed: what it shows is
        // presented again, even when nothing in the game changed.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: present_pending_ = true; break;
        default: break;
    }
}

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
    PlayerChange change = people.book->rename(old_name, typed);
    // The logger follows the folder, and the device remembers the name it has now.
    if (was_current) choose_player(change.accepted() ? change.name : std::string(old_name));
    return change;
}

void MultiSelectGame::_follow_player() {
    const std::filesystem::path folder = people.book->sessions_dir_of(people.current);
    SessionLogger& logger = session.logger();
    if (logger.file_path() == sessions_file_in(folder, class_settings.SESSION_NAME)) return;
    auto next =
        std::make_unique<SessionLogger>(class_settings.SESSION_NAME, folder, session_clock_);
    // Rows that could not be written yet belong to the last player's file:
    // their logger waits until they are.
    if (!logger.unsaved_rows().empty())
        session.waiting_loggers.push_back(std::move(session.session_logger));
    session.session_logger = std::move(next);
}

std::vector<PressTarget> MultiSelectGame::_press_targets() {
    using K = PlayerCommand::Kind;
    std::vector<PressTarget> targets;
    switch (state) {
        case GameState::menu:
            targets.push_back({ui_renderer->menu_layout().players_button, {K::open_players}});
            break;
        case GameState::playing:
            for (std::size_t i = 0; i < board.cell_rects.size(); ++i)
                targets.push_back({board.cell_rects[i], {K::pick, static_cast<int>(i)}});
            break;
        case GameState::players: {
            const PlayersLayout layout = ui_renderer->players_layout();
            const int count = static_cast<int>(people.book->players().size());
            const int last = std::min(count, people.first_row + layout.visible_rows);
            for (int i = people.first_row; i < last; ++i) {
                const int slot = i - people.first_row;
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
            const NameEntryLayout layout = ui_renderer->name_entry_layout();
            targets.push_back({layout.ok_button, {K::confirm_name}});
            targets.push_back({layout.cancel_button, {K::leave}});
            break;
        }
        default: break;
    }
    return targets;
}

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
        default: return false;
    }
}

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

void MultiSelectGame::_press_down(int x, int y) {
    if (state == GameState::players) {
        // A press on the list waits for its release: a finger drawn along
        // the list scrolls it instead.
        drag_ = Drag{SDL_Point{x, y}, people.first_row, false};
        return;
    }
    _pointer_pressed(x, y);
}

void MultiSelectGame::_press_moved(int x, int y) {
    if (!drag_ || state != GameState::players) return;
    // In 64 bits: a pointer reported far outside the window is far from where it went down.
    const long long dy = static_cast<long long>(y) - drag_->at.y;
    const long long dx = static_cast<long long>(x) - drag_->at.x;
    if (!drag_->moved && std::llabs(dy) < DRAG_START_PIXELS && std::llabs(dx) < DRAG_START_PIXELS)
        return;
    drag_->moved = true;
    const long long step = std::max(1, ui_renderer->players_layout().row_step);
    const int count = static_cast<int>(people.book->players().size());
    const int rows = ui_renderer->players_layout().visible_rows;
    people.first_row = static_cast<int>(
        std::clamp<long long>(drag_->first_row - dy / step, 0, std::max(0, count - rows)));
}

SDL_Point MultiSelectGame::_finger_to_logical(float x, float y) const {
    int window_width = settings.SCREEN_WIDTH;
    int window_height = settings.SCREEN_HEIGHT;
    if (window) SDL_GetWindowSize(window.get(), &window_width, &window_height);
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
    if (drag && !drag->moved && state == GameState::players)
        _pointer_pressed(drag->at.x, drag->at.y);
}

// ---------------------------------------------------------------------------
// [SECTION] LAYOUT AND CONTENT BLOCKS
// ---------------------------------------------------------------------------

void MultiSelectGame::_layout(int cell_count) {
    const int W = settings.SCREEN_WIDTH;
    const int H = settings.SCREEN_HEIGHT;
    const int board_width = std::min(1160, W - 60);
    const int board_left = (W - board_width) / 2;
    board.prompt_rect = Rect{board_left, ui_renderer->board_top(), board_width,
                             static_cast<int>(settings.FONT_SIZE_MEDIUM * 1.9)};
    const int area_top = board.prompt_rect.bottom() + 16;
    const Rect area{board_left, area_top, board_width, H - board.prompt_rect.bottom() - 80};
    board.cell_rects =
        get_grid_rects(area, cell_count, class_settings.GRID_COLUMNS, std::nullopt, 14);
}

void MultiSelectGame::_add_web_content_block(Rect rect, const std::string& text,
                                             StyleEntries style) {
    if (text.empty()) return;
    for (auto& [key, value] : style) {
        if (key == "color" || key == "bgColor" || key == "borderColor") value = _css_color(value);
    }
    board._web_content_blocks.push_back(
        ContentBlock{rect.x, rect.y, rect.width, rect.height, text, std::move(style)});
}

std::vector<ContentBlock> MultiSelectGame::_build_web_content_blocks() const {
    return board._web_content_blocks;
}

}  // namespace tirrow
