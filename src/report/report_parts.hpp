// report_parts: what the report's stages share inside the library; report.hpp
// stays its face.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "local_time.hpp"
#include "report.hpp"

namespace tirrow::report_parts {

// Text as a spreadsheet may leave it (report_rows.cpp).
std::string trimmed(std::string_view text);
std::string lower(std::string text);
// Days in a month of the civil calendar (month 1 to 12).
int days_in_month(int year, int month);

// Orders two readings by date and time.
inline std::array<int, 6> time_key(const LocalDateTime& t) {
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// Percent of picks that were right; 0 without picks.
inline double accuracy(long long correct, long long picks) {
    return picks > 0 ? 100.0 * static_cast<double>(correct) / static_cast<double>(picks) : 0.0;
}

// A file's bytes; std::runtime_error naming it when it cannot be read
// (report_files.cpp).
std::string read_file(const std::filesystem::path& file);

// A folder's own name, without the separator a path may end with.
std::filesystem::path without_trailing_separator(std::filesystem::path folder);

}  // namespace tirrow::report_parts
