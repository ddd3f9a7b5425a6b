// A report over a period: which games it holds, the calendar of the days
// played, and the first games beside the last. The suite links the report
// library alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "report.hpp"

namespace tirrow {
namespace {

constexpr std::string_view HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
    "correct_actions,wrong_actions,hints_used,restarts,score\r\n";
constexpr LocalDateTime NOW = {2026, 12, 14, 10, 0, 0, 0};

// A row started at `start` ("2026-09-30T23:50:00"), lasting `seconds`.
std::string row(std::string_view start, int seconds = 600, int correct = 8, int wrong = 2) {
    return "velno_45_visual_discrimination,stopped," + std::string(start) + "," +
           std::string(start) + "," + std::to_string(seconds) + ",ko,0," + std::to_string(correct) +
           "," + std::to_string(wrong) + ",0,0," + std::to_string(correct) + "\r\n";
}

std::vector<std::string> starts_of(const ReportSection& section) {
    std::vector<std::string> starts;
    for (const SessionRow& game : section.newest_first)
        starts.push_back(format_iso(game.started_at));
    return starts;
}

ReportPeriod period(std::string_view from, std::string_view to) {
    ReportPeriod p;
    if (!from.empty()) p.from = parse_report_date(from);
    if (!to.empty()) p.to = parse_report_date(to);
    return p;
}

TEST(ReportPeriod, AGameBelongsToTheDayItStarted) {
    // Around September: the last second before it, its first second, a day in
    // the middle, a game that starts on its last day and ends on the next, and
    // the first second after it.
    const ParsedSessions parsed =
        parse_sessions_csv(std::string(HEADER) + row("2026-08-31T23:59:59") +
                               row("2026-09-01T00:00:00") + row("2026-09-15T10:00:00") +
                               row("2026-09-30T23:50:00", 1800) + row("2026-10-01T00:00:00"),
                           NOW);
    struct Case {
        std::string_view from, to;
        std::vector<std::string> starts;  // newest first
    };
    const Case cases[] = {
        {"2026-09-01",
         "2026-09-30",
         {"2026-09-30T23:50:00", "2026-09-15T10:00:00", "2026-09-01T00:00:00"}},
        {"",
         "2026-09-30",
         {"2026-09-30T23:50:00", "2026-09-15T10:00:00", "2026-09-01T00:00:00",
          "2026-08-31T23:59:59"}},
        {"2026-09-01",
         "",
         {"2026-10-01T00:00:00", "2026-09-30T23:50:00", "2026-09-15T10:00:00",
          "2026-09-01T00:00:00"}},
        {"2026-09-15", "2026-09-15", {"2026-09-15T10:00:00"}},
        {"2026-10-02", "", {}},
        {"2026-09-02", "2026-09-14", {}},
        {"",
         "",
         {"2026-10-01T00:00:00", "2026-09-30T23:50:00", "2026-09-15T10:00:00",
          "2026-09-01T00:00:00", "2026-08-31T23:59:59"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " .. " + std::string(c.to));
        const ReportSection s = summarize("p.csv", parsed, period(c.from, c.to), NOW);
        EXPECT_EQ(starts_of(s), c.starts);
        EXPECT_EQ(s.games, c.starts.size());
        // Every figure is the period's: the time, the days, the charts.
        EXPECT_EQ(s.total_seconds, 600LL * static_cast<long long>(c.starts.size()) +
                                       (std::find(c.starts.begin(), c.starts.end(),
                                                  "2026-09-30T23:50:00") != c.starts.end()
                                            ? 1200
                                            : 0));
        EXPECT_EQ(s.points.size(), c.starts.size());
        EXPECT_EQ(s.first_day.has_value(), !c.starts.empty());
        if (c.starts.empty()) {
            EXPECT_TRUE(s.calendar.empty());
            EXPECT_TRUE(s.bars.empty());
        }
    }
}

TEST(ReportPeriod, DatesAreReadOnlyAsYearMonthDay) {
    const std::pair<std::string_view, bool> cases[] = {
        {"2026-09-01", true},  {"2028-02-29", true},        {"2026-02-29", false},
        {"2026-09-31", false}, {"2026-13-01", false},       {"2026-00-10", false},
        {"2026-9-01", false},  {"20260901", false},         {" 2026-09-01", false},
        {"", false},           {"2026-09-01T00:00", false}, {"2026/09/01", false},
    };
    for (const auto& [text, good] : cases) {
        const auto date = parse_report_date(text);
        EXPECT_EQ(date.has_value(), good) << text;
        if (date) {
            EXPECT_EQ(format_iso(*date).substr(0, 10), text);
        }
    }
    EXPECT_EQ(period_text(period("2026-09-01", "2026-11-30")),
              "2026년 9월 1일 (화)부터 2026년 11월 30일 (월)까지");
    EXPECT_EQ(period_text(period("2026-09-01", "")), "2026년 9월 1일 (화)부터");
    EXPECT_EQ(period_text(period("", "2026-11-30")), "2026년 11월 30일 (월)까지");
    EXPECT_EQ(period_text({}), "");
}

TEST(ReportCalendar, AMonthWithAKnownPattern) {
    // September 2026 starts on a Tuesday: three games on the 1st, one on the
    // 3rd, two on the 30th (one of them running into October).
    const ParsedSessions parsed = parse_sessions_csv(
        std::string(HEADER) + row("2026-09-01T09:00:00") + row("2026-09-01T09:20:00") +
            row("2026-09-01T14:00:00") + row("2026-09-03T09:00:00") + row("2026-09-30T10:00:00") +
            row("2026-09-30T23:55:00", 900),
        NOW);
    const ReportSection s = summarize("c.csv", parsed, period("2026-09-01", "2026-10-15"), NOW);
    ASSERT_EQ(s.calendar.size(), 2u);  // the period's October is shown too, with no games
    const CalendarMonth& september = s.calendar[0];
    EXPECT_EQ(std::make_pair(september.year, september.month), std::make_pair(2026, 9));
    EXPECT_EQ(september.first_weekday, 1);
    EXPECT_EQ(september.days, 30);
    EXPECT_EQ(std::make_pair(september.period_first, september.period_last), std::make_pair(1, 30));
    EXPECT_EQ(september.played,
              (std::vector<std::pair<int, std::size_t>>{{1, 3}, {3, 1}, {30, 2}}));
    const CalendarMonth& october = s.calendar[1];
    EXPECT_EQ(october.first_weekday, 3);
    EXPECT_EQ(std::make_pair(october.period_first, october.period_last), std::make_pair(1, 15));
    EXPECT_TRUE(october.played.empty());
    EXPECT_EQ(s.calendar_left_out, 0u);

    // A period that starts inside a month marks where; one still running stops today.
    const ReportSection running =
        summarize("c.csv", parsed, period("2026-09-03", "2027-06-30"), NOW);
    ASSERT_FALSE(running.calendar.empty());
    EXPECT_EQ(running.calendar.front().period_first, 3);
    EXPECT_EQ(running.calendar.front().played,
              (std::vector<std::pair<int, std::size_t>>{{3, 1}, {30, 2}}));
    EXPECT_EQ(running.calendar.back().month, 12);
    EXPECT_EQ(running.calendar.back().year, 2026);

    // A long period keeps the latest months, and says how many it left out.
    const ReportSection year = summarize("c.csv", parsed, period("2026-01-01", "2026-09-30"), NOW);
    ASSERT_EQ(year.calendar.size(), REPORT_CALENDAR_MONTHS);
    EXPECT_EQ(year.calendar.front().month, 4);
    EXPECT_EQ(year.calendar.back().month, 9);
    EXPECT_EQ(year.calendar_left_out, 3u);

    // Without a period, from the first game's month to the last game's.
    const ReportSection whole = summarize("c.csv", parsed);
    ASSERT_EQ(whole.calendar.size(), 1u);
    EXPECT_EQ(whole.calendar[0].played, september.played);
}

TEST(ReportFirstAndLast, TheSameNumberAtEachEndNeverOverlapping) {
    // Games on the 1st, 2nd, ... of November, the n-th with n right picks; a
    // game with no picks says nothing of accuracy and is passed over.
    const auto games = [](int count) {
        std::string text(HEADER);
        text += row("2026-10-31T09:00:00", 30, 0, 0);
        for (int day = 1; day <= count; ++day) {
            char start[32];
            std::snprintf(start, sizeof start, "2026-11-%02dT09:00:00", day);
            text += row(start, 600, day, 1);
        }
        return summarize("f.csv", parse_sessions_csv(text, NOW));
    };
    const auto days_of = [](const std::vector<SessionRow>& side) {
        std::vector<int> days;
        for (const SessionRow& game : side) days.push_back(game.started_at.day);
        return days;
    };
    struct Case {
        int games;
        std::vector<int> first, last;
    };
    const Case cases[] = {
        {0, {}, {}},
        {1, {}, {}},
        {2, {1}, {2}},
        {5, {1, 2}, {4, 5}},
        {6, {1, 2, 3}, {4, 5, 6}},
        {9, {1, 2, 3}, {7, 8, 9}},
    };
    for (const Case& c : cases) {
        const ReportSection s = games(c.games);
        EXPECT_EQ(days_of(s.first_games), c.first) << c.games << " games";
        EXPECT_EQ(days_of(s.last_games), c.last) << c.games << " games";
    }
}

TEST(ReportPeriodJson, NamesThePeriodAndCarriesTheNewParts) {
    const ParsedSessions parsed =
        parse_sessions_csv(std::string(HEADER) + row("2026-09-01T09:00:00", 600, 6, 4) +
                               row("2026-09-08T09:00:00", 1200, 9, 1),
                           NOW);
    const ReportPeriod p = period("2026-09-01", "");
    const std::string json = report_json({summarize("j.csv", parsed, p, NOW)}, NOW, {}, {}, p);
    EXPECT_NE(json.find("\"period\":{\"from\":\"2026-09-01\",\"to\":null,\"text\":"),
              std::string::npos);
    EXPECT_NE(json.find("\"calendar\":[{\"label\":"), std::string::npos);
    EXPECT_NE(json.find("\"periodDays\":[1,30],\"played\":[[1,1],[8,1]]"), std::string::npos);
    EXPECT_NE(json.find("\"firstLast\":{\"games\":1,\"first\":{\"games\":[{\"date\":"),
              std::string::npos);
    // 10 picks reach level 2; ten minutes, written in Korean.
    EXPECT_NE(json.find("\"averageLevel\":2,\"averageTime\":\"10\\ubd84\"}"), std::string::npos);
    // The whole record names no period.
    EXPECT_EQ(report_json({summarize("j.csv", parsed)}, NOW).find("\"period\""), std::string::npos);
}

}  // namespace
}  // namespace tirrow
