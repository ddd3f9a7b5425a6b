// command_line: what the program is asked to do when it starts.
//
//  [X] no arguments: play
//  [X] `--report [FILE.csv|DIR ...] [--player NAME] [--from DATE] [--to DATE]
//      [-o OUT.html] [--open]`: write the progress report, of the days from one
//      date to another when asked (dates as 2026-09-01, either end open)
//  [X] `--data-dir DIR`, with either: the folder that holds the records
//  [X] anything else: one line naming the mistake
//
// Options are whole jobs handled before the game starts; the entry point acts
// on what this returns.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "report.hpp"

namespace tirrow {

struct PlayCommand {
    std::optional<std::filesystem::path> data_dir;  // --data-dir, as typed
};
struct ReportCommand {
    std::vector<std::filesystem::path>
        files;                          // files and folders; empty: every player of this copy
    std::optional<std::string> player;  // --player: that player alone (UTF-8, as typed)
    std::optional<std::filesystem::path> output;
    ReportPeriod period;  // --from and --to
    bool open = false;
    std::optional<std::filesystem::path> data_dir;  // --data-dir, as typed
};
struct CommandError {
    std::string message;  // one line, without the program's name
};
using Command = std::variant<PlayCommand, ReportCommand, CommandError>;

// The arguments after the program's name, as UTF-8.
Command parse_command_line(const std::vector<std::string>& args);

}  // namespace tirrow
