// program: the start-up banner and the desktop's run of the game with its shutdown.
#include "program.hpp"

#include <iostream>
#include <string>

#include <SDL.h>

#include "language.hpp"
#include "platform_utils.hpp"

namespace tirrow {

void print_banner(std::ostream& out) {
    const std::string rule(60, '=');
    out << rule << '\n'
        << GAME_TITLE << '\n'
        << GAME_SUBTITLE << '\n'
        << rule << '\n'
        << LanguageManager().get_text("platform", {{"platform", PLATFORM_NAME}}) << std::endl;
}

int run_desktop_program(const std::function<std::unique_ptr<Game>()>& make_game) {
    std::unique_ptr<Game> game;
    std::string failure;
    try {
        game = make_game();
        game->run();
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown failure";
    }

    // The shutdown steps run in every case: an open session is closed as
    // "stopped" and SDL is shut down before anything is reported.
    if (game) {
        try {
            game->stop_game();
        } catch (const std::exception& error) {
            if (failure.empty()) failure = error.what();
        }
        game->shutdown_sdl();
    } else {
        SDL_Quit();
    }

    if (!failure.empty()) {
        std::cerr << "tirrow: " << failure << std::endl;
        return 1;
    }
    return 0;
}

}  // namespace tirrow
