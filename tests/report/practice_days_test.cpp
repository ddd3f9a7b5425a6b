// The days a player trained, as the title screen's week and the game's end
// count them: from the sessions file, the way the progress report reads it.
// The suite links the report library alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "practice_days.hpp"
#include "report.hpp"

namespace tirrow {
namespace {

// The column order matters here because row() fills the twelve columns by position. A column added
// or moved must change in both places, or the games built below will no longer read as intended.
constexpr std::string_view HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
    "correct_actions,wrong_actions,hints_used,restarts,score\r\n";

// Filled by position in the tables, so the order of the fields matters. Two values give a
// completed game with ten picks; {start, end, 1, "stopped"} sets all four.
struct Game {
    std::string started;  // "2027-01-04T09:00:00"
    std::string ended;
    int picks = 10;
    std::string status = "completed";
};

// Picks are written both as the correct actions and as the score, with wrong actions fixed at 0,
// so picks = 0 is a game with no pick of either kind. The duration is 600 seconds whatever the two
// times say.
std::string row(const Game& g) {
    return "velno_45_visual_discrimination," + g.status + "," + g.started + "," + g.ended +
           ",600,ko,0," + std::to_string(g.picks) + ",0,0,0," + std::to_string(g.picks) + "\r\n";
}

// Rows keep the order given, which the case with rows out of order relies on. An empty list gives
// the header alone.
std::string file_of(const std::vector<Game>& games) {
    std::string text(HEADER);
    for (const Game& g : games) text += row(g);
    return text;
}

// Noon by default, so a game at 09:00 or 10:00 on the same day has already started by the clock
// handed to the reader.
LocalDateTime at(int year, int month, int day, int hour = 12) {
    return LocalDateTime{year, month, day, hour, 0, 0, 0};
}

// The week as seven marks, Monday first: "x" a day played, "." one not.
std::string marks(const PracticeWeek& week) {
    std::string out;
    for (bool played : week.played) out += played ? 'x' : '.';
    return out;
}

}  // namespace

// 2027-01-04 is a Monday, 2027-01-10 the Sunday of its week.
TEST(PracticeWeekTest, ADayCountsWhenAGameWithAPickStartedOnIt) {
    struct Case {
        const char* what;
        std::vector<Game> games;
        LocalDateTime today;
        std::string week;
        // Counted from Monday as 0, so Sunday is 6. It is set even when nothing was played today.
        int today_index;
        // Today adds one even without a game: no game at all still expects 1. Days before this
        // week count if they share the month: on Sunday 10 January, games on the 3rd, 4th, 8th and
        // 10th give 4, though the week shows only three.
        int month_days;  // this month, today counted
    };
    const Case cases[] = {
        {"a Monday, its own game",
         {{"2027-01-04T09:00:00", "2027-01-04T09:20:00"}},
         at(2027, 1, 4),
         "x......",
         0,
         1},
        {"a Sunday: the week runs back to its Monday, and no further",
         {{"2027-01-03T10:00:00", "2027-01-03T10:20:00"},
          {"2027-01-04T10:00:00", "2027-01-04T10:20:00"},
          {"2027-01-08T10:00:00", "2027-01-08T10:20:00"},
          {"2027-01-10T10:00:00", "2027-01-10T10:20:00"}},
         at(2027, 1, 10),
         "x...x.x",
         6,
         4},
        {"a game across midnight belongs to the day it started",
         {{"2027-01-05T23:50:00", "2027-01-06T00:20:00"}},
         at(2027, 1, 6),
         ".x.....",
         2,
         2},
        {"a stopped game with picks counts",
         {{"2027-01-05T09:00:00", "2027-01-05T09:02:00", 1, "stopped"}},
         at(2027, 1, 6),
         ".x.....",
         2,
         2},
        {"a stopped game with no pick does not",
         {{"2027-01-05T09:00:00", "2027-01-05T09:00:10", 0, "stopped"}},
         at(2027, 1, 6),
         ".......",
         2,
         1},
        {"two games on one day are one day",
         {{"2027-01-06T09:00:00", "2027-01-06T09:20:00"},
          {"2027-01-06T15:00:00", "2027-01-06T15:20:00"}},
         at(2027, 1, 6),
         "..x....",
         2,
         1},
        {"rows out of order",
         {{"2027-01-07T09:00:00", "2027-01-07T09:20:00"},
          {"2027-01-04T09:00:00", "2027-01-04T09:20:00"}},
         at(2027, 1, 7),
         "x..x...",
         3,
         2},
        {"a week across the new year; the month starts afresh",
         {{"2026-12-28T09:00:00", "2026-12-28T09:20:00"},
          {"2026-12-31T09:00:00", "2026-12-31T09:20:00"}},
         at(2027, 1, 2),
         "x..x...",
         5,
         1},
        {"a start too far ahead of the clock is no game (as in the report)",
         {{"2027-01-09T09:00:00", "2027-01-09T09:20:00"}},
         at(2027, 1, 6),
         ".......",
         2,
         1},
        {"no game at all", {}, at(2027, 1, 6), ".......", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same clock goes to the reader and to both counts. The reader needs it to drop starts
        // too far ahead: with today the 6th, a game on the 9th leaves no mark.
        const PracticeDays days = PracticeDays::from_csv(file_of(c.games), c.today);
        const PracticeWeek week = practice_week(days, c.today);
        EXPECT_EQ(marks(week), c.week);
        EXPECT_EQ(week.today, c.today_index);
        // Unlike the month's figure, the week's count holds played days alone, so it must equal
        // the number of x marks: 0 for an empty week, even though today is in it.
        EXPECT_EQ(week.days, static_cast<int>(std::count(c.week.begin(), c.week.end(), 'x')));
        EXPECT_EQ(practice_days_this_month(days, c.today), c.month_days);
    }
}

TEST(PracticeWeekTest, FilesThatHoldNoGameGiveNoDay) {
    const LocalDateTime today = at(2027, 1, 6);
    // In turn: nothing at all, a header with no rows, text with other columns, and a row under the
    // right header whose start is no date.
    const std::string texts[] = {
        "",
        std::string(HEADER),
        "not,a,sessions\nfile\n",
        std::string(HEADER) + "velno_45_visual_discrimination,completed,yesterday,,x\r\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(PracticeDays::from_csv(text, today).days().empty());
    }
    // Even the folder is absent. Reading must then give no days, just as an empty file does, and
    // must not throw.
    const auto missing = std::filesystem::temp_directory_path() / "tirrow-no-such-dir" / "x.csv";
    EXPECT_TRUE(PracticeDays::read(missing, today).days().empty());
}

TEST(PracticeWeekTest, AFileOfTenThousandGamesIsReadWhole) {
    // Years of games, five a day on the 1st to the 28th of every month, up to
    // the last days of 2026; then this week's Monday to Wednesday.
    std::vector<Game> games;
    char start[32];
    for (int year = 2021; year <= 2026; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 28; ++day) {
                // Uncapped, the loops would make 6 * 12 * 28 * 5 = 10080 games. The cap stops them
                // at 9997, leaving room for the three added below: 71 full months give 9940, and
                // the other 57 fill eleven days of December 2026 and put two games on the 12th.
                for (int k = 0; k < 5 && games.size() < 9997; ++k) {
                    std::snprintf(start, sizeof start, "%04d-%02d-%02dT%02d:00:00", year, month,
                                  day, 9 + k);
                    games.push_back({start, start});
                }
            }
        }
    }
    for (int day = 4; day <= 6; ++day) {
        std::snprintf(start, sizeof start, "2027-01-%02dT09:00:00", day);
        games.push_back({start, start});
    }
    // The day count expected below is worked out from this total, so a wrong total ends the test
    // before any file is written.
    ASSERT_EQ(games.size(), 10000u);
    // A name of its own, so that builds testing side by side never share it.
    const auto file = std::filesystem::temp_directory_path() /
                      ("tirrow-practice-days-" + std::to_string(std::random_device{}()) + ".csv");
    {
        // The inner block closes the stream, so every row is flushed to disk before the file is
        // read back.
        std::ofstream out(file, std::ios::binary);
        out << file_of(games);
    }
    const LocalDateTime wednesday = at(2027, 1, 6);
    const PracticeDays days = PracticeDays::read(file, wednesday);
    std::filesystem::remove(file);
    // 9997 / 5 gives 1999 full days, plus one for the day with only two games, plus this week's
    // three: 2003. A reader that stopped early or counted games instead of days would miss this
    // number.
    EXPECT_EQ(days.days().size(), 9997u / 5 + 1 + 3);
    EXPECT_EQ(marks(practice_week(days, wednesday)), "xxx....");
    // Today has a game of its own here and is still counted once: the 4th, 5th and 6th make 3, not
    // 4.
    EXPECT_EQ(practice_days_this_month(days, wednesday), 3);
}

}  // namespace tirrow
