// What the game does when its sessions file cannot be written: it says so on
// standard error, plays on, keeps the row and writes it at the next chance.
//
// [SECTION] A FOLDER OR FILE THAT CANNOT BE WRITTEN
// [SECTION] KILLED AND STARTED AGAIN
// [SECTION] HOW THE PROGRAM ENDS
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <numeric>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "program.hpp"
#include "support/game_fixture.hpp"
#ifndef _WIN32
#include "support/unprivileged.hpp"
#endif

using namespace tirrow;
using tirrow::testing::GameTest;
using tirrow::testing::session_rows;

namespace {

void play_one_pick_and_leave(Game& game) {
    game.apply(PlayerCommand::Kind::start_game);
    game.apply({PlayerCommand::Kind::pick, game.levels().get_current_trial()->odd_index});
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&escape);
    game.frame();
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] A FOLDER OR FILE THAT CANNOT BE WRITTEN
// ---------------------------------------------------------------------------

TEST_F(GameTest, AFolderThatCannotBeMadeIsReportedAndTheRowKept) {
    // A plain file stands where the sessions folder should be.
    std::filesystem::remove_all(log_dir);
    std::ofstream(log_dir) << "in the way";
    game = make_game({1440, 900});

    ::testing::internal::CaptureStderr();
    play_one_pick_and_leave(*game);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(game->state(), GameState::menu);
    ASSERT_EQ(game->unsaved_rows().size(), 1u);
    // One line per failure (opening and closing), naming the file or folder and why.
    EXPECT_NE(said.find(log_dir.string()), std::string::npos) << said;
    EXPECT_EQ(said.back(), '\n');

    // The game plays on; once the way is clear the next close writes both rows.
    ::testing::internal::CaptureStderr();
    play_one_pick_and_leave(*game);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(game->unsaved_rows().size(), 2u);
    std::filesystem::remove(log_dir);
    game->apply(PlayerCommand::Kind::start_game);
    game->stop_game();
    EXPECT_TRUE(game->unsaved_rows().empty());
    const auto rows = session_rows(sessions_file());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][7], "1");  // the kept rows still carry their counts
    EXPECT_EQ(rows[1][7], "1");
    EXPECT_EQ(rows[2][7], "0");
}

TEST_F(GameTest, ADirectoryWhereTheFileShouldBeIsReportedAndTheRowKept) {
    std::filesystem::create_directories(sessions_file());
    ::testing::internal::CaptureStderr();
    play_one_pick_and_leave(*game);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(sessions_file().string()), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    EXPECT_EQ(game->unsaved_rows().size(), 1u);

    // Shutdown is the last chance: the kept row goes out with the shutdown's close.
    std::filesystem::remove(sessions_file());
    game->stop_game();
    game->flush_unsaved_rows();
    const auto rows = session_rows(sessions_file());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "stopped");
}

TEST_F(GameTest, ARowKeptAfterAFailedWriteIsWrittenWhenTheWindowCloses) {
    std::filesystem::create_directories(sessions_file());
    ::testing::internal::CaptureStderr();
    play_one_pick_and_leave(*game);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(game->unsaved_rows().size(), 1u);

    // The way clears on the menu, with no game open; the window is closed.
    std::filesystem::remove(sessions_file());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(game->frame());
    EXPECT_TRUE(game->unsaved_rows().empty());
    const auto rows = session_rows(sessions_file());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][7], "1");
}

TEST_F(GameTest, ARowStillUnwrittenWhenTheProgramEndsIsWrittenAtTheNextStart) {
    // Until the program ends the sessions file cannot be written; the game's
    // record can, and keeps the finished game with its final status.
    const auto file = sessions_file();
    std::filesystem::create_directories(file);
    ::testing::internal::CaptureStderr();
    play_one_pick_and_leave(*game);
    game.reset();
    ::testing::internal::GetCapturedStderr();

    std::filesystem::remove(file);
    game = make_game({1440, 900});
    const auto rows = session_rows(sessions_file());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "stopped");
    EXPECT_EQ(rows[0][7], "1");
    game.reset();
    game = make_game({1440, 900});
    EXPECT_EQ(session_rows(sessions_file()).size(), 1u) << "written once";
}

#ifndef _WIN32
using tirrow::testing::run_without_root;

TEST_F(GameTest, AReadOnlySessionsFolderIsReportedAndPlayGoesOn) {
    // The game is made inside the unprivileged process.
    game.reset();
    SDL_Quit();
    const std::string header =
        "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
        "correct_actions,wrong_actions,hints_used,restarts,score\r\n";
    struct Case {
        const char* name;
        std::filesystem::path sessions_folder;  // the folder the game is given
        bool file_exists_writable;              // a sessions file the game may append to
        std::size_t rows_kept;                  // after two games
    };
    const Case cases[] = {
        {"the folder is read-only", log_dir, false, 2},
        {"only the file may be written", log_dir, true, 0},
        {"the folder cannot be made in a read-only parent", log_dir / "session_logs", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::permissions(log_dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(log_dir);
        std::filesystem::create_directories(log_dir);
        const auto file = c.sessions_folder / "velno_45_visual_discrimination_sessions.csv";
        if (c.file_exists_writable) {
            std::ofstream(file, std::ios::binary) << header;
            std::filesystem::permissions(file, std::filesystem::perms::all &
                                                   ~std::filesystem::perms::others_exec &
                                                   ~std::filesystem::perms::group_exec &
                                                   ~std::filesystem::perms::owner_exec);
        }
        std::filesystem::permissions(
            log_dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                         std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                         std::filesystem::perms::others_read | std::filesystem::perms::others_exec);

        run_without_root([&] {
            // Honest conditions first: nothing can be made in the folder.
            EXPECT_FALSE(std::ofstream(log_dir / "probe")) << "the folder is writable after all";
            set_installed_fonts_enabled(false);
            EngineSeams seams;
            seams.random = LevelManager::Random{7};
            game =
                std::make_unique<Game>(Settings::for_screen({1440, 900}), c.sessions_folder, seams);
            ::testing::internal::CaptureStderr();
            for (int round = 0; round < 2; ++round) {
                key(SDLK_SPACE);
                step();
                pick_by_keys(odd());
                steps(FEEDBACK_DURATION);
                key(SDLK_ESCAPE);
                step();
                EXPECT_EQ(game->state(), GameState::menu);
            }
            const std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(game->unsaved_rows().size(), c.rows_kept);
            if (c.rows_kept > 0) {
                EXPECT_NE(said.find(c.sessions_folder.string()), std::string::npos) << said;
            } else {
                // The answers file cannot be made beside the sessions file:
                // said once, in one line naming it.
                EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
                EXPECT_NE(said.find("velno_45_visual_discrimination_answers.csv"),
                          std::string::npos)
                    << said;
            }
            game.reset();
            SDL_Quit();
        });

        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(log_dir),
                                std::filesystem::directory_iterator()),
                  c.file_exists_writable ? 1 : 0);
        if (c.file_exists_writable) {
            const auto rows = session_rows(file);
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[1][1], "stopped");
            EXPECT_EQ(rows[1][7], "1");
        }
    }
    std::filesystem::permissions(log_dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
}

// ---------------------------------------------------------------------------
// [SECTION] KILLED AND STARTED AGAIN
// ---------------------------------------------------------------------------

namespace {

// Runs `play` in a child process with a game of its own on the test's sessions
// folder; the child tells the test over a pipe each number it reaches and is
// killed with SIGKILL once `until` says so. Returns the last number told.
using Play = std::function<void(Game&, const std::function<void(std::int32_t)>& tell)>;

std::int32_t run_and_kill(const std::filesystem::path& log_dir, unsigned seed, const Play& play,
                          const std::function<bool(std::int32_t)>& until,
                          std::chrono::microseconds linger = {}) {
    int report[2];
    if (::pipe(report) != 0) return -1;
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        set_installed_fonts_enabled(false);
        EngineSeams seams;
        seams.random = LevelManager::Random{seed};
        Game game(Settings::for_screen({1100, 740}), log_dir, seams);
        play(game, [&](std::int32_t told) {
            if (::write(report[1], &told, sizeof told) != sizeof told) ::_exit(3);
        });
        for (;;) ::pause();
    }
    ::close(report[1]);
    std::int32_t told = 0;
    while (!until(told) && ::read(report[0], &told, sizeof told) == sizeof told) {
    }
    std::this_thread::sleep_for(linger);
    EXPECT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended by itself";
    for (std::int32_t later; ::read(report[0], &later, sizeof later) == sizeof later;) told = later;
    ::close(report[0]);
    return told;
}

// Presses a key in a game of a child process and runs one frame.
void press(Game& game, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
    game.frame();
}

// A new game, its first question picked right, its second wrong.
void play_two_picks(Game& game) {
    press(game, SDLK_SPACE);
    game.apply({PlayerCommand::Kind::pick, game.levels().get_current_trial()->odd_index});
    for (int i = 0; i < FEEDBACK_DURATION; ++i) game.frame();
    const int odd = game.levels().get_current_trial()->odd_index;
    game.apply({PlayerCommand::Kind::pick, odd == 0 ? 1 : 0});
}

// The names in the folder that start with a dot: what the logger keeps aside.
std::vector<std::string> hidden_names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) names.push_back(name);
    }
    return names;
}

}  // namespace

TEST_F(GameTest, AProgramKilledAfterTwoPicksLeavesItsStoppedRowAtTheNextStart) {
    game.reset();
    SDL_Quit();
    run_and_kill(
        log_dir, 5,
        [](Game& game, const auto& tell) {
            press(game, SDLK_SPACE);  // a new game
            game.apply({PlayerCommand::Kind::pick, game.levels().get_current_trial()->odd_index});
            for (int i = 0; i < FEEDBACK_DURATION; ++i) game.frame();
            const int odd = game.levels().get_current_trial()->odd_index;
            game.apply({PlayerCommand::Kind::pick, odd == 0 ? 1 : 0});
            tell(2);
        },
        [](std::int32_t told) { return told == 2; });
    EXPECT_FALSE(std::filesystem::exists(log_dir / "velno_45_visual_discrimination_sessions.csv"));

    // The next start, before anything is played.
    game = make_game({1440, 900});
    const auto rows = session_rows(sessions_file());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "stopped");
    EXPECT_EQ(rows[0][7], "1") << "correct";
    EXPECT_EQ(rows[0][8], "1") << "wrong";
    EXPECT_EQ(rows[0][11], "1") << "score";
    EXPECT_GE(rows[0][3], rows[0][2]) << "ended no earlier than it started";
    // Its answers were written as its picks happened, and join its row.
    const auto answers = session_rows(game->logger().answers_file_path());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0][0], rows[0][2]);
    EXPECT_EQ(answers[1][0], rows[0][2]);
    EXPECT_EQ(answers[0][8], "1") << "the first pick right";
    EXPECT_EQ(answers[1][8], "0") << "the second wrong";

    // Written once: neither this program's end nor the one after adds it again.
    game.reset();
    game = make_game({1440, 900});
    EXPECT_EQ(session_rows(sessions_file()).size(), 1u);
}

TEST_F(GameTest, AnswersStillUnwritableWhenTheProgramEndsAreWrittenOnceAtALaterStart) {
    // A folder stands where the answers file should be while a game of two
    // picks is played and the program ends. A start while it is still there
    // keeps the answers; once the way is clear, the next start writes them,
    // joined to their game's row, and no start after it writes them again.
    const auto answers_file = log_dir / "velno_45_visual_discrimination_answers.csv";
    struct Case {
        const char* name;
        std::function<void()> play_and_end;
    };
    const Case cases[] = {
        {"the game left with Escape, then the program closed",
         [&] {
             play_two_picks(*game);
             press(*game, SDLK_ESCAPE);
             game->stop_game();
             game.reset();
         }},
        {"the program closed during the game",
         [&] {
             play_two_picks(*game);
             game->stop_game();
             game.reset();
         }},
        {"the program killed during the game",
         [&] {
             game.reset();
             SDL_Quit();
             run_and_kill(
                 log_dir, 3,
                 [](Game& child, const auto& tell) {
                     play_two_picks(child);
                     tell(2);
                 },
                 [](std::int32_t told) { return told == 2; });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.reset();
        SDL_Quit();
        std::filesystem::remove_all(log_dir);
        std::filesystem::create_directories(answers_file);
        game = make_game({1440, 900});
        ::testing::internal::CaptureStderr();
        c.play_and_end();
        ::testing::internal::GetCapturedStderr();

        ::testing::internal::CaptureStderr();
        game = make_game({1440, 900});
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("velno_45_visual_discrimination_answers.csv"), std::string::npos)
            << said;
        game.reset();

        std::filesystem::remove(answers_file);
        game = make_game({1440, 900});
        const auto games = session_rows(sessions_file());
        const auto answers = session_rows(answers_file);
        ASSERT_EQ(games.size(), 1u);
        ASSERT_EQ(answers.size(), 2u);
        for (const auto& answer : answers) EXPECT_EQ(answer[0], games[0][2]) << "its game's start";
        EXPECT_EQ(answers[0][2], "1");
        EXPECT_EQ(answers[0][8], "1") << "the first pick right";
        EXPECT_EQ(answers[1][2], "2");
        EXPECT_EQ(answers[1][8], "0") << "the second wrong";
        EXPECT_TRUE(hidden_names(log_dir).empty());

        game.reset();
        game = make_game({1440, 900});
        EXPECT_EQ(session_rows(answers_file).size(), 2u) << "written once";
        EXPECT_EQ(session_rows(sessions_file()).size(), 1u);
    }
}

TEST_F(GameTest, AStartKilledWhileItWritesKeptAnswersLeavesWholeRowsAndTheNextWritesEachOnce) {
    // A program kept many answers (their file blocked over many games) and
    // ended. The next start writes them, row by row; it is killed at moments
    // spread over that write, each time in a fresh folder. The answers file
    // then holds whole rows, the first of the kept ones, none twice, and at
    // most a torn part of the next (Linux stops a write that spans pages
    // between them when SIGKILL comes); the start after the kill cuts that
    // part off and writes the rest, each once.
    game.reset();
    SDL_Quit();
    const std::string header =
        "started_at,level,question,change,picture,cells,odd_cell,picked_cell,correct,"
        "answer_ms,input\r\n";
    const std::string earlier = "2025-03-13T09:00:00,1,1,mirrored,컵,4,2,2,1,1800,keys\r\n";
    std::vector<std::string> rows;
    for (int played = 0; played < 30; ++played) {
        const std::string started = "2025-03-14T" + std::to_string(10 + played / 6) + ":" +
                                    std::to_string(10 + played % 6) + ":00";
        for (int pick = 0; pick < 100; ++pick) {
            AnswerFacts answer;
            answer.level = 1 + pick / 5;
            answer.question = 1 + pick % 5;
            answer.change = "tilted";
            answer.picture = "주전자";
            answer.cells = 6;
            answer.odd_cell = 1 + pick % 6;
            answer.picked_cell = 1 + pick % 6;
            answer.correct = true;
            answer.answer_ms = 1000 + played * 100 + pick;
            answer.input = "mouse";
            rows.push_back(answer_row(started, answer));
        }
    }
    const auto answers_file = log_dir / "velno_45_visual_discrimination_answers.csv";
    const auto set_up = [&] {
        std::filesystem::remove_all(log_dir);
        std::filesystem::create_directories(log_dir);
        std::ofstream(answers_file, std::ios::binary) << header << earlier;
        std::ofstream(log_dir / ".velno_45_visual_discrimination.answers-999x00c0ffee.kept",
                      std::ios::binary)
            << kept_answers_text({rows, std::nullopt});
    };
    // The start's own step, in a child: what an earlier run left is written.
    // Returns how long it took from its beginning, when it ran to its end.
    const auto start_killed_after = [&](std::chrono::microseconds linger) {
        int told[2];
        EXPECT_EQ(::pipe(told), 0);
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(told[0]);
            char step = 1;
            if (::write(told[1], &step, 1) != 1) ::_exit(3);
            recover_open_games_of_everyone(PlayerBook(log_dir, "velno_45_visual_discrimination"));
            step = 2;
            if (::write(told[1], &step, 1) != 1) ::_exit(3);
            for (;;) ::pause();
        }
        ::close(told[1]);
        char step = 0;
        EXPECT_EQ(::read(told[0], &step, 1), 1);
        const auto began = std::chrono::steady_clock::now();
        if (linger.count() >= 0)
            std::this_thread::sleep_for(linger);
        else
            EXPECT_EQ(::read(told[0], &step, 1), 1);
        const auto took = std::chrono::steady_clock::now() - began;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(told[0]);
        return std::chrono::duration_cast<std::chrono::microseconds>(took);
    };

    set_up();
    const auto whole_write = start_killed_after(std::chrono::microseconds(-1));
    ASSERT_EQ(
        tirrow::testing::read_file(answers_file).size(),
        header.size() + earlier.size() +
            std::accumulate(rows.begin(), rows.end(), std::size_t{0},
                            [](std::size_t n, const std::string& r) { return n + r.size(); }));
    int cut_part_way = 0, torn_rows = 0;
    for (int kill = 0; kill <= 16; ++kill) {
        SCOPED_TRACE(kill);
        set_up();
        start_killed_after(whole_write * kill / 16);
        const std::string text = tirrow::testing::read_file(answers_file);
        ASSERT_TRUE(text.starts_with(header + earlier));
        std::size_t at = header.size() + earlier.size(), written = 0;
        while (written < rows.size() && text.compare(at, rows[written].size(), rows[written]) == 0)
            at += rows[written++].size();
        const std::string_view torn = std::string_view(text).substr(at);
        EXPECT_TRUE(torn.empty() || (written < rows.size() && torn.size() < rows[written].size() &&
                                     rows[written].starts_with(torn)))
            << "whole rows, the first kept ones, in order, none twice, then at most a torn part";
        if (!torn.empty()) ++torn_rows;
        if (written > 0 && written < rows.size()) ++cut_part_way;

        game = make_game({1100, 740});
        game.reset();
        std::string all = header + earlier;
        for (const std::string& row : rows) all += row;
        EXPECT_EQ(tirrow::testing::read_file(answers_file), all);
        EXPECT_TRUE(hidden_names(log_dir).empty());
    }
    std::cout << "kills in the middle of the rows: " << cut_part_way << " of 17, " << torn_rows
              << " inside a row\n";
}

TEST_F(GameTest, ARunningGameKeepsItsRecordWhenItsLockFileIsTakenAway) {
    // A cleaning or syncing tool removes the lock file of a game that is being
    // played; a second copy started in the same folder must not take the game
    // for dead and write its row, because the first copy writes its own.
    game.reset();
    SDL_Quit();
    int told[2], go[2];
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(go), 0);
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(told[0]);
        ::close(go[1]);
        set_installed_fonts_enabled(false);
        EngineSeams seams;
        seams.random = LevelManager::Random{3};
        Game first(Settings::for_screen({1100, 740}), log_dir, seams);
        const auto tell = [&](char step) {
            if (::write(told[1], &step, 1) != 1) ::_exit(3);
        };
        press(first, SDLK_SPACE);
        first.apply({PlayerCommand::Kind::pick, first.levels().get_current_trial()->odd_index});
        tell('1');
        char byte;
        if (::read(go[0], &byte, 1) != 1) ::_exit(4);
        press(first, SDLK_ESCAPE);  // its own row
        tell('2');
        for (;;) ::pause();
    }
    ::close(told[1]);
    ::close(go[0]);
    const auto heard = [&](char step) {
        char byte = 0;
        return ::read(told[0], &byte, 1) == 1 && byte == step;
    };

    ASSERT_TRUE(heard('1'));
    int locks_removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(log_dir)) {
        if (entry.path().extension() == ".lock") {
            std::filesystem::remove(entry.path());
            ++locks_removed;
        }
    }
    EXPECT_EQ(locks_removed, 1);
    game = make_game({1440, 900});  // the second copy
    EXPECT_FALSE(std::filesystem::exists(sessions_file())) << "the running game's row written";

    ASSERT_EQ(::write(go[1], "g", 1), 1);
    EXPECT_TRUE(heard('2'));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(told[0]);
    ::close(go[1]);
    const auto rows = session_rows(sessions_file());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "stopped");
    EXPECT_EQ(rows[0][7], "1");

    // Nor is anything left for a later start to write a second time.
    game.reset();
    game = make_game({1440, 900});
    EXPECT_EQ(session_rows(sessions_file()).size(), 1u);
}

TEST_F(GameTest, KilledDuringPlayAgainAndAgainNoGameIsLost) {
    // The game runs in a child process that is killed with SIGKILL at a random
    // moment, again and again, all runs sharing one sessions file. Each run
    // plays short games (start, one pick, Escape), telling the test how many
    // games it has started, so that rows and records are written all the time.
    game.reset();
    SDL_Quit();
    std::mt19937 random(20250314);
    long long least = 0, most = 0;  // rows the file must hold, and may hold
    for (int run = 0; run < 12; ++run) {
        const std::int32_t wait_for = std::uniform_int_distribution<std::int32_t>(1, 30)(random);
        const auto linger =
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random));
        const std::int32_t started = run_and_kill(
            log_dir, static_cast<unsigned>(run),
            [](Game& game, const auto& tell) {
                for (std::int32_t started = 1;; ++started) {
                    press(game, SDLK_SPACE);
                    tell(started);
                    press(game, SDLK_SPACE);
                    press(game, SDLK_ESCAPE);
                }
            },
            [&](std::int32_t told) { return told >= wait_for; }, linger);
        // Every game told as started has its row, closed or cut off; one more
        // may have started before the kill without being told.
        least += started;
        most += started + 1;
    }
    // The start after the last kill writes what that run left open.
    game = make_game({1100, 740});
    game.reset();

    // Every row whole and well formed, one header, and no game lost.
    const std::string text =
        tirrow::testing::read_file(log_dir / "velno_45_visual_discrimination_sessions.csv");
    ASSERT_TRUE(text.ends_with("\r\n"));
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line,
              "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
              "correct_actions,wrong_actions,hints_used,restarts,score\r");
    long long rows = 0;
    const std::regex row(
        "velno_45_visual_discrimination,stopped,[0-9T:-]{19},[0-9T:-]{19},[0-9]+,ko,0,[01],[01],0,"
        "0,[01]\r");
    while (std::getline(lines, line)) {
        EXPECT_TRUE(std::regex_match(line, row)) << line;
        ++rows;
    }
    EXPECT_GE(rows, least);
    EXPECT_LE(rows, most);
    // The answers beside it are whole rows too, at most one per game.
    const std::string answers =
        tirrow::testing::read_file(log_dir / "velno_45_visual_discrimination_answers.csv");
    ASSERT_TRUE(answers.ends_with("\r\n"));
    std::istringstream answer_lines(answers);
    std::getline(answer_lines, line);
    EXPECT_EQ(
        line,
        "\xEF\xBB\xBFstarted_at,level,question,change,picture,cells,odd_cell,picked_cell,correct,"
        "answer_ms,input\r");
    long long answer_rows = 0;
    const std::regex answer_row("[0-9T:-]{19},1,1,mirrored,[^,]+,4,[1-4],[1-4],[01],[0-9]*,keys\r");
    while (std::getline(answer_lines, line)) {
        EXPECT_TRUE(std::regex_match(line, answer_row)) << line;
        ++answer_rows;
    }
    EXPECT_LE(answer_rows, rows);
    // Nothing else is left beside them but, at most, a hidden temporary file
    // from a kill in the instant a file was being created.
    for (const auto& entry : std::filesystem::directory_iterator(log_dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "velno_45_visual_discrimination_sessions.csv" ||
                    name == "velno_45_visual_discrimination_answers.csv" ||
                    (name.starts_with(".") && name.ends_with(".new")))
            << name;
    }
}
#endif

// ---------------------------------------------------------------------------
// [SECTION] HOW THE PROGRAM ENDS
// ---------------------------------------------------------------------------

namespace {

// A game whose board drawing fails once a question is shown.
class FailingGame : public Game {
public:
    using Game::Game;
    void _draw_board(const BoardView&) override {
        throw std::runtime_error("the board could not be drawn");
    }
};

}  // namespace

TEST_F(GameTest, AFailureThatEscapesTheLoopStillClosesTheSessionAndExitsWithOne) {
    const auto dir = log_dir;
    ::testing::internal::CaptureStderr();
    const int status = run_desktop_program([dir] {
        EngineSeams seams;
        auto failing = std::make_unique<FailingGame>(Settings::for_screen({1440, 900}), dir, seams);
        failing->apply(PlayerCommand::Kind::start_game);
        return std::unique_ptr<Game>(std::move(failing));
    });
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("the board could not be drawn"), std::string::npos);
    const auto rows = session_rows(dir / "velno_45_visual_discrimination_sessions.csv");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "stopped");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);  // SDL was shut down
}

TEST_F(GameTest, ANormalQuitExitsWithZero) {
    const auto dir = log_dir;
    game.reset();
    SDL_Quit();
    const int status = run_desktop_program([dir] {
        EngineSeams seams;
        auto g = std::make_unique<Game>(Settings::for_screen({1440, 900}), dir, seams);
        g->apply(PlayerCommand::Kind::start_game);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return g;
    });
    EXPECT_EQ(status, 0);
    const auto rows = session_rows(dir / "velno_45_visual_discrimination_sessions.csv");
    ASSERT_EQ(rows.size(), 1u);  // the quit closed it; shutdown added nothing
    EXPECT_EQ(rows[0][1], "stopped");
}

TEST_F(GameTest, AFailedConstructionStillShutsSdlDown) {
    game.reset();
    const int status = run_desktop_program([]() -> std::unique_ptr<Game> {
        SDL_Init(SDL_INIT_VIDEO);
        throw std::runtime_error("no window");
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}
