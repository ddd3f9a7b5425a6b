// sessions_file: the name and the columns of a game's sessions file, which the
// session logger writes and the progress report reads.
//
// Plain C++ with no SDL. Which folder the file lies in is the program's choice,
// not this header's.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tirrow {

inline constexpr std::array<std::string_view, 12> SESSION_COLUMNS = {
    "game",     "status",         "started_at",      "ended_at",      "duration_seconds",
    "language", "levels_cleared", "correct_actions", "wrong_actions", "hints_used",
    "restarts", "score"};

// Where a column sits in the rows the game writes.
constexpr std::size_t session_column(std::string_view name) {
    for (std::size_t k = 0; k < SESSION_COLUMNS.size(); ++k) {
        if (SESSION_COLUMNS[k] == name) return k;
    }
    return SESSION_COLUMNS.size();
}

// "<game key>_sessions.csv"
inline std::string sessions_file_name(std::string_view game_key) {
    return std::string(game_key) + "_sessions.csv";
}

}  // namespace tirrow
