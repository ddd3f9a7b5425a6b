// The program's entry: banner, the one game object, its frame loop, shutdown.
//
// Desktop: the engine's own paced loop (run). Web: a browser timer runs one
// frame at a time and hands control back after each.
#include <algorithm>
#include <cstddef>
#include <iostream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "constants.hpp"
#include "game.hpp"
#include "platform_utils.hpp"
#include "report.hpp"
#include "web_dom_overlay.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdio>

namespace {

struct WebLoop {
    std::unique_ptr<tirrow::Game> game;
    double next_frame_ms = 0.0;
};

WebLoop web_loop;

void shut_down(WebLoop& loop) {
    emscripten_cancel_main_loop();
    if (loop.game) {
        loop.game->_finish_session("stopped");
        loop.game->shutdown_sdl();
    }
}

// Called by the browser's timer about 60 times a second, and never faster
// than that: a call that comes early is skipped.
void web_frame(void* arg) {
    auto& loop = *static_cast<WebLoop*>(arg);
    constexpr double frame_ms = 1000.0 / tirrow::FPS;
    const double now = emscripten_get_now();
    if (now + 1.0 < loop.next_frame_ms) return;
    loop.next_frame_ms = std::max(loop.next_frame_ms + frame_ms, now);
    bool keep_running = false;
    try {
        keep_running = loop.game->frame();
    } catch (...) {
        shut_down(loop);
        throw;
    }
    if (!keep_running) shut_down(loop);
}

void run_web() {
    tirrow::print_banner(std::cout);
    tirrow::install_page_canvas_metrics();
    try {
        web_loop.game = std::make_unique<tirrow::Game>();
        tirrow::apply_web_dom_overlay(*web_loop.game, "velno_45");
    } catch (...) {
        shut_down(web_loop);
        throw;
    }
    // Paced by a timer rather than by the display's refresh: a frame that
    // draws nothing then costs the browser nothing either, where a refresh
    // callback keeps it composing frames 60 times a second.
    emscripten_set_main_loop_arg(web_frame, &web_loop, tirrow::FPS, true);
}

}  // namespace

// For the page's browser tests: the odd cell of the question shown, or -1.
extern "C" EMSCRIPTEN_KEEPALIVE int tirrow_current_odd_cell() {
    if (!web_loop.game) return -1;
    const tirrow::Trial* trial = web_loop.game->level_manager.get_current_trial();
    const auto state = web_loop.game->state;
    if (!trial || (state != tirrow::GameState::playing && state != tirrow::GameState::feedback)) return -1;
    return trial->odd_index;
}

// For the page's "기록 보기": the report of the rows this browser keeps, as the
// JSON text the report's renderer reads. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tirrow_report_json() {
    static std::string json;
    const auto file = web_loop.game ? web_loop.game->session_logger.file_path()
                                    : tirrow::SessionLogger(tirrow::Game::class_settings_of_game().SESSION_NAME,
                                                            tirrow::session_logs_dir())
                                          .file_path();
    std::string text;
    if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
        char buffer[65536];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, count);
        std::fclose(in);
    }
    const tirrow::ReportSection section =
        tirrow::summarize(file.filename().string(), tirrow::parse_sessions_csv(text));
    json = tirrow::report_json({section}, tirrow::read_system_clock().wall);
    return json.c_str();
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
    tirrow::program_settings();
    run_web();
    return 0;
}

#else

namespace {

// `tirrow --report ...`: writes the progress report and prints its path; no
// window, no display, no banner.
int run_report(const tirrow::ReportCommand& command) {
    try {
        const auto sessions_file = tirrow::SessionLogger(tirrow::Game::class_settings_of_game().SESSION_NAME,
                                                         tirrow::session_logs_dir())
                                       .file_path();
        const auto written = tirrow::write_report(command, sessions_file, tirrow::read_system_clock().wall);
        const auto utf8 = written.u8string();
        std::cout << std::string(utf8.begin(), utf8.end()) << std::endl;
        if (command.open && !tirrow::open_in_browser(written)) {
            std::cerr << "tirrow: the report is written, but no browser could be started to open it" << std::endl;
            return 1;
        }
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "tirrow: " << failure.what() << std::endl;
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Options are whole jobs handled before the game starts; no option plays.
    const tirrow::Command command = tirrow::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<tirrow::CommandError>(&command)) {
        std::cerr << "tirrow: " << error->message << std::endl;
        return 2;
    }
    if (const auto* report = std::get_if<tirrow::ReportCommand>(&command)) return run_report(*report);

    tirrow::program_settings();  // measures the display before anything else runs
    tirrow::print_banner(std::cout);
    return tirrow::run_desktop_program([] { return std::make_unique<tirrow::Game>(); });
}

#endif
