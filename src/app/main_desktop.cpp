// main_desktop: the desktop program's entry.
//
//  [X] the command line read first: a job asked for by name (the report) is
//      done without a window, a mistake is one line and exit status 2
//  [X] the data folder the user chose (--data-dir, TIRROW_DATA_DIR) settled
//      once, for the game and the report alike
//  [X] otherwise the display measured, the banner, the one game object fitted
//      to the display, the engine's own paced loop and the shutdown
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "command_line.hpp"
#include "constants.hpp"
#include "game.hpp"
#include "person_name.hpp"
#include "program.hpp"
#include "platform_utils.hpp"
#include "player_report.hpp"
#include "report.hpp"
#include "utf8_path.hpp"

namespace {

// `tirrow --report ...`: writes the progress report and prints its path; no
// window, no display, no banner.
int run_report(const tirrow::ReportCommand& command, const std::filesystem::path& sessions_folder) {
    try {
        // Every player of this copy, or the one named, or the files named.
        const tirrow::PlayerBook book(sessions_folder,
                                      tirrow::Game::class_settings_of_game().SESSION_NAME);
        for (const std::string& problem : book.read_problems())
            std::cerr << "tirrow: " << problem << std::endl;
        const auto made = tirrow::report_request_for(
            book, command.files, command.player, command.output,
            tirrow::resource_base_dir() / "assets" / "report", command.period);
        // A name or a path typed with a line end in it still makes one line.
        if (const auto* error = std::get_if<tirrow::UnknownPlayer>(&made)) {
            std::cerr << "tirrow: " << tirrow::spelled_out(error->message) << std::endl;
            return 2;
        }
        const auto written = tirrow::write_report(std::get<tirrow::ReportRequest>(made),
                                                  tirrow::read_system_clock().wall);
        std::cout << tirrow::utf8_text(written) << std::endl;
        if (command.open && !tirrow::open_in_browser(written)) {
            std::cerr << "tirrow: the report is written, but no browser could be started to open it"
                      << std::endl;
            return 1;
        }
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "tirrow: " << tirrow::spelled_out(failure.what()) << std::endl;
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Options are whole jobs handled before the game starts; no option plays.
    const tirrow::Command command =
        tirrow::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<tirrow::CommandError>(&command)) {
        std::cerr << "tirrow: " << error->message << std::endl;
        return 2;
    }
    // The data folder is settled once, and handed to the report or the game.
    const auto chosen_dir = std::visit(
        [](const auto& job) -> std::optional<std::filesystem::path> {
            if constexpr (requires { job.data_dir; }) {
                return job.data_dir;
            } else {
                return std::nullopt;
            }
        },
        command);
    const tirrow::DataDirChoice data = tirrow::choose_data_dir(chosen_dir);
    if (data.problem) std::cerr << "tirrow: " << *data.problem << std::endl;
    const std::filesystem::path sessions_folder = tirrow::sessions_dir(data.folder);
    if (const auto* report = std::get_if<tirrow::ReportCommand>(&command))
        return run_report(*report, sessions_folder);

    // The display is measured once, before the window opens, and fixes the
    // logical screen for the run.
    const tirrow::Settings settings =
        tirrow::Settings::for_screen(tirrow::get_optimal_screen_size());
    tirrow::print_banner(std::cout);
    return tirrow::run_desktop_program([&settings, &sessions_folder] {
        auto game = std::make_unique<tirrow::Game>(settings, sessions_folder);
        game->fit_window_to_display();
        return game;
    });
}
