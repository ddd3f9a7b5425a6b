// What the game does when its sessions file cannot be written: it says so on
// standard error, plays on, keeps the row and writes it at the next chance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/game_fixture.hpp"

using namespace tirrow;
using tirrow::testing::GameTest;
using tirrow::testing::session_rows;

namespace {

void play_one_pick_and_leave(Game& game) {
    game._start_new_game();
    game._handle_cell(game.level_manager.get_current_trial()->odd_index);
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&escape);
    game.frame();
}

}  // namespace

TEST_F(GameTest, AFolderThatCannotBeMadeIsReportedAndTheRowKept) {
    // A plain file stands where the sessions folder should be.
    std::filesystem::remove_all(log_dir);
    std::ofstream(log_dir) << "in the way";
    game = make_game({1440, 900});

    ::testing::internal::CaptureStderr();
    play_one_pick_and_leave(*game);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(game->state, GameState::menu);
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
    game->_start_new_game();
    game->_finish_session("stopped");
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
    game->_finish_session("stopped");
    game->flush_unsaved_rows();
    const auto rows = session_rows(sessions_file());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "stopped");
}

#ifndef _WIN32
namespace {

// Runs `drill` in a child process that cannot write where it has no right to.
// Tests run as root here, and permission bits do not stop root, so the child
// first becomes the unprivileged user "nobody". Failures inside the child are
// reported by it and fail this test through its exit status.
void run_without_root(const std::function<void()>& drill) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            const uid_t uid = nobody ? nobody->pw_uid : 65534;
            const gid_t gid = nobody ? nobody->pw_gid : 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
                std::printf("could not drop root: %s\n", std::strerror(errno));
                ::_exit(2);
            }
        }
        drill();
        std::fflush(stdout);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status))
        << "the drill's process died (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the drill failed in its process; its report is above";
}

}  // namespace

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
            seams.log_dir = c.sessions_folder;
            seams.random = LevelManager::Random{7};
            game = std::make_unique<Game>(Settings::for_screen({1440, 900}), seams);
            ::testing::internal::CaptureStderr();
            for (int round = 0; round < 2; ++round) {
                key(SDLK_SPACE);
                step();
                pick_by_keys(odd());
                steps(FEEDBACK_DURATION);
                key(SDLK_ESCAPE);
                step();
                EXPECT_EQ(game->state, GameState::menu);
            }
            const std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(game->unsaved_rows().size(), c.rows_kept);
            if (c.rows_kept > 0) {
                EXPECT_NE(said.find(c.sessions_folder.string()), std::string::npos) << said;
            } else {
                EXPECT_EQ(said, "");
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

TEST_F(GameTest, KilledDuringPlayLosesAtMostTheOpenSession) {
    // The game runs in a child process that is killed with SIGKILL at a random
    // moment, again and again, all runs sharing one sessions file. Each run
    // plays short games (start, one pick, Escape) so that rows are written all
    // the time, and tells the test over a pipe how many it has closed.
    game.reset();
    SDL_Quit();
    std::mt19937 random(20250314);
    long long least = 0, most = 0;  // rows the file must hold, and may hold
    for (int run = 0; run < 12; ++run) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(report[0]);
            set_installed_fonts_enabled(false);
            EngineSeams seams;
            seams.log_dir = log_dir;
            seams.random = LevelManager::Random{static_cast<unsigned>(run)};
            game = std::make_unique<Game>(Settings::for_screen({1100, 740}), seams);
            for (std::int32_t closed = 1;; ++closed) {
                key(SDLK_SPACE);
                step();
                key(SDLK_SPACE);
                step();
                key(SDLK_ESCAPE);
                step();
                if (::write(report[1], &closed, sizeof closed) != sizeof closed) ::_exit(3);
            }
        }
        ::close(report[1]);
        const std::int32_t wait_for = std::uniform_int_distribution<std::int32_t>(1, 30)(random);
        std::int32_t closed = 0;
        while (closed < wait_for && ::read(report[0], &closed, sizeof closed) == sizeof closed) {
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the run ended by itself";
        for (std::int32_t later; ::read(report[0], &later, sizeof later) == sizeof later;)
            closed = later;
        ::close(report[0]);
        least += closed;
        most += closed + 1;  // a row written just before the kill, not yet told
    }

    // Every row whole and well formed, one header, and no closed session lost.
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
    // Beside it at most a hidden temporary file, from a kill in the instant the
    // file was being created.
    for (const auto& entry : std::filesystem::directory_iterator(log_dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "velno_45_visual_discrimination_sessions.csv" || name.starts_with("."))
            << name;
    }
}
#endif

namespace {

// A game whose board drawing fails once a question is shown.
class FailingGame : public Game {
public:
    using Game::Game;
    void _draw_board(const BoardView&) override { throw std::runtime_error("the board could not be drawn"); }
};

}  // namespace

TEST_F(GameTest, AFailureThatEscapesTheLoopStillClosesTheSessionAndExitsWithOne) {
    const auto dir = log_dir;
    ::testing::internal::CaptureStderr();
    const int status = run_desktop_program([dir] {
        EngineSeams seams;
        seams.log_dir = dir;
        auto failing = std::make_unique<FailingGame>(Settings::for_screen({1440, 900}), seams);
        failing->_start_new_game();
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
        seams.log_dir = dir;
        auto g = std::make_unique<Game>(Settings::for_screen({1440, 900}), seams);
        g->_start_new_game();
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
