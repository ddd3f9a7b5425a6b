// report_summary: the calendar and the Korean forms of dates and durations,
// and a section's figures and chart series summed up from its rows.
//
// [SECTION] DATES AND DURATIONS
// [SECTION] PERIOD
// [SECTION] FIGURES AND CHARTS
#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report_parts.hpp"

namespace tirrow {

using report_parts::accuracy;
using report_parts::days_in_month;
using report_parts::lower;
using report_parts::time_key;

// ---------------------------------------------------------------------------
// [SECTION] DATES AND DURATIONS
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
    // Built by appending: GCC 12 at -O3 warns, wrongly, of an overlapping copy
    // in " " + std::to_string(...).
    const auto unit = [](std::string& text, long long count, std::string_view name) {
        if (!text.empty()) text += ' ';
        text += std::to_string(count);
        text += name;
    };
    std::string text;
    if (hours > 0) {
        unit(text, hours, "시간");
        if (minutes > 0) unit(text, minutes, "분");
    } else if (minutes > 0) {
        unit(text, minutes, "분");
        if (rest > 0) unit(text, rest, "초");
    } else {
        unit(text, rest, "초");
    }
    return text;
}

// ---------------------------------------------------------------------------
// [SECTION] PERIOD
// ---------------------------------------------------------------------------

bool ReportPeriod::holds(const LocalDateTime& start) const {
    const long long day = day_number(start);
    return (!from || day >= day_number(*from)) && (!to || day <= day_number(*to));
}

std::optional<LocalDateTime> parse_report_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t k = at; k < at + count; ++k) {
            if (text[k] < '0' || text[k] > '9') return std::nullopt;
            value = value * 10 + (text[k] - '0');
        }
        return value;
    };
    const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 ||
        *day > days_in_month(*year, *month)) {
        return std::nullopt;
    }
    return LocalDateTime{*year, *month, *day, 0, 0, 0, 0};
}

std::string period_text(const ReportPeriod& period) {
    std::string text;
    if (period.from) {
        text += korean_date(*period.from);
        text += "부터";
    }
    if (period.to) {
        if (!text.empty()) text += ' ';
        text += korean_date(*period.to);
        text += "까지";
    }
    return text;
}

// ---------------------------------------------------------------------------
// [SECTION] FIGURES AND CHARTS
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

// The months of the calendar: from the period's first day, or the first game's,
// to its last day (never past today), or the last game's; the latest of them
// when there are too many to print.
void calendar(ReportSection& section, const std::vector<SessionRow>& in_order,
              const ReportPeriod& period, const std::optional<LocalDateTime>& today) {
    if (in_order.empty()) return;
    const long long first =
        period.from ? day_number(*period.from) : day_number(in_order.front().started_at);
    long long last = day_number(in_order.back().started_at);
    if (period.to) {
        long long end = day_number(*period.to);
        if (today) end = std::min(end, day_number(*today));
        last = std::max(last, end);
    }
    const LocalDateTime a = civil_from_days(first);
    const LocalDateTime b = civil_from_days(last);
    const long long first_month = a.year * 12LL + (a.month - 1);
    const long long months = b.year * 12LL + (b.month - 1) - first_month + 1;
    const long long shown = std::min<long long>(months, REPORT_CALENDAR_MONTHS);
    section.calendar_left_out = static_cast<std::size_t>(months - shown);

    std::map<long long, std::size_t> games_on;
    for (const SessionRow& row : in_order) ++games_on[day_number(row.started_at)];
    for (long long k = months - shown; k < months; ++k) {
        CalendarMonth month;
        month.year = static_cast<int>(floor_div(first_month + k, 12));
        month.month = static_cast<int>(first_month + k - month.year * 12LL + 1);
        month.first_weekday = weekday(month.year, month.month, 1);
        month.days = days_in_month(month.year, month.month);
        const long long day_one = days_from_civil(month.year, month.month, 1);
        const auto in_month = [&](long long day) {
            return day >= day_one && day < day_one + month.days;
        };
        month.period_first =
            period.from && in_month(first) ? static_cast<int>(first - day_one + 1) : 1;
        month.period_last = period.to && in_month(day_number(*period.to))
                                ? static_cast<int>(day_number(*period.to) - day_one + 1)
                                : month.days;
        for (auto it = games_on.lower_bound(day_one); it != games_on.end() && in_month(it->first);
             ++it) {
            month.played.emplace_back(static_cast<int>(it->first - day_one + 1), it->second);
        }
        section.calendar.push_back(std::move(month));
    }
}

}  // namespace

ReportSection report_parts::summarize_rows(std::string name, const ParsedSessions& parsed,
                                           const ReportPeriod& period,
                                           const std::optional<LocalDateTime>& today,
                                           std::vector<SessionRow>& in_order) {
    ReportSection section;
    section.name = std::move(name);
    section.skipped = parsed.skipped;
    section.skipped_lines = parsed.skipped_lines;

    if (period.whole()) {
        in_order = parsed.rows;
    } else {
        for (const SessionRow& row : parsed.rows) {
            if (period.holds(row.started_at)) in_order.push_back(row);
        }
    }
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

    const std::size_t side = std::min(REPORT_FIRST_LAST_GAMES, with_picks.size() / 2);
    for (std::size_t k = 0; k < side; ++k) {
        section.first_games.push_back(*with_picks[k]);
        section.last_games.push_back(*with_picks[with_picks.size() - side + k]);
    }

    chart_points(section, in_order);
    time_bars(section, in_order);
    calendar(section, in_order, period, today);
    section.newest_first.assign(in_order.rbegin(), in_order.rend());
    return section;
}

ReportSection summarize(std::string name, const ParsedSessions& parsed, const ReportPeriod& period,
                        const std::optional<LocalDateTime>& today) {
    std::vector<SessionRow> in_order;
    return report_parts::summarize_rows(std::move(name), parsed, period, today, in_order);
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
    row.total_seconds = section.total_seconds;
    const long long first_recent_day = day_number(made_at) - (REPORT_RECENT_DAYS - 1);
    for (const SessionRow& game : section.newest_first) {
        if (day_number(game.started_at) < first_recent_day)
            break;  // newest first: the rest are older
        row.recent_seconds += game.duration_seconds;
    }
    return row;
}

}  // namespace tirrow
