// report: sessions files read, summed up and written as one HTML page.
//
// [SECTION] SESSIONS FILE
// [SECTION] KOREAN FORMS
// [SECTION] SUMMARY AND CHART SERIES
// [SECTION] REPORT TEXT
// [SECTION] FILES
#include "report.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "csv.hpp"
#include "json_text.hpp"
#include "person_name.hpp"
#include "sessions_file.hpp"
#include "unicode_text.hpp"
#include "utf8_path.hpp"

namespace tirrow {

// ---------------------------------------------------------------------------
// [SECTION] SESSIONS FILE
// ---------------------------------------------------------------------------

namespace {

// A quoted field may hold line breaks, but no real row needs more than a few;
// beyond this a record is judged garbage, which keeps a stray quote from
// swallowing the rows after it.
constexpr std::size_t MAX_LINES_PER_RECORD = 8;
constexpr long long MAX_COUNT = 1000000;
constexpr long long MAX_DURATION = 10LL * 365 * 24 * 3600;

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An empty line, or a line of empty fields as a spreadsheet saves an empty row.
bool is_blank(const CsvRecord& record) {
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const std::string& field) { return trimmed(field).empty(); });
}

// A whole number within [-limit, limit]; a spreadsheet's "92.0" reads as 92.
std::optional<long long> parse_count(std::string_view raw, long long limit) {
    const std::string text = trimmed(raw);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) return std::nullopt;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] == '0'; ++i) {
        }
    }
    if (i != text.size()) return std::nullopt;
    return negative ? -value : value;
}

int days_in_month(int year, int month) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

// Reads a run of 1 to max_digits digits.
bool read_number(const std::string& text, std::size_t& i, int max_digits, int& value) {
    int digits = 0;
    value = 0;
    while (i < text.size() && digits < max_digits &&
           std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        ++i;
        ++digits;
    }
    return digits > 0;
}

// YYYY-MM-DDTHH:MM:SS as the game writes it, and what a spreadsheet makes of
// it: a space for the T, slashes or dots in the date, no seconds, a fraction.
std::optional<LocalDateTime> parse_date_time(std::string_view raw) {
    const std::string text = trimmed(raw);
    LocalDateTime t;
    std::size_t i = 0;
    if (!read_number(text, i, 4, t.year) || i != 4) return std::nullopt;
    if (i >= text.size() || (text[i] != '-' && text[i] != '/' && text[i] != '.'))
        return std::nullopt;
    const char separator = text[i++];
    if (!read_number(text, i, 2, t.month) || i >= text.size() || text[i++] != separator) {
        return std::nullopt;
    }
    if (!read_number(text, i, 2, t.day)) return std::nullopt;
    if (i < text.size()) {
        if (text[i] != 'T' && text[i] != ' ') return std::nullopt;
        ++i;
        if (!read_number(text, i, 2, t.hour) || i >= text.size() || text[i++] != ':') {
            return std::nullopt;
        }
        if (!read_number(text, i, 2, t.minute)) return std::nullopt;
        if (i < text.size() && text[i] == ':') {
            ++i;
            if (!read_number(text, i, 2, t.second)) return std::nullopt;
            if (i < text.size() && text[i] == '.') {
                int fraction = 0;
                ++i;
                if (!read_number(text, i, 9, fraction)) return std::nullopt;
            }
        }
        if (i != text.size()) return std::nullopt;
    }
    // Any four-digit year reads; whether it can be a game's is the caller's question.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 60) {
        return std::nullopt;
    }
    t.second = std::min(t.second, 59);  // a leap second
    return t;
}

// Where each column sits: the header's order when there is one, else the game's
// own. A column the header lacks is absent from its rows.
constexpr std::size_t ABSENT = static_cast<std::size_t>(-1);

// The columns that tell one game from another, by position in the game's own order.
constexpr std::array<std::size_t, 10> IDENTITY_COLUMNS = {
    session_column("game"),           session_column("status"),
    session_column("started_at"),     session_column("ended_at"),
    session_column("levels_cleared"), session_column("correct_actions"),
    session_column("wrong_actions"),  session_column("hints_used"),
    session_column("restarts"),       session_column("score")};

constexpr std::array<std::size_t, SESSION_COLUMNS.size()> game_order() {
    std::array<std::size_t, SESSION_COLUMNS.size()> at{};
    for (std::size_t k = 0; k < at.size(); ++k) at[k] = k;
    return at;
}

struct Columns {
    std::size_t status = session_column("status");
    std::size_t started_at = session_column("started_at");
    std::size_t duration = session_column("duration_seconds");
    std::size_t correct = session_column("correct_actions");
    std::size_t wrong = session_column("wrong_actions");
    std::array<std::size_t, SESSION_COLUMNS.size()> at = game_order();  // every column
};
static_assert(Columns{}.wrong < SESSION_COLUMNS.size(), "a column the report reads is missing");

std::optional<Columns> header_columns(const CsvRecord& record) {
    const auto is_name = [&](std::string_view name) {
        return std::any_of(record.fields.begin(), record.fields.end(),
                           [&](const std::string& field) { return lower(trimmed(field)) == name; });
    };
    if (!is_name("game") || !is_name("started_at")) return std::nullopt;
    const Columns game;  // where the game writes them
    Columns columns{ABSENT, ABSENT, ABSENT, ABSENT, ABSENT, {}};
    columns.at.fill(ABSENT);
    for (std::size_t k = 0; k < record.fields.size(); ++k) {
        const std::size_t at = session_column(lower(trimmed(record.fields[k])));
        if (at < columns.at.size() && columns.at[at] == ABSENT) columns.at[at] = k;
        std::size_t* slot = at == game.status       ? &columns.status
                            : at == game.started_at ? &columns.started_at
                            : at == game.duration   ? &columns.duration
                            : at == game.correct    ? &columns.correct
                            : at == game.wrong      ? &columns.wrong
                                                    : nullptr;
        if (slot && *slot == ABSENT) *slot = k;
    }
    return columns;
}

// Seconds since 1970-01-01 of a wall-clock reading, for comparing two of them.
long long wall_seconds(const LocalDateTime& t) {
    return days_from_civil(t.year, t.month, t.day) * 86400LL + t.hour * 3600LL + t.minute * 60LL +
           t.second;
}

// A row, or the reason the record holds none.
struct RowReading {
    std::optional<SessionRow> row;
    std::string_view reason;
};

RowReading session_row(const CsvRecord& record, const Columns& columns, const LocalDateTime& now) {
    const auto& f = record.fields;
    const auto field = [&](std::size_t k) -> std::optional<std::string_view> {
        if (k < f.size()) return std::string_view(f[k]);
        return std::nullopt;
    };
    const auto started = field(columns.started_at);
    const auto correct = field(columns.correct);
    const auto wrong = field(columns.wrong);
    if (!started || !correct || !wrong) return {std::nullopt, skip_reason::MISSING_COLUMNS};

    SessionRow row;
    const auto when = parse_date_time(*started);
    if (!when) return {std::nullopt, skip_reason::UNREADABLE_START};
    if (when->year < REPORT_FIRST_YEAR) return {std::nullopt, skip_reason::START_BEFORE_2000};
    if (wall_seconds(*when) > wall_seconds(now) + REPORT_CLOCK_SLACK_SECONDS)
        return {std::nullopt, skip_reason::START_IN_FUTURE};
    const auto right = parse_count(*correct, MAX_COUNT);
    const auto missed = parse_count(*wrong, MAX_COUNT);
    if (!right || !missed || *right < 0 || *missed < 0)
        return {std::nullopt, skip_reason::UNREADABLE_COUNTS};
    row.started_at = *when;
    row.correct = *right;
    row.wrong = *missed;

    if (const auto duration = field(columns.duration); duration && !trimmed(*duration).empty()) {
        const auto seconds = parse_count(*duration, MAX_DURATION);
        if (!seconds) return {std::nullopt, skip_reason::UNREADABLE_DURATION};
        row.duration_seconds = std::max(0LL, *seconds);
    }
    if (const auto status = field(columns.status)) row.status = trimmed(*status);
    for (const std::size_t column : IDENTITY_COLUMNS) {
        // A separator no field holds unquoted, and a mark for a missing field.
        if (const auto value = field(columns.at[column]))
            row.identity += trimmed(*value);
        else
            row.identity += '\x1e';
        row.identity += '\x1f';
    }
    return {std::move(row), {}};
}

}  // namespace

ParsedSessions parse_sessions_csv(std::string_view text, const LocalDateTime& now) {
    ParsedSessions parsed;
    std::size_t i = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;

    // Line numbers are found by counting line ends up to each record's start.
    std::size_t line = 1;
    std::size_t counted_to = 0;
    const auto line_at = [&](std::size_t position) {
        while (counted_to < position) {
            const char c = text[counted_to];
            if (c == '\n' ||
                (c == '\r' && (counted_to + 1 >= text.size() || text[counted_to + 1] != '\n'))) {
                ++line;
            }
            ++counted_to;
        }
        return line;
    };
    const auto skip = [&](std::size_t at, std::string_view reason) {
        ++parsed.skipped;
        if (parsed.skipped_lines.size() < REPORT_NAMED_SKIPPED_LINES)
            parsed.skipped_lines.push_back({at, std::string(reason)});
    };

    Columns columns;
    while (i < text.size()) {
        const std::size_t start = i;
        const CsvRecord record = read_csv_record(text, start, MAX_LINES_PER_RECORD);
        const std::size_t start_line = line_at(start);
        if (record.well_formed() && is_blank(record)) {
            i = record.end;
            continue;
        }
        std::string_view reason = record.fault == CsvRecord::Fault::unclosed_quote
                                      ? skip_reason::UNCLOSED_QUOTE
                                      : skip_reason::TEXT_AFTER_QUOTE;
        if (record.well_formed()) {
            if (const auto header = header_columns(record)) {
                columns = *header;
                i = record.end;
                continue;
            }
            RowReading reading = session_row(record, columns, now);
            if (reading.row) {
                reading.row->line = start_line;
                parsed.rows.push_back(std::move(*reading.row));
                i = record.end;
                continue;
            }
            reason = reading.reason;
        }
        // A bad record gives up only its first line: the lines after it are
        // read again on their own, so no good row hides inside a broken quote.
        skip(start_line, reason);
        i = record.first_line_end > start ? record.first_line_end : text.size();
    }
    return parsed;
}

// ---------------------------------------------------------------------------
// [SECTION] KOREAN FORMS
// ---------------------------------------------------------------------------

long long days_from_civil(int year, int month, int day) {
    // Howard Hinnant's days_from_civil.
    const long long y = static_cast<long long>(year) - (month <= 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long mp = (month + 9) % 12;
    const long long doy = (153 * mp + 2) / 5 + day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

namespace {

LocalDateTime civil_from_days(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    LocalDateTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    return t;
}

long long day_number(const LocalDateTime& t) { return days_from_civil(t.year, t.month, t.day); }

LocalDateTime date_only(const LocalDateTime& t) { return {t.year, t.month, t.day, 0, 0, 0, 0}; }

// Orders two readings by date and time.
auto time_key(const LocalDateTime& t) {
    return std::array<int, 6>{t.year, t.month, t.day, t.hour, t.minute, t.second};
}

}  // namespace

int weekday(int year, int month, int day) {
    const long long days = days_from_civil(year, month, day);
    // 1970-01-01 was a Thursday (3 counting from Monday as 0).
    return static_cast<int>(((days % 7) + 7 + 3) % 7);
}

std::string korean_date(const LocalDateTime& t) {
    static constexpr const char* WEEKDAYS[] = {"월", "화", "수", "목", "금", "토", "일"};
    return std::to_string(t.year) + "년 " + std::to_string(t.month) + "월 " +
           std::to_string(t.day) + "일 (" + WEEKDAYS[weekday(t.year, t.month, t.day)] + ")";
}

std::string korean_short_date(const LocalDateTime& t) {
    return std::to_string(t.month) + "월 " + std::to_string(t.day) + "일";
}

std::string clock_time(const LocalDateTime& t) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", t.hour % 100, t.minute % 100);
    return text;
}

std::string korean_duration(long long seconds) {
    seconds = std::max(0LL, seconds);
    const long long hours = seconds / 3600;
    const long long minutes = seconds % 3600 / 60;
    const long long rest = seconds % 60;
    if (hours > 0) {
        return std::to_string(hours) + "시간" +
               (minutes > 0 ? " " + std::to_string(minutes) + "분" : "");
    }
    if (minutes > 0) {
        return std::to_string(minutes) + "분" + (rest > 0 ? " " + std::to_string(rest) + "초" : "");
    }
    return std::to_string(rest) + "초";
}

// ---------------------------------------------------------------------------
// [SECTION] SUMMARY AND CHART SERIES
// ---------------------------------------------------------------------------

int level_reached(long long picks) {
    constexpr long long QUESTIONS_PER_LEVEL = 5;
    constexpr long long LEVELS = 20;
    if (picks <= 0) return 0;
    return static_cast<int>(
        std::min(LEVELS, (picks + QUESTIONS_PER_LEVEL - 1) / QUESTIONS_PER_LEVEL));
}

namespace {

bool is_completed(const SessionRow& row) { return lower(row.status) == "completed"; }

double accuracy(long long correct, long long picks) {
    return picks > 0 ? 100.0 * static_cast<double>(correct) / static_cast<double>(picks) : 0.0;
}

// A kind of period: a day, a week (Monday to Sunday), a month, or a run of
// `years` years counted from `from_year` (the first game's year).
struct Period {
    std::string_view unit;  // "day", "week", "month" or "year"
    long long years = 1;
    long long from_year = 0;
};

// A year as LocalDateTime holds it; only a run of years beyond the last one that
// fits in an int is cut short.
int held_year(long long year) {
    return static_cast<int>(std::clamp<long long>(year, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

long long floor_div(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The period a day falls in: its Monday, the first of its month, or the first
// day of its run of years.
LocalDateTime period_start(const LocalDateTime& t, const Period& period) {
    if (period.unit == "week")
        return civil_from_days(day_number(t) - weekday(t.year, t.month, t.day));
    if (period.unit == "month") return {t.year, t.month, 1, 0, 0, 0, 0};
    if (period.unit == "year") {
        const long long run = floor_div(t.year - period.from_year, period.years);
        return {held_year(period.from_year + run * period.years), 1, 1, 0, 0, 0, 0};
    }
    return date_only(t);
}

LocalDateTime period_after(const LocalDateTime& start, const Period& period) {
    if (period.unit == "week") return civil_from_days(day_number(start) + 7);
    if (period.unit == "month") {
        return start.month == 12 ? LocalDateTime{held_year(start.year + 1LL), 1, 1, 0, 0, 0, 0}
                                 : LocalDateTime{start.year, start.month + 1, 1, 0, 0, 0, 0};
    }
    if (period.unit == "year") return {held_year(start.year + period.years), 1, 1, 0, 0, 0, 0};
    return civil_from_days(day_number(start) + 1);
}

std::string period_label(const LocalDateTime& start, const Period& period) {
    if (period.unit == "week") return korean_short_date(start) + " 주";
    if (period.unit == "month")
        return std::to_string(start.year) + "년 " + std::to_string(start.month) + "월";
    if (period.unit == "year") {
        if (period.years == 1) return std::to_string(start.year) + "년";
        return std::to_string(start.year) + "~" + std::to_string(start.year + period.years - 1) +
               "년";
    }
    return korean_short_date(start);
}

// How many periods there are from the one of `first` to the one of `last`, both included.
long long periods_between(const LocalDateTime& first, const LocalDateTime& last,
                          const Period& period) {
    const LocalDateTime a = period_start(first, period);
    const LocalDateTime b = period_start(last, period);
    if (period.unit == "week") return (day_number(b) - day_number(a)) / 7 + 1;
    if (period.unit == "month")
        return (static_cast<long long>(b.year) - a.year) * 12 + b.month - a.month + 1;
    if (period.unit == "year") return (static_cast<long long>(b.year) - a.year) / period.years + 1;
    return day_number(b) - day_number(a) + 1;
}

// The finest of the units, then of runs of 2, 5, 10, 20, 50, ... years, whose
// count of periods is within cap. A run as long as all the years is one period,
// so there always is one.
template <class CountPeriods>
Period finest_period(std::initializer_list<std::string_view> units, long long from_year,
                     std::size_t cap, CountPeriods count) {
    for (std::string_view unit : units) {
        const Period period{unit, 1, from_year};
        if (count(period) <= cap) return period;
    }
    for (long long scale = 1;; scale *= 10) {
        for (long long step : {2LL, 5LL, 10LL}) {
            const Period period{"year", step * scale, from_year};
            if (count(period) <= cap) return period;
        }
    }
}

// Games in time order, one point each, or gathered by the finest period that
// keeps the chart within REPORT_MAX_CHART_POINTS points.
void chart_points(ReportSection& section, const std::vector<SessionRow>& in_order) {
    std::optional<Period> period;  // none: a point a game
    if (in_order.size() > REPORT_MAX_CHART_POINTS) {
        period = finest_period({"day", "week", "month", "year"}, in_order.front().started_at.year,
                               REPORT_MAX_CHART_POINTS, [&](const Period& p) {
                                   std::set<std::array<int, 6>> periods;
                                   for (const SessionRow& row : in_order)
                                       periods.insert(time_key(period_start(row.started_at, p)));
                                   return periods.size();
                               });
    }
    section.point_unit = period ? std::string(period->unit) : "game";
    section.point_years = period ? period->years : 1;
    // The rows are in time order, so the games of a period follow each other.
    for (const SessionRow& row : in_order) {
        const LocalDateTime at = period ? period_start(row.started_at, *period) : row.started_at;
        if (!period || section.points.empty() ||
            time_key(section.points.back().at) != time_key(at)) {
            ChartPoint point;
            point.at = at;
            point.label =
                period ? period_label(at, *period) : korean_short_date(at) + " " + clock_time(at);
            section.points.push_back(std::move(point));
        }
        ChartPoint& point = section.points.back();
        point.games += 1;
        point.correct += row.correct;
        point.picks += row.picks();
        point.level = std::max(point.level, level_reached(row.picks()));
        point.completed = point.completed || is_completed(row);
    }
}

// Time played per week from the first game's week to the last's, empty weeks
// included; months, years or runs of years when the weeks would be too many to read.
void time_bars(ReportSection& section, const std::vector<SessionRow>& in_order) {
    if (in_order.empty()) return;
    const LocalDateTime first = in_order.front().started_at;
    const LocalDateTime last = in_order.back().started_at;
    const Period period = finest_period(
        {"week", "month", "year"}, first.year, REPORT_MAX_TIME_BARS,
        [&](const Period& p) { return static_cast<std::size_t>(periods_between(first, last, p)); });
    section.bar_unit = std::string(period.unit);
    section.bar_years = period.years;
    std::map<std::array<int, 6>, long long> seconds;
    for (const SessionRow& row : in_order)
        seconds[time_key(period_start(row.started_at, period))] += row.duration_seconds;
    const long long count = periods_between(first, last, period);
    LocalDateTime start = period_start(first, period);
    for (long long k = 0; k < count; ++k) {
        TimeBar bar;
        bar.start = start;
        bar.end = period_after(start, period);
        bar.label = period_label(start, period);
        const auto found = seconds.find(time_key(start));
        bar.seconds = found != seconds.end() ? found->second : 0;
        start = bar.end;
        section.bars.push_back(std::move(bar));
    }
}

}  // namespace

ReportSection summarize(std::string name, const ParsedSessions& parsed) {
    ReportSection section;
    section.name = std::move(name);
    section.skipped = parsed.skipped;
    section.skipped_lines = parsed.skipped_lines;

    std::vector<SessionRow> in_order = parsed.rows;
    std::stable_sort(in_order.begin(), in_order.end(),
                     [](const SessionRow& a, const SessionRow& b) {
                         return time_key(a.started_at) < time_key(b.started_at);
                     });

    section.games = in_order.size();
    std::set<long long> days;
    for (const SessionRow& row : in_order) {
        if (is_completed(row)) ++section.completed;
        section.total_seconds += row.duration_seconds;
        days.insert(day_number(row.started_at));
    }
    section.days = days.size();
    if (!in_order.empty()) {
        section.first_day = date_only(in_order.front().started_at);
        section.last_day = date_only(in_order.back().started_at);
    }

    std::vector<const SessionRow*> with_picks;
    for (const SessionRow& row : in_order) {
        if (row.picks() > 0) with_picks.push_back(&row);
    }
    section.trend_games = std::min(REPORT_TREND_GAMES, with_picks.size() / 2);
    if (section.trend_games > 0) {
        long long first_correct = 0, first_picks = 0, latest_correct = 0, latest_picks = 0;
        for (std::size_t k = 0; k < section.trend_games; ++k) {
            first_correct += with_picks[k]->correct;
            first_picks += with_picks[k]->picks();
            const SessionRow* latest = with_picks[with_picks.size() - 1 - k];
            latest_correct += latest->correct;
            latest_picks += latest->picks();
        }
        section.first_accuracy = accuracy(first_correct, first_picks);
        section.latest_accuracy = accuracy(latest_correct, latest_picks);
    }

    chart_points(section, in_order);
    time_bars(section, in_order);
    section.newest_first.assign(in_order.rbegin(), in_order.rend());
    return section;
}

OverviewRow overview_row(const ReportSection& section, const LocalDateTime& made_at) {
    OverviewRow row;
    row.name = section.name;
    row.games = section.games;
    row.days = section.days;
    row.last_day = section.last_day;
    row.trend_games = section.trend_games;
    row.first_accuracy = section.first_accuracy;
    row.latest_accuracy = section.latest_accuracy;
    row.devices = section.devices;
    row.files = section.files;
    const long long first_recent_day = day_number(made_at) - (REPORT_RECENT_DAYS - 1);
    for (const SessionRow& game : section.newest_first) {
        if (day_number(game.started_at) < first_recent_day)
            break;  // newest first: the rest are older
        row.recent_seconds += game.duration_seconds;
    }
    return row;
}

// ---------------------------------------------------------------------------
// [SECTION] REPORT TEXT
// ---------------------------------------------------------------------------

namespace {

double one_decimal(double value) { return std::round(value * 10.0) / 10.0; }

Json date_json(const std::optional<LocalDateTime>& t) { return t ? Json(korean_date(*t)) : Json(); }

Json section_json(const ReportSection& s) {
    Json::Array skipped_lines;
    for (const SkippedLine& skipped : s.skipped_lines) {
        skipped_lines.emplace_back(Json::Object{
            {"line", static_cast<long long>(skipped.line)},
            {"reason", skipped.reason},
        });
    }

    Json::Object summary = {
        {"games", static_cast<long long>(s.games)},
        {"completed", static_cast<long long>(s.completed)},
        {"totalSeconds", s.total_seconds},
        {"totalTime", korean_duration(s.total_seconds)},
        {"days", static_cast<long long>(s.days)},
        {"firstDay", date_json(s.first_day)},
        {"lastDay", date_json(s.last_day)},
        {"trendGames", static_cast<long long>(s.trend_games)},
        {"firstAccuracy", s.trend_games ? Json(one_decimal(s.first_accuracy)) : Json()},
        {"latestAccuracy", s.trend_games ? Json(one_decimal(s.latest_accuracy)) : Json()},
    };

    // One array a game, in the order of "gameColumns": a file of many thousand
    // games stays small and quick to read.
    Json::Array games;
    games.reserve(s.newest_first.size());
    for (const SessionRow& row : s.newest_first) {
        games.emplace_back(Json::Array{
            korean_date(row.started_at),
            clock_time(row.started_at),
            korean_duration(row.duration_seconds),
            row.status,
            row.correct,
            row.wrong,
            row.picks() > 0 ? Json(one_decimal(accuracy(row.correct, row.picks()))) : Json(),
            level_reached(row.picks()),
        });
    }

    Json::Array points;
    for (const ChartPoint& p : s.points) {
        points.emplace_back(Json::Object{
            {"at", format_iso(p.at)},
            {"label", p.label},
            {"games", static_cast<long long>(p.games)},
            {"accuracy", p.picks > 0 ? Json(one_decimal(accuracy(p.correct, p.picks))) : Json()},
            {"level", p.level},
            {"completed", p.completed},
        });
    }

    Json::Array bars;
    for (const TimeBar& b : s.bars) {
        bars.emplace_back(Json::Object{
            {"start", format_iso(b.start)},
            {"end", format_iso(b.end)},
            {"label", b.label},
            {"minutes", one_decimal(static_cast<double>(b.seconds) / 60.0)},
        });
    }

    Json::Object top = {
        {"name", s.name},
        {"player", s.player},
        {"skipped", static_cast<long long>(s.skipped)},
        {"skippedLines", Json(std::move(skipped_lines))},
        {"summary", Json(std::move(summary))},
        {"gameColumns", Json(Json::Array{"date", "time", "duration", "status", "correct", "wrong",
                                         "accuracy", "level"})},
        {"games", Json(std::move(games))},
        {"pointUnit", s.point_unit},
        {"pointYears", s.point_years},
        {"points", Json(std::move(points))},
        {"barUnit", s.bar_unit},
        {"barYears", s.bar_years},
        {"bars", Json(std::move(bars))},
    };
    if (s.files > 0) {
        top.emplace_back("devices", static_cast<long long>(s.devices));
        top.emplace_back("files", static_cast<long long>(s.files));
    }
    if (!s.joined.empty()) {
        Json::Array joined;
        for (const std::string& place : s.joined) joined.emplace_back(place);
        top.emplace_back("joined", Json(std::move(joined)));
    }
    return Json(std::move(top));
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(utf8_text(file) + ": cannot be read");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error(utf8_text(file) + ": cannot be read");
    return text;
}

Json overview_json(const std::vector<OverviewRow>& rows) {
    Json::Array items;
    for (const OverviewRow& row : rows) {
        Json::Object item = {
            {"name", row.name},
            {"games", static_cast<long long>(row.games)},
            {"days", static_cast<long long>(row.days)},
            {"lastDay", date_json(row.last_day)},
            {"recentMinutes", static_cast<long long>(std::llround(row.recent_seconds / 60.0))},
            {"trendGames", static_cast<long long>(row.trend_games)},
            {"firstAccuracy", row.trend_games ? Json(one_decimal(row.first_accuracy)) : Json()},
            {"latestAccuracy", row.trend_games ? Json(one_decimal(row.latest_accuracy)) : Json()},
        };
        if (row.files > 0) {
            item.emplace_back("devices", static_cast<long long>(row.devices));
            item.emplace_back("files", static_cast<long long>(row.files));
        }
        items.emplace_back(std::move(item));
    }
    return Json(std::move(items));
}

Json files_read_json(const std::vector<FileRead>& files) {
    Json::Array items;
    for (const FileRead& read : files) {
        items.emplace_back(Json::Object{
            {"file", read.file},
            {"player", read.player},
            {"device", read.device},
            {"games", static_cast<long long>(read.games)},
            {"repeated", static_cast<long long>(read.repeated)},
            {"unreadable", read.unreadable},
        });
    }
    return Json(std::move(items));
}

}  // namespace

std::string report_json(const std::vector<ReportSection>& sections, const LocalDateTime& made_at,
                        const std::vector<OverviewRow>& overview,
                        const std::vector<FileRead>& files_read) {
    Json::Array items;
    for (const ReportSection& section : sections) items.push_back(section_json(section));
    Json::Object top = {{"madeAt", korean_date(made_at) + " " + clock_time(made_at)}};
    if (!overview.empty()) top.emplace_back("overview", overview_json(overview));
    top.emplace_back("sections", Json(std::move(items)));
    if (!files_read.empty()) top.emplace_back("filesRead", files_read_json(files_read));
    const std::string text = Json(std::move(top)).dump();
    // Outside strings JSON has no <, > or &, so every one is inside a string,
    // where its escape reads back as the same character.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<': out += "\\u003c"; break;
            case '>': out += "\\u003e"; break;
            case '&': out += "\\u0026"; break;
            default: out += c;
        }
    }
    return out;
}

ReportAssets load_report_assets(const std::filesystem::path& dir) {
    const auto file = [&](std::string_view name) { return read_file(dir / utf8_path(name)); };
    ReportAssets assets;
    assets.css = file("report.css");
    assets.scripts = {file("d3.min.js"), file("plot.umd.min.js"), file("report.js")};
    return assets;
}

std::string inline_script_text(std::string_view text) {
    // Only "</script" (or "</style") and "<!--" can end or confuse a script or
    // style element early. In the library's code they can stand only inside
    // strings, expressions and comments, where "<\/" and "<\!--" mean the same.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') {
            out += "<\\/";
            ++i;
        } else if (text.substr(i, 4) == "<!--") {
            out += "<\\!--";
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string report_html(const std::string& json, const ReportAssets& assets) {
    std::string html;
    html.reserve(json.size() + assets.css.size() + 600000);
    html +=
        "<!doctype html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        // Nothing may be fetched: the page is whole as it stands.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "script-src 'unsafe-inline'; style-src 'unsafe-inline'\">\n"
        "<title>Tirrow \xEA\xB8\xB0\xEB\xA1\x9D "
        "\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C</title>\n<style>\n";
    html += inline_script_text(assets.css);
    html += "\n</style>\n</head>\n<body>\n<main id=\"report\" class=\"tirrow-report\"></main>\n";
    html += "<script type=\"application/json\" id=\"tirrow-report-data\">";
    html += json;
    html += "</script>\n";
    for (const std::string& script : assets.scripts) {
        html += "<script>\n";
        html += inline_script_text(script);
        html += "\n</script>\n";
    }
    html += "</body>\n</html>\n";
    return html;
}

// ---------------------------------------------------------------------------
// [SECTION] FILES
// ---------------------------------------------------------------------------

namespace {

// A folder's own name, without the separator a path may end with.
std::filesystem::path without_trailing_separator(std::filesystem::path folder) {
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    return folder;
}

// Adds one file's rows to those already read for the same person, each game
// once, and returns how many were games read already. `from` names the file
// in the reasons of its skipped lines, when there are several files.
std::size_t add_rows(ParsedSessions& into, std::set<std::string>& identities, ParsedSessions more,
                     std::string_view from) {
    std::size_t repeated = 0;
    for (SessionRow& row : more.rows) {
        if (identities.insert(row.identity).second) {
            into.rows.push_back(std::move(row));
        } else {
            ++repeated;
        }
    }
    into.skipped += more.skipped;
    for (SkippedLine& skipped : more.skipped_lines) {
        if (into.skipped_lines.size() >= REPORT_NAMED_SKIPPED_LINES) break;
        if (!from.empty()) skipped.reason += " (" + std::string(from) + ")";
        into.skipped_lines.push_back(std::move(skipped));
    }
    return repeated;
}

}  // namespace

std::string own_sessions_report_json(const std::filesystem::path& own_sessions_file,
                                     const LocalDateTime& made_at) {
    std::string text;
    std::ifstream in(own_sessions_file, std::ios::binary);
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return report_json(
        {summarize(utf8_text(own_sessions_file.filename()), parse_sessions_csv(text, made_at))},
        made_at);
}

ReportSection source_section(const ReportSource& source, const LocalDateTime& made_at) {
    std::vector<std::filesystem::path> files = {source.file};
    files.insert(files.end(), source.also.begin(), source.also.end());
    ParsedSessions parsed;
    std::set<std::string> identities;
    std::vector<std::string> joined;
    for (const auto& file : files) {
        const std::string folder = utf8_text(file.parent_path().filename());
        if (files.size() > 1) joined.push_back(spelled_out(folder));
        std::error_code error;
        // A file whose presence cannot even be told is read, so that its reason is named.
        if (!std::filesystem::exists(file, error) && !error) continue;
        add_rows(parsed, identities, parse_sessions_csv(read_file(file), made_at),
                 files.size() > 1 ? folder : "");
    }
    ReportSection section = summarize(source.name, parsed);
    section.player = source.player;
    section.joined = std::move(joined);
    return section;
}

std::filesystem::path write_report(const ReportRequest& request, const LocalDateTime& made_at) {
    std::vector<ReportSection> sections;
    std::vector<OverviewRow> overview;
    std::vector<FileRead> files_read;
    std::filesystem::path beside = request.own_sessions_file;
    const bool over_folders =
        request.player ||
        std::any_of(request.files.begin(), request.files.end(), [](const auto& entry) {
            std::error_code error;
            return std::filesystem::is_directory(entry, error);
        });
    if (over_folders) {
        TreeReport tree =
            tree_report(request.files, utf8_text(request.own_sessions_file.filename()), made_at);
        sections = std::move(tree.sections);
        files_read = std::move(tree.files_read);
        if (request.player) {
            std::erase_if(sections, [&](const ReportSection& section) {
                return !section.player || !same_person(section.name, *request.player);
            });
            if (sections.empty()) {
                throw std::runtime_error("no games of a player named \"" + *request.player +
                                         "\" in the files and folders named");
            }
            std::erase_if(files_read,
                          [&](const FileRead& read) { return read.player != sections[0].name; });
        }
        if (sections.size() > 1) {
            for (const ReportSection& section : sections)
                overview.push_back(overview_row(section, made_at));
        }
        // A folder named first holds the report; a file named first has it beside it.
        std::error_code error;
        // One person's report is named for them (the name is a file's or a
        // folder's, so it holds no separator), beside the report of everyone.
        const std::string name =
            request.player ? "report-" + sections[0].name + ".html" : "report.html";
        beside = std::filesystem::is_directory(request.files.front(), error)
                     ? without_trailing_separator(request.files.front()) / utf8_path(name)
                     : request.files.front().parent_path() / utf8_path(name);
    } else if (!request.files.empty()) {
        for (const auto& file : request.files) {
            sections.push_back(summarize(utf8_text(file.filename()),
                                         parse_sessions_csv(read_file(file), made_at)));
        }
        beside = request.files.front();
    } else if (!request.sources.empty()) {
        for (const ReportSource& source : request.sources) {
            ReportSection section = source_section(source, made_at);
            if (source.only_if_games && section.games == 0 && request.sources.size() > 1) continue;
            sections.push_back(std::move(section));
        }
        if (sections.size() > 1) {
            for (const ReportSection& section : sections)
                overview.push_back(overview_row(section, made_at));
        }
    } else {
        // No game played yet: an empty report says so.
        sections.push_back(source_section(
            {utf8_text(request.own_sessions_file.filename()), request.own_sessions_file}, made_at));
    }

    std::filesystem::path output = request.output ? *request.output
                                   : over_folders ? beside
                                                  : beside.parent_path() / "report.html";
    std::error_code error;
    // Beside a sessions file not written yet, its folder may not be there either.
    if (!request.output && !output.parent_path().empty())
        std::filesystem::create_directories(output.parent_path(), error);
    const auto absolute = std::filesystem::absolute(output, error);
    if (!error) output = absolute;

    const std::string html = report_html(report_json(sections, made_at, overview, files_read),
                                         load_report_assets(request.assets_dir));
    // Written under another name and moved into place, so an open report is never half written.
    const std::filesystem::path temporary =
        output.parent_path() / ("." + utf8_text(output.filename()) + ".new");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(utf8_text(output) + ": cannot be written");
        out.write(html.data(), static_cast<std::streamsize>(html.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            throw std::runtime_error(utf8_text(output) + ": cannot be written");
        }
    }
    std::filesystem::rename(temporary, output, error);
    if (error && std::filesystem::exists(output)) {
        // A system whose rename does not replace: the old report goes first.
        std::filesystem::remove(output, error);
        std::filesystem::rename(temporary, output, error);
    }
    if (error) {
        std::filesystem::remove(temporary, error);
        throw std::runtime_error(utf8_text(output) + ": cannot be written");
    }
    return output;
}

// ---------------------------------------------------------------------------
// [SECTION] FOLDER TREES
// ---------------------------------------------------------------------------

namespace {

constexpr std::string_view SESSIONS_FOLDER = "session_logs";
// What the web page calls a player's file when it hands it over: "<player>_기록.csv".
constexpr std::string_view HANDED_OVER_MARK = "_\xEA\xB8\xB0\xEB\xA1\x9D";

bool ends_with_csv(std::string_view name) {
    return name.size() >= 4 && lower(std::string(name.substr(name.size() - 4))) == ".csv";
}

// "<key>_sessions" followed by anything a copy adds, then ".csv".
bool is_sessions_copy(std::string_view name, std::string_view sessions_name) {
    const std::string_view stem = sessions_name.substr(0, sessions_name.rfind('.'));
    return ends_with_csv(name) && name.size() > stem.size() && name.substr(0, stem.size()) == stem;
}

// The player a handed-over file names ("김영희_기록.csv", "김영희_기록 (1).csv");
// empty when it names none.
std::string handed_over_player(std::string_view name) {
    if (!ends_with_csv(name)) return {};
    const auto mark = name.rfind(HANDED_OVER_MARK);
    if (mark == std::string_view::npos || mark == 0) return {};
    return std::string(name.substr(0, mark));
}

struct FoundFile {
    std::filesystem::path file;
    std::string shown;  // as the list of files read names it
};

// Every file the entries name or hold, each once however often it is reached.
std::vector<FoundFile> files_under(const std::vector<std::filesystem::path>& entries,
                                   std::string_view sessions_name) {
    std::vector<FoundFile> found;
    std::set<std::filesystem::path> seen;
    const auto add = [&](const std::filesystem::path& file, std::string shown) {
        std::error_code error;
        auto key = std::filesystem::weakly_canonical(file, error);
        if (error) key = file;
        if (seen.insert(key).second) found.push_back({file, std::move(shown)});
    };
    for (const auto& entry : entries) {
        std::error_code error;
        std::filesystem::path root = std::filesystem::absolute(entry, error);
        if (error) root = entry;
        root = without_trailing_separator(root.lexically_normal());
        if (!std::filesystem::is_directory(root, error)) {
            add(root, utf8_text(entry));
            continue;
        }
        std::vector<std::filesystem::path> in_folder;
        auto it = std::filesystem::recursive_directory_iterator(
            root, std::filesystem::directory_options::skip_permission_denied, error);
        for (; !error && it != std::filesystem::recursive_directory_iterator();
             it.increment(error)) {
            const std::string name = utf8_text(it->path().filename());
            std::error_code kind_error;
            // Hidden folders hold a rename in progress or a tool's own files, never a player.
            if (!name.empty() && name[0] == '.') {
                if (it->is_directory(kind_error)) it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file(kind_error) && is_tree_sessions_file(it->path(), sessions_name))
                in_folder.push_back(it->path());
        }
        std::sort(in_folder.begin(), in_folder.end());
        for (const auto& file : in_folder)
            add(file, utf8_text(file.lexically_relative(root.parent_path())));
    }
    return found;
}

std::string device_name(const std::filesystem::path& device) {
    const auto folder = without_trailing_separator(device);
    return folder.has_filename() ? utf8_text(folder.filename()) : utf8_text(folder);
}

// One section being gathered from the files that belong to it.
struct Gathering {
    std::string name;
    int rank = 0;  // players first, then the games without a name, then files of no one
    bool player = false;
    ParsedSessions parsed;
    std::set<std::string> identities;
    std::set<std::filesystem::path> devices;
    std::size_t files = 0;
    // The spellings of the player's name (normalized), each with the start of
    // its latest game; the section is titled with the latest played.
    std::map<std::string, std::optional<std::array<int, 6>>> spellings;
    std::set<std::string> places;  // the player's folders and handed-over files, as shown
};

}  // namespace

bool is_tree_sessions_file(const std::filesystem::path& file, std::string_view sessions_name) {
    const std::string name = utf8_text(file.filename());
    return is_sessions_copy(name, sessions_name) || !handed_over_player(name).empty();
}

bool same_person(std::string_view a, std::string_view b) { return same_name(a, b); }

TreeTie tie_tree_file(const std::filesystem::path& file, std::string_view sessions_name) {
    const std::string name = utf8_text(file.filename());
    const std::filesystem::path folder = file.parent_path();
    if (!is_sessions_copy(name, sessions_name)) return {handed_over_player(name), folder};
    if (folder.filename() == SESSIONS_FOLDER)
        return {std::string(UNNAMED_PLAYER), folder.parent_path()};
    if (folder.parent_path().filename() == SESSIONS_FOLDER)
        return {utf8_text(folder.filename()), folder.parent_path().parent_path()};
    return {std::string(UNNAMED_PLAYER), folder};
}

TreeReport tree_report(const std::vector<std::filesystem::path>& entries,
                       std::string_view sessions_name, const LocalDateTime& made_at) {
    TreeReport report;
    std::map<std::string, Gathering> gatherings;
    std::vector<std::string> keys_read;  // beside report.files_read: the section of each
    for (const FoundFile& found : files_under(entries, sessions_name)) {
        const TreeTie tie = tie_tree_file(found.file, sessions_name);
        FileRead read;
        read.file = found.shown;
        read.device = device_name(tie.device);

        std::string key;
        Gathering fresh;
        if (tie.player.empty()) {
            key = "file\x1f" + utf8_text(found.file);
            fresh.name = utf8_text(found.file.filename());
            fresh.rank = 2;
        } else if (tie.player == UNNAMED_PLAYER) {
            // Games without a name on two devices are no one person's.
            key = "unnamed\x1f" + utf8_text(tie.device);
            fresh.name = std::string(UNNAMED_PLAYER) + " (" + read.device + ")";
            fresh.rank = 1;
        } else {
            // "Kim" on one tablet and "kim" on another, or a name a Mac keeps
            // decomposed, are one person.
            key = "player\x1f" + name_key(tie.player);
            fresh.name = normalize_name(tie.player);
            fresh.player = true;
        }
        Gathering& gathering = gatherings.try_emplace(key, std::move(fresh)).first->second;
        keys_read.push_back(key);
        std::optional<std::array<int, 6>>* latest = nullptr;
        if (gathering.player) {
            latest = &gathering.spellings[normalize_name(tie.player)];
            const bool in_folder =
                is_sessions_copy(utf8_text(found.file.filename()), sessions_name);
            const std::string folder = utf8_text(utf8_path(found.shown).parent_path());
            gathering.places.insert(
                spelled_out(in_folder && !folder.empty() ? folder : found.shown));
        }

        ParsedSessions parsed;
        try {
            parsed = parse_sessions_csv(read_file(found.file), made_at);
        } catch (const std::runtime_error&) {
            read.unreadable = true;
            report.files_read.push_back(std::move(read));
            continue;
        }
        ++gathering.files;
        gathering.devices.insert(tie.device);
        read.games = parsed.rows.size();
        for (const SessionRow& row : parsed.rows) {
            if (latest && (!*latest || **latest < time_key(row.started_at)))
                *latest = time_key(row.started_at);
        }
        read.repeated =
            add_rows(gathering.parsed, gathering.identities, std::move(parsed), found.shown);
        report.files_read.push_back(std::move(read));
    }

    // A person whose folders spell the name in several ways ("Bada" on one
    // device, "bada" on another, or both in one folder) is titled as the
    // latest game's folder spells it, as the game names the player.
    for (auto& [key, gathering] : gatherings) {
        const auto latest =
            std::max_element(gathering.spellings.begin(), gathering.spellings.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        if (latest != gathering.spellings.end()) gathering.name = latest->first;
    }
    for (std::size_t k = 0; k < report.files_read.size(); ++k)
        report.files_read[k].player = gatherings.at(keys_read[k]).name;

    std::vector<std::pair<int, ReportSection>> ranked;
    for (auto& [key, gathering] : gatherings) {
        ReportSection section = summarize(gathering.name, gathering.parsed);
        section.player = gathering.player;
        section.devices = gathering.devices.size();
        section.files = gathering.files;
        // The reader sees which folders were taken as one person.
        if (gathering.spellings.size() > 1)
            section.joined.assign(gathering.places.begin(), gathering.places.end());
        // A device's games without a name show only when there are some.
        if (gathering.rank == 1 && section.games == 0 && gatherings.size() > 1) continue;
        ranked.emplace_back(gathering.rank, std::move(section));
    }
    // The players the last to play first, then those with no game yet; the rest by name.
    const auto latest = [](const ReportSection& section) {
        return section.newest_first.empty() ? std::optional<decltype(time_key(LocalDateTime{}))>()
                                            : time_key(section.newest_first.front().started_at);
    };
    std::stable_sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        if (a.first == 0 && latest(a.second) != latest(b.second))
            return latest(a.second) > latest(b.second);
        return a.second.name < b.second.name;
    });
    for (auto& [rank, section] : ranked) report.sections.push_back(std::move(section));
    return report;
}

}  // namespace tirrow
