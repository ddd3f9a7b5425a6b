// report: the progress report that families and therapists read, made from sessions files.
//
//  [X] parse_sessions_csv: any text in, every good row out and the count of lines
//      passed over (byte-order mark, LF or CR LF, quoted fields, extra or missing
//      columns, a header anywhere, garbage lines, an unclosed quote)
//  [X] summarize: games, completed games, time, days, first and last day, how
//      accuracy moved from the first games to the latest, and the chart series
//  [X] Korean dates and durations: "2026년 12월 14일 (월)", "12분 30초"
//  [X] report_json: the figures as ASCII JSON with <, > and & escaped, so the
//      text can sit inside a <script type="application/json"> element
//  [X] report_html: one self-contained page with the renderer, the chart
//      library and the data inlined; its content policy allows no request at all
//  [X] parse_report_command: `--report [FILE.csv ...] [-o OUT.html] [--open]`
//
// Everything here is a plain function of its inputs; only write_report reads
// and writes files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared_session_logger.hpp"

namespace tirrow {

// ---------------------------------------------------------------------------
// Sessions file
// ---------------------------------------------------------------------------

struct SessionRow {
    std::size_t line = 0;  // where the row begins in the file, counting from 1
    std::string status;
    LocalDateTime started_at;
    long long duration_seconds = 0;  // never negative: a clock set back counts as 0
    long long correct = 0;
    long long wrong = 0;

    long long picks() const { return correct + wrong; }
};

struct ParsedSessions {
    std::vector<SessionRow> rows;  // in file order
    std::size_t skipped = 0;       // lines that held no usable row (blank lines not counted)
    std::vector<std::size_t> skipped_lines;  // the first few of them, for the report to name
};

inline constexpr std::size_t REPORT_NAMED_SKIPPED_LINES = 10;

ParsedSessions parse_sessions_csv(std::string_view text);

// ---------------------------------------------------------------------------
// Korean forms
// ---------------------------------------------------------------------------

// Days since 1970-01-01 of a civil date (negative before it).
long long days_from_civil(int year, int month, int day);
// 0 for Monday up to 6 for Sunday.
int weekday(int year, int month, int day);
std::string korean_date(const LocalDateTime& time);        // "2026년 12월 14일 (월)"
std::string korean_short_date(const LocalDateTime& time);  // "12월 14일"
std::string clock_time(const LocalDateTime& time);         // "09:05"
std::string korean_duration(long long seconds);            // "45초", "12분 30초", "1시간 5분"

// ---------------------------------------------------------------------------
// Summary and chart series
// ---------------------------------------------------------------------------

// The level of the last question answered: five questions a level, one pick
// each, so 7 picks reach level 2; 0 picks reach none.
int level_reached(long long picks);

// One point of the accuracy and level charts: a game, or every game of a day,
// week or month when there are too many games to show one by one.
struct ChartPoint {
    LocalDateTime at;
    std::string label;
    std::size_t games = 0;
    long long correct = 0;
    long long picks = 0;
    int level = 0;           // the highest level reached
    bool completed = false;  // some game of the point was completed
};

// Minutes played in one week (Monday to Sunday), month or year.
struct TimeBar {
    LocalDateTime start;
    LocalDateTime end;  // the first day after the period
    std::string label;
    long long seconds = 0;
};

struct ReportSection {
    std::string name;
    std::size_t skipped = 0;
    std::vector<std::size_t> skipped_lines;

    std::size_t games = 0;
    std::size_t completed = 0;
    long long total_seconds = 0;
    std::size_t days = 0;
    std::optional<LocalDateTime> first_day, last_day;

    // Accuracy of the first and of the latest games with picks, each over
    // trend_games games (the same number at both ends, never overlapping).
    std::size_t trend_games = 0;
    double first_accuracy = 0.0;
    double latest_accuracy = 0.0;

    std::vector<SessionRow> newest_first;

    std::string point_unit;  // "game", "day", "week", "month" or "year"
    std::vector<ChartPoint> points;
    std::string bar_unit;  // "week", "month" or "year"
    std::vector<TimeBar> bars;
};

inline constexpr std::size_t REPORT_MAX_CHART_POINTS = 200;
inline constexpr std::size_t REPORT_MAX_TIME_BARS = 120;
inline constexpr std::size_t REPORT_TREND_GAMES = 5;

ReportSection summarize(std::string name, const ParsedSessions& parsed);

// ---------------------------------------------------------------------------
// Report text
// ---------------------------------------------------------------------------

// The JSON that the renderer reads. ASCII only; <, > and & never appear raw.
std::string report_json(const std::vector<ReportSection>& sections, const LocalDateTime& made_at);

// The renderer and the chart library, as shipped beside the program.
struct ReportAssets {
    std::string css;
    std::vector<std::string> scripts;  // in loading order: library first, renderer last
};

// Reads the shipped files from assets/report/ under the resource base directory.
// Throws std::runtime_error naming the missing file.
ReportAssets load_report_assets();

// Text safe inside a <script> or <style> element of an HTML page.
std::string inline_script_text(std::string_view text);

std::string report_html(const std::string& json, const ReportAssets& assets);

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------

struct PlayCommand {};
struct ReportCommand {
    std::vector<std::filesystem::path> files;  // empty: the game's own sessions file
    std::optional<std::filesystem::path> output;
    bool open = false;
};
struct CommandError {
    std::string message;  // one line, without the program's name
};
using Command = std::variant<PlayCommand, ReportCommand, CommandError>;

Command parse_command_line(const std::vector<std::string>& args);

// Reads the files, writes the report and returns its path. A file that cannot
// be read throws std::runtime_error naming it.
std::filesystem::path write_report(const ReportCommand& command,
                                   const std::filesystem::path& default_sessions_file,
                                   const LocalDateTime& made_at);

}  // namespace tirrow
