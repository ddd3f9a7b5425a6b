// report: the progress report that families and therapists read, made from
// sessions files and the answers files beside them.
//
//  [X] parse_sessions_csv: any text in, every good row out and the count of lines
//      passed over, each named with its reason (byte-order mark, LF or CR LF,
//      quoted fields, extra or missing columns, a header anywhere, garbage lines,
//      an unclosed quote, a start before 2000 or after the report is made)
//  [X] summarize: games, completed games, time, days, first and last day, how
//      accuracy moved from the first games to the latest, and the chart series
//  [X] Korean dates and durations: "2026년 12월 14일 (월)", "12분 30초"
//  [X] report_json: the figures as ASCII JSON with <, > and & escaped, so the
//      text can sit inside a <script type="application/json"> element
//  [X] report_html: one self-contained page with the renderer, the chart
//      library and the data inlined (its letters as UTF-8, markup, controls
//      and U+2028/U+2029 still escaped); its content policy allows no request at
//      all; a report of several sections holds the first before the renderer
//      and the others after it, so the first shows while the rest is read
//  [X] several people's files: an overview with a row per person (games, days,
//      last day, minutes in the last four weeks, accuracy of the first and the
//      latest games) before their sections, each titled with the name
//  [X] write_report: the files read, the page written whole or not at all
//  [X] folder trees: every sessions file under a folder (conflict copies and
//      the web page's downloads too), tied to a player and a device by its
//      path, one section per player across devices, a game read twice counted once
//  [X] a period: the days from one date to another (either end open); a game
//      belongs to the day it started on
//  [X] the calendar of the days played in the period, month by month, and the
//      first few games beside the last few
//  [X] answer times (report_answers.hpp): the median time of the right picks
//      of each game and chart point, and of each kind of question among the
//      first and the last games, from the answers files beside the sessions
//      files, paired with the files named and found in folder trees alike
//
// Everything here is a plain function of its inputs, but load_report_assets and
// the functions under "Files", which read and write files. The program says
// which sessions file is its own and where the renderer lies: the report knows
// nothing of its folders, of the game, of SDL or of the drawing.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "local_time.hpp"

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
    // The row's game, status, start, end and counts as written: two rows with
    // the same identity are one game read twice (a backup, a conflict copy).
    std::string identity;
    // The median answer time of the game's right picks that have a time, once
    // its answers are joined to it (summarize); none under
    // REPORT_MIN_TIMED_PICKS of them, or without answers.
    std::optional<long long> median_ms;

    long long picks() const { return correct + wrong; }
};

// A line that held no usable row, and why, in a few calm Korean words.
struct SkippedLine {
    std::size_t line = 0;
    std::string reason;

    friend bool operator==(const SkippedLine&, const SkippedLine&) = default;
};

// The reasons a line is skipped for, as the report shows them.
namespace skip_reason {
inline constexpr std::string_view UNCLOSED_QUOTE = "따옴표가 닫히지 않았습니다";
inline constexpr std::string_view TEXT_AFTER_QUOTE = "따옴표 뒤에 글자가 더 있습니다";
inline constexpr std::string_view MISSING_COLUMNS = "필요한 칸이 없습니다";
inline constexpr std::string_view UNREADABLE_START = "시작 시각을 읽을 수 없습니다";
inline constexpr std::string_view START_BEFORE_2000 = "시작 시각이 2000년보다 이릅니다";
inline constexpr std::string_view START_IN_FUTURE = "시작 시각이 미래입니다";
inline constexpr std::string_view UNREADABLE_COUNTS = "맞힌 수나 틀린 수를 읽을 수 없습니다";
inline constexpr std::string_view UNREADABLE_DURATION = "걸린 시간을 읽을 수 없습니다";
}  // namespace skip_reason

struct ParsedSessions {
    std::vector<SessionRow> rows;  // in file order
    std::size_t skipped = 0;       // lines that held no usable row (blank lines not counted)
    std::vector<SkippedLine> skipped_lines;  // the first few of them, for the report to name
};

inline constexpr std::size_t REPORT_NAMED_SKIPPED_LINES = 10;
// No game of this program started before this year.
inline constexpr int REPORT_FIRST_YEAR = 2000;
// How far a start may lie after the moment the report is made: clocks differ.
inline constexpr long long REPORT_CLOCK_SLACK_SECONDS = 24 * 3600;

// `now` is the moment the report is made (the program passes the local wall
// clock): a row that starts more than a day after it, or before 2000, cannot be
// a game of this program and is a skipped line.
ParsedSessions parse_sessions_csv(std::string_view text, const LocalDateTime& now);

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
// Period
// ---------------------------------------------------------------------------

// The days a report covers, both ends included; an end left out is open. A
// game belongs to the day it started on, as its row's started_at says: a game
// that runs past midnight on the last day is in the period.
struct ReportPeriod {
    std::optional<LocalDateTime> from;  // dates, at 00:00:00
    std::optional<LocalDateTime> to;

    bool whole() const { return !from && !to; }
    bool holds(const LocalDateTime& start) const;
};

// A date as typed or sent by the page, "2026-09-01" and nothing else.
std::optional<LocalDateTime> parse_report_date(std::string_view text);

// "2026년 9월 1일 (화)부터 2026년 11월 30일 (월)까지", or one end alone; empty
// for the whole record.
std::string period_text(const ReportPeriod& period);

// ---------------------------------------------------------------------------
// Summary and chart series
// ---------------------------------------------------------------------------

// The level of the last question answered: five questions a level, one pick
// each, so 7 picks reach level 2; 0 picks reach none.
int level_reached(long long picks);

// One point of the accuracy and level charts: a game, or every game of a day,
// week, month, year or run of years when there are too many games to show one
// by one.
struct ChartPoint {
    LocalDateTime at;
    std::string label;
    std::size_t games = 0;
    long long correct = 0;
    long long picks = 0;
    int level = 0;           // the highest level reached
    bool completed = false;  // some game of the point was completed
    // Over all the timed right picks of the point's games, as a game's.
    std::optional<long long> median_ms;
};

// The answers to questions of one kind (as many pictures) in some games.
struct KindFigures {
    int cells = 0;
    std::size_t answers = 0;
    std::size_t correct = 0;
    std::optional<long long> median_ms;  // of the right picks with a time
};

// One month of the calendar of days played: where its first day falls, and
// each day of the period that has games, with how many started on it.
struct CalendarMonth {
    int year = 0;
    int month = 0;
    int first_weekday = 0;  // of the 1st: 0 for Monday up to 6 for Sunday
    int days = 0;
    int period_first = 1;  // the days of the month inside the period
    int period_last = 0;
    std::vector<std::pair<int, std::size_t>> played;  // day of the month, games
};

// Minutes played in one week (Monday to Sunday), month, year or run of years.
struct TimeBar {
    LocalDateTime start;
    LocalDateTime end;  // the first day after the period
    std::string label;
    long long seconds = 0;
};

struct ReportSection {
    std::string name;
    bool player = false;  // a person's records, titled with their name (not a file's)
    // Where the rows came from, in a report over folders; 0 elsewhere.
    std::size_t devices = 0;
    std::size_t files = 0;
    // The folders (and handed-over files) whose games were put together as
    // this one person's although they spell the name differently ("Bada",
    // "bada"), with invisible characters written as codes; empty when every
    // one spells it alike.
    std::vector<std::string> joined;
    std::size_t skipped = 0;
    std::vector<SkippedLine> skipped_lines;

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

    // The months from the period's first day (or the first game's) to its
    // last (or the last game's), at most REPORT_CALENDAR_MONTHS of them, the
    // latest; how many earlier ones were left out.
    std::vector<CalendarMonth> calendar;
    std::size_t calendar_left_out = 0;
    // The first and the last games with picks, side by side: the same number at
    // each end (up to REPORT_FIRST_LAST_GAMES), never overlapping, in time order.
    std::vector<SessionRow> first_games;
    std::vector<SessionRow> last_games;
    // Their answers, by kind: 4, 6 and 9 pictures, in that order.
    std::array<KindFigures, 3> first_kinds{{{4, 0, 0, {}}, {6, 0, 0, {}}, {9, 0, 0, {}}}};
    std::array<KindFigures, 3> last_kinds{{{4, 0, 0, {}}, {6, 0, 0, {}}, {9, 0, 0, {}}}};
    std::size_t timed_games = 0;  // games with a median answer time

    // The chart's periods, and for "year" how many years each spans (1, 2, 5,
    // 10, 20, ...): whatever the dates, points and bars stay within their caps.
    std::string point_unit;  // "game", "day", "week", "month" or "year"
    long long point_years = 1;
    std::vector<ChartPoint> points;
    std::string bar_unit;  // "week", "month" or "year"
    long long bar_years = 1;
    std::vector<TimeBar> bars;
};

inline constexpr std::size_t REPORT_MAX_CHART_POINTS = 200;
inline constexpr std::size_t REPORT_MAX_TIME_BARS = 120;
inline constexpr std::size_t REPORT_TREND_GAMES = 5;
inline constexpr std::size_t REPORT_CALENDAR_MONTHS = 6;
inline constexpr std::size_t REPORT_FIRST_LAST_GAMES = 3;
// Fewer timed right picks than this give no median: one or two answers say
// little of how quick someone is.
inline constexpr std::size_t REPORT_MIN_TIMED_PICKS = 3;

// The section of the rows started in the period. `today`, when given, is the
// last day a calendar runs to: a period may end after the report is made.
ReportSection summarize(std::string name, const ParsedSessions& parsed,
                        const ReportPeriod& period = {},
                        const std::optional<LocalDateTime>& today = std::nullopt);

// One person's row of the overview that opens a report of several people.
struct OverviewRow {
    std::string name;
    std::size_t games = 0;
    std::size_t days = 0;
    std::optional<LocalDateTime> last_day;
    long long recent_seconds = 0;  // time of the games started in the last four weeks
    long long total_seconds = 0;   // time of all its games (of the period, in a report of one)
    std::size_t trend_games = 0;   // as in ReportSection, and the same two accuracies
    double first_accuracy = 0.0;
    double latest_accuracy = 0.0;
    std::size_t devices = 0;  // as in ReportSection
    std::size_t files = 0;
};

// The last four weeks: the day the report is made and the 27 days before it.
inline constexpr long long REPORT_RECENT_DAYS = 28;

OverviewRow overview_row(const ReportSection& section, const LocalDateTime& made_at);

// ---------------------------------------------------------------------------
// Report text
// ---------------------------------------------------------------------------

// A file that a report over folders found, and what it gave: a sessions
// file's games, an answers file's times, or why it was not read.
struct FileRead {
    std::string file;    // its path, from the folder named on the command line
    std::string player;  // the section its rows went to (empty when no one's)
    std::string device;
    std::size_t games = 0;     // rows read
    std::size_t repeated = 0;  // of them, games already read from another file
    bool unreadable = false;
    bool answers = false;  // an answers file: its times went to the player's games
    // An answers file's lines passed over, and the first few of them.
    std::size_t skipped = 0;
    std::vector<SkippedLine> skipped_lines;
    std::string not_read;  // why it was not read, in a line of Korean; empty when read
};

// Why a file of a folder tree was not read.
namespace not_read_reason {
inline constexpr std::string_view UNKNOWN_NAME = "Tirrow가 쓰는 파일의 이름이 아닙니다";
inline constexpr std::string_view UNREADABLE = "읽을 수 없었습니다";
inline constexpr std::string_view NOT_RECORDS = "글로 된 기록 파일이 아닙니다";
inline constexpr std::string_view NO_GAMES_FILE = "이 답변의 게임이 적힌 기록 파일이 없습니다";
}  // namespace not_read_reason

// The JSON that the renderer reads. ASCII only; <, > and & never appear raw.
// An overview, when given, comes before the sections; the files read after them.
// A period other than the whole record is named in it.
std::string report_json(const std::vector<ReportSection>& sections, const LocalDateTime& made_at,
                        const std::vector<OverviewRow>& overview = {},
                        const std::vector<FileRead>& files_read = {},
                        const ReportPeriod& period = {});

// The renderer and the chart library, as shipped beside the program.
struct ReportAssets {
    std::string css;
    std::vector<std::string> scripts;  // in loading order: library first, renderer last
};

// The chart library's files, then the renderer's, in the order a page loads
// them: what the renderer's parts share first, report.js, which draws, last.
inline constexpr std::array<std::string_view, 8> REPORT_SCRIPT_FILES = {
    "d3.min.js",          "plot.umd.min.js",      "report_common.js", "report_charts.js",
    "report_calendar.js", "report_first_last.js", "report_tables.js", "report.js"};

// Reads the shipped files from dir (assets/report/ beside the program). Throws
// std::runtime_error naming the missing file.
ReportAssets load_report_assets(const std::filesystem::path& dir);

// Text safe inside a <script> or <style> element of an HTML page.
std::string inline_script_text(std::string_view text);

// The report's JSON as the page carries it: every letter past ASCII as its
// UTF-8 bytes; <, >, &, the controls, U+2028, U+2029 and a lone surrogate
// still as escapes. report_html writes its data so.
std::string page_json_text(std::string_view json);

std::string report_html(const std::string& json, const ReportAssets& assets);

// The same figures cut for a page that shows its first section while the
// browser still reads the others: `head` is the report's JSON with the first
// section whole and each other one as its title alone (`name`, `player`, and
// `part`, its place), and `more` the JSON of each other section, in order.
struct ReportJsonParts {
    std::string head;
    std::vector<std::string> more;
};
ReportJsonParts report_json_parts(const std::vector<ReportSection>& sections,
                                  const LocalDateTime& made_at,
                                  const std::vector<OverviewRow>& overview = {},
                                  const std::vector<FileRead>& files_read = {},
                                  const ReportPeriod& period = {});

// The page with the head's JSON before the renderer and the other sections'
// after it, then a call that hands them over.
std::string report_html(const ReportJsonParts& parts, const ReportAssets& assets);

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// A person whose sessions file a report shows, as the program knows them.
struct ReportSource {
    std::string name;  // the section's title
    std::filesystem::path file;
    bool player = false;         // titled as a person's records
    bool only_if_games = false;  // left out when its files hold no game (unless alone)
    // The same person's files in other folders, read with `file`, each game
    // once; the section then names the folders it joined.
    std::vector<std::filesystem::path> also{};
};

// Sessions files (and answers files) named by the user: a section each, in
// this order, read as they were named; the report beside the first.
struct NamedFiles {
    std::vector<std::filesystem::path> files;
};

// Files and folders named, read as a folder tree: a section a person across
// devices. With a player, that one person's games from all of them (the name
// as typed, compared as the game compares players' names); the report is then
// report-<name>.html, so the report of everyone stays.
struct FolderTree {
    std::vector<std::filesystem::path> entries;
    std::string sessions_name;  // the game's own sessions file's name, as tree_report reads it
    std::optional<std::string> player{};
};

// The people the program names: a section each, in this order, after an
// overview when there are several; a file that is not there yet has no games.
// With none, the game's own sessions file alone, which may not be there yet
// (no game played: the report says so). The report goes beside that file.
struct NamedSources {
    std::vector<ReportSource> sources;
    std::filesystem::path own_sessions_file;
};

// A report asked for: what it reads, one of the three kinds above, and where
// it goes.
struct ReportRequest {
    std::variant<NamedFiles, FolderTree, NamedSources> read;
    std::optional<std::filesystem::path> output;  // none: where its kind puts it (above)
    std::filesystem::path assets_dir;             // where load_report_assets reads
    ReportPeriod period;                          // the days shown; the whole record by default
};

// Reads the files, writes the report and returns its path. made_at is also the
// "now" that no game can start after. A file that cannot be read, or a player
// with no games among the files, throws std::runtime_error naming it; an
// answers file that is not there or cannot be read only leaves its games
// without times.
std::filesystem::path write_report(const ReportRequest& request, const LocalDateTime& made_at);

// The JSON of the game's own sessions file alone (with the answers file beside
// it), as the web page's "기록 보기" shows it; a file that is not there (or
// cannot be read) has no games.
std::string own_sessions_report_json(const std::filesystem::path& own_sessions_file,
                                     const LocalDateTime& made_at, const ReportPeriod& period = {});

// A source's section of the period, with the answers files beside its files;
// a file that is not there has no games, and one that cannot be read throws
// std::runtime_error naming it.
ReportSection source_section(const ReportSource& source, const LocalDateTime& made_at,
                             const ReportPeriod& period = {});

// ---------------------------------------------------------------------------
// Folder trees
// ---------------------------------------------------------------------------

// Every name below is read by the grammar of record_names.hpp, in NFC: a name
// a Mac keeps decomposed reads as the same name.
// Whether a file's name is a sessions file's, judged against the game's own
// (sessions_name, "<key>_sessions.csv"): that name itself, a sync service's
// conflict copy of it ("<key>_sessions.sync-conflict-....csv", "<key>_sessions
// (... conflicted copy ...).csv"), or a file the web page handed over,
// "<player>_<device>_기록.csv" or "<player>_기록.csv", and a copy of one.
bool is_tree_sessions_file(const std::filesystem::path& file, std::string_view sessions_name);

// The same for an answers file: the game's own answers file's name (the
// sessions name with "_answers.csv" for "_sessions.csv") and a sync service's
// conflict copy of it, or "<player>_<device>_답변.csv", "<player>_답변.csv" and
// a copy of one. A name that is a sessions file's is never an answers file's.
bool is_tree_answers_file(const std::filesystem::path& file, std::string_view sessions_name);

// Whose games a file found in a folder tree holds, by its path: a file in a
// player's folder inside session_logs is that player's (the folder's name in
// NFC), on the device whose
// folder holds session_logs; one directly in session_logs, or in no player's
// folder, is NO_NAME_LABEL's (players.hpp) on that device (the file's folder
// when there is no session_logs); "<player>_<device>_기록.csv" is that player's
// on that device (split at the last "_", which a device's name never holds; the
// device is `device` inside the file's folder), "<player>_기록.csv" is that
// player's on the file's folder, and either with NO_NAME_LABEL for the player
// is the games without a name. A file tied to no player has an empty player.
// An answers file is tied as the sessions file of the same place and name.
struct TreeTie {
    std::string player;
    std::filesystem::path device;
};
TreeTie tie_tree_file(const std::filesystem::path& file, std::string_view sessions_name);

struct TreeReport {
    std::vector<ReportSection> sections;  // the players, the last to play first; then the rest
    std::vector<FileRead> files_read;
};

// Whether a player's name read from a folder tree (or typed) is one person's
// name: the same name_key, as the game's players compare them.
bool same_person(std::string_view a, std::string_view b);

// Reads every sessions file under the folders among entries, at any depth,
// and the files among them, merging each player's rows across devices and
// files, ordered by start, each game once. The games without a name are a
// section for each device; a file tied to no player is a section of its own.
// The sections hold the period's games; the files read count all of theirs.
// Every answers file found is tied the same way and its answers given to the
// section's games (an answers file paired by name with a file named goes to
// that file's section), and listed among the files read with its lines passed
// over. Every other file of the tree is listed with why it was not read (a
// name it does not know, unreadable, not a records file), but for hidden ones
// and the game's own players.tsv and reports.
TreeReport tree_report(const std::vector<std::filesystem::path>& entries,
                       std::string_view sessions_name, const LocalDateTime& made_at,
                       const ReportPeriod& period = {});

}  // namespace tirrow
