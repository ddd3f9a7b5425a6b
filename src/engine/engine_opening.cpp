// engine_opening: the engine made and opened, at once or one short step at a
// time for a host that must keep answering its user meanwhile.
#include <iostream>
#include <stdexcept>
#include <utility>

#include "multi_select_engine.hpp"
#include "platform_utils.hpp"

namespace tirrow {

// ---------------------------------------------------------------------------
// [SECTION] OPENING
// ---------------------------------------------------------------------------

MultiSelectGame::MultiSelectGame(ClassSettings settings_of_class, const Settings& screen_settings,
                                 const std::filesystem::path& sessions_folder, EngineSeams seams,
                                 std::unique_ptr<PagePlug> page)
    : MultiSelectGame(std::move(settings_of_class), screen_settings, sessions_folder,
                      std::move(seams), std::move(page), OpenInSteps{}) {
    while (!start_step()) {
    }
}

MultiSelectGame::MultiSelectGame(ClassSettings settings_of_class, const Settings& screen_settings,
                                 const std::filesystem::path& sessions_folder, EngineSeams seams,
                                 std::unique_ptr<PagePlug> page, OpenInSteps)
    : class_settings(std::move(settings_of_class)),
      settings(screen_settings),
      level_manager(seams.random ? LevelManager(*seams.random) : LevelManager()),
      who_plays_(sessions_folder, class_settings.SESSION_NAME),
      page_(std::move(page)),
      input_clock_(seams.input_clock ? seams.input_clock : std::make_shared<SdlInputClock>()),
      session_clock_(seams.clock ? seams.clock : SessionClock(read_system_clock)) {
    // Who played last on this device plays again; their games go to their own file.
    session_.session_logger = std::make_unique<SessionLogger>(
        class_settings.SESSION_NAME, who_plays_.book().sessions_dir_of(who_plays_.current()),
        session_clock_);
}

// Each step is about a fifth of the opening's time; the slowest are the
// window's picture and the faces.
bool MultiSelectGame::start_step() {
    switch (start_steps_done_) {
        case 0:
            setup_sdl_environment();
            if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
                throw std::runtime_error(std::string("SDL could not start: ") + SDL_GetError());
            }
            sdl_running_ = true;
            break;
        case 1:
            window_.reset(SDL_CreateWindow(class_settings.CAPTION.c_str(), SDL_WINDOWPOS_CENTERED,
                                           SDL_WINDOWPOS_CENTERED, settings.SCREEN_WIDTH,
                                           settings.SCREEN_HEIGHT, game_window_flags()));
            if (!window_)
                throw std::runtime_error(std::string("the window could not open: ") +
                                         SDL_GetError());
            SDL_SetWindowTitle(window_.get(), class_settings.CAPTION.c_str());
            show_program_icon(window_.get());
            break;
        case 2: {
            // Draw into a picture of the logical size in the window's own format, so
            // that presenting is a plain copy whenever the window has that size.
            // A page's canvas takes the picture itself, and no window surface is made.
            Uint32 format =
                PRESENTS_ON_CANVAS ? CANVAS_PICTURE_FORMAT : Uint32{SDL_PIXELFORMAT_RGB888};
            if (SDL_Surface* window_surface =
                    PRESENTS_ON_CANVAS ? nullptr : SDL_GetWindowSurface(window_.get())) {
                if (window_surface->format->BytesPerPixel == 4)
                    format = window_surface->format->format;
            }
            screen_.reset(SDL_CreateRGBSurfaceWithFormat(0, settings.SCREEN_WIDTH,
                                                         settings.SCREEN_HEIGHT, 32, format));
            if (!screen_)
                throw std::runtime_error(std::string("no drawing surface: ") + SDL_GetError());
            break;
        }
        case 3:
            clock_ = FrameClock();
            ui_renderer_ = std::make_unique<UIRenderer>(screen_.get(), language_manager, settings);
            screen_ops_ = page_ ? &page_->screen_ops() : ui_renderer_.get();
            if (page_) toast_.duration = page_->toast_frames();
            break;
        case 4: {
            // A game that an earlier run left open (killed, crashed, a power cut) gets its row
            // now. Every player's folder is looked at, and one that fails keeps none of the
            // others back.
            const RecoveryResult recovered = recover_open_games_of_everyone(who_plays_.book());
            for (const std::string& failure : recovered.failures) {
                std::cerr << "tirrow: "
                          << language_manager.get_text("session_not_written", {{"reason", failure}})
                          << std::endl;
            }
            // A folder that failed may still have taken some rows.
            if (recovered.appended > 0 || !recovered.failures.empty()) persist_written_files();
            _count_practice_days();
            // Text input runs only while the name field is open.
            stop_text_input();
            break;
        }
        default: return true;
    }
    ++start_steps_done_;
    return opened();
}

MultiSelectGame::~MultiSelectGame() = default;

}  // namespace tirrow
