// open_game_record: the open game's hidden record beside the sessions file,
// and what the next start makes of the records a program left behind.
//
// Shared with the kept answers: the hidden files' names and their state line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tirrow::record_files {

inline constexpr std::string_view RECORD_MAGIC = "tirrow open game 1\r\n";
inline constexpr std::string_view RECORD_SUFFIX = ".game";
inline constexpr std::string_view LOCK_SUFFIX = ".lock";
inline constexpr std::string_view KEPT_ANSWERS_SUFFIX = ".kept";

// The head of a record or of kept answers: the line that names the format,
// then a state line, "open", or "written from <size>" once the row or the rows
// are being written. What follows the head, or nothing when the text has none.
std::optional<std::string_view> after_head(std::string_view text, std::string_view magic,
                                           std::optional<long long>& written_from);
std::string state_line(const std::optional<long long>& written_from);

// The rows that programs noted they were writing into a sessions or answers
// file (records and kept answers beside it that say "written from"): what a
// write cut off can have left torn at its end.
std::vector<std::string> rows_being_written(const std::filesystem::path& file);

}  // namespace tirrow::record_files
