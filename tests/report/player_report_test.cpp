// The report of a copy's players: what `tirrow --report` asks for with and
// without --player, the overview's figures per player, and the web page's
// report of the one who plays now.
#include "player_report.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "support/temp_files.hpp"
#include "utf8_path.hpp"

namespace fs = std::filesystem;

namespace tirrow {
namespace {

constexpr std::string_view GAME = "velno_45_visual_discrimination";
constexpr std::string_view HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";
constexpr LocalDateTime NOW = {2026, 12, 14, 10, 0, 0, 0};  // a Monday

// The people a request without files names.
const std::vector<ReportSource>& sources_of(const ReportRequest& request) {
    return std::get<NamedSources>(request.read).sources;
}

std::string row(std::string_view status, std::string_view started, int seconds, int correct,
                int wrong) {
    return std::string(GAME) + "," + std::string(status) + "," + std::string(started) + "," +
           std::string(started) + "," + std::to_string(seconds) + ",ko,0," +
           std::to_string(correct) + "," + std::to_string(wrong) + ",0,0," +
           std::to_string(correct) + "\r\n";
}

fs::path u8(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

// Two players and the games played without a name:
//   김영희  Mon 2 Nov   5 min  8 right 4 wrong     (before the last four weeks)
//          Fri 20 Nov 10 min 18 right 2 wrong
//          Tue 1 Dec  25.5 min 90 right 10 wrong, completed
//          Mon 14 Dec  1.5 min 4 right 1 wrong
//   박철수  Mon 16 Nov 23:59, 1 min, 3 right 2 wrong (the day before the four weeks)
//          Tue 17 Nov 00:00, 2 min, 4 right 1 wrong (their first day)
//   이름 없이 Thu 10 Dec, 3 min, 5 right 5 wrong
class PlayerReport : public ::testing::Test {
protected:
    void SetUp() override { write_report_assets(root / "assets" / "report"); }
    fs::path file_of(std::string_view folder) const {
        return (folder.empty() ? dir : dir / u8(folder)) / (std::string(GAME) + "_sessions.csv");
    }
    void two_players() {
        PlayerBook book(dir, std::string(GAME));
        ASSERT_TRUE(book.add("박철수").accepted());
        ASSERT_TRUE(book.add("김영희").accepted());
        book.choose("김영희");
        write_bytes(file_of("김영희"), std::string(HEADER) +
                                           row("stopped", "2026-11-02T09:00:00", 300, 8, 4) +
                                           row("stopped", "2026-11-20T10:00:00", 600, 18, 2) +
                                           row("completed", "2026-12-01T15:30:00", 1530, 90, 10) +
                                           row("stopped", "2026-12-14T09:00:00", 90, 4, 1));
        write_bytes(file_of("박철수"), std::string(HEADER) +
                                           row("stopped", "2026-11-16T23:59:00", 60, 3, 2) +
                                           row("stopped", "2026-11-17T00:00:00", 120, 4, 1));
    }
    void unnamed_games() {
        write_bytes(file_of(""),
                    std::string(HEADER) + row("stopped", "2026-12-10T11:00:00", 180, 5, 5));
    }
    PlayerBook book() const { return PlayerBook(dir, std::string(GAME)); }
    fs::path assets() const { return root / "assets" / "report"; }
    ReportRequest request(std::optional<std::string> player = {},
                          std::vector<fs::path> files = {}) const {
        auto made = report_request_for(book(), files, player, std::nullopt, assets());
        EXPECT_TRUE(std::holds_alternative<ReportRequest>(made));
        return std::get<ReportRequest>(made);
    }

    TempDir temp;
    fs::path root = temp.path;
    fs::path dir = root / "session_logs";
};

TEST_F(PlayerReport, TheOverviewHasEachPlayersFigures) {
    two_players();
    unnamed_games();
    const ReportRequest everyone = request();
    ASSERT_EQ(sources_of(everyone).size(), 3u);

    struct Expected {
        std::string name;
        bool player;
        std::size_t games, days;
        std::string last_day;
        long long recent_seconds;
        std::size_t trend_games;
        double first, latest;
    };
    const Expected expected[] = {
        {"김영희", true, 4, 4, "2026년 12월 14일 (월)", 600 + 1530 + 90, 2, 100.0 * 26 / 32,
         100.0 * 94 / 105},
        {"박철수", true, 2, 2, "2026년 11월 17일 (화)", 120, 1, 60.0, 80.0},
        {"이름 없이", false, 1, 1, "2026년 12월 10일 (목)", 180, 0, 0.0, 0.0},
    };
    for (std::size_t k = 0; k < 3; ++k) {
        const ReportSection section = source_section(sources_of(everyone)[k], NOW);
        const OverviewRow row = overview_row(section, NOW);
        const Expected& want = expected[k];
        EXPECT_EQ(section.name, want.name);
        EXPECT_EQ(section.player, want.player) << want.name;
        EXPECT_EQ(row.name, want.name);
        EXPECT_EQ(row.games, want.games) << want.name;
        EXPECT_EQ(row.days, want.days) << want.name;
        ASSERT_TRUE(row.last_day) << want.name;
        EXPECT_EQ(korean_date(*row.last_day), want.last_day);
        EXPECT_EQ(row.recent_seconds, want.recent_seconds) << want.name;
        EXPECT_EQ(row.trend_games, want.trend_games) << want.name;
        EXPECT_NEAR(row.first_accuracy, want.first, 1e-9) << want.name;
        EXPECT_NEAR(row.latest_accuracy, want.latest, 1e-9) << want.name;
    }
}

TEST_F(PlayerReport, EveryPlayerOnOnePageWithTheOverviewFirst) {
    two_players();
    const fs::path written = write_report(request(), NOW);
    EXPECT_EQ(written, fs::weakly_canonical(dir) / "report.html");
    const std::string html = read_bytes(written);
    const auto at = [&](std::string_view text) { return html.find(text); };
    // 김영희 and 박철수 as the page's data holds them; no "이름 없이" without its games.
    const std::string kim = "김영희", park = "박철수";
    ASSERT_NE(at("\"overview\":[{\"name\":\"" + kim + "\",\"games\":4,\"days\":4"),
              std::string::npos);
    EXPECT_NE(at("\"recentMinutes\":37,\"trendGames\":2,\"firstAccuracy\":81.3,"
                 "\"latestAccuracy\":89.5}"),
              std::string::npos);
    EXPECT_NE(at("{\"name\":\"" + park + "\",\"games\":2,\"days\":2"), std::string::npos);
    EXPECT_EQ(at("이름 없이"), std::string::npos);
    EXPECT_LT(at("\"overview\""), at("\"sections\""));
    EXPECT_LT(at("\"sections\":[{\"name\":\"" + kim + "\",\"player\":true"),
              at("{\"name\":\"" + park + "\",\"player\":true"));
}

TEST_F(PlayerReport, OnePlayerOrNoneReportsAsBeforeApartFromTheTitle) {
    // No player ever added: the game's own file, named by the file, as always.
    const ReportRequest none = request();
    ASSERT_EQ(sources_of(none).size(), 1u);
    EXPECT_EQ(sources_of(none)[0].name, std::string(GAME) + "_sessions.csv");
    EXPECT_FALSE(sources_of(none)[0].player);
    const std::string empty = read_bytes(write_report(none, NOW));
    EXPECT_EQ(empty.find("\"overview\""), std::string::npos);
    EXPECT_NE(empty.find("\"games\":[]"), std::string::npos);

    // One player, and no games without a name: that player alone, no overview.
    PlayerBook players = book();
    ASSERT_TRUE(players.add("김영희").accepted());
    write_bytes(file_of("김영희"),
                std::string(HEADER) + row("stopped", "2026-12-01T09:00:00", 60, 1, 1));
    const std::string one = read_bytes(write_report(request(), NOW));
    EXPECT_EQ(one.find("\"overview\""), std::string::npos);
    EXPECT_NE(one.find("\"sections\":[{\"name\":\"김영희\",\"player\":true"), std::string::npos);
}

TEST_F(PlayerReport, PlayerOptionNamesOnePlayerOrFails) {
    two_players();
    unnamed_games();
    struct Case {
        std::string typed;
        std::optional<std::string> section;  // none: refused
        bool player = true;
    };
    const Case cases[] = {
        {"박철수", "박철수"},
        {" \u1107\u1161\u11A8\u110E\u1165\u11AF\u1109\u116E ", "박철수"},  // typed in jamo
        {"이름 없이", std::string(GAME) + "_sessions.csv", false},
        {"최민수", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto made = report_request_for(book(), {}, c.typed, std::nullopt, assets());
        if (!c.section) {
            ASSERT_TRUE(std::holds_alternative<UnknownPlayer>(made)) << c.typed;
            const std::string& message = std::get<UnknownPlayer>(made).message;
            EXPECT_NE(message.find(c.typed), std::string::npos);
            EXPECT_EQ(message.find('\n'), std::string::npos);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<ReportRequest>(made)) << c.typed;
        const ReportRequest& request = std::get<ReportRequest>(made);
        ASSERT_TRUE(std::holds_alternative<NamedSources>(request.read)) << c.typed;
        const std::vector<ReportSource>& sources = sources_of(request);
        ASSERT_EQ(sources.size(), 1u) << c.typed;
        EXPECT_EQ(sources[0].name, *c.section);
        EXPECT_EQ(sources[0].player, c.player);
    }

    // A player's report goes into the player's own folder.
    EXPECT_EQ(write_report(request("박철수"), NOW),
              fs::weakly_canonical(dir / u8("박철수")) / "report.html");

    // Files named on the command line are read as they always were.
    const std::vector<fs::path> files = {file_of("김영희")};
    const ReportRequest named = request(std::nullopt, files);
    ASSERT_TRUE(std::holds_alternative<NamedFiles>(named.read));
    EXPECT_EQ(std::get<NamedFiles>(named.read).files, files);
}

TEST_F(PlayerReport, FoldersThatDifferOnlyInCapitalsAreOnePersonToTheGameAndTheReport) {
    // "Bada" played first, and "bada" copied in beside it and played since,
    // as a Linux disk can hold.
    write_bytes(file_of("Bada"),
                std::string(HEADER) + row("stopped", "2026-12-01T09:00:00", 300, 8, 4));
    if (fs::exists(dir / "bada")) GTEST_SKIP() << "this file system does not tell capitals apart";
    write_bytes(file_of("bada"),
                std::string(HEADER) + row("completed", "2026-12-02T09:00:00", 1200, 90, 10));
    fs::last_write_time(file_of("Bada"),
                        fs::last_write_time(file_of("bada")) - std::chrono::hours(1));

    // The game: one player, named as the folder played last, which new games go to.
    const PlayerBook players = book();
    ASSERT_EQ(players.players().size(), 1u);
    EXPECT_EQ(players.players()[0].name, "bada");
    EXPECT_EQ(players.sessions_dir_of("bada"), dir / "bada");
    EXPECT_EQ(players.folders_of("bada"), (std::vector<fs::path>{dir / "bada", dir / "Bada"}));

    // Its report: --player BADA is that person, with the games of both folders.
    const ReportRequest mine = request("BADA");
    ASSERT_EQ(sources_of(mine).size(), 1u);
    const ReportSection section = source_section(sources_of(mine)[0], NOW);
    EXPECT_EQ(section.name, "bada");
    EXPECT_EQ(section.games, 2u);
    EXPECT_EQ(section.joined, (std::vector<std::string>{"bada", "Bada"}));

    // The report over the folder tree: the same one person, titled alike,
    // naming the folders it joined; --player BADA finds them there too.
    const TreeReport tree = tree_report({root}, std::string(GAME) + "_sessions.csv", NOW);
    ASSERT_EQ(tree.sections.size(), 1u);
    EXPECT_EQ(tree.sections[0].name, "bada");
    EXPECT_EQ(tree.sections[0].games, 2u);
    ASSERT_EQ(tree.sections[0].joined.size(), 2u);
    EXPECT_TRUE(tree.sections[0].joined[0].ends_with("session_logs/Bada"));
    EXPECT_TRUE(tree.sections[0].joined[1].ends_with("session_logs/bada"));
    ReportRequest over;
    over.read = FolderTree{{root}, utf8_text(file_of("").filename()), "BADA"};
    over.assets_dir = assets();
    const fs::path written = write_report(over, NOW);
    EXPECT_EQ(written, root / "report-bada.html");
    EXPECT_NE(read_bytes(written).find("\"joined\":["), std::string::npos);
}

TEST_F(PlayerReport, ThePageShowsWhoPlaysNowAfterTheOverview) {
    // No players: exactly the report the page showed before there were any.
    unnamed_games();
    EXPECT_EQ(player_report_json(book(), std::nullopt, NOW),
              own_sessions_report_json(file_of(""), NOW));

    two_players();
    const std::string kim = player_report_json(book(), "김영희", NOW);
    EXPECT_NE(kim.find("\"overview\":[{\"name\":\"\\uae40\\uc601\\ud76c\""), std::string::npos);
    EXPECT_NE(kim.find("{\"name\":\"\\uc774\\ub984 \\uc5c6\\uc774\",\"games\":1"),
              std::string::npos)
        << "the games without a name are a row of the overview";
    EXPECT_NE(kim.find("\"sections\":[{\"name\":\"\\uae40\\uc601\\ud76c\",\"player\":true"),
              std::string::npos);
    EXPECT_EQ(kim.find("\"sections\":[{\"name\":\"\\ubc15"), std::string::npos);

    // Over a period, the overview and the section hold its games alone, and say which.
    ReportPeriod december;
    december.from = LocalDateTime{2026, 12, 1, 0, 0, 0, 0};
    const std::string recent = player_report_json(book(), "김영희", NOW, december);
    EXPECT_NE(recent.find("\"overview\":[{\"name\":\"\\uae40\\uc601\\ud76c\",\"games\":2"),
              std::string::npos);
    EXPECT_NE(recent.find("{\"name\":\"\\ubc15\\ucca0\\uc218\",\"games\":0"), std::string::npos);
    EXPECT_NE(recent.find("\"period\":{\"from\":\"2026-12-01\",\"to\":null"), std::string::npos);

    const std::string unnamed = player_report_json(book(), std::nullopt, NOW);
    EXPECT_NE(unnamed.find("\"sections\":[{\"name\":\"\\uc774\\ub984 \\uc5c6\\uc774\","
                           "\"player\":false"),
              std::string::npos);
}

}  // namespace
}  // namespace tirrow
