// The program's entry: banner, the one game object, its frame loop, shutdown.
//
// Desktop: the engine's own paced loop (run). Web: a browser timer runs one
// frame at a time and hands control back after each.
#include <algorithm>
#include <iostream>
#include <memory>

#include "constants.hpp"
#include "game.hpp"
#include "platform_utils.hpp"
#include "web_dom_overlay.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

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

int main() {
    tirrow::program_settings();
    run_web();
    return 0;
}

#else

int main(int, char**) {
    tirrow::program_settings();  // measures the display before anything else runs
    tirrow::print_banner(std::cout);
    return tirrow::run_desktop_program([] { return std::make_unique<tirrow::Game>(); });
}

#endif
