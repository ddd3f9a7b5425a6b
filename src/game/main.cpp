// The program's entry: banner, the one game object, its frame loop, shutdown.
//
// Desktop: the engine's own paced loop (run). Web: the browser's frame
// callback runs one frame at a time and hands control back after each.
#include <algorithm>
#include <cstddef>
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

// Called by the browser once per display refresh; runs at most 60 frames a
// second, so a 120 Hz display gets a frame on every other call.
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
    emscripten_set_main_loop_arg(web_frame, &web_loop, 0, true);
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

int main(int, char**) {
    tirrow::program_settings();  // measures the display before anything else runs
    tirrow::print_banner(std::cout);
    return tirrow::run_desktop_program([] { return std::make_unique<tirrow::Game>(); });
}

#endif
