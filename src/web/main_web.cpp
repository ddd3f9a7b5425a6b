// main_web: the web build's entry.
//
//  [X] the banner, the one game object inside the host page, and a browser
//      timer that runs one frame at a time and hands control back after each;
//      its first calls open the game a step at a time
//  [X] resting on a slow heartbeat while the picture stands still; woken by the page
//  [X] the functions the page calls, named in CMakeLists.txt's EXPORTED_FUNCTIONS
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include <emscripten.h>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "constants.hpp"
#include "game.hpp"
#include "program.hpp"
#include "platform_utils.hpp"
#include "player_report.hpp"
#include "players.hpp"
#include "report.hpp"
#include "web_dom_overlay.hpp"

namespace {

// While anything moves (the toast counting down, a screen that changed, input
// just in) the timer runs the game FPS times a second. Once the frames have
// shown the same picture for REST_AFTER_FRAMES in a row, the timer slows to a
// heartbeat: the player is looking at a question, and 60 wake-ups a second
// would keep the browser busy for nothing. The page wakes the game the moment
// the player touches anything (tirrow_wake), so an answer never waits for the
// heartbeat; the heartbeat only bounds how late an event the page does not
// watch is seen.
constexpr int REST_AFTER_FRAMES = tirrow::FPS / 2;
constexpr int HEARTBEAT_MS = 250;

// The page has no options or environment: the data folder is the default.
// Worked out at its first use, not with the program's globals: the page asks
// for it before the program starts, while those are not made yet.
const std::filesystem::path& sessions_folder() {
    static const std::filesystem::path folder =
        tirrow::sessions_dir(tirrow::choose_data_dir(std::nullopt).folder);
    return folder;
}

struct WebLoop {
    std::unique_ptr<tirrow::Game> game;  // once whole: the page's calls see it only then
    std::unique_ptr<tirrow::Game> opening;
    double next_frame_ms = 0.0;
    bool running = false;  // a main loop is set and the game has not ended
    bool resting = false;  // paced by the heartbeat
    // The next call of a frame done in parts (below).
    enum class Part { none, waiting_picture, pictures, drawing, showing } next_part = Part::none;
    bool shown_once = false;  // the first frame, done in parts too
    bool gap_left = false;    // the last call left the browser a gap, off the regular pace
    int unchanged_frames = 0;
};

WebLoop web_loop;

void web_frame(void* arg);

void shut_down(WebLoop& loop) {
    loop.running = false;
    emscripten_cancel_main_loop();
    if (loop.game) {
        loop.game->stop_game();
        loop.game->shutdown_sdl();
    }
    if (loop.opening) loop.opening->shutdown_sdl();
}

// Back to FPS frames a second. A main loop set afresh is paced exactly as the
// first one was, and its first frame comes as soon as a frame is due: the
// heartbeat's pending call is dropped rather than waited for.
void wake(WebLoop& loop) {
    loop.unchanged_frames = 0;
    if (!loop.running || !loop.resting) return;
    loop.resting = false;
    emscripten_cancel_main_loop();
    emscripten_set_main_loop_arg(web_frame, &loop, tirrow::FPS, false);
}

void rest(WebLoop& loop) {
    if (!loop.running || loop.resting) return;
    loop.resting = true;
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, HEARTBEAT_MS);
}

// The browser gets STEP_GAP_MS to itself after every call that ran long: a
// tap's touch and then its click reach the page a moment after the finger, and
// with no gap the next call would already be running, so the tap would wait
// out two calls. The timer counts its wait from the start of a call, so a call
// of a frame's length would have the next one follow at once; the call's own
// time is added for the next wait, and the pace is put back on the call after.
constexpr int STEP_GAP_MS = 8;

void regular_pace(const WebLoop& loop) {
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT,
                                    loop.resting ? HEARTBEAT_MS : 1000 / tirrow::FPS);
}

void leave_gap(WebLoop& loop, double call_began_ms, bool always) {
    const double took = emscripten_get_now() - call_began_ms;
    const double pace_ms = loop.resting ? HEARTBEAT_MS : 1000.0 / tirrow::FPS;
    if (!always && took + STEP_GAP_MS <= pace_ms) return;
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, static_cast<int>(took) + STEP_GAP_MS);
    loop.gap_left = true;
}

// Opening the game takes a slow tablet longer than a tap may wait, so it is
// cut into steps, with the browser free to answer the player between them.
// The game's first frame comes on the call after the last step.
void open_step(WebLoop& loop, double call_began_ms) {
    if (!loop.opening) {
        tirrow::print_banner(std::cout);
        const tirrow::Settings settings =
            tirrow::Settings::for_screen(tirrow::get_optimal_screen_size());
        loop.opening = std::make_unique<tirrow::Game>(
            settings, sessions_folder(), tirrow::EngineSeams{}, tirrow::web_dom_overlay(settings),
            tirrow::Game::OpenInSteps{});
        leave_gap(loop, call_began_ms, true);
        return;
    }
    if (!loop.opening->start_step()) {
        leave_gap(loop, call_began_ms, true);
        return;
    }
    loop.game = std::move(loop.opening);
    // From here on paced as every later frame is.
    emscripten_cancel_main_loop();
    emscripten_set_main_loop_arg(web_frame, &loop, tirrow::FPS, false);
}

// Pacing after a frame was drawn: a frame that drew something, or a toast
// still counting down, keeps the game at full rate; a run of unchanged frames
// lets it rest.
void pace(WebLoop& loop) {
    const bool unchanged = !loop.game->frame_drawn() && loop.game->toast().feedback_timer == 0;
    if (!unchanged) {
        wake(loop);
    } else if (++loop.unchanged_frames >= REST_AFTER_FRAMES) {
        rest(loop);
    }
}

// Which question's board is shown, if one is: a new one needs its pictures
// made, and is the one change that takes long.
std::optional<std::pair<int, int>> board_of(const tirrow::Game& game) {
    const auto state = game.state();
    if (state != tirrow::GameState::playing && state != tirrow::GameState::feedback)
        return std::nullopt;
    return std::pair{game.levels().current_level, game.levels().current_trial_index};
}

// Called by the browser's timer, and never faster than FPS times a second: a
// call that comes early is skipped. A frame that shows a new question (the
// first, the next, a level's first) has the most to do, more than a slow
// tablet may keep a tap waiting; so it is done in four calls
// STEP_GAP_MS apart, answering the player between them: the input and
// the update; the pictures the new question needs; drawing into the screen
// surface, which shows nothing yet; presenting and the page's record, which
// must come together. A picture the window still waits for (the title's
// first, put off a frame) is shown in a call of its own before the drawing.
// The first frame of all is done in parts too.
void web_frame(void* arg) {
    auto& loop = *static_cast<WebLoop*>(arg);
    const double began = emscripten_get_now();
    if (loop.gap_left) {
        loop.gap_left = false;
        regular_pace(loop);
    }
    try {
        if (!loop.game) {
            open_step(loop, began);
            return;
        }
        using Part = WebLoop::Part;
        switch (loop.next_part) {
            case Part::none: break;
            case Part::waiting_picture:
                loop.game->present_waiting();
                loop.next_part = Part::pictures;
                leave_gap(loop, began, true);
                return;
            case Part::pictures:
                loop.game->prepare_frame();
                loop.next_part = Part::drawing;
                leave_gap(loop, began, true);
                return;
            case Part::drawing:
                loop.game->draw_picture();
                loop.next_part = Part::showing;
                leave_gap(loop, began, true);
                return;
            case Part::showing:
                loop.next_part = Part::none;
                loop.game->show_picture();
                pace(loop);
                leave_gap(loop, began, true);
                return;
        }
        constexpr double frame_ms = 1000.0 / tirrow::FPS;
        if (began + 1.0 < loop.next_frame_ms) return;
        loop.next_frame_ms = std::max(loop.next_frame_ms + frame_ms, began);
        const auto before = board_of(*loop.game);
        if (!loop.game->frame_update()) {
            // The quitting frame still draws.
            loop.game->draw();
            shut_down(loop);
            return;
        }
        const auto after = board_of(*loop.game);
        if ((after && after != before) || !loop.shown_once) {
            loop.shown_once = true;
            // A picture still waiting for the window goes first, in a call of its own.
            loop.next_part = loop.game->present_waits() ? WebLoop::Part::waiting_picture
                                                        : WebLoop::Part::pictures;
            leave_gap(loop, began, true);
            return;
        }
        loop.game->draw();
        pace(loop);
        leave_gap(loop, began, false);
    } catch (...) {
        shut_down(loop);
        throw;
    }
}

void run_web() {
    // Paced by a timer rather than by the display's refresh: a frame that
    // draws nothing then costs the browser nothing either, where a refresh
    // callback keeps it composing frames 60 times a second. The game itself
    // is made by the timer's first calls, so that this returns at once.
    web_loop.running = true;
    emscripten_set_main_loop_arg(web_frame, &web_loop, tirrow::FPS, true);
}

}  // namespace

// For the page: the player touched something (a press, a key, a wheel, a
// button of the page), so the next frame must come at once.
extern "C" EMSCRIPTEN_KEEPALIVE void tirrow_wake() { wake(web_loop); }

// For the page's browser tests: 1 while the game rests on its heartbeat.
extern "C" EMSCRIPTEN_KEEPALIVE int tirrow_resting() { return web_loop.resting ? 1 : 0; }

// For the page's browser tests: the odd cell of the question shown, or -1.
extern "C" EMSCRIPTEN_KEEPALIVE int tirrow_current_odd_cell() {
    if (!web_loop.game) return -1;
    const tirrow::Trial* trial = web_loop.game->levels().get_current_trial();
    const auto state = web_loop.game->state();
    if (!trial || (state != tirrow::GameState::playing && state != tirrow::GameState::feedback))
        return -1;
    return trial->odd_index;
}

namespace {

// The report's JSON text of the rows this browser keeps, over a period.
std::string report_json_of(const tirrow::ReportPeriod& period) {
    const auto now = tirrow::read_system_clock().wall;
    return web_loop.game ? tirrow::player_report_json(web_loop.game->player_book(),
                                                      web_loop.game->current_player(), now, period)
                         : tirrow::own_sessions_report_json(
                               tirrow::game_sessions_file(sessions_folder()), now, period);
}

}  // namespace

// For the page's "기록 보기": the report of the rows this browser keeps, as the
// JSON text the report's renderer reads. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tirrow_report_json() {
    static std::string json;
    json = report_json_of({});
    return json.c_str();
}

// The same over the days from `from` to `to` ("2026-09-01"; "" leaves an end
// open), through Module.ccall. An empty text when a date is not one or `from`
// comes after `to`. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tirrow_report_json_for(const char* from,
                                                                   const char* to) {
    static std::string json;
    tirrow::ReportPeriod period;
    const std::string_view from_text = from ? from : "";
    const std::string_view to_text = to ? to : "";
    if (!from_text.empty()) period.from = tirrow::parse_report_date(from_text);
    if (!to_text.empty()) period.to = tirrow::parse_report_date(to_text);
    const bool wrong = (!from_text.empty() && !period.from) || (!to_text.empty() && !period.to) ||
                       (period.from && period.to &&
                        tirrow::format_iso(*period.from) > tirrow::format_iso(*period.to));
    json = wrong ? std::string() : report_json_of(period);
    return json.c_str();
}

// For the page's start-up: the sessions folder, which it keeps in the browser's
// storage. Asked before the game's own start, so it reads nothing but constants.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tirrow_sessions_dir() {
    static const std::string dir = sessions_folder().string();
    return dir.c_str();
}

// For the page's download: the sessions file of whoever plays now. The text
// lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tirrow_sessions_file() {
    static std::string file;
    file = web_loop.game ? web_loop.game->logger().file_path().string()
                         : tirrow::game_sessions_file(sessions_folder()).string();
    return file.c_str();
}

// For the page's download: the answers file beside that sessions file, one
// row per pick. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tirrow_answers_file() {
    static std::string file;
    file = web_loop.game ? web_loop.game->logger().answers_file_path().string()
                         : tirrow::game_answers_file(sessions_folder()).string();
    return file.c_str();
}

// ---------------------------------------------------------------------------
// Who plays: the page's own players screen asks and tells the game here
// ---------------------------------------------------------------------------

// {"current": name or null, "players": [{"name", "initial", "color"}, ...]},
// the last played first. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tirrow_players_json() {
    static std::string json;
    tirrow::Json::Array players;
    tirrow::Json current;
    if (web_loop.game) {
        for (const tirrow::Player& player : web_loop.game->player_book().players()) {
            players.push_back(tirrow::Json(
                tirrow::Json::Object{{"name", player.name},
                                     {"initial", tirrow::initial_of(player.name)},
                                     {"color", tirrow::player_color(player.color).hex()}}));
        }
        if (web_loop.game->current_player()) current = *web_loop.game->current_player();
    }
    json = tirrow::Json(tirrow::Json::Object{{"current", current}, {"players", players}}).dump();
    return json.c_str();
}

// 1 when the player (empty: "이름 없이") now plays; 0 for an unknown name or a
// game under way.
extern "C" EMSCRIPTEN_KEEPALIVE int tirrow_choose_player(const char* name) {
    if (!web_loop.game || !name) return 0;
    const bool done = web_loop.game->apply(
        tirrow::PlayerCommand{tirrow::PlayerCommand::Kind::choose_named, 0, name});
    // The players file goes to the browser's storage now, not only when the page hides.
    if (done) tirrow::persist_written_files();
    return done ? 1 : 0;
}

namespace {

// What an add or a rename tells the page: "" when done, else why not.
const char* player_change_text(const std::function<tirrow::PlayerChangeText()>& change) {
    static std::string text;
    try {
        const tirrow::PlayerChangeText made = change();
        text = made.problem.value_or("");
        if (made.accepted()) tirrow::persist_written_files();
    } catch (const std::exception&) {
        text = tirrow::LanguageManager().get_text("name_not_saved");
    }
    return text.c_str();
}

// Before the game is made, the page's players screen is told to wait.
tirrow::PlayerChangeText game_loading() {
    return {{}, tirrow::LanguageManager().get_text("game_loading")};
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* tirrow_add_player(const char* typed) {
    return player_change_text([typed]() -> tirrow::PlayerChangeText {
        if (!web_loop.game) return game_loading();
        web_loop.game->apply(
            tirrow::PlayerCommand{tirrow::PlayerCommand::Kind::add_named, 0, typed ? typed : ""});
        return web_loop.game->player_change();
    });
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* tirrow_rename_player(const char* old_name,
                                                                 const char* typed) {
    return player_change_text([old_name, typed]() -> tirrow::PlayerChangeText {
        if (!web_loop.game) return game_loading();
        web_loop.game->apply(tirrow::PlayerCommand{tirrow::PlayerCommand::Kind::rename_named, 0,
                                                   typed ? typed : "", old_name ? old_name : ""});
        return web_loop.game->player_change();
    });
}

// For the page: the face compiled into the game, so that the page shows its own
// Hangul on a machine without a Korean font and without a second download.
extern "C" EMSCRIPTEN_KEEPALIVE const unsigned char* tirrow_embedded_font_data() {
    return tirrow::embedded_font_data().data();
}
extern "C" EMSCRIPTEN_KEEPALIVE std::size_t tirrow_embedded_font_size() {
    return tirrow::embedded_font_data().size();
}

int main() {
    run_web();
    return 0;
}
