// multi_select_engine: the engine shared by the selection games.
//
//  [X] owns the window, the logical screen surface, the frame clock, the text
//      catalogue, the level manager, the renderer and the session logger
//  [X] the state machine, the feedback toast and the session bracket
//  [X] input dispatch (keyboard, mouse, touch, wheel) by state
//  [X] the board layout and, for the web build, the content blocks
//  [X] update and draw are replaceable per object; the renderer's screen
//      operations are reached through one pointer that may be redirected
//  [X] a resizable window: the logical picture is scaled to fit, centred, and
//      pointer positions are mapped back to logical pixels
//  [X] a frame cache: a frame that shows what the one before showed is
//      written back from a packed copy, so a player who thinks costs the
//      processor little more than presenting
//
// A game derives from MultiSelectGame, passes its class settings and supplies
// _handle_cell and _draw_board.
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
#include "sdl_handles.hpp"
#include "senior_helpers.hpp"
#include "shared_session_logger.hpp"
#include "ui.hpp"

namespace tirrow {

// A style value of a content block: a number, a text or a colour.
using StyleValue = std::variant<long long, double, std::string, Color>;
using StyleEntries = std::vector<std::pair<std::string, StyleValue>>;

// One text that the host page lays out over the canvas, in logical pixels.
struct ContentBlock {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::string text;
    StyleEntries style;  // colours already converted to "#rrggbb" texts
};

// "#rrggbb" for a colour; any other value unchanged.
StyleValue _css_color(const StyleValue& value);

// Builds the key of a frame: every value is written with a fixed width or its
// length, so two different sequences of values never give the same text.
class FrameKey {
public:
    FrameKey& add(long long value);
    FrameKey& add(double value);  // its exact bits
    FrameKey& add(std::string_view value);
    FrameKey& add(Color value);
    FrameKey& add(const Rect& value);

    std::string text;
};

// A picture of the whole screen kept compactly: each row as spans that are
// either one pixel repeated or pixels stored as they are. The game's screens
// are mostly long runs of one colour, so a frame packs to a few hundred
// kilobytes, and writing it back costs about as much as clearing the screen.
class PackedFrame {
public:
    // Packs a 32-bit surface; false, and nothing kept, for any other depth.
    bool pack(SDL_Surface* surface);
    // Writes the pixels back into a surface of the packed size and format;
    // false, and the surface untouched, for any other or when nothing is kept.
    bool unpack(SDL_Surface* surface) const;
    void clear();
    bool empty() const { return words_.empty(); }
    std::size_t bytes() const { return words_.capacity() * sizeof(std::uint32_t); }

private:
    int width_ = 0;
    int height_ = 0;
    std::uint32_t format_ = 0;
    // Per span a header, (length << 1) | 1 for a repeated pixel followed by
    // that pixel, (length << 1) for stored pixels followed by them.
    std::vector<std::uint32_t> words_;
};

// Paces the frame loop to at most a number of frames per second.
class FrameClock {
public:
    FrameClock();
    // Waits out the rest of this frame's time; returns the milliseconds since the last tick.
    double tick(int fps);

private:
    std::uint64_t last_;
};

// Where the logical picture lies in a window of the given size: scaled to fit,
// keeping its aspect, centred.
SDL_Rect fit_rect(int logical_width, int logical_height, int window_width, int window_height);

// Something installed on a game that lives as long as it (the web overlay).
class EngineExtension {
public:
    virtual ~EngineExtension() = default;
};

struct ClassSettings {
    std::string CAPTION;
    std::string SESSION_NAME;
    int GRID_COLUMNS = 3;
};

// What tests may fix in place of the real sources.
struct EngineSeams {
    std::optional<LevelManager::Random> random;
    std::optional<std::filesystem::path> log_dir;
    SessionClock clock;
};

class MultiSelectGame {
public:
    MultiSelectGame(ClassSettings class_settings, const Settings& settings = program_settings(),
                    EngineSeams seams = {});
    virtual ~MultiSelectGame();
    MultiSelectGame(const MultiSelectGame&) = delete;
    MultiSelectGame& operator=(const MultiSelectGame&) = delete;

    const ClassSettings class_settings;
    const Settings settings;

    WindowPtr window;
    SurfacePtr screen;  // the logical SCREEN_WIDTH x SCREEN_HEIGHT picture
    FrameClock clock;
    LanguageManager language_manager;
    LevelManager level_manager;
    std::unique_ptr<UIRenderer> ui_renderer;
    ScreenOps* screen_ops = nullptr;  // the renderer, or what the web build put in its place
    GameState state = GameState::menu;
    std::vector<Rect> cell_rects;
    int keyboard_focus_index = 0;
    int feedback_timer = 0;
    std::string feedback_text;
    Color feedback_color = COLORS.SUCCESS;
    bool pending_advance = false;
    Lines summary_lines;
    int license_scroll_offset = 0;
    int total_found = 0;
    int total_misses = 0;
    SessionLogger session_logger;
    bool session_active = false;
    std::vector<ContentBlock> _web_content_blocks;
    Rect prompt_rect;

    // What was installed on this game, if anything.
    std::unique_ptr<EngineExtension> extension;

    // The web build shortens the toast and hands the prompt text to the page.
    bool web_build = IS_WEB_PLATFORM;

    // Replaceable per object; the frame loop calls whatever these hold.
    std::function<void()> update;
    std::function<void()> draw;

    // A frame that shows what the last frame drawn twice in a row showed is
    // written back from its packed copy instead of being drawn again. Tests
    // switch this off to compare a written-back frame with a drawn one.
    bool frame_cache_enabled = true;
    // Bytes the frame cache holds.
    std::size_t frame_cache_bytes() const { return packed_frame_.bytes(); }

    // The engine's own frame steps.
    void engine_update();
    void engine_draw();

    // One frame without pacing: input, update, draw. False once a quit request was met.
    bool frame();
    // The desktop frame loop, paced to FPS; ends with SDL shut down.
    void run();
    // Closes the window and shuts SDL down; a second call does nothing.
    void shutdown_sdl();

    void _ensure_session_started();
    void _finish_session(std::string_view status);
    // Keeps the open game's counts on the disk, so a game cut off is not lost;
    // the game calls it after each pick it counted.
    void _save_open_game();
    void start_level(int level_index);
    void _prepare_trial();
    void _set_feedback(std::string_view text_key, Color color);
    void _advance_after_feedback();
    void _start_new_game();
    void _go_next_level();

    bool handle_events();
    void _pointer_pressed(int x, int y);

    void _layout(int cell_count);
    void _add_web_content_block(Rect rect, const std::string& text, StyleEntries style);
    std::vector<ContentBlock> _build_web_content_blocks() const;

    // Session rows whose write failed; written before the next row.
    const std::vector<std::string>& unsaved_rows() const { return unsaved_rows_; }
    // Tries to write the kept rows again; true when none is left.
    bool flush_unsaved_rows();

    // What the current frame shows; nothing when it must be drawn afresh (the
    // cache is off, the web build, or screen operations that capture instead
    // of drawing, which must see every frame).
    std::optional<std::string> _frame_key() const;

    // Copies the logical picture to the window, scaled to fit.
    void present();
    // Maps a window pixel to the logical screen.
    SDL_Point window_to_logical(int x, int y) const;

protected:
    virtual void _handle_cell(int cell_index) = 0;
    virtual void _draw_board() = 0;
    // What _draw_board would draw now, as a frame key: equal keys, equal
    // boards. Nothing, the default, keeps the board out of the frame cache.
    virtual std::optional<std::string> _board_key() const { return std::nullopt; }

private:
    void _report_session_failure(const std::exception& failure) const;
    void _set_window_icon();
    // After a frame was drawn in full: packs it when the previous frame was
    // drawn for the same key, so the frame that brings a change (a new
    // question, a moved focus) does not also pay for packing.
    void _remember_frame(const std::optional<std::string>& key);

    PackedFrame packed_frame_;
    std::optional<std::string> packed_key_;
    std::optional<std::string> last_drawn_key_;

    std::vector<std::string> unsaved_rows_;
    bool sdl_running_ = false;
};

}  // namespace tirrow
