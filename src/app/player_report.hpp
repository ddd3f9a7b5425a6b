// player_report: the progress report of this copy's players, as the program
// and the web page ask for it.
//
//  [X] report_request_for: `tirrow --report` read against the players: every
//      player (and "이름 없이" when its file has rows) with an overview first,
//      one player with --player, or the files named on the command line
//  [X] player_report_json: the web page's "기록 보기": the player who plays
//      now, after the overview of everyone when there are several
//
// The report library knows nothing of players: this module hands it named
// files, and says which of them is a player's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "command_line.hpp"
#include "local_time.hpp"
#include "players.hpp"
#include "report.hpp"

namespace tirrow {

// The request that `command` makes of this copy, whose players `book` holds;
// a CommandError (exit status 2) names a --player that is no player here.
// assets_dir is where the report's renderer lies.
std::variant<ReportRequest, CommandError> report_request_for(
    const ReportCommand& command, const PlayerBook& book, const std::filesystem::path& assets_dir);

// The JSON of the report of the one who plays now (nothing: "이름 없이"), with
// the overview of every player before it when there are several.
std::string player_report_json(const PlayerBook& book, std::optional<std::string_view> current,
                               const LocalDateTime& made_at);

}  // namespace tirrow
