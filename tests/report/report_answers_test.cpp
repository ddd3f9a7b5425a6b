// The answer times in the report: the answers files read, each answer joined
// to its game once, and the median times of games, chart points and the kinds
// of question among the first and the last games. The suite links the report
// library alone.
//
// [SECTION] ANSWER TIMES
// [SECTION] FILES
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "readable_text.hpp"
#include "report_answers.hpp"
#include "support/temp_files.hpp"
#include "utf8_path.hpp"

namespace fs = std::filesystem;

namespace tirrow {
namespace {

constexpr std::string_view SESSIONS = "velno_45_visual_discrimination_sessions.csv";
constexpr std::string_view ANSWERS = "velno_45_visual_discrimination_answers.csv";
constexpr std::string_view SESSIONS_HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
    "correct_actions,wrong_actions,hints_used,restarts,score\r\n";
constexpr std::string_view ANSWERS_HEADER =
    "started_at,level,question,change,picture,cells,odd_cell,picked_cell,correct,answer_ms,"
    "input\r\n";
constexpr LocalDateTime NOW = {2026, 12, 14, 10, 0, 0, 0};

// A game's sessions row, ten minutes long.
std::string game(std::string_view start, int correct, int wrong) {
    return "velno_45_visual_discrimination,stopped," + std::string(start) + "," +
           std::string(start) + ",600,ko,0," + std::to_string(correct) + "," +
           std::to_string(wrong) + ",0,0," + std::to_string(correct) + "\r\n";
}

// A pick: how many pictures, right or not, and its time ("" for none).
struct Pick {
    int cells;
    bool right;
    std::string_view ms;
};

// The answers rows of the game started at `start`, one a question in order.
std::string answers(std::string_view start, std::initializer_list<Pick> picks) {
    std::string rows;
    int n = 0;
    for (const Pick& pick : picks) {
        rows += std::string(start) + "," + std::to_string(n / 5 + 1) + "," +
                std::to_string(n % 5 + 1) + ",mirrored,주전자," + std::to_string(pick.cells) +
                ",1," + (pick.right ? "1" : "2") + "," + (pick.right ? "1" : "0") + "," +
                std::string(pick.ms) + ",touch\r\n";
        ++n;
    }
    return rows;
}

ReportSection section_of(const std::string& sessions, const std::string& answer_rows,
                         const ReportPeriod& period = {}) {
    return summarize("p.csv", parse_sessions_csv(std::string(SESSIONS_HEADER) + sessions, NOW),
                     parse_answers_csv(std::string(ANSWERS_HEADER) + answer_rows), period, NOW);
}

std::vector<std::optional<long long>> game_medians(const ReportSection& s) {
    std::vector<std::optional<long long>> medians;
    for (auto it = s.newest_first.rbegin(); it != s.newest_first.rend(); ++it)
        medians.push_back(it->median_ms);
    return medians;
}

bool has(const std::string& json, std::string_view text) {
    return json.find(text) != std::string::npos;
}

constexpr std::optional<long long> NONE = std::nullopt;

// ---------------------------------------------------------------------------
// [SECTION] ANSWER TIMES
// ---------------------------------------------------------------------------

TEST(ReportAnswers, EachGamesMedianIsOfItsRightPicksWithATime) {
    // In time order: the median of each game's right timed picks, wrong and
    // untimed ones left out; none under three; an even count rounded.
    const std::string sessions =
        game("2026-11-02T09:00:00", 4, 1) + game("2026-11-03T09:00:00", 4, 0) +
        game("2026-11-04T09:00:00", 3, 2) + game("2026-11-05T09:00:00", 3, 0) +
        game("2026-11-06T09:00:00", 2, 2) +  // older: no answers at all
        game("2026-11-07T09:00:00", 1, 0) +  // three answers for one pick: not its own
        game("2026-11-08T09:00:00", 2, 0) +  // one answer more: a game cut off
        game("2026-11-09T09:00:00", 3, 0) + game("2026-11-09T09:00:00", 4, 0);  // one start
    const std::string rows =
        answers("2026-11-02T09:00:00", {{4, true, "3000"},
                                        {4, true, "1000"},
                                        {4, false, "100"},
                                        {4, true, "2000"},
                                        {4, true, ""}}) +
        answers("2026-11-03T09:00:00",
                {{4, true, "1000"}, {4, true, "4000"}, {4, true, "9000"}, {4, true, "2001"}}) +
        answers("2026-11-04T09:00:00", {{4, true, "1500"},
                                        {4, true, "2500"},
                                        {4, true, ""},
                                        {4, false, "700"},
                                        {4, false, "800"}}) +
        answers("2026-11-05T09:00:00", {{4, true, "3500"}, {4, true, "1500"}, {4, true, "2500"}}) +
        answers("2026-11-07T09:00:00", {{4, true, "1000"}, {4, true, "2000"}, {4, true, "3000"}}) +
        answers("2026-11-08T09:00:00", {{4, true, "1000"}, {4, true, "2000"}, {4, true, "3000"}}) +
        answers("2026-11-09T09:00:00", {{4, true, "1000"}, {4, true, "2000"}, {4, true, "3000"}}) +
        answers("2026-10-01T09:00:00", {{4, true, "1"}, {4, true, "1"}, {4, true, "1"}});
    const ReportSection s = section_of(sessions, rows);

    const std::vector<std::optional<long long>> expected = {2000, 3001, NONE, 2500, NONE,
                                                            NONE, 2000, NONE, NONE};
    EXPECT_EQ(game_medians(s), expected);
    EXPECT_EQ(s.timed_games, 4u);
    ASSERT_EQ(s.points.size(), expected.size());  // a point a game: the same medians
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(s.points[k].median_ms, expected[k]);

    // Numbers as the JSON writes them (2 November 2026 is day 20759, 09:00
    // minute 540): a game's median last, a point's too, its 80 in its
    // shortest form.
    const std::string json = report_json({s}, NOW);
    EXPECT_TRUE(has(json,
                    "\"gameColumns\":[\"day\",\"minute\",\"seconds\",\"status\",\"correct\","
                    "\"wrong\",\"medianMs\"]"));
    EXPECT_TRUE(has(json, "[20759,540,600,0,4,1,2000]"));  // the first game
    EXPECT_TRUE(has(json, "[20763,540,600,0,2,2,null]"));  // the older one
    EXPECT_TRUE(has(json, "[20759,540,1,80,1,0,2000]"));   // the first point
    EXPECT_TRUE(has(json, "[20760,540,1,100,1,0,3001]"));
    EXPECT_TRUE(has(json, "\"timedGames\":4}"));
    EXPECT_FALSE(has(json, "\"medianMs\":0"));
    EXPECT_FALSE(has(json, ",0]"));  // nor last in a game or a point
}

TEST(ReportAnswers, APointPoolsThePicksOfItsGames) {
    // 201 games gather into a point a day. Each game has one timed right pick,
    // too few for a median of its own; the first day's 101 make one (1000,
    // 1010, ..., 2000), the second day's two timed picks do not.
    std::string sessions;
    std::string rows;
    char start[32];
    for (int k = 0; k < 201; ++k) {
        const int day = k < 101 ? 2 : 3;
        const int minute = k < 101 ? k : k - 101;
        std::snprintf(start, sizeof start, "2026-11-%02dT%02d:%02d:00", day, 8 + minute / 60,
                      minute % 60);
        sessions += game(start, 1, 0);
        const bool timed = day == 2 || k == 150 || k == 200;
        rows += answers(start, {{4, true, timed ? std::to_string(1000 + 10 * (k % 101)) : ""}});
    }
    const ReportSection s = section_of(sessions, rows);
    ASSERT_EQ(s.point_unit, "day");
    ASSERT_EQ(s.points.size(), 2u);
    EXPECT_EQ(s.points[0].median_ms, 1500);
    EXPECT_EQ(s.points[1].median_ms, NONE);
    EXPECT_EQ(s.timed_games, 0u);
    // The first three games: right and timed; the last three: right, one timed.
    EXPECT_EQ(s.first_kinds[0].answers, 3u);
    EXPECT_EQ(s.first_kinds[0].median_ms, 1010);
    EXPECT_EQ(s.last_kinds[0].correct, 3u);
    EXPECT_EQ(s.last_kinds[0].median_ms, NONE);
}

TEST(ReportAnswers, EachKindAmongTheFirstAndTheLastGames) {
    // Seven games with picks (and one without, passed over): the first three
    // beside the last three; the middle game's answers are on neither side.
    const std::string sessions =
        game("2026-11-01T09:00:00", 0, 0) + game("2026-11-02T09:00:00", 2, 1) +
        game("2026-11-03T09:00:00", 3, 0) + game("2026-11-04T09:00:00", 0, 1) +
        game("2026-11-05T09:00:00", 3, 0) + game("2026-11-06T09:00:00", 2, 0) +
        game("2026-11-07T09:00:00", 1, 1) + game("2026-11-08T09:00:00", 1, 1);
    const std::string rows =
        answers("2026-11-02T09:00:00", {{4, true, "2000"}, {4, true, "2200"}, {4, false, "5000"}}) +
        answers("2026-11-03T09:00:00", {{4, true, "1800"}, {4, true, ""}, {6, true, "3000"}}) +
        answers("2026-11-04T09:00:00", {{4, false, "900"}}) +
        answers("2026-11-05T09:00:00", {{9, true, "100"}, {9, true, "100"}, {9, true, "100"}}) +
        answers("2026-11-06T09:00:00", {{9, true, "4000"}, {9, true, "4200"}}) +
        answers("2026-11-07T09:00:00", {{9, true, "3900"}, {9, false, "1000"}}) +
        answers("2026-11-08T09:00:00", {{6, false, "2000"}, {9, true, ""}});
    const std::string json = report_json({section_of(sessions, rows)}, NOW);
    EXPECT_TRUE(has(json,
                    "\"kinds\":[{\"cells\":4,\"answers\":6,\"correct\":4,\"accuracy\":"
                    "66.7,\"medianMs\":2000},{\"cells\":6,\"answers\":1,\"correct\":1,"
                    "\"accuracy\":100,\"medianMs\":null},{\"cells\":9,\"answers\":0,"
                    "\"correct\":0,\"accuracy\":null,\"medianMs\":null}],\"accuracy\":71.4"));
    EXPECT_TRUE(has(json,
                    "\"kinds\":[{\"cells\":4,\"answers\":0,\"correct\":0,\"accuracy\":"
                    "null,\"medianMs\":null},{\"cells\":6,\"answers\":1,\"correct\":0,"
                    "\"accuracy\":0,\"medianMs\":null},{\"cells\":9,\"answers\":5,"
                    "\"correct\":4,\"accuracy\":80,\"medianMs\":4000}],\"accuracy\":66.7"));
    EXPECT_TRUE(has(json, "\"averageTime\":\"10\\ubd84\"},\"timed\":true}"));
}

TEST(ReportAnswers, OlderRecordsWithoutAnswersShowNoTimes) {
    const std::string sessions = game("2026-11-02T09:00:00", 4, 1) +
                                 game("2026-11-03T09:00:00", 5, 0) +
                                 game("2026-11-04T09:00:00", 3, 2);
    const ParsedSessions parsed = parse_sessions_csv(std::string(SESSIONS_HEADER) + sessions, NOW);
    const std::string none =
        "{\"cells\":4,\"answers\":0,\"correct\":0,\"accuracy\":null,"
        "\"medianMs\":null}";
    for (const ReportSection& s :
         {summarize("old.csv", parsed), summarize("old.csv", parsed, ParsedAnswers{}),
          summarize("old.csv", parsed, parse_answers_csv(ANSWERS_HEADER))}) {
        const std::string json = report_json({s}, NOW);
        EXPECT_TRUE(has(json, "[20759,540,600,0,4,1,null]"));
        EXPECT_TRUE(has(json, "[20759,540,1,80,1,0,null]"));
        EXPECT_TRUE(has(json, "\"timedGames\":0}"));
        EXPECT_TRUE(has(json, "\"kinds\":[" + none));
        EXPECT_TRUE(has(json, "\"timed\":false}"));
        EXPECT_FALSE(has(json, "\"medianMs\":0"));
        EXPECT_FALSE(has(json, ",0]"));  // nor last in a game or a point
    }
}

TEST(ReportAnswers, AnAnswersFileReadsAsSafelyAsASessionsFile) {
    const std::string row = "2026-11-02T09:00:00,1,1,mirrored,주전자,4,2,2,1,2300,touch\r\n";
    struct Case {
        std::string name, text;
        std::vector<std::optional<long long>> times;  // of the rows read
        std::vector<SkippedLine> skipped;
    };
    const Case cases[] = {
        {"byte-order mark, CR LF", "\xEF\xBB\xBF" + std::string(ANSWERS_HEADER) + row, {2300}, {}},
        {"LF, no header", "2026-11-02T09:00:00,1,1,mirrored,컵,6,1,1,1,800,mouse\n", {800}, {}},
        {"columns in another order, and one more",
         "answer_ms,note,correct,cells,started_at\r\n1200,x,1,9,2026-11-02 09:00\r\n",
         {1200},
         {}},
        {"no answer_ms column",
         "started_at,correct,cells\r\n2026-11-02T09:00:00,0,4\r\n",
         {NONE},
         {}},
        {"times that cannot be one",
         std::string(ANSWERS_HEADER) + "2026-11-02T09:00:00,1,1,m,a,4,1,1,1,,touch\r\n" +
             "2026-11-02T09:00:00,1,2,m,a,4,1,1,1,-5,touch\r\n" +
             "2026-11-02T09:00:00,1,3,m,a,4,1,1,1,600001,touch\r\n" +
             "2026-11-02T09:00:00,1,4,m,a,4,1,1,1,600000,touch\r\n" +
             "2026-11-02T09:00:00,1,5,m,a,4,1,1,1,2300.0,touch\r\n" +
             "2026-11-02T09:00:00,2,1,m,a,4,1,1,1,soon,touch\r\n",
         {NONE, NONE, NONE, 600000, 2300, NONE},
         {}},
        {"a quoted picture, blank lines",
         std::string(ANSWERS_HEADER) + "\r\n,,,\r\n" +
             "2026-11-02T09:00:00,1,1,m,\"주전자, \"\"큰 것\"\"\",4,1,1,1,950,touch\r\n",
         {950},
         {}},
        {"faults, each its own line",
         std::string(ANSWERS_HEADER) + "2026-11-02T09:00:00,1,1,m,\"open,4,1,1,1,10,touch\r\n" +
             "2026-11-02T09:00:00,1,2\r\n" + "yesterday,1,3,m,a,4,1,1,1,10,touch\r\n" +
             "2026-11-02T09:00:00,1,4,m,a,4,1,1,yes,10,touch\r\n" +
             "2026-11-02T09:00:00,1,5,m,a,4,1,1,2,10,touch\r\n" + row,
         {2300},
         {{2, std::string(skip_reason::UNCLOSED_QUOTE)},
          {3, std::string(skip_reason::MISSING_COLUMNS)},
          {4, std::string(skip_reason::UNREADABLE_START)},
          {5, std::string(skip_reason::UNREADABLE_CORRECT)},
          {6, std::string(skip_reason::UNREADABLE_CORRECT)}}},
        {"a sessions file is no answers file",
         std::string(SESSIONS_HEADER) + game("2026-11-02T09:00:00", 1, 0),
         {},
         {{1, std::string(skip_reason::UNREADABLE_START)},
          {2, std::string(skip_reason::UNREADABLE_START)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedAnswers parsed = parse_answers_csv(c.text);
        std::vector<std::optional<long long>> times;
        for (const AnswerRow& r : parsed.rows) times.push_back(r.answer_ms);
        EXPECT_EQ(times, c.times);
        EXPECT_EQ(parsed.skipped_lines, c.skipped);
        EXPECT_EQ(parsed.skipped, c.skipped.size());
    }

    // A row is the same pick however it is written out, and another with one field changed.
    const auto identity = [](const std::string& text) {
        return parse_answers_csv(text).rows.at(0).identity;
    };
    const std::uint64_t plain = identity(std::string(ANSWERS_HEADER) + row);
    EXPECT_EQ(identity(std::string(ANSWERS_HEADER) +
                       "\"2026-11-02T09:00:00\",1,1, mirrored ,\"주전자\",4,2,2,1,2300,touch\n"),
              plain);
    EXPECT_EQ(identity("input,answer_ms,correct,picked_cell,odd_cell,cells,picture,change,question,"
                       "level,started_at\r\ntouch,2300,1,2,2,4,주전자,mirrored,1,1,"
                       "2026-11-02T09:00:00\r\n"),
              plain);
    EXPECT_NE(identity(std::string(ANSWERS_HEADER) +
                       "2026-11-02T09:00:00,1,1,mirrored,주전자,4,2,2,1,2301,touch\r\n"),
              plain);
    const ParsedAnswers read = parse_answers_csv(std::string(ANSWERS_HEADER) + row);
    EXPECT_EQ(format_iso(read.rows.at(0).started_at), "2026-11-02T09:00:00");
    EXPECT_EQ(read.rows.at(0).cells, 4);
    EXPECT_TRUE(read.rows.at(0).correct);
}

// A file as people edit and move it: line ends changed, the last one gone, a
// byte-order mark added or taken away, cells quoted, or saved back by Excel on
// Korean Windows in CP949.
std::string edited(std::string text, bool lf, bool final_end, bool bom, bool quoted, bool cp949) {
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        std::string cells;
        std::size_t from = 0;
        while (true) {
            const std::size_t comma = line.find(',', from);
            const std::string cell = line.substr(from, comma - from);
            cells += quoted ? "\"" + cell + "\"" : cell;
            if (comma == std::string::npos) break;
            cells += ',';
            from = comma + 1;
        }
        out += cells + (lf ? "\n" : "\r\n");
    }
    if (!final_end) out.erase(out.size() - (lf ? 1 : 2));
    if (cp949) {
        // The picture's name, as CP949 writes it.
        for (std::size_t at = out.find("주전자"); at != std::string::npos; at = out.find("주전자"))
            out.replace(at, std::string("주전자").size(), "\xC1\xD6\xC0\xFC\xC0\xDA");
    }
    return bom ? "\xEF\xBB\xBF" + out : out;
}

TEST(ReportAnswers, FilesAsPeopleEditAndMoveThemReadAsTheGameWroteThem) {
    const std::string start = "2026-11-02T09:00:00";
    const std::string sessions =
        std::string(SESSIONS_HEADER) + game(start, 3, 1) + game("2026-11-03T09:00:00", 2, 0);
    // A new answers file starts with a byte-order mark, for Excel's sake.
    const std::string answer_rows =
        "\xEF\xBB\xBF" + std::string(ANSWERS_HEADER) +
        answers(start, {{4, true, "1000"}, {4, true, "2000"}, {4, false, "10"}, {4, true, "4000"}});
    struct Case {
        const char* what;
        bool lf, final_end, bom, quoted, cp949;
    };
    const Case cases[] = {
        {"as written, but the answers' mark taken away", false, true, false, false, false},
        {"LF line ends", true, true, false, false, false},
        {"no final line end", false, false, false, false, false},
        {"LF and no final line end", true, false, false, false, false},
        {"a byte-order mark added", false, true, true, false, false},
        {"every cell quoted", false, true, false, true, false},
        {"saved by Excel on Korean Windows", false, true, false, false, true},
        {"in CP949, quoted, LF, no final line end", true, false, false, true, true},
    };
    const ParsedSessions games = parse_sessions_csv(sessions, NOW);
    const ParsedAnswers picks = parse_answers_csv(answer_rows);
    ASSERT_EQ(games.rows.size(), 2u);
    ASSERT_EQ(picks.rows.size(), 4u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParsedSessions read_games =
            parse_sessions_csv(edited(sessions, c.lf, c.final_end, c.bom, c.quoted, c.cp949), NOW);
        EXPECT_EQ(read_games.skipped, 0u);
        ASSERT_EQ(read_games.rows.size(), games.rows.size());
        for (std::size_t k = 0; k < games.rows.size(); ++k)
            EXPECT_EQ(read_games.rows[k].identity, games.rows[k].identity);
        // The same answers, so that beside the file the game wrote none counts twice.
        const ParsedAnswers read_picks =
            parse_answers_csv(edited(answer_rows, c.lf, c.final_end, c.bom, c.quoted, c.cp949));
        EXPECT_EQ(read_picks.skipped, 0u);
        ASSERT_EQ(read_picks.rows.size(), picks.rows.size());
        for (std::size_t k = 0; k < picks.rows.size(); ++k) {
            EXPECT_EQ(read_picks.rows[k].identity, picks.rows[k].identity) << k;
            EXPECT_EQ(read_picks.rows[k].answer_ms, picks.rows[k].answer_ms) << k;
            EXPECT_EQ(read_picks.rows[k].correct, picks.rows[k].correct) << k;
        }
    }
}

TEST(ReportAnswers, ALineThatIsNotUtf8IsReadAsCp949) {
    const std::pair<std::string, std::string> cases[] = {
        {"김영희,주전자\r\n", "김영희,주전자\r\n"},  // UTF-8 stays
        {"\xB1\xE8\xBF\xB5\xC8\xF1,1\r\n", "김영희,1\r\n"},
        {"\xF0\x9F\x8C\xB8\n\xB1\xE8\n", "\U0001F338\n김\n"},  // each line by itself
        {"\xC0\xAF\n", "유\n"},                                // an overlong slash is not UTF-8
        {"\xED\xA0\x80\n", "\uFFFD\uFFFD\n"},                  // nor a surrogate
        {"\xC9\x41,\xFF\n", "\uFFFDA,\uFFFD\n"},  // no character: the letter after it stays
        {"\xB1", "\uFFFD"},
        {"\xB1\xE8\r주전자\r", "김\r주전자\r"},  // lines that end in a lone CR
    };
    for (const auto& [bytes, text] : cases) {
        std::string storage;
        EXPECT_EQ(as_utf8_lines(bytes, storage), text) << bytes;
    }
}

TEST(ReportAnswers, APeriodLeavesOutGamesAndTheirAnswers) {
    const std::string sessions = game("2026-09-30T23:50:00", 3, 0) +
                                 game("2026-10-01T09:00:00", 3, 0) +
                                 game("2026-10-02T09:00:00", 3, 0);
    const std::string rows =
        answers("2026-09-30T23:50:00", {{9, true, "5000"}, {9, true, "5000"}, {9, true, "5000"}}) +
        answers("2026-10-01T09:00:00", {{4, true, "1000"}, {4, true, "1000"}, {4, true, "1000"}}) +
        answers("2026-10-02T09:00:00", {{4, true, "2000"}, {4, true, "2000"}, {4, true, "2000"}});
    ReportPeriod october;
    october.from = parse_report_date("2026-10-01");
    const ReportSection s = section_of(sessions, rows, october);
    EXPECT_EQ(game_medians(s), (std::vector<std::optional<long long>>{1000, 2000}));
    EXPECT_EQ(s.timed_games, 2u);
    EXPECT_EQ(s.first_kinds[2].answers, 0u);  // the September game's nine pictures
    EXPECT_EQ(s.first_kinds[0].median_ms, 1000);
    EXPECT_EQ(s.last_kinds[0].median_ms, 2000);
}

// ---------------------------------------------------------------------------
// [SECTION] FILES
// ---------------------------------------------------------------------------

TEST(ReportAnswersFiles, EachAnswerOnceAcrossDevicesAndCopies) {
    // 김영희 on two tablets: 태블릿1's answers file and its conflict copy hold
    // the first game's answers twice; the web page's handed-over file on
    // 태블릿2 holds the last game's. 박철수 has answers but no games.
    const TempDir tree;
    const fs::path one = tree.path / "태블릿1" / "session_logs";
    const std::string first = "2026-11-02T09:00:00", last = "2026-11-05T09:00:00";
    const std::string first_answers =
        answers(first, {{4, true, "1000"}, {4, true, "2000"}, {4, false, "10"}, {4, true, "4000"}});
    write_bytes(one / "김영희" / SESSIONS, std::string(SESSIONS_HEADER) + game(first, 3, 1) +
                                               game("2026-11-03T09:00:00", 3, 0));
    write_bytes(one / "김영희" / ANSWERS, std::string(ANSWERS_HEADER) + first_answers);
    write_bytes(one / "김영희" /
                    "velno_45_visual_discrimination_answers.sync-conflict-20261214-093000-ABCD.csv",
                std::string(ANSWERS_HEADER) + first_answers +
                    answers("2026-11-03T09:00:00", {{6, true, "3000"}}));
    write_bytes(tree.path / "태블릿2" / "김영희_A7K3_기록.csv",
                std::string(SESSIONS_HEADER) + game(last, 3, 0));
    write_bytes(tree.path / "태블릿2" / "김영희_A7K3_답변.csv",
                std::string(ANSWERS_HEADER) +
                    answers(last, {{9, true, "5000"}, {9, true, "6000"}, {9, true, "7000"}}));
    write_bytes(one / "박철수" / ANSWERS, std::string(ANSWERS_HEADER) + first_answers);

    const TreeReport report = tree_report({tree.path}, SESSIONS, NOW);
    ASSERT_EQ(report.sections.size(), 1u);
    const ReportSection& s = report.sections[0];
    EXPECT_EQ(s.name, "김영희");
    EXPECT_EQ(s.files, 2u);  // the sessions files its games came from
    // Listed: the two sessions files, the three answers files read, and
    // 박철수's, not read for want of his games.
    ASSERT_EQ(report.files_read.size(), 6u);
    std::size_t answers_read = 0;
    for (const FileRead& read : report.files_read) {
        if (!read.answers) continue;
        if (read.not_read.empty()) {
            ++answers_read;
            EXPECT_EQ(read.player, "김영희") << read.file;
        } else {
            EXPECT_EQ(read.not_read, not_read_reason::NO_GAMES_FILE) << read.file;
        }
    }
    EXPECT_EQ(answers_read, 3u);
    EXPECT_EQ(game_medians(s), (std::vector<std::optional<long long>>{2000, NONE, 6000}));
    ASSERT_EQ(s.first_games.size(), 1u);
    EXPECT_EQ(s.first_kinds[0].answers, 4u);  // not 8
    EXPECT_EQ(s.first_kinds[0].correct, 3u);
    EXPECT_EQ(s.last_kinds[2].answers, 3u);
}

TEST(ReportAnswersFiles, WhichFilesAreAnswersAndWhose) {
    const std::pair<std::string, bool> names[] = {
        {"velno_45_visual_discrimination_answers.csv", true},
        {"velno_45_visual_discrimination_answers.sync-conflict-20261214-093000-ABCD.csv", true},
        {"velno_45_visual_discrimination_answers (태블릿1's conflicted copy 2026-12-10).csv", true},
        {"김영희_A7K3_답변.csv", true},
        {"김영희_A7K3_답변 (1).csv", true},
        {"김영희_답변.csv", true},
        {"velno_45_visual_discrimination_sessions.csv", false},
        {"김영희_A7K3_기록.csv", false},
        {"_답변.csv", false},
        {"답변.csv", false},
        {"velno_45_visual_discrimination_answers.txt", false},
    };
    for (const auto& [name, answers_file] : names) {
        EXPECT_EQ(is_tree_answers_file(utf8_path(name), SESSIONS), answers_file) << name;
        EXPECT_FALSE(answers_file && is_tree_sessions_file(utf8_path(name), SESSIONS)) << name;
    }
    const fs::path logs = fs::path("태블릿1") / "session_logs";
    const TreeTie own = tie_tree_file(logs / "김영희" / ANSWERS, SESSIONS);
    EXPECT_EQ(own.player, "김영희");
    EXPECT_EQ(own.device, fs::path("태블릿1"));
    EXPECT_EQ(tie_tree_file(logs / ANSWERS, SESSIONS).player, "이름 없이");
    const TreeTie handed = tie_tree_file(fs::path("올린 기록") / "홍_길동_A7K3_답변.csv", SESSIONS);
    EXPECT_EQ(handed.player, "홍_길동");
    EXPECT_EQ(handed.device, fs::path("올린 기록") / "A7K3");

    const std::pair<fs::path, fs::path> pairs[] = {
        {fs::path("d") / SESSIONS, fs::path("d") / ANSWERS},
        {"kim_sessions.CSV", "kim_answers.CSV"},
        {"김영희_A7K3_기록.csv", "김영희_A7K3_답변.csv"},
        {"김영희_기록.csv", "김영희_답변.csv"},
        {"kim.csv", ""},
        {"_sessions.csv", ""},
        {"velno_sessions.sync-conflict-1.csv", ""},
    };
    for (const auto& [sessions, paired] : pairs)
        EXPECT_EQ(answers_file_beside(sessions), paired) << sessions;
}

// One game of three right picks, answered in 1, 2 and 3 seconds: its sessions
// file, its answers file, and its row in the report's JSON with its median
// time and without one.
struct TimedGame {
    std::string start = "2026-11-02T09:00:00";
    std::string sessions = std::string(SESSIONS_HEADER) + game(start, 3, 0);
    std::string rows = std::string(ANSWERS_HEADER) +
                       answers(start, {{4, true, "1000"}, {4, true, "2000"}, {4, true, "3000"}});
    std::string timed = "[20759,540,600,0,3,0,2000]";
    std::string untimed = "[20759,540,600,0,3,0,null]";
};

TEST(ReportAnswersFiles, AnswersBesideTheFilesTheReportIsAskedFor) {
    const TempDir dir;
    write_report_assets(dir.path / "assets");
    const auto [start, sessions, rows, timed, untimed] = TimedGame();

    // Files named: paired by name; an answers file that cannot be read (a
    // folder in its place) leaves the games without times.
    write_bytes(dir.path / "kim_sessions.csv", sessions);
    write_bytes(dir.path / "kim_answers.csv", rows);
    write_bytes(dir.path / "lee_sessions.csv", sessions);
    fs::create_directories(dir.path / "lee_answers.csv");
    write_bytes(dir.path / "old.csv", sessions);
    ReportRequest request;
    request.read = NamedFiles{
        {dir.path / "kim_sessions.csv", dir.path / "lee_sessions.csv", dir.path / "old.csv"}};
    request.assets_dir = dir.path / "assets";
    const std::string html = read_bytes(write_report(request, NOW));
    const std::size_t kim = html.find(timed), lee = html.find(untimed);
    EXPECT_NE(kim, std::string::npos);
    EXPECT_NE(lee, std::string::npos);
    EXPECT_NE(html.find(untimed, lee + 1), std::string::npos);  // old.csv pairs with none
    // Named beside a folder, a file of no player's has its answers all the same.
    fs::create_directories(dir.path / "empty");
    const TreeReport tree =
        tree_report({dir.path / "kim_sessions.csv", dir.path / "empty"}, SESSIONS, NOW);
    ASSERT_EQ(tree.sections.size(), 1u);
    EXPECT_EQ(tree.sections[0].name, "kim_sessions.csv");
    EXPECT_EQ(tree.sections[0].timed_games, 1u);

    // The game's own file, as the web page reads it, and a person's files in
    // two folders, whose answers are read once.
    const fs::path own = dir.path / "logs" / SESSIONS;
    write_bytes(own, sessions);
    EXPECT_TRUE(has(own_sessions_report_json(own, NOW), untimed));
    write_bytes(dir.path / "logs" / ANSWERS, rows);
    EXPECT_TRUE(has(own_sessions_report_json(own, NOW), timed));

    write_bytes(dir.path / "Kim" / SESSIONS, sessions);
    write_bytes(dir.path / "Kim" / ANSWERS, rows);
    ReportSource source{"Kim", dir.path / "Kim" / SESSIONS, true};
    source.also = {own};
    const ReportSection s = source_section(source, NOW);
    ASSERT_EQ(s.games, 1u);
    EXPECT_EQ(s.newest_first[0].median_ms, 2000);
    EXPECT_EQ(s.first_kinds[0].answers, 0u);  // one game: no first beside last
}

TEST(ReportAnswersFiles, AnswersFilesNamedGoToTheirSessionsFilesNeverASectionOfTheirOwn) {
    // "보내기" shares a person's two files; `--report *.csv` in a folder of
    // received files names every one.
    const TempDir dir;
    write_report_assets(dir.path / "assets");
    const TimedGame one;
    const std::string& sessions = one.sessions;
    const std::string& rows = one.rows;
    const std::string& timed = one.timed;
    for (const char* name : {"kim_sessions.csv", "김영희_A7K3_기록.csv", "박철수_M4XR_기록 (1).csv",
                             "이순자_B2_기록.csv"})
        write_bytes(dir.path / utf8_path(name), sessions);
    for (const char* name :
         {"kim_answers.csv", "김영희_A7K3_답변.csv", "박철수_M4XR_답변.csv", "이순자_B2_답변.csv"})
        write_bytes(dir.path / utf8_path(name), rows);

    struct Case {
        std::vector<std::string> named;
        std::size_t sections;  // each with its game timed
    };
    const Case cases[] = {
        {{"김영희_A7K3_기록.csv", "김영희_A7K3_답변.csv"}, 1},
        {{"김영희_A7K3_답변.csv", "김영희_A7K3_기록.csv"}, 1},
        {{"kim_sessions.csv", "kim_answers.csv"}, 1},
        // A browser's second download beside the first answers file.
        {{"박철수_M4XR_기록 (1).csv", "박철수_M4XR_답변.csv"}, 1},
        {{"kim_answers.csv", "kim_sessions.csv", "김영희_A7K3_기록.csv", "김영희_A7K3_답변.csv",
          "박철수_M4XR_기록 (1).csv", "박철수_M4XR_답변.csv", "이순자_B2_기록.csv",
          "이순자_B2_답변.csv"},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named.front());
        NamedFiles named;
        for (const std::string& name : c.named) named.files.push_back(dir.path / utf8_path(name));
        ReportRequest request;
        request.read = named;
        request.assets_dir = dir.path / "assets";
        const std::string html = read_bytes(write_report(request, NOW));
        std::size_t parts = 0, timed_games = 0;
        for (auto at = html.find("\"part\":"); at != std::string::npos;
             at = html.find("\"part\":", at + 1))
            ++parts;
        for (auto at = html.find(timed); at != std::string::npos; at = html.find(timed, at + 1))
            ++timed_games;
        EXPECT_EQ(parts + 1, c.sections);
        EXPECT_EQ(timed_games, c.sections);
    }
    // Answers alone are said in one line, and no report is written.
    ReportRequest alone;
    alone.read = NamedFiles{{dir.path / utf8_path("김영희_A7K3_답변.csv")}};
    alone.assets_dir = dir.path / "assets";
    EXPECT_THROW(write_report(alone, NOW), std::runtime_error);
}

}  // namespace
}  // namespace tirrow
