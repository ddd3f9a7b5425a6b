// The report over a folder tree: a centre's devices each keep their own
// folder inside one synced folder, and one report reads them all. The suite
// links the report library alone.
//
// [SECTION] PLAYERS ACROSS DEVICES
// [SECTION] WHERE A FILE BELONGS
// [SECTION] THE FILES READ
// [SECTION] THE WRITTEN REPORT
#include "record_names.hpp"
#include "report.hpp"
#include "report_answers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "support/temp_files.hpp"
#include "unicode_text.hpp"
#include "utf8_path.hpp"

namespace fs = std::filesystem;

namespace tirrow {
namespace {

constexpr std::string_view SESSIONS = "velno_45_visual_discrimination_sessions.csv";
constexpr std::string_view HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
    "correct_actions,wrong_actions,hints_used,restarts,score\r\n";
const LocalDateTime MADE_AT{2026, 12, 14, 18, 0, 0, 0};

// A row of a game started on a day of December at 9:00, lasting `minutes`.
std::string row(int day, const char* status, int minutes, int correct, int wrong) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "velno_45_visual_discrimination,%s,2026-12-%02dT09:00:00,2026-12-%02dT09:%02d:00,"
                  "%d,ko,0,%d,%d,0,0,%d\r\n",
                  status, day, day, minutes, minutes * 60, correct, wrong, correct);
    return text;
}

// A scratch folder written by paths inside it.
struct TempTree : TempDir {
    void write(const fs::path& relative, const std::string& text) const {
        write_bytes(path / relative, text);
    }
};

// Two tablets in one synced folder, three players:
//   김영희 on both tablets: days 1 and 2 in 태블릿1's file, whose conflict copy
//     holds them again with day 3; day 4 on 태블릿2, whose file was also dropped
//     beside it as the web page's download (the same bytes)
//   박철수 on 태블릿1: day 5;  이민호 on 태블릿2: days 6 and 7
//   태블릿1 without a name: day 8
// Files that hold no games of the game (players.tsv, another program's CSV, an
// open-game record, a hidden folder) are not read.
void make_centre(const TempTree& tree) {
    const std::string h(HEADER);
    const std::string sessions(SESSIONS);
    const fs::path one = fs::path("센터") / "태블릿1" / "session_logs";
    const fs::path two = fs::path("센터") / "태블릿2" / "session_logs";
    tree.write(one / "김영희" / sessions,
               h + row(1, "stopped", 5, 8, 4) + row(2, "completed", 20, 90, 10));
    tree.write(one / "김영희" /
                   "velno_45_visual_discrimination_sessions.sync-conflict-20261214-093000-ABCD.csv",
               h + row(1, "stopped", 5, 8, 4) + row(2, "completed", 20, 90, 10) +
                   row(3, "stopped", 2, 3, 1));
    tree.write(one / "박철수" / sessions, h + row(5, "completed", 15, 95, 5));
    tree.write(one / sessions, h + row(8, "stopped", 1, 1, 1));
    tree.write(one / "players.tsv", "tirrow players 1\r\n");
    tree.write(one / ".cache" / "김영희" / sessions, h + row(9, "stopped", 1, 1, 1));
    tree.write(two / "김영희" / sessions, h + row(4, "stopped", 10, 40, 10));
    tree.write(fs::path("센터") / "태블릿2" / "김영희_기록.csv", h + row(4, "stopped", 10, 40, 10));
    tree.write(two / "이민호" / sessions,
               h + row(6, "stopped", 3, 10, 5) + row(7, "stopped", 4, 20, 0));
    tree.write(two / "이민호" / ".velno_45_visual_discrimination.open-1-1.game",
               h + row(10, "stopped", 1, 1, 1));
    tree.write(fs::path("센터") / "다른 프로그램.csv", h + row(11, "stopped", 1, 1, 1));
}

// ---------------------------------------------------------------------------
// [SECTION] PLAYERS ACROSS DEVICES
// ---------------------------------------------------------------------------

TEST(ReportTree, EachPlayersGamesAcrossDevicesCountedOnce) {
    const TempTree tree;
    make_centre(tree);
    const TreeReport report = tree_report({tree.path / "센터"}, SESSIONS, MADE_AT);

    struct Expected {
        std::string name;
        bool player;
        std::size_t games, completed, devices, files;
        long long seconds;
        int first_day, last_day;
    };
    const Expected expected[] = {
        // The players, the last to play first; then the games without a name.
        {"이민호", true, 2, 0, 1, 1, (3 + 4) * 60, 6, 7},
        {"박철수", true, 1, 1, 1, 1, 15 * 60, 5, 5},
        {"김영희", true, 4, 1, 2, 4, (5 + 20 + 2 + 10) * 60, 1, 4},
        {"이름 없이 (태블릿1)", false, 1, 0, 1, 1, 60, 8, 8},
    };
    ASSERT_EQ(report.sections.size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        const Expected& e = expected[k];
        const ReportSection& s = report.sections[k];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(s.name, e.name);
        EXPECT_EQ(s.player, e.player);
        EXPECT_EQ(s.games, e.games);
        EXPECT_EQ(s.completed, e.completed);
        EXPECT_EQ(s.devices, e.devices);
        EXPECT_EQ(s.files, e.files);
        EXPECT_EQ(s.total_seconds, e.seconds);
        ASSERT_TRUE(s.first_day && s.last_day);
        EXPECT_EQ(s.first_day->day, e.first_day);
        EXPECT_EQ(s.last_day->day, e.last_day);
        EXPECT_EQ(s.skipped, 0u);
    }
    // Merged in the order they were played, newest first in the table.
    std::vector<int> days;
    for (const SessionRow& game : report.sections[2].newest_first)
        days.push_back(game.started_at.day);
    EXPECT_EQ(days, (std::vector<int>{4, 3, 2, 1}));

    // Every file read is listed with whose it is; repeats are said, not counted.
    std::map<std::string, FileRead> read;
    for (const FileRead& file : report.files_read) read[file.file] = file;
    EXPECT_EQ(read.size(), 8u);
    // Another program's file is named as not read; the game's own players
    // file and hidden files are passed over.
    EXPECT_EQ(read.at("센터/다른 프로그램.csv").not_read, not_read_reason::UNKNOWN_NAME);
    const auto& conflict = read.at(
        "센터/태블릿1/session_logs/김영희/"
        "velno_45_visual_discrimination_sessions.sync-conflict-20261214-093000-ABCD.csv");
    EXPECT_EQ(conflict.player, "김영희");
    EXPECT_EQ(conflict.device, "태블릿1");
    EXPECT_EQ(conflict.games, 3u);
    EXPECT_EQ(conflict.repeated, 2u);
    const auto& download = read.at("센터/태블릿2/김영희_기록.csv");
    EXPECT_EQ(download.player, "김영희");
    EXPECT_EQ(download.device, "태블릿2");
    EXPECT_EQ(download.games + download.repeated, 2u);  // one of the two files is the repeat
}

// A device that crashed while a player was renamed, and was not started
// since, holds the player's folder under a hidden name on its way to the new
// one: the games are still the player's, under that name.
TEST(ReportTree, AFolderLeftHalfRenamedIsStillThePlayers) {
    const TempTree tree;
    const std::string h(HEADER);
    const std::string sessions(SESSIONS);
    tree.write(fs::path("태블릿1") / "session_logs" / ".renaming-Park" / sessions,
               h + row(1, "stopped", 5, 8, 4));
    tree.write(fs::path("태블릿2") / "session_logs" / "park" / sessions,
               h + row(2, "completed", 20, 90, 10));
    const TreeReport report = tree_report({tree.path}, SESSIONS, MADE_AT);
    ASSERT_EQ(report.sections.size(), 1u);
    EXPECT_TRUE(report.sections[0].player);
    EXPECT_EQ(report.sections[0].games, 2u);
    EXPECT_EQ(report.sections[0].devices, 2u);
    ASSERT_EQ(report.files_read.size(), 2u);
    for (const FileRead& file : report.files_read) EXPECT_EQ(file.player, "park") << file.file;
    EXPECT_EQ(tie_tree_file(tree.path / "태블릿1" / "session_logs" / ".renaming-Park" / sessions,
                            SESSIONS)
                  .player,
              "Park");
}

TEST(ReportTree, APeriodHoldsEachPlayersGamesOfItsDaysAndTheFilesAllTheirs) {
    const TempTree tree;
    make_centre(tree);
    ReportPeriod period;
    period.from = LocalDateTime{2026, 12, 2, 0, 0, 0, 0};
    period.to = LocalDateTime{2026, 12, 6, 0, 0, 0, 0};
    const TreeReport report = tree_report({tree.path / "센터"}, SESSIONS, MADE_AT, period);
    std::map<std::string, std::vector<int>> days;
    for (const ReportSection& section : report.sections) {
        for (const SessionRow& game : section.newest_first)
            days[section.name].push_back(game.started_at.day);
        if (section.newest_first.empty()) days[section.name];
    }
    // 이민호 played on the 6th and the 7th; the games without a name, on the 8th.
    EXPECT_EQ(days, (std::map<std::string, std::vector<int>>{
                        {"김영희", {4, 3, 2}}, {"박철수", {5}}, {"이민호", {6}}}));
    std::size_t games_read = 0;
    for (const FileRead& file : report.files_read) games_read += file.games;
    EXPECT_EQ(games_read, 11u);  // every row of the seven files, as without a period
}

TEST(ReportTree, AFolderReadTwiceOrBesideItsOwnFilesIsReadOnce) {
    const TempTree tree;
    make_centre(tree);
    const fs::path centre = tree.path / "센터";
    const fs::path lee = centre / "태블릿2" / "session_logs" / "이민호" / std::string(SESSIONS);
    const TreeReport report = tree_report({centre, centre / "태블릿2", lee}, SESSIONS, MADE_AT);
    EXPECT_EQ(report.files_read.size(), 8u);
    std::size_t games = 0;
    for (const ReportSection& section : report.sections) games += section.games;
    EXPECT_EQ(games, 8u);
}

TEST(ReportTree, RowsThatDifferInAnyCountAreTwoGames) {
    // The same start and status, one pick apart: two games, not a repeat.
    const TempTree tree;
    const std::string h(HEADER);
    tree.write(fs::path("a") / "session_logs" / "김영희" / std::string(SESSIONS),
               h + row(1, "stopped", 5, 8, 4));
    tree.write(fs::path("b") / "session_logs" / "김영희" / std::string(SESSIONS),
               h + row(1, "stopped", 5, 8, 5) + "\r\n" + row(1, "stopped", 5, 8, 4));
    const TreeReport report = tree_report({tree.path}, SESSIONS, MADE_AT);
    ASSERT_EQ(report.sections.size(), 1u);
    EXPECT_EQ(report.sections[0].games, 2u);
    EXPECT_EQ(report.sections[0].devices, 2u);
}

TEST(ReportTree, ANameSpelledTwoWaysAcrossDevicesIsOnePerson) {
    // "Kim Y" and "kim y" are one person, as the game takes them; so are
    // "봄꽃" and the same with a joiner that draws nothing. A Mac keeps
    // "김영희" as its jamo, which NFC composes again: the same spelling.
    const TempTree tree;
    const std::string h(HEADER);
    const std::string decomposed = "\u1100\u1175\u11B7\u110B\u1167\u11BC\u1112\u1174";
    tree.write(fs::path("a") / "session_logs" / "Kim Y" / std::string(SESSIONS),
               h + row(1, "stopped", 5, 8, 4));
    tree.write(fs::path("b") / "session_logs" / "kim y" / std::string(SESSIONS),
               h + row(2, "stopped", 5, 8, 4));
    tree.write(fs::path("b") / "session_logs" / "Kim" / std::string(SESSIONS),
               h + row(3, "stopped", 5, 8, 4));
    tree.write(fs::path("a") / "session_logs" / "김영희" / std::string(SESSIONS),
               h + row(4, "stopped", 5, 8, 4));
    tree.write(fs::path("mac") / "session_logs" / decomposed / std::string(SESSIONS),
               h + row(5, "stopped", 5, 8, 4));
    tree.write(fs::path("c") / "session_logs" / "봄꽃" / std::string(SESSIONS),
               h + row(7, "stopped", 5, 8, 4));
    tree.write(fs::path("d") / "session_logs" / "봄\u200D꽃" / std::string(SESSIONS),
               h + row(6, "stopped", 5, 8, 4));
    const TreeReport report = tree_report({tree.path}, SESSIONS, MADE_AT);

    struct Expected {
        std::string name;  // as the folder of the latest game spells it
        std::size_t games, devices;
        std::vector<std::string> joined;  // the ends of the folders' paths
    };
    const Expected expected[] = {
        {"봄꽃", 2, 2, {"c/session_logs/봄꽃", "d/session_logs/봄[U+200D]꽃"}},
        {"김영희", 2, 2, {}},
        {"Kim", 1, 1, {}},
        {"kim y", 2, 2, {"a/session_logs/Kim Y", "b/session_logs/kim y"}},
    };
    ASSERT_EQ(report.sections.size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        const Expected& e = expected[k];
        const ReportSection& s = report.sections[k];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(s.name, e.name);
        EXPECT_EQ(s.games, e.games);
        EXPECT_EQ(s.devices, e.devices);
        ASSERT_EQ(s.joined.size(), e.joined.size());
        for (std::size_t j = 0; j < e.joined.size(); ++j) {
            std::string place = s.joined[j];
            std::replace(place.begin(), place.end(), '\\', '/');  // as Windows shows a path
            EXPECT_TRUE(place.ends_with(e.joined[j])) << place;
        }
    }
    // Every file read is given to the section by its final name.
    for (const FileRead& read : report.files_read)
        EXPECT_TRUE(read.player == "봄꽃" || read.player == "김영희" || read.player == "Kim" ||
                    read.player == "kim y")
            << read.player;
}

// ---------------------------------------------------------------------------
// [SECTION] WHERE A FILE BELONGS
// ---------------------------------------------------------------------------

TEST(ReportTree, AFilesPathTiesItToAPlayerAndADevice) {
    const std::string sessions(SESSIONS);
    struct Case {
        fs::path file;
        bool read_in_a_tree;
        std::string player;  // empty: no one's
        fs::path device;
    };
    const Case cases[] = {
        {fs::path("/c/태블릿1/session_logs") / sessions, true, "이름 없이", "/c/태블릿1"},
        {fs::path("/c/태블릿1/session_logs/김영희") / sessions, true, "김영희", "/c/태블릿1"},
        {"/c/태블릿1/session_logs/김영희/velno_45_visual_discrimination_sessions.sync-conflict-"
         "20261214-093000-ABCD.csv",
         true, "김영희", "/c/태블릿1"},
        {"/c/PC/session_logs/박철수/velno_45_visual_discrimination_sessions (PC's conflicted copy "
         "2026-12-14).csv",
         true, "박철수", "/c/PC"},
        // A sessions file with no session_logs above it: the games without a name of its folder.
        {fs::path("/c/옛날 것") / sessions, true, "이름 없이", "/c/옛날 것"},
        {"/c/내려받기/김영희_기록.csv", true, "김영희", "/c/내려받기"},
        {"/c/내려받기/김영희_기록 (1).csv", true, "김영희", "/c/내려받기"},
        {"/c/내려받기/_기록.csv", false, "", "/c/내려받기"},
        // Named for the player and the device: the device is a place of its own in the folder.
        {"/c/올린 것/김영희_A7K3_기록.csv", true, "김영희", "/c/올린 것/A7K3"},
        {"/c/올린 것/김영희_A7K3_기록 (1).csv", true, "김영희", "/c/올린 것/A7K3"},
        {"/c/올린 것/김영희_A7K3_기록-2.csv", true, "김영희", "/c/올린 것/A7K3"},
        {"/c/올린 것/김영희_A7K3_기록 (conflicted copy 2026-12-14).csv", true, "김영희",
         "/c/올린 것/A7K3"},
        {"/c/올린 것/김영희_A7K3_기록.sync-conflict-20261214-093000-ABCD.csv", true, "김영희",
         "/c/올린 것/A7K3"},
        {"/c/올린 것/김영희_거실 태블릿.2_기록.csv", true, "김영희", "/c/올린 것/거실 태블릿.2"},
        // A player's name may hold "_"; a device's never does.
        {"/c/올린 것/홍_길동_A7K3_기록.csv", true, "홍_길동", "/c/올린 것/A7K3"},
        {"/c/올린 것/이름 없이_A7K3_기록.csv", true, "이름 없이", "/c/올린 것/A7K3"},
        {"/c/올린 것/_A7K3_기록.csv", false, "", "/c/올린 것"},
        {"/c/올린 것/김영희__기록.csv", false, "", "/c/올린 것"},
        // Named the old way, such a name cannot be told from a device's file.
        {"/c/내려받기/홍_길동_기록.csv", true, "홍", "/c/내려받기/길동"},
        {"/c/kim.csv", false, "", "/c"},
        {"/c/session_logs/players.tsv", false, "", "/c/session_logs"},
        {"/c/velno_45_visual_discrimination_sessions.csv.bak", false, "", "/c"},
        {"/c/other_game_sessions.csv", false, "", "/c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        EXPECT_EQ(is_tree_sessions_file(c.file, SESSIONS), c.read_in_a_tree);
        const TreeTie tie = tie_tree_file(c.file, SESSIONS);
        EXPECT_EQ(tie.player, c.player);
        EXPECT_EQ(tie.device, c.device);
    }
}

TEST(ReportTree, FilesUploadedFromTabletsCountEachGameOnce) {
    // One folder that two tablets' cloud apps upload into: every download
    // holds the player's whole record, so a later one repeats the earlier
    // games, and the browser names a second download "... (1)". A tablet's
    // file from before it had a name repeats a game too.
    const TempTree tree;
    const std::string h(HEADER);
    const fs::path up = "올린 기록";
    tree.write(up / "김영희_A7K3_기록.csv",
               h + row(1, "stopped", 5, 8, 4) + row(2, "completed", 20, 90, 10));
    tree.write(up / "김영희_A7K3_기록 (1).csv", h + row(1, "stopped", 5, 8, 4) +
                                                    row(2, "completed", 20, 90, 10) +
                                                    row(3, "stopped", 2, 3, 1));
    tree.write(up / "김영희_기록.csv", h + row(1, "stopped", 5, 8, 4));
    tree.write(up / "김영희_M4XR_기록.csv", h + row(4, "stopped", 10, 40, 10));
    tree.write(up / "홍_길동_A7K3_기록.csv", h + row(5, "completed", 15, 95, 5));
    tree.write(up / "이름 없이_A7K3_기록.csv", h + row(6, "stopped", 1, 1, 1));
    tree.write(up / "이름 없이_M4XR_기록.csv", h + row(7, "stopped", 1, 1, 1));
    const TreeReport report = tree_report({tree.path / up}, SESSIONS, MADE_AT);

    struct Expected {
        std::string name;
        bool player;
        std::size_t games, devices, files;
    };
    const Expected expected[] = {
        {"홍_길동", true, 1, 1, 1},
        // A7K3, M4XR, and the folder itself for the file that names no device.
        {"김영희", true, 4, 3, 4},
        {"이름 없이 (A7K3)", false, 1, 1, 1},
        {"이름 없이 (M4XR)", false, 1, 1, 1},
    };
    ASSERT_EQ(report.sections.size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        const Expected& e = expected[k];
        const ReportSection& s = report.sections[k];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(s.name, e.name);
        EXPECT_EQ(s.player, e.player);
        EXPECT_EQ(s.games, e.games);
        EXPECT_EQ(s.devices, e.devices);
        EXPECT_EQ(s.files, e.files);
    }
    std::vector<int> days;
    for (const SessionRow& game : report.sections[1].newest_first)
        days.push_back(game.started_at.day);
    EXPECT_EQ(days, (std::vector<int>{4, 3, 2, 1}));

    std::map<std::string, FileRead> read;
    for (const FileRead& file : report.files_read)
        read[utf8_text(utf8_path(file.file).filename())] = file;
    ASSERT_EQ(read.size(), 7u);
    std::size_t repeated = 0;
    for (const char* name :
         {"김영희_A7K3_기록.csv", "김영희_A7K3_기록 (1).csv", "김영희_기록.csv"}) {
        SCOPED_TRACE(name);
        const FileRead& file = read.at(name);
        EXPECT_EQ(file.player, "김영희");
        repeated += file.repeated;
    }
    EXPECT_EQ(repeated, 3u);  // days 1 and 2 again, and day 1 once more
    EXPECT_EQ(read.at("김영희_A7K3_기록 (1).csv").device, "A7K3");
    EXPECT_EQ(read.at("김영희_M4XR_기록.csv").device, "M4XR");
    EXPECT_EQ(read.at("김영희_기록.csv").device, "올린 기록");
}

// A name as a Mac keeps it on disk: decomposed.
std::string decomposed(std::string_view text) { return encode_utf8(nfd(decode_utf8(text))); }

TEST(ReportTree, NamesReadAlikeComposedOrDecomposedWhateverThePlayerAndDeviceAreCalled) {
    enum class Kind { sessions, answers, neither };
    struct Case {
        std::string name;
        Kind kind;
        std::string player;  // empty: no one's
        std::string device;  // inside the file's folder; empty: the folder itself
        std::string answers_beside = {};
    };
    const Case cases[] = {
        {"김영희_A7K3_기록.csv", Kind::sessions, "김영희", "A7K3", "김영희_A7K3_답변.csv"},
        {"김영희_A7K3_답변.csv", Kind::answers, "김영희", "A7K3"},
        // A device's name may begin with the words that end a file's.
        {"김영희_기록실_답변.csv", Kind::answers, "김영희", "기록실"},
        {"김영희_기록실_기록.csv", Kind::sessions, "김영희", "기록실", "김영희_기록실_답변.csv"},
        {"김영희_답변기_기록.csv", Kind::sessions, "김영희", "답변기"},
        {"김영희_기록_기록.csv", Kind::sessions, "김영희", "기록"},
        // And a player's may hold "_기록".
        {"홍_기록_A7K3_답변.csv", Kind::answers, "홍_기록", "A7K3"},
        {"홍_기록_A7K3_기록 (1).csv", Kind::sessions, "홍_기록", "A7K3",
         "홍_기록_A7K3_답변 (1).csv"},
        {"김영희_A7K3_답변 (김_기록's conflicted copy).csv", Kind::answers, "김영희", "A7K3"},
        {"김영희_A7K3_기록(2).csv", Kind::sessions, "김영희", "A7K3"},
        {"김영희_A7K3_기록2.csv", Kind::sessions, "김영희", "A7K3"},
        {"김영희_A7K3_기록실.csv", Kind::neither, "", ""},
        {"김영희_A7K3_답변서.csv", Kind::neither, "", ""},
        {"velno_45_visual_discrimination_sessions_김_기록.csv", Kind::sessions,
         "velno_45_visual_discrimination_sessions", "김"},
    };
    const fs::path folder = "올린 기록";
    for (const Case& c : cases) {
        for (const std::string& name : {c.name, decomposed(c.name)}) {
            SCOPED_TRACE(name == c.name ? c.name : c.name + " (decomposed)");
            const fs::path file = folder / utf8_path(name);
            EXPECT_EQ(is_tree_sessions_file(file, SESSIONS), c.kind == Kind::sessions);
            EXPECT_EQ(is_tree_answers_file(file, SESSIONS), c.kind == Kind::answers);
            const TreeTie tie = tie_tree_file(file, SESSIONS);
            EXPECT_EQ(tie.player, c.player);
            EXPECT_EQ(tie.device, c.device.empty() ? folder : folder / utf8_path(c.device));
            // The answers file beside is sought as the disk spells the name.
            if (!c.answers_beside.empty()) {
                EXPECT_EQ(
                    answers_file_beside(file).filename(),
                    utf8_path(name == c.name ? c.answers_beside : decomposed(c.answers_beside)));
            }
        }
    }
    // A player's folder named on a Mac is the player's as typed anywhere.
    const TreeTie own = tie_tree_file(
        fs::path("맥") / "session_logs" / utf8_path(decomposed("김영희")) / std::string(SESSIONS),
        SESSIONS);
    EXPECT_EQ(own.player, "김영희");
}

// The lines of tests/fixtures/device_names.tsv: whether each typed name is
// taken, and the name as typed ("\uXXXX" read as that character).
std::vector<std::pair<bool, std::string>> device_names_table() {
    std::ifstream in(fs::path(TIRROW_SOURCE_DIR) / "tests" / "fixtures" / "device_names.tsv");
    std::vector<std::pair<bool, std::string>> table;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        std::string typed;
        for (std::size_t k = tab + 1; k < line.size(); ++k) {
            if (line.compare(k, 2, "\\u") == 0 && k + 6 <= line.size()) {
                typed += encode_utf8(std::u32string(
                    1, static_cast<char32_t>(std::stoul(line.substr(k + 2, 4), nullptr, 16))));
                k += 5;
            } else {
                typed += line[k];
            }
        }
        table.emplace_back(line.substr(0, tab) == "yes", typed);
    }
    return table;
}

TEST(ReportTree, ADevicesNameIsTakenAsThePageTakesItAndReadsBackFromEveryFile) {
    const auto table = device_names_table();
    ASSERT_GT(table.size(), 20u);
    for (const auto& [accepted, typed] : table) {
        SCOPED_TRACE(typed);
        const std::string device = tidy_device_name(typed);
        EXPECT_EQ(!device_name_problem(device), accepted);
        if (!accepted) continue;
        for (const RecordKind kind : {RecordKind::sessions, RecordKind::answers}) {
            const RecordName read =
                read_record_name(handed_over_name("홍_기록", device, kind), SESSIONS);
            EXPECT_EQ(read.kind, kind);
            EXPECT_EQ(read.player, "홍_기록");
            EXPECT_EQ(read.device, device);
        }
    }
}

TEST(ReportTree, HandedOverFilesOnceMisreadAreEachTheirPlayersWithTheirTimes) {
    // A Mac's zip of the upload folder (names decomposed), a tablet named
    // 기록실, and a player named 홍_기록, each with their answers beside.
    const TempTree tree;
    const std::string h(HEADER);
    const auto timed = [](int day) {
        std::string rows =
            "started_at,level,question,change,picture,cells,odd_cell,picked_cell,correct,"
            "answer_ms,input\r\n";
        char start[32];
        std::snprintf(start, sizeof start, "2026-12-%02dT09:00:00", day);
        for (int q = 1; q <= 3; ++q)
            rows += std::string(start) + ",1," + std::to_string(q) +
                    ",mirrored,주전자,4,1,1,1,1500,touch\r\n";
        return rows;
    };
    const fs::path up = "올린 기록";
    tree.write(up / utf8_path(decomposed("김영희_A7K3_기록.csv")), h + row(1, "stopped", 5, 3, 0));
    tree.write(up / utf8_path(decomposed("김영희_A7K3_답변.csv")), timed(1));
    tree.write(up / "김영희_기록실_기록.csv", h + row(2, "stopped", 5, 3, 0));
    tree.write(up / "김영희_기록실_답변.csv", timed(2));
    tree.write(up / "홍_기록_A7K3_기록.csv", h + row(3, "stopped", 5, 3, 0));
    tree.write(up / "홍_기록_A7K3_답변.csv", timed(3));
    const TreeReport report = tree_report({tree.path / up}, SESSIONS, MADE_AT);

    ASSERT_EQ(report.sections.size(), 2u);
    EXPECT_EQ(report.sections[0].name, "홍_기록");
    EXPECT_EQ(report.sections[1].name, "김영희");
    EXPECT_EQ(report.sections[1].devices, 2u);
    for (const ReportSection& section : report.sections) {
        SCOPED_TRACE(section.name);
        EXPECT_EQ(section.timed_games, section.games);
        EXPECT_EQ(section.skipped, 0u);
    }
    std::vector<std::string> read;
    for (const FileRead& file : report.files_read) {
        if (file.games > 0) read.push_back(to_nfc(utf8_text(utf8_path(file.file).filename())));
    }
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, (std::vector<std::string>{"김영희_A7K3_기록.csv", "김영희_기록실_기록.csv",
                                              "홍_기록_A7K3_기록.csv"}));
}

// ---------------------------------------------------------------------------
// [SECTION] THE FILES READ
// ---------------------------------------------------------------------------

TEST(ReportTree, EveryFileFoundIsListedAsReadOrWithWhyNot) {
    const TempTree tree;
    const std::string h(HEADER);
    const std::string answers_header =
        "started_at,level,question,change,picture,cells,odd_cell,picked_cell,correct,answer_ms,"
        "input\r\n";
    const std::string pick = "2026-12-01T09:00:00,1,1,mirrored,주전자,4,1,1,1,1500,touch\r\n";
    const fs::path up = "올린 기록";
    tree.write(up / "김영희_A7K3_기록.csv", h + row(1, "stopped", 5, 3, 0));
    // Lines 3 and 5 cannot be read.
    tree.write(up / "김영희_A7K3_답변.csv",
               answers_header + pick +
                   "2026-12-01T09:00:00,1,2,mirrored,주전자,4,1,1,네,1500,touch\r\n" + pick +
                   "어제,1,3,mirrored,주전자,4,1,1,1,1500,touch\r\n");
    tree.write(up / "김영희 기록.csv", h + row(2, "stopped", 5, 3, 0));  // renamed by hand
    tree.write(up / "사진.jpg", "\xFF\xD8\xFF");
    tree.write(up / "박철수_M4XR_답변.csv", answers_header + pick);  // its games never came
    // A spreadsheet's own file saved under a records name.
    tree.write(up / "이순자_B2_기록.csv", std::string("PK\x03\x04\0\0", 6));
    tree.write(up / "이순자_B2_답변.csv", std::string("PK\x03\x04\0\0", 6));
    fs::create_symlink(tree.path / "없는 곳.csv", tree.path / up / "최민수_C3_답변.csv");
    fs::create_symlink(tree.path / "없는 곳.csv", tree.path / up / "최민수_C3_기록.csv");
    tree.write(up / "players.tsv", "tirrow players 1\r\n");
    tree.write(up / "report.html", "<!doctype html>");
    tree.write(up / ".숨은 것.csv", h);
    const TreeReport report = tree_report({tree.path / up}, SESSIONS, MADE_AT);

    struct Expected {
        std::string_view not_read;  // empty: read
        std::size_t skipped = 0;
        std::vector<std::size_t> lines = {};
    };
    const std::map<std::string, Expected> expected = {
        {"김영희_A7K3_기록.csv", {}},
        {"김영희_A7K3_답변.csv", {{}, 2, {3, 5}}},
        {"김영희 기록.csv", {not_read_reason::UNKNOWN_NAME}},
        {"사진.jpg", {not_read_reason::UNKNOWN_NAME}},
        {"박철수_M4XR_답변.csv", {not_read_reason::NO_GAMES_FILE}},
        {"이순자_B2_기록.csv", {not_read_reason::NOT_RECORDS}},
        {"이순자_B2_답변.csv", {not_read_reason::NOT_RECORDS}},
        {"최민수_C3_기록.csv", {}},  // unreadable, as the list has always said
        {"최민수_C3_답변.csv", {not_read_reason::UNREADABLE}},
    };
    std::map<std::string, FileRead> listed;
    for (const FileRead& file : report.files_read)
        listed[utf8_text(utf8_path(file.file).filename())] = file;
    EXPECT_EQ(listed.size(), expected.size());
    for (const auto& [name, e] : expected) {
        SCOPED_TRACE(name);
        ASSERT_EQ(listed.count(name), 1u);
        const FileRead& file = listed.at(name);
        EXPECT_EQ(file.not_read, e.not_read);
        EXPECT_EQ(file.skipped, e.skipped);
        std::vector<std::size_t> lines;
        for (const SkippedLine& line : file.skipped_lines) lines.push_back(line.line);
        EXPECT_EQ(lines, e.lines);
    }
    EXPECT_TRUE(listed.at("최민수_C3_기록.csv").unreadable);
    EXPECT_EQ(listed.at("김영희_A7K3_답변.csv").player, "김영희");
    EXPECT_TRUE(listed.at("김영희_A7K3_답변.csv").answers);
}

// ---------------------------------------------------------------------------
// [SECTION] THE WRITTEN REPORT
// ---------------------------------------------------------------------------

TEST(ReportTree, TheWrittenReportSaysWhereEachPlayersGamesCameFrom) {
    const TempTree tree;
    make_centre(tree);
    write_report_assets(tree.path / "assets");
    std::ofstream(tree.path / "kim.csv", std::ios::binary) << HEADER << row(12, "stopped", 1, 2, 3);

    ReportRequest request;
    // A folder and a file mixed.
    request.read = FolderTree{{tree.path / "센터", tree.path / "kim.csv"}, std::string(SESSIONS)};
    request.assets_dir = tree.path / "assets";
    const fs::path written = write_report(request, MADE_AT);

    EXPECT_EQ(written, tree.path / "센터" / "report.html");
    const std::string text = read_bytes(written);
    // The overview's row of 김영희: 2 devices, 4 files.
    EXPECT_NE(text.find("\"name\":\"김영희\",\"games\":4"), std::string::npos);
    EXPECT_NE(text.find("\"devices\":2,\"files\":4}"), std::string::npos);
    // A file tied to no player is a section of its own, and listed among the files read.
    EXPECT_NE(text.find("\"name\":\"kim.csv\""), std::string::npos);
    EXPECT_NE(text.find("\"filesRead\":["), std::string::npos);
    EXPECT_NE(text.find("kim.csv\",\"player\":\"kim.csv\""), std::string::npos);
}

TEST(ReportTree, OnePersonsReportAcrossDevicesKeepsTheReportOfEveryone) {
    const TempTree tree;
    make_centre(tree);
    write_report_assets(tree.path / "assets");
    ReportRequest request;
    request.read = FolderTree{{tree.path / "센터"}, std::string(SESSIONS)};
    request.assets_dir = tree.path / "assets";
    const fs::path everyone = write_report(request, MADE_AT);
    ASSERT_NE(read_bytes(everyone).find("\"overview\":[{"), std::string::npos);
    ASSERT_NE(read_bytes(everyone).find("이민호"), std::string::npos);

    struct Case {
        const char* typed;
        const char* written;  // nothing: no such player
    };
    const Case cases[] = {
        {"김영희", "report-김영희.html"},
        {" \u1100\u1175\u11B7\u110B\u1167\u11BC\u1112\u1174 ", "report-김영희.html"},
        {"박철수", "report-박철수.html"},
        {"김철수", nullptr},
        {"이름 없이", nullptr},  // the games without a name are no one person's
        {"../../escape", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::get<FolderTree>(request.read).player = c.typed;
        if (!c.written) {
            EXPECT_THROW(write_report(request, MADE_AT), std::runtime_error);
            continue;
        }
        const fs::path written = write_report(request, MADE_AT);
        EXPECT_EQ(written, tree.path / "센터" / c.written);
        // One section, no overview, and only that person's files listed.
        const std::string html = read_bytes(written);
        EXPECT_EQ(html.find("\"overview\":[{"), std::string::npos);
        EXPECT_EQ(html.find("이민호"), std::string::npos);
        EXPECT_NE(html.find("session_logs/"), std::string::npos);
    }
    EXPECT_TRUE(fs::exists(everyone));
    EXPECT_EQ(everyone, tree.path / "센터" / "report.html");
}

}  // namespace
}  // namespace tirrow
