// The progress report: what it reads from a sessions file, the figures it sums
// up, the Korean forms it writes, and the page and files around it. The suite
// links the report library alone: it builds without SDL, as the report does.
//
// [SECTION] THE FIGURES
// [SECTION] PARSING
// [SECTION] CHART CAPS
// [SECTION] KOREAN FORMS AND LEVELS
// [SECTION] REPORT TEXT
// [SECTION] FILES
#include "report.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "support/temp_files.hpp"

namespace fs = std::filesystem;

namespace tirrow {
namespace {

// It ends in CRLF, as the game writes its lines. The cases with other line ends cut those last two
// characters off and add their own.
constexpr std::string_view HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
    "correct_actions,wrong_actions,hints_used,restarts,score\r\n";

// Four games over four weeks, one completed, and one line of garbage (line 4).
//   Mon 2 Nov  12 picks  8 right   5 min    level 3
//   Wed 4 Nov  20 picks 18 right  10 min    level 4
//   Tue 10 Nov 100 picks 90 right 25.5 min  level 20, completed
//   Tue 24 Nov  5 picks  4 right   1.5 min  level 1
std::string fixture() {
    // The levels_cleared column is 0 in each of these rows, so the levels 3, 4, 20 and 1 that the
    // tests expect can only come from the picks. A change to a row here moves the totals, weeks,
    // trend and table rows checked below.
    return std::string(HEADER) +
           "velno_45_visual_discrimination,stopped,2026-11-02T09:00:00,2026-11-02T09:05:00,300,ko,"
           "0,8,4,0,0,8\r\n"
           "velno_45_visual_discrimination,stopped,2026-11-04T10:00:00,2026-11-04T10:10:00,600,ko,"
           "0,18,2,0,0,18\r\n"
           "this is not a row\r\n"
           "velno_45_visual_discrimination,completed,2026-11-10T15:30:00,2026-11-10T15:55:30,1530,"
           "ko,0,90,10,0,0,90\r\n"
           "velno_45_visual_discrimination,stopped,2026-11-24T08:15:00,2026-11-24T08:16:30,90,ko,0,"
           "4,1,0,0,4\r\n";
}

// The moment the reports of these tests are made.
constexpr LocalDateTime NOW = {2026, 12, 14, 10, 0, 0, 0};

// A good row without a line end, so that a case can close it with CRLF, LF or a lone CR, add
// columns to it, or leave it open at the end of the text.
const std::string ROW =
    "velno_45_visual_discrimination,stopped,2026-11-02T09:00:00,2026-11-02T09:05:00,300,ko,0,8,4,0,"
    "0,8";

// ---------------------------------------------------------------------------
// [SECTION] THE FIGURES
// ---------------------------------------------------------------------------

TEST(ReportSummary, FiguresOfTheFixture) {
    // The text goes through the parser first, so the figures below check the two steps together:
    // what was kept as a row and what was summed from it.
    const ReportSection s = summarize("sessions.csv", parse_sessions_csv(fixture(), NOW));
    EXPECT_EQ(s.games, 4u);
    EXPECT_EQ(s.completed, 1u);
    // 300 + 600 + 1530 + 90 seconds is 2520, which is 42 minutes exactly. That is why the form on
    // the next line has no seconds.
    EXPECT_EQ(s.total_seconds, 2520);
    EXPECT_EQ(korean_duration(s.total_seconds), "42분");
    EXPECT_EQ(s.days, 4u);
    // Both days are optional values and are read through just below, so the test must stop here if
    // either is empty.
    ASSERT_TRUE(s.first_day && s.last_day);
    EXPECT_EQ(korean_date(*s.first_day), "2026년 11월 2일 (월)");
    EXPECT_EQ(korean_date(*s.last_day), "2026년 11월 24일 (화)");
    EXPECT_EQ(s.skipped, 1u);
    EXPECT_EQ(s.skipped_lines,
              (std::vector<SkippedLine>{{4, std::string(skip_reason::MISSING_COLUMNS)}}));

    // Two games at each end: 26 of 32 picks, then 94 of 105.
    EXPECT_EQ(s.trend_games, 2u);
    // The picks of the games are pooled before dividing: (8 + 18) / (12 + 20) is 81.25. A mean of
    // the two games' own percentages, 66.7 and 90, would give 78.3 and weigh a short game like a
    // long one.
    EXPECT_NEAR(s.first_accuracy, 81.25, 1e-9);
    // At the other end 100 picks and 5 picks are pooled to 94 of 105, about 89.5. A mean of 90 and
    // 80 would give 85.
    EXPECT_NEAR(s.latest_accuracy, 100.0 * 94 / 105, 1e-9);

    ASSERT_EQ(s.point_unit, "game");
    // The checks on points[2] further down index the vector, so a wrong size has to end the test
    // here.
    ASSERT_EQ(s.points.size(), 4u);
    std::vector<int> levels;
    for (const ChartPoint& p : s.points) levels.push_back(p.level);
    // Twelve picks give level 3, 20 give 4, 100 give 20 and 5 give 1, in the order the games were
    // played.
    EXPECT_EQ(levels, (std::vector<int>{3, 4, 20, 1}));
    EXPECT_TRUE(s.points[2].completed);
    EXPECT_EQ(s.points[2].label, "11월 10일 15:30");

    // Weeks from Monday: the empty week of 16 November is shown too.
    ASSERT_EQ(s.bar_unit, "week");
    ASSERT_EQ(s.bars.size(), 4u);
    std::vector<std::pair<std::string, long long>> bars;
    for (const TimeBar& b : s.bars) bars.emplace_back(b.label, b.seconds);
    // The games of 2 and 4 November share a week, 300 + 600 = 900. The 10th falls in the week of
    // Monday the 9th and the 24th in that of Monday the 23rd.
    EXPECT_EQ(bars, (std::vector<std::pair<std::string, long long>>{{"11월 2일 주", 900},
                                                                    {"11월 9일 주", 1530},
                                                                    {"11월 16일 주", 0},
                                                                    {"11월 23일 주", 90}}));
}

// The file runs from oldest to newest, so the table has to turn the order round. Each row is
// joined into one string, so that a failure shows the whole row and its place.
TEST(ReportSummary, TableRowsNewestFirst) {
    const ReportSection s = summarize("sessions.csv", parse_sessions_csv(fixture(), NOW));
    std::vector<std::string> rows;
    for (const SessionRow& r : s.newest_first) {
        rows.push_back(korean_date(r.started_at) + " " + clock_time(r.started_at) + " " +
                       korean_duration(r.duration_seconds) + " " + r.status + " " +
                       std::to_string(r.correct) + "/" + std::to_string(r.wrong));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "2026년 11월 24일 (화) 08:15 1분 30초 stopped 4/1",
                        "2026년 11월 10일 (화) 15:30 25분 30초 completed 90/10",
                        "2026년 11월 4일 (수) 10:00 10분 stopped 18/2",
                        "2026년 11월 2일 (월) 09:00 5분 stopped 8/4",
                    }));
}

TEST(ReportSummary, ManyGamesAreGatheredByPeriod) {
    // 600 games, three a day for 200 days: too many points for one each, so a point a day.
    std::string text(HEADER);
    // Months of 28 days keep each date real without a calendar: day 0 is 1 January, day 28 is 1
    // February and day 199 is 4 August 2026. The last is still before NOW, so no row is refused as
    // a future start.
    for (int day = 0; day < 200; ++day) {
        for (int game = 0; game < 3; ++game) {
            char line[200];
            // The end time is just "x", and the 600 games counted below show that a row is not
            // refused for it. The three games of a day start at 10, 11 and 12 o'clock.
            std::snprintf(line, sizeof line,
                          "g,stopped,2026-%02d-%02dT1%d:00:00,x,60,ko,0,4,1,0,0,4\r\n",
                          1 + day / 28, 1 + day % 28, game);
            text += line;
        }
    }
    const ReportSection s = summarize("many.csv", parse_sessions_csv(text, NOW));
    EXPECT_EQ(s.games, 600u);
    EXPECT_EQ(s.point_unit, "day");
    // From 1 January to 4 August there are 216 calendar days, but the 29th to 31st have no games
    // here. A day without games gets no point, unlike an empty week, which still gets a bar of 0.
    EXPECT_EQ(s.points.size(), 200u);
    EXPECT_EQ(s.points.front().games, 3u);
    // Three games of 4 right and 1 wrong make 15 picks in the day's point.
    EXPECT_EQ(s.points.front().picks, 15);
    // With four games the trend took two at each end. Half of 600 would be 300, so here the cap
    // sets the number.
    EXPECT_EQ(s.trend_games, REPORT_TREND_GAMES);
}

// A file with a header and no rows is valid input. The days stay unset and the charts empty, and
// the accuracy of no picks is never asked for.
TEST(ReportSummary, NoGamesGivesEmptyFigures) {
    const ReportSection s = summarize("empty.csv", parse_sessions_csv(HEADER, NOW));
    EXPECT_EQ(s.games, 0u);
    EXPECT_FALSE(s.first_day);
    EXPECT_EQ(s.trend_games, 0u);
    EXPECT_TRUE(s.points.empty());
    EXPECT_TRUE(s.bars.empty());
}

// ---------------------------------------------------------------------------
// [SECTION] PARSING
// ---------------------------------------------------------------------------
// What the parser makes of files that are not quite as the game writes them.

struct ParseCase {
    // This also becomes the test's name in GoogleTest, so it must be unique in the list and hold
    // only letters, digits and underscores.
    const char* name;
    std::string text;
    std::size_t rows;
    std::size_t skipped;
    // When left empty the reason is not compared, though each skipped line must still carry some
    // reason.
    std::string_view reason = {};  // of the first skipped line, when one is named here
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

// The cases run as the suite Inputs/ReportParse. The plain tests named ReportParse further down
// derive from testing::Test and do not use this class.
class ReportParse : public testing::TestWithParam<ParseCase> {};

TEST_P(ReportParse, GoodRowsKeptAndBadLinesCounted) {
    const ParsedSessions parsed = parse_sessions_csv(GetParam().text, NOW);
    EXPECT_EQ(parsed.rows.size(), GetParam().rows);
    EXPECT_EQ(parsed.skipped, GetParam().skipped);
    // The count and the list are kept apart in the result, so they are checked against each other:
    // no skipped line may be counted without being listed.
    EXPECT_EQ(parsed.skipped_lines.size(), parsed.skipped);
    for (const SkippedLine& line : parsed.skipped_lines) EXPECT_FALSE(line.reason.empty());
    if (!GetParam().reason.empty()) {
        // front() on an empty list is undefined, so a case that names a reason but had nothing
        // skipped must stop here.
        ASSERT_FALSE(parsed.skipped_lines.empty());
        EXPECT_EQ(parsed.skipped_lines.front().reason, GetParam().reason);
    }
}

// Some pairs of cases mark one boundary. A quoted line break stays in its field when the quote is
// closed, but an unclosed quote costs its own line and not the two rows after it. Columns after
// wrong_actions may be missing, the counts may not. A line of commas and nothing else counts as
// blank, a line of semicolons as garbage. A header met again halfway sets the column order for the
// rows below it. The lambda at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ReportParse,
    testing::Values(
        ParseCase{"empty_file", "", 0, 0}, ParseCase{"header_only", std::string(HEADER), 0, 0},
        ParseCase{
            "bom_and_lf",
            "\xEF\xBB\xBF" + std::string(HEADER.substr(0, HEADER.size() - 2)) + "\n" + ROW + "\n",
            1, 0},
        ParseCase{"lone_cr_line_ends",
                  std::string(HEADER.substr(0, HEADER.size() - 2)) + "\r" + ROW + "\r" + ROW, 2, 0},
        ParseCase{"no_line_end_at_the_end", std::string(HEADER) + ROW, 1, 0},
        ParseCase{"every_field_quoted",
                  std::string(HEADER) + "\"velno\",\"stopped\",\"2026-11-02T09:00:00\",\"x\","
                                        "\"300\",\"ko\",\"0\",\"8\",\"4\",\"0\",\"0\",\"8\"\r\n",
                  1, 0},
        ParseCase{"quoted_line_break_inside_a_field",
                  std::string(HEADER) +
                      "velno,\"stop\r\nped\",2026-11-02T09:00:00,x,300,ko,0,8,4,0,0,8\r\n" + ROW +
                      "\r\n",
                  2, 0},
        ParseCase{"extra_columns", std::string(HEADER) + ROW + ",extra,\"more, and more\"\r\n", 1,
                  0},
        ParseCase{"trailing_columns_missing",
                  std::string(HEADER) + "velno,stopped,2026-11-02T09:00:00,x,300,ko,0,8,4\r\n", 1,
                  0},
        ParseCase{"counts_missing",
                  std::string(HEADER) + "velno,stopped,2026-11-02T09:00:00,x,300,ko,0\r\n", 0, 1,
                  skip_reason::MISSING_COLUMNS},
        ParseCase{"garbage_lines",
                  std::string(HEADER) + "hello\r\n\x01\xff\xfe,,,\r\n" + ROW + "\r\n;;;;\r\n", 1,
                  3},
        ParseCase{"blank_lines_are_not_counted",
                  std::string(HEADER) + "\r\n   \r\n,,,,\r\n" + ROW + "\r\n\r\n", 1, 0},
        ParseCase{"unclosed_quote_keeps_the_rows_after_it",
                  std::string(HEADER) + "velno,\"stopped,2026-11-02T09:00:00\r\n" + ROW + "\r\n" +
                      ROW + "\r\n",
                  2, 1, skip_reason::UNCLOSED_QUOTE},
        ParseCase{"text_after_a_closing_quote",
                  std::string(HEADER) + "velno,\"stopped\"x,2026-11-02T09:00:00,x,300,ko,0,8,4\r\n",
                  0, 1, skip_reason::TEXT_AFTER_QUOTE},
        ParseCase{"impossible_date",
                  std::string(HEADER) + "velno,stopped,2026-02-30T09:00:00,x,300,ko,0,8,4\r\n", 0,
                  1, skip_reason::UNREADABLE_START},
        ParseCase{"negative_count",
                  std::string(HEADER) + "velno,stopped,2026-11-02T09:00:00,x,300,ko,0,-8,4\r\n", 0,
                  1, skip_reason::UNREADABLE_COUNTS},
        ParseCase{"huge_count",
                  std::string(HEADER) +
                      "velno,stopped,2026-11-02T09:00:00,x,300,ko,0,99999999999999999999999,4\r\n",
                  0, 1, skip_reason::UNREADABLE_COUNTS},
        ParseCase{"duration_not_a_number",
                  std::string(HEADER) + "velno,stopped,2026-11-02T09:00:00,x,long,ko,0,8,4\r\n", 0,
                  1, skip_reason::UNREADABLE_DURATION},
        ParseCase{"spreadsheet_date_and_numbers",
                  std::string(HEADER) + "velno,stopped,2026/11/02 9:05,x,300.0,ko,0,8.0,4\r\n", 1,
                  0},
        ParseCase{
            "markup_in_fields",
            std::string(HEADER) +
                "<script>,</script><b>,2026-11-02T09:00:00,x,300,ko,0,8,4,0,0,<script>alert(1)</"
                "script>\r\n",
            1, 0},
        ParseCase{"second_header_in_another_order",
                  std::string(HEADER) + ROW +
                      "\r\nstarted_at,game,correct_actions,wrong_actions\r\n" +
                      "2026-11-05T09:00:00,velno,3,2\r\n",
                  2, 0},
        // No game of this program starts after the report is made (a day
        // allowed for clocks) or before 2000: a clock set wrong, a
        // spreadsheet's slip or a damaged file.
        ParseCase{"start_in_the_future",
                  std::string(HEADER) + "velno,stopped,2026-12-16T09:00:00,x,300,ko,0,8,4\r\n", 0,
                  1, "시작 시각이 미래입니다"},
        ParseCase{"start_centuries_ahead",
                  std::string(HEADER) + ROW + "\r\n" +
                      "velno,stopped,2186-03-20T10:00:00,x,120,ko,0,6,3\r\n",
                  1, 1, skip_reason::START_IN_FUTURE},
        ParseCase{"start_within_a_day_of_now_is_kept",
                  std::string(HEADER) + "velno,stopped,2026-12-15T09:59:59,x,300,ko,0,8,4\r\n", 1,
                  0},
        ParseCase{"start_before_2000",
                  std::string(HEADER) + "velno,stopped,1999-12-31T23:59:59,x,300,ko,0,8,4\r\n", 0,
                  1, "시작 시각이 2000년보다 이릅니다"},
        ParseCase{"start_at_the_clock_zero",
                  std::string(HEADER) + "velno,stopped,1970-01-01T00:00:00,x,0,ko,0,0,0\r\n", 0, 1,
                  skip_reason::START_BEFORE_2000},
        ParseCase{"start_in_2000_is_kept",
                  std::string(HEADER) + "velno,stopped,2000-01-01T00:00:00,x,300,ko,0,8,4\r\n", 1,
                  0}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(ReportParse, ReadsTheFieldsOfSpreadsheetRows) {
    // The columns stand in another order than in HEADER and several are absent, so they must be
    // found by name. The byte order mark comes right before started_at and must not become part of
    // that name.
    const ParsedSessions parsed = parse_sessions_csv(
        "\xEF\xBB\xBF"
        "started_at,game,correct_actions,wrong_actions,duration_seconds,status\n"
        "2026-11-02 9:05,velno,8,4,-3,\"completed\"\n",
        NOW);
    ASSERT_EQ(parsed.rows.size(), 1u);
    const SessionRow& row = parsed.rows[0];
    // The spreadsheet form has a one-digit hour and no seconds. It is read as 09:05:00.
    EXPECT_EQ(format_iso(row.started_at), "2026-11-02T09:05:00");
    EXPECT_EQ(row.correct, 8);
    EXPECT_EQ(row.wrong, 4);
    EXPECT_EQ(row.duration_seconds, 0);  // a clock set back counts as no time
    EXPECT_EQ(row.status, "completed");
    EXPECT_EQ(row.line, 2u);
}

TEST(ReportParse, LineNumbersCountLineBreaksInsideQuotes) {
    const ParsedSessions parsed = parse_sessions_csv(
        std::string(HEADER) + "velno,\"a\nb\",2026-11-02T09:00:00,x,1,ko,0,1,1\r\nbad\r\n" + ROW +
            "\r\n",
        NOW);
    ASSERT_EQ(parsed.rows.size(), 2u);
    EXPECT_EQ(parsed.rows[1].line, 5u);
    EXPECT_EQ(parsed.skipped_lines,
              (std::vector<SkippedLine>{{4, std::string(skip_reason::MISSING_COLUMNS)}}));
}

// The fuzz target's finding, kept in fuzz/regressions/: a row of 2024 and one
// of 2186 turned the time chart into 163 yearly bars.
TEST(ReportParse, ImpossibleStartOfTheFuzzFindingIsSkipped) {
    // TIRROW_SOURCE_DIR must come from the build as a string, so that the test finds the file
    // whatever folder it runs in. Binary mode hands the parser the bytes as they are stored.
    std::ifstream in(
        std::string(TIRROW_SOURCE_DIR) + "/fuzz/regressions/sessions_report_fuzzer/start_in_2186",
        std::ios::binary);
    ASSERT_TRUE(in);
    // The extra parentheses round the first iterator are needed: without them the line declares a
    // function named text.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The moment passed in decides the outcome: against NOW in 2026 a start in 2186 lies in the
    // future. A report made late enough would keep the row, which the chart caps further down
    // allow for.
    const ParsedSessions parsed = parse_sessions_csv(text, NOW);
    ASSERT_EQ(parsed.rows.size(), 1u);
    EXPECT_EQ(format_iso(parsed.rows[0].started_at), "2024-03-28T09:05:00");
    EXPECT_EQ(parsed.skipped, 2u);
    EXPECT_EQ(parsed.skipped_lines,
              (std::vector<SkippedLine>{{2, std::string(skip_reason::START_IN_FUTURE)},
                                        {3, std::string(skip_reason::MISSING_COLUMNS)}}));

    const ReportSection s = summarize("found.csv", parsed);
    ASSERT_TRUE(s.last_day);
    EXPECT_EQ(korean_date(*s.last_day), "2024년 3월 28일 (목)");
    // The kept game of 2024 alone makes a single bar, since the skipped row no longer stretches
    // the chart's range.
    EXPECT_EQ(s.bars.size(), 1u);
}

// ---------------------------------------------------------------------------
// [SECTION] CHART CAPS
// ---------------------------------------------------------------------------
// The charts' caps hold whatever the dates.

ParsedSessions rows_in_years(const std::vector<int>& years) {
    // These rows are built without the parser, which would refuse many of the years, so that
    // summarize() meets them itself. Each game is the same, 600 seconds and 10 picks, which lets
    // the tests work out totals from the number of years. The callers pass the years in ascending
    // order.
    ParsedSessions parsed;
    for (int year : years) {
        SessionRow row;
        row.started_at = {year, 6, 15, 10, 0, 0, 0};
        row.duration_seconds = 600;
        row.correct = 8;
        row.wrong = 2;
        parsed.rows.push_back(row);
    }
    return parsed;
}

TEST(ReportCaps, YearsFarApartAreGatheredInRunsOfYears) {
    // The finding's two years, read by a report made as late as a date can be.
    const ReportSection two = summarize("far.csv", rows_in_years({2024, 2186}));
    EXPECT_EQ(two.bar_unit, "year");
    // From 2024 to 2186 there are 163 years, too many for a bar each. At two years a bar they make
    // 82, the last one starting at 2024 + 81 * 2 = 2186.
    EXPECT_EQ(two.bar_years, 2);
    EXPECT_EQ(two.bars.size(), 82u);
    EXPECT_EQ(two.bars.front().label, "2024~2025년");
    EXPECT_EQ(two.bars.back().label, "2186~2187년");
    EXPECT_EQ(two.bars.back().seconds, 600);
    // Two games are few enough for a point each, so the two charts choose their units apart from
    // one another.
    EXPECT_EQ(two.point_unit, "game");

    // Hundreds of games, one in each of 301 years: 2 years a point is 151 points.
    std::vector<int> years;
    for (int year = 2000; year <= 2300; ++year) years.push_back(year);
    const ReportSection many = summarize("many.csv", rows_in_years(years));
    EXPECT_EQ(many.point_unit, "year");
    EXPECT_EQ(many.point_years, 2);
    EXPECT_EQ(many.points.size(), 151u);
    // The first point holds the games of 2000 and 2001. The last, the 151st, has 2300 to itself.
    EXPECT_EQ(many.points.front().games, 2u);
    // Two years a bar would still make 151 bars, so the run grows to 5 and 301 years need 61. Four
    // years would make 76, fewer than the 82 accepted above, so the width does not grow one year
    // at a time.
    EXPECT_EQ(many.bar_years, 5);
    EXPECT_EQ(many.bars.size(), 61u);
}

TEST(ReportCaps, HoldForAnyYearALocalDateTimeHolds) {
    // From the smallest int to the largest is a span of about 4.29 billion years, which an int
    // cannot hold. Any subtraction of years in int would overflow on this input.
    std::vector<int> years = {std::numeric_limits<int>::min(), -1000000, 0, 2026, 999999999,
                              std::numeric_limits<int>::max()};
    for (long long k = 0; k < 500; ++k)
        years.push_back(static_cast<int>(-2000000000 + k * 8000000));
    std::sort(years.begin(), years.end());
    const ReportSection s = summarize("any.csv", rows_in_years(years));
    EXPECT_LE(s.points.size(), REPORT_MAX_CHART_POINTS);
    EXPECT_LE(s.bars.size(), REPORT_MAX_TIME_BARS);
    // The upper limits would also hold for a chart with nothing in it, so at least one bar is
    // asked for.
    EXPECT_GE(s.bars.size(), 1u);
    long long seconds = 0;
    for (const TimeBar& bar : s.bars) seconds += bar.seconds;
    // Gathering must neither lose a game nor count it twice: 506 games of 600 seconds have to add
    // up to 303600 over the bars.
    EXPECT_EQ(seconds, 600LL * static_cast<long long>(years.size()));
    std::size_t games = 0;
    for (const ChartPoint& point : s.points) games += point.games;
    // The same check for the points, by number of games in place of seconds.
    EXPECT_EQ(games, years.size());
}

// ---------------------------------------------------------------------------
// [SECTION] KOREAN FORMS AND LEVELS
// ---------------------------------------------------------------------------

TEST(ReportForms, DatesDurationsAndLevels) {
    EXPECT_EQ(korean_date({2026, 12, 14, 10, 0, 0, 0}), "2026년 12월 14일 (월)");
    // A leap day, which has to be accepted and given its own weekday.
    EXPECT_EQ(korean_date({2024, 2, 29, 0, 0, 0, 0}), "2024년 2월 29일 (목)");
    EXPECT_EQ(korean_date({2027, 1, 3, 0, 0, 0, 0}), "2027년 1월 3일 (일)");
    // The 59 seconds are cut off and not rounded up to 09:06.
    EXPECT_EQ(clock_time({2026, 12, 14, 9, 5, 59, 0}), "09:05");

    // Below zero counts as zero. Seconds are shown up to an hour and dropped from there on, so
    // 3900 and 3959 read the same. Hours are not turned into days: 90061 is 25 hours, 1 minute and
    // 1 second.
    const std::pair<long long, const char*> durations[] = {
        {-5, "0초"},         {0, "0초"},          {45, "45초"},
        {60, "1분"},         {750, "12분 30초"},  {3600, "1시간"},
        {3900, "1시간 5분"}, {3959, "1시간 5분"}, {90061, "25시간 1분"}};
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(korean_duration(seconds), text) << seconds;

    // Five picks make a level and a level begun counts: 5 picks are level 1, 6 are level 2 and 99
    // are level 20. It stays at 20 above 100 picks.
    const std::pair<long long, int> levels[] = {{0, 0}, {1, 1},   {5, 1},    {6, 2},
                                                {7, 2}, {99, 20}, {100, 20}, {150, 20}};
    for (const auto& [picks, level] : levels) EXPECT_EQ(level_reached(picks), level) << picks;
}

// ---------------------------------------------------------------------------
// [SECTION] REPORT TEXT
// ---------------------------------------------------------------------------
// Nothing from the file is ever markup or code.

TEST(ReportText, JsonEscapesMarkupFromTheFile) {
    // The markup sits in the status field, quoted as a CSV field, so the parser keeps the row and
    // passes the text on unchanged.
    const std::string text = std::string(HEADER) +
                             "velno,\"</script><script>alert('x')</script> & "
                             "<!--\",2026-11-02T09:00:00,x,300,ko,0,8,4\r\n";
    const std::string json = report_json({summarize("a<b>&.csv", parse_sessions_csv(text, NOW))},
                                         {2026, 12, 14, 10, 30, 0, 0});
    // With none of these three characters in the JSON, no text from the file can close the script
    // element it is put in or open a comment there.
    EXPECT_EQ(json.find_first_of("<>&"), std::string::npos);
    // The single quotes stay as they are, since JSON strings are bounded by double quotes.
    EXPECT_NE(json.find("\\u003c/script\\u003e\\u003cscript\\u003ealert('x')"), std::string::npos);
    EXPECT_NE(json.find("\"name\":\"a\\u003cb\\u003e\\u0026.csv\""), std::string::npos);
    // The JSON itself is pure ASCII. Other letters become UTF-8 only when report_html() builds the
    // page.
    for (char c : json) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(ReportText, PageHoldsOnlyItsOwnScripts) {
    // The page's own assets hold the risky sequences here, in a CSS comment and in a JavaScript
    // string. Put in as they are, they would end their element early.
    const ReportAssets assets{"body { color: black } /* </style> */",
                              {"var a = '</script><!--';", "render();"}};
    const std::string json = report_json(
        {summarize("x.csv",
                   parse_sessions_csv(
                       std::string(HEADER) + "velno,</script>,2026-11-02T09:00:00,x,1,ko,0,1,1\r\n",
                       NOW))},
        {2026, 12, 14, 0, 0, 0, 0});
    const std::string html = report_html(json, assets);

    // Starting again one character after each match counts the openings one by one. "</script" is
    // not among them, because of its slash.
    std::size_t opened = 0;
    for (std::size_t at = html.find("<script"); at != std::string::npos;
         at = html.find("<script", at + 1))
        ++opened;
    std::size_t closed = 0;
    for (std::size_t at = html.find("</script"); at != std::string::npos;
         at = html.find("</script", at + 1))
        ++closed;
    EXPECT_EQ(opened, 3u);  // the data and the two scripts
    EXPECT_EQ(closed, 3u);
    // The first and last places are the same when the end tag occurs once, so the one in the CSS
    // comment has not come through.
    EXPECT_EQ(html.find("</style>"), html.rfind("</style>"));
    EXPECT_EQ(html.find("<!--"), std::string::npos);
    // Inside a JavaScript string \/ and \! read as / and !, so the script keeps its value while
    // the HTML parser sees no end tag or comment.
    EXPECT_NE(html.find("var a = '<\\/script><\\!--';"), std::string::npos);
    // This is the page's content security policy: what it does not name as allowed is blocked by
    // the browser.
    EXPECT_NE(html.find("default-src 'none'"), std::string::npos);
}

TEST(ReportText, PageCarriesItsDataAsUtf8WithMarkupAndLineSeparatorsStillEscaped) {
    const ReportAssets assets{"", {"render();"}};
    // A file name as the section's name; what its JSON string must read in the page.
    const std::pair<std::string, std::string> names[] = {
        {"김영희.csv", "\"name\":\"김영희.csv\""},
        {"박</script><script>x()</script>.csv",
         "\"name\":\"박\\u003c/script\\u003e\\u003cscript\\u003ex()\\u003c/script\\u003e.csv\""},
        {"줄\u2028바꿈\u2029.csv", "\"name\":\"줄\\u2028바꿈\\u2029.csv\""},
        {"웃음\U0001F600.csv", "\"name\":\"웃음\U0001F600.csv\""},  // a pair of escapes, one letter
        {"a\\u00e9\\.csv", "\"name\":\"a\\\\u00e9\\\\.csv\""},  // a backslash typed, not an escape
        {"tab\tdel\x7f.csv", "\"name\":\"tab\\tdel\\u007f.csv\""},
    };
    // Each section gets the same games, so the pages differ from section to section by name alone.
    const ParsedSessions parsed = parse_sessions_csv(fixture(), NOW);
    std::vector<ReportSection> sections;
    for (const auto& [name, _] : names) sections.push_back(summarize(name, parsed));
    for (const bool in_parts : {false, true}) {
        // report_html() takes either the whole JSON or its parts. Both ways must write the names
        // alike, so the same checks run on each.
        const std::string html = in_parts ? report_html(report_json_parts(sections, NOW), assets)
                                          : report_html(report_json(sections, NOW), assets);
        for (const auto& [name, written] : names)
            EXPECT_NE(html.find(written), std::string::npos)
                << written << (in_parts ? " (parts)" : "");
        // JavaScript counts U+2028 and U+2029 as line terminators, so they are kept as escapes
        // while other letters are written out.
        EXPECT_EQ(html.find("\u2028"), std::string::npos) << "no raw line separator";
        EXPECT_EQ(html.find("\x7f"), std::string::npos);
        // ae40 is the code point of the first letter of the first name.
        EXPECT_EQ(html.find("\\uae40"), std::string::npos) << "Hangul is not escaped";
        std::size_t closed = 0;
        for (std::size_t at = html.find("</script"); at != std::string::npos;
             at = html.find("</script", at + 1))
            ++closed;
        // Whole, the page has the data and one script. In parts, the six sections make eight: the
        // head with the first one, the script, five later sections and the closing call.
        EXPECT_EQ(closed, in_parts ? 2u + sections.size() : 2u);
    }
}

TEST(ReportText, SectionsAfterTheFirstComeAfterTheRendererAsTheyAreInTheWholeJson) {
    const ParsedSessions parsed = parse_sessions_csv(fixture(), NOW);
    const std::vector<ReportSection> sections = {
        summarize("a.csv", parsed), summarize("b<c>.csv", parsed), summarize("d.csv", parsed)};
    const std::string whole = report_json(sections, NOW);
    const ReportJsonParts parts = report_json_parts(sections, NOW);
    // Three sections leave two for later, and both are indexed further down.
    ASSERT_EQ(parts.more.size(), 2u);
    // The first section whole in the head, each other one as its title and place.
    EXPECT_NE(parts.head.find("\"sections\":[{\"name\":\"a.csv\",\"player\":false,\"skipped\""),
              std::string::npos);
    EXPECT_NE(parts.head.find("{\"name\":\"b\\u003cc\\u003e.csv\",\"player\":false,\"part\":1},"
                              "{\"name\":\"d.csv\",\"player\":false,\"part\":2}]"),
              std::string::npos);
    for (const std::string& part : parts.more) {
        // Reading a section late must not change what it says, so each part has to occur letter
        // for letter in the whole JSON.
        EXPECT_NE(whole.find(part), std::string::npos) << "a part is its section of the whole";
        EXPECT_EQ(part.find_first_of("<>&"), std::string::npos);
    }

    const ReportAssets assets{"", {"/* d3 */", "/* plot */", "/* report.js */"}};
    const std::string html = report_html(parts, assets);
    // The places are listed in the order the page must have them. page_json_text() gives the JSON
    // as the page writes it, so the search looks for that form and not for the raw part.
    const std::size_t order[] = {
        html.find(page_json_text(parts.head)), html.find("/* report.js */"),
        html.find(page_json_text(parts.more[0])), html.find(page_json_text(parts.more[1])),
        html.find("window.TirrowReport.partsRead();")};
    // The first place needs no check of its own: npos is the largest value, so a missing head
    // fails the comparison with the second.
    for (std::size_t k = 1; k < std::size(order); ++k) {
        EXPECT_NE(order[k], std::string::npos);
        EXPECT_LT(order[k - 1], order[k]);
    }
    // One section alone is the page it always was.
    EXPECT_EQ(report_html(report_json_parts({sections[0]}, NOW), assets),
              report_html(report_json({sections[0]}, NOW), assets));
}

// ---------------------------------------------------------------------------
// [SECTION] FILES
// ---------------------------------------------------------------------------

class ReportFiles : public testing::Test {
protected:
    void SetUp() override {
        // Each test works in a folder named after itself, so tests run at the same time do not
        // meet. It is cleared first in case an earlier run ended before TearDown.
        dir = fs::temp_directory_path() /
              (std::string("tirrow_report_test_") +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        write_report_assets(dir / "assets" / "report");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The files named, or none for the game's own.
    ReportRequest request(std::vector<fs::path> files = {},
                          fs::path own_sessions_file = "unused.csv") const {
        ReportRequest request;
        // An empty list means the game's own file, taken inside the test's folder. The output is
        // left unset here, so write_report() picks the place itself unless a test sets one.
        if (files.empty())
            request.read = NamedSources{{}, dir / own_sessions_file};
        else
            request.read = NamedFiles{std::move(files)};
        request.assets_dir = dir / "assets" / "report";
        return request;
    }
    fs::path dir;
};

TEST_F(ReportFiles, OneSectionPerFileNamedByTheFile) {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before write_report() reads it.
    std::ofstream(dir / "김영희.csv", std::ios::binary) << fixture();
    std::ofstream(dir / "second.csv", std::ios::binary) << HEADER << ROW << "\r\n";
    const fs::path written = write_report(request({dir / "김영희.csv", dir / "second.csv"}),
                                          {2026, 12, 14, 10, 0, 0, 0});

    // With no output set, the page goes into the folder of the files it was made from.
    EXPECT_EQ(written, dir / "report.html");
    const std::string html = read_bytes(written);
    EXPECT_NE(html.find("\"name\":\"김영희.csv\""), std::string::npos);
    EXPECT_NE(html.find("\"name\":\"second.csv\""), std::string::npos);
    EXPECT_NE(html.find("/* plot.umd.min.js */"), std::string::npos);
    // No file of this name may stay beside the finished page.
    EXPECT_FALSE(fs::exists(dir / ".report.html.new"));
}

TEST_F(ReportFiles, DefaultFileMissingGivesAnEmptyReportBesideIt) {
    // The test makes no session_logs folder, so write_report() has to create it before the page
    // can be read back. A missing file of the game's own is simply no games yet, while a missing
    // file that was asked for by name is an error.
    const fs::path never_played = fs::path("session_logs") / "never_played.csv";
    const fs::path written = write_report(request({}, never_played), {2026, 12, 14, 10, 0, 0, 0});
    EXPECT_EQ(written, dir / "session_logs" / "report.html");
    EXPECT_NE(read_bytes(written).find("\"games\":[]"), std::string::npos);

    ReportRequest chosen = request({}, never_played);
    // A chosen output wins over the place beside the sessions file.
    chosen.output = dir / "chosen.html";
    EXPECT_EQ(write_report(chosen, {}), dir / "chosen.html");
    EXPECT_TRUE(fs::exists(dir / "chosen.html"));
}

TEST_F(ReportFiles, OwnFileAsThePageReadsIt) {
    const fs::path own = dir / "velno_sessions.csv";
    const std::string none = own_sessions_report_json(own, NOW);
    // The section is named by the file name without its folder, even when there is no such file.
    EXPECT_NE(none.find("\"name\":\"velno_sessions.csv\""), std::string::npos);
    EXPECT_NE(none.find("\"games\":[]"), std::string::npos);

    std::ofstream(own, std::ios::binary) << fixture();
    // It must be the same text that parsing, summing and writing the file by hand give, so the two
    // ways to a report cannot drift apart.
    EXPECT_EQ(
        own_sessions_report_json(own, NOW),
        report_json({summarize("velno_sessions.csv", parse_sessions_csv(fixture(), NOW))}, NOW));
}

TEST_F(ReportFiles, UnreadableFileOrMissingAssetIsNamed) {
    try {
        // The moment is left empty because the call has to throw before a page is made. FAIL()
        // covers the case where it returns, and an exception of another type escapes the handler
        // and fails the test too.
        write_report(request({dir / "missing.csv"}), {});
        FAIL() << "a missing file was read";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("missing.csv"), std::string::npos);
    }

    // This time the sessions file can be read, so the removed asset is the one thing left to stop
    // the report.
    std::ofstream(dir / "ok.csv") << HEADER;
    fs::remove(dir / "assets" / "report" / "plot.umd.min.js");
    try {
        write_report(request({dir / "ok.csv"}), {});
        FAIL() << "a report was written without its chart library";
    } catch (const std::runtime_error& error) {
        // The message has to name the missing file, so that the user learns which one to put back.
        EXPECT_NE(std::string(error.what()).find("plot.umd.min.js"), std::string::npos);
    }
}

}  // namespace
}  // namespace tirrow
