// multi_select_engine: the engine shared by the selection games.
//
//  [X] owns the window, the logical screen surface, the frame clock, the text
//      catalogue, the level manager, the renderer and the session logger
//  [X] the state machine, the feedback toast and the session bracket
//  [X] input dispatch (keyboard, mouse, touch, wheel) by state
//  [X] the board layout
//  [X] private internals: const accessors to read them, commands to change them
//  [X] a host page plugs in at construction (PagePlug): the screens' texts go
//      to it instead of being drawn, its buttons' actions come in before each
//      update, and each frame drawn is described to it
//  [X] a resizable window: the logical picture is scaled to fit, centred, and
//      pointer positions are mapped back to logical pixels
//  [X] frames drawn only when they change: each frame is described by a
//      FrameView; one equal to what the window shows is neither drawn nor
//      presented, and the window is presented again when the system asks
//  [X] only what changed is drawn and presented: the parts of two views that
//      differ give the rectangles drawn again; the guide's scrolled lines are
//      moved rather than drawn
//
// Its methods are defined by job: multi_select_engine.cpp (construction, apply,
// the session bracket, questions and levels), engine_commands.cpp (input into
// commands), engine_players.cpp (the session following who plays; the players'
// screens are WhoPlays, in who_plays.cpp), frame_view.cpp (the frame's view, what changed, drawing
// it) and engine_window.cpp (the window, pacing and presenting).
//
// A game derives from MultiSelectGame, passes its class settings and supplies
// _handle_cell, _board_view and _draw_board; it reports a pick through
// _record_pick. The engine's state is private: its host, the tools and the
// tests read it through the const accessors and change it by commands
// (apply); tests, the bench and the snapshot tool set a screen up directly
// through EngineTestAccess (tests/support/engine_test_access.hpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <SDL.h>

#include "constants.hpp"
#include "language.hpp"
#include "levels.hpp"
#include "platform_utils.hpp"
#include "players.hpp"
#include "practice_days.hpp"
#include "sdl_handles.hpp"
#include "senior_helpers.hpp"
#include "shared_session_logger.hpp"
#include "ui.hpp"
#include "engine_commands.hpp"
#include "engine_window.hpp"
#include "frame_view.hpp"
#include "page_plug.hpp"
#include "who_plays.hpp"

namespace tirrow {

struct ClassSettings {
    std::string CAPTION;
    std::string SESSION_NAME;
    int GRID_COLUMNS = 3;
};

// What tests may fix in place of the real sources.
struct EngineSeams {
    std::optional<LevelManager::Random> random;
    SessionClock clock;
    std::shared_ptr<InputClock> input_clock;  // SDL's when not given
};

class MultiSelectGame : private PlayerChanges {
public:
    // The records go to the sessions folder given (a folder per player inside
    // it); a host page, if any, is plugged in here for the whole run.
    MultiSelectGame(ClassSettings class_settings, const Settings& settings,
                    const std::filesystem::path& sessions_folder, EngineSeams seams = {},
                    std::unique_ptr<PagePlug> page = nullptr);
    // For a host that must keep answering its user while the game opens (a
    // browser tab on a slow tablet): the game is made without opening, and
    // start_step() opens it one short step at a time. No frame may run before
    // the last step.
    struct OpenInSteps {};
    MultiSelectGame(ClassSettings class_settings, const Settings& settings,
                    const std::filesystem::path& sessions_folder, EngineSeams seams,
                    std::unique_ptr<PagePlug> page, OpenInSteps);
    virtual ~MultiSelectGame();
    MultiSelectGame(const MultiSelectGame&) = delete;
    MultiSelectGame& operator=(const MultiSelectGame&) = delete;

    // Takes the next step of opening; true once the game is whole.
    bool start_step();
    bool opened() const { return start_steps_done_ == START_STEPS; }

    const ClassSettings class_settings;
    const Settings settings;

    // The question on screen.
    struct Board {
        std::vector<Rect> cell_rects;
        int keyboard_focus_index = 0;
        Rect prompt_rect;
    };

    // The feedback toast after a pick.
    struct Toast {
        int feedback_timer = 0;
        std::string feedback_text;
        Color feedback_color = COLORS.SUCCESS;
        bool pending_advance = false;      // the next question follows when the toast ends
        int duration = FEEDBACK_DURATION;  // frames; the host page shows it shorter
    };

    struct Guide {
        int license_scroll_offset = 0;
    };

    // The game under way and its record; the logger says whether one is open.
    // The logger writes to the sessions file of whoever plays.
    struct Session {
        std::unique_ptr<SessionLogger> session_logger;
        // Loggers of players played before in this run whose rows are still
        // waiting for their folder; tried again after every game.
        std::vector<std::unique_ptr<SessionLogger>> waiting_loggers;
        int total_found = 0;
        int total_misses = 0;
        Lines summary_lines;  // the level-complete screen's
        SessionLogger& logger() { return *session_logger; }
        const SessionLogger& logger() const { return *session_logger; }
        bool active() const { return session_logger->active(); }
    };

    // --- What the game shows, read by its host, the tools and the tests ---
    GameState state() const { return state_; }
    const Board& board() const { return board_; }
    const Toast& toast() const { return toast_; }
    const Guide& guide() const { return guide_; }
    const LevelManager& levels() const { return level_manager; }
    // The game under way: its counts, the level summary, and its record.
    bool session_active() const { return session_.active(); }
    int total_found() const { return session_.total_found; }
    int total_misses() const { return session_.total_misses; }
    const Lines& summary_lines() const { return session_.summary_lines; }
    const SessionLogger& logger() const { return session_.logger(); }
    // Who plays (nothing: "이름 없이") and the book of everyone who has.
    const std::optional<std::string>& current_player() const { return who_plays_.current(); }
    const PlayerBook& player_book() const { return who_plays_.book(); }
    // The days on which whoever plays now played a game, this run's included.
    const PracticeDays& practice_days() const { return practice_days_; }
    SDL_Window* window() const { return window_.get(); }
    SDL_Surface* screen() const { return screen_.get(); }  // the logical picture

    // --- Who plays, for the title screen and the host page ---
    // Chooses who plays (nothing: "이름 없이") while no game is under way;
    // false for an unknown name or a game under way.
    bool choose_player(std::optional<std::string_view> name) override;
    // Adds a player of a typed name and chooses them; or why not.
    PlayerChangeText add_player(std::string_view typed) override;
    PlayerChangeText rename_player(std::string_view old_name, std::string_view typed) override;

    // --- Commands ---
    // Acts on a command in the current state; false when the state has no use
    // for it (nothing changed).
    bool apply(const PlayerCommand& command);
    // Closes a game under way as stopped, as closing the window does.
    void stop_game() { apply(PlayerCommand(PlayerCommand::Kind::quit)); }
    // What the last add_named or rename_named command did, or why not.
    const PlayerChangeText& player_change() const { return player_change_; }

    // --- The frame ---
    // The frame steps. The update takes the host page's action first; draw
    // draws and presents the frame only when its view differs from the one
    // on screen, and presents the unchanged frame again when the window
    // asked for it.
    void update();
    void draw();
    // draw in two parts, for a host page that answers its user between them:
    // the picture drawn into the screen surface, which shows nothing yet; then
    // the picture presented and its record handed to the page, together.
    void draw_picture();
    void show_picture();
    // Whether the window waits to be shown again the picture it already has
    // (a page's first picture is put off a frame, a window asked for it), and
    // showing it: a host doing a frame in parts does so before drawing anew.
    bool present_waits() const { return present_pending_; }
    void present_waiting();
    // What the current state shows.
    FrameView frame_view() const;
    // Whether the last draw drew a new frame.
    bool frame_drawn() const { return frame_drawn_; }
    // Forgets what the window shows, so the next frame is drawn in full (for
    // whoever drew into the screen surface outside the frame loop).
    void invalidate_frame() { shown_view_.reset(); }
    // Frames handed to the window so far.
    std::uint64_t frames_presented() const { return frames_presented_; }
    // One frame without pacing: input, update, draw. False once a quit request was met.
    bool frame();
    // The same frame in parts, for a host page that must answer its user
    // between them: the input and the update (false once a quit request was
    // met); then, when the screen changed, prepare_frame, which makes ahead
    // what drawing will need (the board's pictures); then draw.
    bool frame_update();
    void prepare_frame();
    // The desktop frame loop, paced to FPS; ends with SDL shut down.
    void run();

    // --- The window ---
    // Fits the window, title bar included, into the usable area of the display
    // it opened on; the logical screen stays as it is and is shown scaled.
    void fit_window_to_display();
    // Closes the window and shuts SDL down; a second call does nothing.
    void shutdown_sdl();
    // Copies the logical picture to the window, scaled to fit.
    void present();
    // Copies only these parts of it, when the window shows the picture unscaled
    // and unchanged since it was last presented; otherwise all of it.
    void present(const std::vector<Rect>& parts);
    // Maps a window pixel to the logical screen.
    SDL_Point window_to_logical(int x, int y) const;

    // --- Rows kept back ---
    // Session rows whose write failed; written before the next row.
    const std::vector<std::string>& unsaved_rows() const {
        return session_.logger().unsaved_rows();
    }
    // Tries to write the kept rows again; true when none is left.
    bool flush_unsaved_rows();

protected:
    // The game's answer rule: a pick of this cell, told to _record_pick.
    virtual void _handle_cell(int cell_index) = 0;
    // Counts a pick of a cell that the game judged, writes its answer, shows
    // its toast and keeps the open game on the disk; the next question
    // follows when the toast ends.
    void _record_pick(int cell_index, bool right);
    // What the current question's board shows.
    virtual BoardView _board_view() const = 0;
    // Draws a board; called in the playing and feedback states.
    virtual void _draw_board(const BoardView& board) = 0;
    // Makes ahead what _draw_board will need (its pictures); nothing by default.
    virtual void _prepare_board(const BoardView&) {}
    // Where the board is drawn: the screens' operations (the renderer's, or
    // the host page's in its place).
    ScreenOps& screen_ops() { return *screen_ops_; }

    // The texts and the levels, which the game's rule and board read.
    LanguageManager language_manager;
    LevelManager level_manager;

private:
    // Tests, the bench and the snapshot tool set a screen up through it
    // (tests/support/engine_test_access.hpp); the engine never uses it.
    friend struct EngineTestAccess;

    // ------------------------------------------------------------------
    // State
    // ------------------------------------------------------------------
    GameState state_ = GameState::menu;
    Board board_;
    Toast toast_;
    Guide guide_;
    Session session_;
    WhoPlays who_plays_;

    // ------------------------------------------------------------------
    // The window and the collaborators, owned for the whole run
    // ------------------------------------------------------------------
    WindowPtr window_;
    SurfacePtr screen_;  // the logical SCREEN_WIDTH x SCREEN_HEIGHT picture
    FrameClock clock_;
    std::unique_ptr<UIRenderer> ui_renderer_;
    ScreenOps* screen_ops_ = nullptr;  // the renderer, or the host page's in its place
    std::unique_ptr<PagePlug> page_;   // the host page, or nothing
    PlayerChangeText player_change_;   // of the last add_named or rename_named

    // ------------------------------------------------------------------
    // The session bracket, questions and levels
    // ------------------------------------------------------------------
    void _ensure_session_started();
    void _finish_session(std::string_view status);
    // Keeps the open game's counts on the disk, so a game cut off is not lost;
    // called after each pick counted.
    void _save_open_game();
    void _report_session_failure(const std::exception& failure) const;
    // The answers row of a pick of the question on screen.
    AnswerFacts _answer_of(int cell_index, bool right) const;
    void _write_answer(const AnswerFacts& answer);
    // Tries the answers kept back again; a failure is said once until they are written.
    void _write_kept_answers();
    bool answers_failure_said_ = false;
    void start_level(int level_index);
    void _prepare_trial();
    void _set_feedback(std::string_view text_key, Color color);
    void _advance_after_feedback();
    void _start_new_game();
    void _go_next_level();
    void _layout(int cell_count);
    // apply, by screen: the commands that mean the same on every screen
    // (nothing: the screen decides), then the title screen's, the question's
    // (playing, or its toast) and the guide's.
    std::optional<bool> _apply_on_every_screen(const PlayerCommand& command);
    bool _apply_menu(const PlayerCommand& command);
    bool _apply_question(const PlayerCommand& command);
    bool _apply_guide(const PlayerCommand& command);
    // Moves the guide by whole lines, never above its top or past its last screenful.
    void _scroll_guide(long long lines);
    // Back to the title screen: a game under way is stopped, its toast put away.
    void _leave_to_menu();

    // ------------------------------------------------------------------
    // Input
    // ------------------------------------------------------------------
    bool handle_events();
    void _pointer_pressed(int x, int y, std::optional<InputStamp> stamp = std::nullopt);
    void _key_pressed(SDL_Keycode key, const InputStamp& stamp);
    // The parts of the current screen that a press asks something of.
    std::vector<PressTarget> _press_targets();
    // A press that a drag may yet turn into scrolling (the players' list).
    struct Drag {
        SDL_Point at{0, 0};
        int first_row = 0;
        bool moved = false;
    };
    std::optional<Drag> drag_;
    void _press_down(int x, int y, const InputStamp& stamp);
    void _press_moved(int x, int y);
    void _press_up();
    SDL_Point _finger_to_logical(float x, float y) const;
    void _window_event(const SDL_WindowEvent& event);

    // ------------------------------------------------------------------
    // Who plays: the session following the player
    // ------------------------------------------------------------------
    // Points the session's logger at the sessions folder of whoever plays now.
    void _follow_player();
    // Reads the days played from the sessions file of whoever plays now (and
    // the rows of it still waiting to be written): at the start and when the
    // player changes, never while a frame is drawn.
    void _count_practice_days();
    PracticeDays practice_days_;
    // The player renamed by another copy since this one chose them: chosen
    // again under their new name, before a game could make the old folder again.
    void _follow_renamed_player();

    // ------------------------------------------------------------------
    // The frame drawn and presented
    // ------------------------------------------------------------------
    // What must be drawn again to turn the frame of `shown` into that of `next`.
    FrameChange _frame_change(const FrameView& shown, const FrameView& next);
    // Draws what `change` names of the frame of `view`, from the view alone,
    // over the frame on screen; does not present.
    void _draw_view(const FrameView& view, const FrameChange& change);

    // ------------------------------------------------------------------
    // Answer times
    // ------------------------------------------------------------------
    // The question on screen, timed from the first frame showing it.
    struct AnswerTiming {
        std::optional<std::uint64_t> shown_ms;  // when that frame was shown
        bool untimed = false;                   // the window was away meanwhile
    };
    // What keeps the player from the board: each as the window last said.
    struct WindowAway {
        bool hidden = false;
        bool minimised = false;
        bool unfocused = false;
        bool any() const { return hidden || minimised || unfocused; }
    };
    std::shared_ptr<InputClock> input_clock_;
    AnswerTiming answer_timing_;
    WindowAway window_away_;
    std::optional<InputStamp> pick_stamp_;  // of the pick being judged
    // Notes the first frame that shows a question, once it is shown.
    void _note_question_shown();

    SessionClock session_clock_;           // the loggers' clock
    std::optional<FrameView> shown_view_;  // what the window shows
    bool present_pending_ = false;         // the window asked to be shown again
    bool first_present_put_off_ = false;   // a page's first picture waits a frame
    bool frame_drawn_ = false;
    bool picture_unshown_ = false;     // drawn into the screen, not yet presented
    std::vector<Rect> unshown_parts_;  // what changed in it since the last present
    std::uint64_t frames_presented_ = 0;
    // The window surface last given the whole picture, and its size: parts
    // may be presented alone only while it is still the same one.
    SDL_Surface* presented_surface_ = nullptr;
    SDL_Point presented_size_{0, 0};

    bool sdl_running_ = false;
    static constexpr int START_STEPS = 5;
    int start_steps_done_ = 0;
};

}  // namespace tirrow
