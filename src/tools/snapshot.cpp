// tirrow_snapshot: writes a PNG of every screen, headless, for review and docs.
//
//   tirrow_snapshot [output folder]      (default: snapshots)
//
// Each screen is drawn at 1440x900 and at 1100x740, the largest and smallest
// logical screens, by driving the game the way the player would.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "game.hpp"
#include "report.hpp"
#include "support/engine_test_access.hpp"

using namespace tirrow;

namespace {

bool save(Game& game, const std::filesystem::path& folder, const std::string& name) {
    game.draw();
    const std::filesystem::path file =
        folder / (name + "_" + std::to_string(game.settings.SCREEN_WIDTH) + "x" +
                  std::to_string(game.settings.SCREEN_HEIGHT) + ".png");
    if (IMG_SavePNG(game.screen(), file.string().c_str()) != 0) {
        std::cerr << "tirrow_snapshot: could not write " << file << ": " << IMG_GetError() << '\n';
        return false;
    }
    std::cout << file.string() << '\n';
    return true;
}

// Shows the first question of a level, with the focus moved to `focus`.
void show_question(Game& game, int level_index, int focus) {
    EngineTestAccess inside(game);
    inside.start_level(level_index);
    inside.board().keyboard_focus_index = focus;
}

}  // namespace

int main(int argc, char** argv) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    const std::filesystem::path folder = argc > 1 ? argv[1] : "snapshots";
    std::filesystem::create_directories(folder);
    // A folder of this run's own: another run at the same time keeps its players apart.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() /
        ("tirrow_snapshot_logs_" + std::to_string(std::random_device{}()));

    bool ok = true;
    for (const ScreenSize size : {ScreenSize{1440, 900}, ScreenSize{1100, 740}}) {
        EngineSeams seams;
        seams.random = LevelManager::Random{2024};
        Game game(Settings::for_screen(size), scratch, seams);
        // The screens that follow a level are shown directly, not played up to.
        EngineTestAccess inside(game);

        ok &= save(game, folder, "menu");
        const struct {
            int level;
            const char* name;
        } bands[] = {{0, "question4"}, {7, "question6"}, {14, "question9"}};
        for (const auto& band : bands) {
            show_question(game, band.level, 1);
            ok &= save(game, folder, band.name);
            const Trial* trial = game.levels().get_current_trial();
            game.apply({PlayerCommand::Kind::pick, trial->odd_index});
            ok &= save(game, folder, std::string(band.name) + "_right");
            show_question(game, band.level, 0);
            game.apply({PlayerCommand::Kind::pick, trial->odd_index == 0 ? 1 : 0});
            ok &= save(game, folder, std::string(band.name) + "_wrong");
            inside.toast().feedback_timer = 0;
        }

        inside.session().summary_lines = {"이번 단계에서 찾은 그림 4 / 5"};
        inside.set_state(GameState::level_complete);
        ok &= save(game, folder, "level_complete");
        inside.session().total_found = 87;
        inside.set_state(GameState::game_complete);
        ok &= save(game, folder, "game_complete");
        inside.set_state(GameState::guide);
        ok &= save(game, folder, "guide");
        game.stop_game();  // who plays is chosen between games
        for (const char* name : {"김영희", "박철수", "Anna"}) inside.who_plays().book().add(name);
        game.choose_player("김영희");
        // Her week: today stamped, and the day before yesterday when it is this week's.
        const LocalDateTime today = read_system_clock().wall;
        inside.practice_days() = PracticeDays{};
        inside.practice_days().add_game(today, 10);
        if (weekday(today.year, today.month, today.day) >= 2) {
            LocalDateTime earlier = today;
            earlier.day -= 2;
            inside.practice_days().add_game(earlier, 10);
        }
        inside.set_state(GameState::menu);
        ok &= save(game, folder, "menu_player");
        game.apply(PlayerCommand{PlayerCommand::Kind::open_players});
        ok &= save(game, folder, "players");
        game.apply(PlayerCommand{PlayerCommand::Kind::add_player});
        game.apply(PlayerCommand{PlayerCommand::Kind::type_text, 0, "이영"});
        game.apply(PlayerCommand{PlayerCommand::Kind::compose_text, 0, "수"});
        ok &= save(game, folder, "name_entry");
        game.apply(PlayerCommand{PlayerCommand::Kind::compose_text, 0, ""});
        game.apply(PlayerCommand{PlayerCommand::Kind::type_text, 0, "/"});
        game.apply(PlayerCommand{PlayerCommand::Kind::confirm_name});
        ok &= save(game, folder, "name_refused");
        game.shutdown_sdl();
    }
    std::filesystem::remove_all(scratch);
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
