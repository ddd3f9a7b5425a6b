// sessions_file: the names and the columns of a game's sessions files, which
// the session logger writes, the players' book keeps a folder of per person
// and the progress report reads; and of the answers files beside them, one
// row per pick.
//
// Plain C++ with no SDL. Where the sessions folder lies is the program's
// choice, not this header's; its name and the file's name are here alone.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tirrow {

// The folder that holds a copy's sessions files (a player's folder each
// inside it), beside the program or in the user's data folder.
inline constexpr std::string_view SESSIONS_FOLDER = "session_logs";

// Beside the sessions file in the sessions folder: the players, in the order
// they last played (players_file.hpp).
inline constexpr std::string_view PLAYERS_FILE = "players.tsv";

// What follows the game key in a sessions file's name.
inline constexpr std::string_view SESSIONS_FILE_SUFFIX = "_sessions.csv";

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
    return std::string(game_key) + std::string(SESSIONS_FILE_SUFFIX);
}

// The answers file sits beside each sessions file: one row per pick, joined to
// its game's row by `started_at`, written exactly as the sessions row writes it.
inline constexpr std::string_view ANSWERS_FILE_SUFFIX = "_answers.csv";

inline constexpr std::array<std::string_view, 11> ANSWER_COLUMNS = {
    "started_at", "level",       "question", "change",    "picture", "cells",
    "odd_cell",   "picked_cell", "correct",  "answer_ms", "input"};

// "<game key>_answers.csv"
inline std::string answers_file_name(std::string_view game_key) {
    return std::string(game_key) + std::string(ANSWERS_FILE_SUFFIX);
}

// A folder made absolute with its links resolved (as far as it exists).
std::filesystem::path resolved_folder(const std::filesystem::path& dir);

// The sessions file of a game in a sessions folder, the folder made absolute
// with its links resolved. Every reader and writer of the file finds it here.
std::filesystem::path sessions_file_in(const std::filesystem::path& sessions_dir,
                                       std::string_view game_key);

// The answers file beside the sessions file of the same folder.
std::filesystem::path answers_file_in(const std::filesystem::path& sessions_dir,
                                      std::string_view game_key);

}  // namespace tirrow
