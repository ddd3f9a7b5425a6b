// multi_select_engine: the engine shared by the selection games: the state
// machine's one place of change (apply), the session bracket, and the
// questions and levels. Its opening is engine_opening's.
//
// [SECTION] SESSION BRACKET
// [SECTION] QUESTIONS AND LEVELS
// [SECTION] FRAME STEPS
// [SECTION] COMMANDS
// [SECTION] LAYOUT
#include "multi_select_engine.hpp"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "keyboard_nav.hpp"
#include "platform_utils.hpp"

namespace tirrow {

// ---------------------------------------------------------------------------
// [SECTION] SESSION BRACKET
// ---------------------------------------------------------------------------

void MultiSelectGame::_report_session_failure(const std::exception& failure) const {
    std::cerr << "tirrow: "
              << language_manager.get_text("session_not_written", {{"reason", failure.what()}})
              << std::endl;
}

void MultiSelectGame::_ensure_session_started() {
    if (session_.active()) return;
    _follow_renamed_player();
    try {
        session_.logger().start(language_manager.get_current_language());
    } catch (const std::exception& failure) {
        // The folder could not be made now; the session still counts in memory
        // and its row is written, or kept, when it closes.
        _report_session_failure(failure);
    }
    _save_open_game();
}

void MultiSelectGame::_save_open_game() {
    if (!session_.active()) return;
    try {
        session_.logger().save_open_game();
    } catch (const std::exception&) {
        // Not kept this time; the row is still written when the game closes.
        return;
    }
    persist_written_files();
}

void MultiSelectGame::_finish_session(std::string_view status) {
    if (!session_.active()) return;
    // The game counts for its day whether or not its row could be written now.
    const LocalDateTime started = *session_.logger().started_at();
    const SessionCounts& counts = session_.logger().counts;
    practice_days_.add_game(started, counts.correct_actions + counts.wrong_actions);
    try {
        session_.logger().finish(status);
        persist_written_files();
    } catch (const std::exception& failure) {
        _report_session_failure(failure);
    }
    _write_kept_answers();
    // Rows of players played before, kept while their folder failed.
    std::erase_if(session_.waiting_loggers, [](const std::unique_ptr<SessionLogger>& waiting) {
        try {
            waiting->write_unsaved_rows();
            waiting->write_unsaved_answers();
        } catch (const std::exception&) {
        }
        return waiting->unsaved_rows().empty() && waiting->unsaved_answers().empty();
    });
}

bool MultiSelectGame::flush_unsaved_rows() {
    if (unsaved_rows().empty()) return true;
    try {
        session_.logger().write_unsaved_rows();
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
    board_.keyboard_focus_index = 0;
    toast_.pending_advance = false;
    state_ = GameState::playing;
    answer_timing_ = AnswerTiming{std::nullopt, window_away_.any()};
}

void MultiSelectGame::_note_question_shown() {
    if (state_ == GameState::playing && !answer_timing_.shown_ms)
        answer_timing_.shown_ms = input_clock_->now_ms();
}

AnswerFacts MultiSelectGame::_answer_of(int cell_index, bool right) const {
    AnswerFacts answer;
    answer.level = level_manager.current_level + 1;
    answer.question = level_manager.current_trial_index + 1;
    if (const Trial* trial = level_manager.get_current_trial()) {
        answer.change = change_name(trial->variation);
        answer.picture = trial->icon;
        answer.cells = static_cast<int>(trial->cells.size());
        answer.odd_cell = trial->odd_index + 1;
    }
    answer.picked_cell = cell_index + 1;
    answer.correct = right;
    const std::uint64_t picked_ms = pick_stamp_ ? pick_stamp_->at_ms : input_clock_->now_ms();
    // A pick made before the question's first frame was shown (a key pressed
    // while it was being drawn) did not answer what it showed: no time.
    if (!answer_timing_.untimed && answer_timing_.shown_ms && picked_ms >= *answer_timing_.shown_ms)
        answer.answer_ms = static_cast<long long>(picked_ms - *answer_timing_.shown_ms);
    if (pick_stamp_) answer.input = input_kind_name(pick_stamp_->kind);
    return answer;
}

void MultiSelectGame::_write_answer(const AnswerFacts& answer) {
    try {
        session_.logger().add_answer(answer);
        answers_failure_said_ = false;
    } catch (const std::exception& failure) {
        // Kept in memory and written with the next answer or at the game's
        // end; said once, not at every pick.
        if (!std::exchange(answers_failure_said_, true)) _report_session_failure(failure);
    }
}

void MultiSelectGame::_write_kept_answers() {
    if (session_.logger().unsaved_answers().empty()) return;
    try {
        session_.logger().write_unsaved_answers();
        answers_failure_said_ = false;
    } catch (const std::exception& failure) {
        if (!std::exchange(answers_failure_said_, true)) _report_session_failure(failure);
    }
}

void MultiSelectGame::_set_feedback(std::string_view text_key, Color color) {
    toast_.feedback_text = language_manager.get_text(text_key);
    toast_.feedback_color = color;
    toast_.feedback_timer = toast_.duration;
}

void MultiSelectGame::_record_pick(int cell_index, bool right) {
    _write_answer(_answer_of(cell_index, right));
    if (right) {
        ++session_.total_found;
        session_.logger().counts.correct_actions += 1;
        session_.logger().counts.score = session_.total_found;
        _set_feedback("trial_done", COLORS.SUCCESS);
    } else {
        ++session_.total_misses;
        session_.logger().counts.wrong_actions += 1;
        _set_feedback("wrong", COLORS.ERROR);
    }
    toast_.pending_advance = true;
    _save_open_game();
    state_ = GameState::feedback;
}

void MultiSelectGame::_advance_after_feedback() {
    if (!toast_.pending_advance) {
        state_ = GameState::playing;
        return;
    }
    if (level_manager.next_trial()) {
        _prepare_trial();
        return;
    }
    const LevelInfo info = level_manager.get_level_info();
    session_.summary_lines = {level_summary_line(info.found, info.targets)};
    session_.logger().counts.levels_cleared += 1;
    if (level_manager.is_last_level()) {
        state_ = GameState::game_complete;
        _finish_session("completed");
    } else {
        state_ = GameState::level_complete;
        _save_open_game();
    }
}

void MultiSelectGame::_start_new_game() {
    session_.total_found = 0;
    session_.total_misses = 0;
    // Whatever way the last game ended, the new one starts with no toast.
    toast_.feedback_timer = 0;
    toast_.feedback_text.clear();
    session_.summary_lines.clear();
    start_level(0);
}

void MultiSelectGame::_go_next_level() {
    level_manager.next_level();
    start_level(level_manager.current_level);
}

// ---------------------------------------------------------------------------
// [SECTION] FRAME STEPS
// ---------------------------------------------------------------------------

void MultiSelectGame::update() {
    // One press of the page's buttons a frame, acting as a key would.
    if (page_) {
        if (const std::optional<std::string> action = page_->take_action()) {
            const std::optional<PlayerCommand> command = command_for_page_action(state_, *action);
            if (command && apply(*command)) {
                // The page's start and its way back to the menu open the guide
                // at its top next time; a key that leaves it keeps the place.
                if (command->kind == PlayerCommand::Kind::start_game ||
                    command->kind == PlayerCommand::Kind::leave)
                    guide_.license_scroll_offset = 0;
                page_->action_applied(*command);
            }
        }
    }
    if (toast_.feedback_timer > 0) {
        --toast_.feedback_timer;
        if (toast_.feedback_timer == 0 && state_ == GameState::feedback) _advance_after_feedback();
    }
}

bool MultiSelectGame::frame() {
    const bool keep_running = frame_update();
    draw();
    return keep_running;
}

bool MultiSelectGame::frame_update() {
    const bool keep_running = handle_events();
    update();
    return keep_running;
}

void MultiSelectGame::prepare_frame() {
    if (state_ != GameState::playing && state_ != GameState::feedback) return;
    const FrameView view = frame_view();
    if (view.board) _prepare_board(*view.board);
}

void MultiSelectGame::run() {
    bool keep_running = true;
    while (keep_running) {
        keep_running = frame();
        // The flag is tested after pacing, so the quitting frame still draws.
        clock_.tick(FPS);
    }
    shutdown_sdl();
}

// ---------------------------------------------------------------------------
// [SECTION] COMMANDS
// ---------------------------------------------------------------------------

bool MultiSelectGame::apply(const PlayerCommand& command) {
    if (const std::optional<bool> done = _apply_on_every_screen(command)) return *done;
    switch (state_) {
        case GameState::menu: return _apply_menu(command);
        case GameState::playing:
        case GameState::feedback: return _apply_question(command);
        case GameState::level_complete:
            if (command.kind == PlayerCommand::Kind::next_level) {
                _go_next_level();
                return true;
            }
            [[fallthrough]];
        case GameState::game_complete:
            if (command.kind != PlayerCommand::Kind::leave) return false;
            _leave_to_menu();
            return true;
        case GameState::guide: return _apply_guide(command);
        case GameState::players:
        case GameState::name_entry: {
            const GameState before = state_;
            const bool done = who_plays_.apply(command, state_,
                                               ui_renderer_->players_layout().visible_rows, *this);
            // The system's text input (and its input method) runs while the name field is open.
            const bool typing = state_ == GameState::name_entry;
            if (typing != (before == GameState::name_entry)) {
                if (typing) {
                    start_text_input(window_.get(), settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT,
                                     ui_renderer_->name_entry_layout().field);
                } else {
                    stop_text_input();
                }
            }
            return done;
        }
    }
    return false;
}

std::optional<bool> MultiSelectGame::_apply_on_every_screen(const PlayerCommand& command) {
    using K = PlayerCommand::Kind;
    switch (command.kind) {
        case K::quit:
            // Closing is this run's last chance for rows kept from writes that
            // failed, so that a report made before the next start has them.
            if (!session_.active()) {
                flush_unsaved_rows();
                _write_kept_answers();
            }
            _finish_session("stopped");
            return true;
        case K::choose_named:
            return choose_player(command.text.empty()
                                     ? std::nullopt
                                     : std::optional<std::string_view>(command.text));
        case K::add_named:
            player_change_ = add_player(command.text);
            return player_change_.accepted();
        case K::rename_named:
            player_change_ = rename_player(command.name, command.text);
            return player_change_.accepted();
        default: return std::nullopt;
    }
}

bool MultiSelectGame::_apply_menu(const PlayerCommand& command) {
    using K = PlayerCommand::Kind;
    switch (command.kind) {
        case K::start_game: _start_new_game(); return true;
        case K::open_guide: state_ = GameState::guide; return true;
        case K::open_players:
            // A host page shows none of the game's screens of players: it
            // opens its own, and the game stays on its title screen.
            if (page_ && page_->open_players()) return true;
            who_plays_.open_list(ui_renderer_->players_layout().visible_rows);
            state_ = GameState::players;
            return true;
        default: return false;
    }
}

bool MultiSelectGame::_apply_question(const PlayerCommand& command) {
    using K = PlayerCommand::Kind;
    if (command.kind == K::leave) {
        _leave_to_menu();
        return true;
    }
    // While the toast shows, the question waits: only leaving counts.
    if (state_ != GameState::playing || board_.cell_rects.empty()) return false;
    switch (command.kind) {
        case K::pick:
            pick_stamp_ = command.stamp;
            _handle_cell(command.value);
            return true;
        case K::pick_focused:
            pick_stamp_ = command.stamp;
            _handle_cell(board_.keyboard_focus_index);
            return true;
        case K::move_focus:
            board_.keyboard_focus_index =
                move_rect_focus(board_.cell_rects, board_.keyboard_focus_index, command.value);
            return true;
        default: return false;
    }
}

bool MultiSelectGame::_apply_guide(const PlayerCommand& command) {
    using K = PlayerCommand::Kind;
    const GuideLayout& layout = ui_renderer_->guide_layout();
    // A screenful keeps one line of the last in view, so the reader finds their place.
    const long long page = std::max(1, layout.visible - 1);
    switch (command.kind) {
        case K::leave: state_ = GameState::menu; return true;
        case K::scroll_guide: _scroll_guide(command.value); return true;
        case K::scroll_page: _scroll_guide(page * command.value); return true;
        case K::scroll_top: guide_.license_scroll_offset = 0; return true;
        case K::scroll_end: guide_.license_scroll_offset = layout.max_scroll(); return true;
        default: return false;
    }
}

void MultiSelectGame::_scroll_guide(long long lines) {
    guide_.license_scroll_offset = ui_renderer_->clamp_guide_scroll(
        static_cast<long long>(guide_.license_scroll_offset) + lines);
}

void MultiSelectGame::_leave_to_menu() {
    _finish_session("stopped");
    toast_.feedback_timer = 0;
    toast_.feedback_text.clear();
    session_.summary_lines.clear();
    state_ = GameState::menu;
}

// ---------------------------------------------------------------------------
// [SECTION] LAYOUT
// ---------------------------------------------------------------------------

void MultiSelectGame::_layout(int cell_count) {
    const int W = settings.SCREEN_WIDTH;
    const int H = settings.SCREEN_HEIGHT;
    const int board_width = std::min(1160, W - 60);
    const int board_left = (W - board_width) / 2;
    board_.prompt_rect = Rect{board_left, ui_renderer_->board_top(), board_width,
                              static_cast<int>(settings.FONT_SIZE_MEDIUM * 1.9)};
    const int area_top = board_.prompt_rect.bottom() + 16;
    const Rect area{board_left, area_top, board_width, H - board_.prompt_rect.bottom() - 80};
    board_.cell_rects =
        get_grid_rects(area, cell_count, class_settings.GRID_COLUMNS, std::nullopt, 14);
}

}  // namespace tirrow
