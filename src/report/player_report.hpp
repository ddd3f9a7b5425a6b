// player_report: the progress report of this copy's players, as the program
// and the web page ask for it.
//
//  [X] report_request_for: the report asked for, read against the players:
//      every player (and "이름 없이" when its file has rows) with an overview
//      first, one player by name, or the files and folders named
//  [X] player_report_json: the web page's "기록 보기": the player who plays
//      now, after the overview of everyone when there are several, over a
//      period or the whole record
//
// The rest of the report knows nothing of players: this module reads the book
// of players, hands the report named files, and says which of them is a
// player's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "local_time.hpp"
#include "players.hpp"
#include "report.hpp"

namespace tirrow {

// A player asked for by name who is no player here, in one line that names them.
struct UnknownPlayer {
    std::string message;
};

// The report asked for of this copy, whose players `book` holds: of `files`
// (files and folders, with `player` looked for among them) when there are
// any; else of `player` alone, or of every player without one. `output`, when
// given, is where the report goes; assets_dir is where its renderer lies.
std::variant<ReportRequest, UnknownPlayer> report_request_for(
    const PlayerBook& book, const std::vector<std::filesystem::path>& files,
    const std::optional<std::string>& player, const std::optional<std::filesystem::path>& output,
    const std::filesystem::path& assets_dir, const ReportPeriod& period = {});

// The JSON of the report of the one who plays now (nothing: "이름 없이"), with
// the overview of every player before it when there are several; the period's
// games only, when one is given (the page's choice of the last four weeks, three
// months or two dates).
std::string player_report_json(const PlayerBook& book, std::optional<std::string_view> current,
                               const LocalDateTime& made_at, const ReportPeriod& period = {});

}  // namespace tirrow
