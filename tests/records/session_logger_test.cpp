// How the session logger is driven, and the exact bytes it leaves in the sessions file.
//
// [SECTION] THE SESSIONS FILE
// [SECTION] FAILURES GO TO THE CALLER
// [SECTION] APPENDING
// [SECTION] THE OPEN GAME'S RECORD
// [SECTION] KEPT ANSWERS
// [SECTION] WHERE THE FILE GOES
#include "shared_session_logger.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "support/temp_files.hpp"
#if defined(__linux__)
#include "support/unprivileged.hpp"
#endif

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#endif

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace tirrow {
namespace {

// The tests build expected file names and row starts from this 30-character id; the case with
// another game's row cuts at index 30 to keep everything from the first comma on.
constexpr std::string_view GAME = "velno_45_visual_discrimination";
// Written out here with its CR LF instead of being taken from the logger, so a renamed or moved
// column there makes the byte comparisons fail.
constexpr std::string_view HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
    "correct_actions,wrong_actions,hints_used,restarts,score\r\n";

// Wall time and monotonic time are given separately, so a test can make them disagree, as when the
// wall clock is set back during a game.
ClockReading reading(LocalDateTime wall, std::chrono::milliseconds monotonic) {
    return {wall, std::chrono::duration_cast<std::chrono::steady_clock::duration>(monotonic)};
}

// The day is fixed at 14 March 2025. The parts are stored as given with no carrying over, so a
// caller must keep minutes and seconds below 60.
LocalDateTime at(int hour, int minute, int second, int microsecond = 0) {
    return {2025, 3, 14, hour, minute, second, microsecond};
}

// Hands out the given readings in order, one per call.
SessionClock scripted(std::vector<ClockReading> readings) {
    // The position sits behind a shared pointer because the lambda's captures are const when it is
    // called, and because copies of the clock must go on through one script, not each start again
    // from the first reading.
    auto next = std::make_shared<std::size_t>(0);
    return [readings = std::move(readings), next] {
        // One reading too many marks the test as failed but still returns the last reading, so the
        // code under test runs on to its end. The script therefore needs at least one reading.
        if (*next >= readings.size()) {
            ADD_FAILURE() << "the clock was read more often than scripted";
            return readings.back();
        }
        return readings[(*next)++];
    };
}

// A clock that never stops: every reading one second after the last.
SessionClock ticking() {
    // Shared for the same reason as the position in scripted(): copies of this clock keep counting
    // on together.
    auto seconds = std::make_shared<int>(0);
    return [seconds] {
        // Reading 0 is 10:00:00, reading 1 is 10:00:01 and reading 60 is 10:01:00. The hour stays
        // 10, which holds for 3600 readings. Start, save and finish take one reading each, so a
        // game that is only started and finished lasts 1 second and the next one starts at
        // 10:00:02.
        const int now = (*seconds)++;
        return reading(at(10, now / 60, now % 60), std::chrono::milliseconds(now * 1000));
    };
}

// Gives each test a temporary folder and a log folder path inside it. The log folder itself is not
// created here, since several tests check who creates it and when.
class SessionLoggerTest : public ::testing::Test {
protected:
    TempDir temp;
    // Built from temp.path, so it must stay declared after temp: members are initialised in the
    // order of their declaration.
    fs::path log_dir = temp.path / "session_logs";

    // Uses log_dir as it is at the time of the call, so a test that wants another folder must
    // change it first. The default argument makes a fresh clock on each call, so each logger made
    // this way begins again at 10:00:00.
    SessionLogger make_logger(SessionClock clock = ticking()) {
        return SessionLogger(std::string(GAME), log_dir, std::move(clock));
    }
    std::string sessions_file() const {
        return read_bytes(log_dir / "velno_45_visual_discrimination_sessions.csv");
    }
    // Counts line feeds and takes one off for the header: a header and one row have two, which
    // gives 1. Empty text is handled apart, because 0 - 1 in an unsigned type would wrap to a huge
    // number.
    std::size_t session_rows_count() const {
        const std::string text = sessions_file();
        return text.empty()
                   ? 0
                   : static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) - 1;
    }
};

#ifndef _WIN32
TEST(SessionClockTest, SystemClockReadsLocalTime) {
    // A zone far from UTC, written so that no time zone database is needed.
    const char* old_tz = std::getenv("TZ");
    // Copied before setenv, which may change or free the text that getenv pointed to. From here on
    // old_tz is only compared with null.
    const std::string saved = old_tz != nullptr ? old_tz : "";
    // In this notation the sign counts westward, so -9 means nine hours ahead of UTC: 20:00 UTC
    // reads as 05:00 the next day. A clock that returned UTC by mistake would be nine hours off.
    setenv("TZ", "KST-9", 1);
    // localtime_r is not required to look at TZ again by itself, so the change has to be
    // announced.
    tzset();

    auto local_iso = [](std::time_t t) {
        std::tm local{};
        localtime_r(&t, &local);
        // std::tm counts years from 1900 and months from 0, so March 2025 is stored as 125 and 2.
        return format_iso({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec, 0});
    };
    // The same clock as the game's: time() reads a coarser one that may still
    // show the last second when the precise one has turned.
    auto now = [] {
        // Rounded down explicitly, since to_time_t is free to round or truncate a part of a
        // second.
        return std::chrono::system_clock::to_time_t(
            std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
    };
    // The order matters: the two plain readings enclose the first clock reading, and the second
    // one comes last so that the monotonic times can be compared.
    const std::time_t before = now();
    const ClockReading first = read_system_clock();
    const std::time_t after = now();
    const ClockReading second = read_system_clock();

    const std::string printed = format_iso(first.wall);
    // The second may turn between the calls. With 12:00:00 before and 12:00:01 after, the reading
    // in between may show either.
    EXPECT_TRUE(printed == local_iso(before) || printed == local_iso(after)) << printed;
    EXPECT_GE(first.wall.microsecond, 0);
    EXPECT_LT(first.wall.microsecond, 1000000);
    EXPECT_LE(first.monotonic, second.monotonic);

    // An unset TZ and an empty one mean different things to the C library, so the two are restored
    // differently, although saved is empty in both cases.
    if (old_tz != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}
#endif

// ---------------------------------------------------------------------------
// [SECTION] THE SESSIONS FILE
// ---------------------------------------------------------------------------

TEST_F(SessionLoggerTest, WorkedExampleGivesExactBytes) {
    // The monotonic clock runs from 400 ms to 751200 ms, which is 750.8 s and is written as 750.
    // The script holds just two readings, so a logger that read the clock a third time would fail
    // here.
    auto logger = make_logger(
        scripted({reading(at(9, 5, 0, 400000), 400ms), reading(at(9, 17, 31, 200000), 751200ms)}));
    logger.start("ko");
    for (int pick = 0; pick < 100; ++pick) {
        // A hundred picks are four groups of 25 with 23 right and 2 wrong in each, which gives the
        // 92 and 8 in the expected row. The score follows the right picks and so ends at 92 too.
        if (pick % 25 < 23) {
            logger.counts.correct_actions += 1;
            logger.counts.score = logger.counts.correct_actions;
        } else {
            logger.counts.wrong_actions += 1;
        }
    }
    logger.finish("completed");

    // The wall times lose their fractions: 09:05:00.4 is written as 09:05:00 and 09:17:31.2 as
    // 09:17:31.
    EXPECT_EQ(sessions_file(), std::string(HEADER) +
                                   "velno_45_visual_discrimination,completed,2025-03-14T09:05:00,"
                                   "2025-03-14T09:17:31,750,ko,0,92,8,0,0,92\r\n");
    // A finish that succeeds leaves the logger closed, its counts at zero and no row waiting,
    // ready for the next start.
    EXPECT_FALSE(logger.active());
    EXPECT_EQ(logger.counts, SessionCounts{});
    EXPECT_TRUE(logger.unsaved_rows().empty());
}

// The duration is the difference of the monotonic readings, cut down to whole seconds and not
// rounded. The two time columns come from the wall clock and need not agree with it.
TEST_F(SessionLoggerTest, DurationIsWholeSecondsOfTheMonotonicClock) {
    struct Case {
        const char* name;
        ClockReading start;
        ClockReading end;
        std::string times_and_duration;
    };
    // By the monotonic clock the games last 700 ms, 59999 ms and 7500 ms, written as 0, 59 and 7.
    // In the last one the wall clock ends 2.5 s before it began, which would give a negative
    // duration if it were used.
    const Case cases[] = {
        {"under a second", reading(at(10, 0, 0, 200000), 5000ms),
         reading(at(10, 0, 0, 900000), 5700ms), "2025-03-14T10:00:00,2025-03-14T10:00:00,0"},
        {"just short of a minute", reading(at(10, 0, 0), 0ms), reading(at(10, 0, 59), 59999ms),
         "2025-03-14T10:00:00,2025-03-14T10:00:59,59"},
        // 7.5 s of play during which the wall clock was put back by 10 s.
        {"wall clock set back", reading(at(10, 0, 5), 1000ms),
         reading(at(10, 0, 2, 500000), 8500ms), "2025-03-14T10:00:05,2025-03-14T10:00:02,7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second case would append below the first one's row, and the comparison
        // with one header and one row would fail.
        fs::remove_all(log_dir);
        auto logger = make_logger(scripted({c.start, c.end}));
        // Called without a language, start records "ko", as the expected row shows.
        logger.start();
        logger.finish("stopped");
        EXPECT_EQ(sessions_file(), std::string(HEADER) + "velno_45_visual_discrimination,stopped," +
                                       c.times_and_duration + ",ko,0,0,0,0,0,0\r\n");
    }
}

// What decides is whether the write creates the file, not whether the file has anything in it. A
// file that exists but is empty therefore gets the row alone.
TEST_F(SessionLoggerTest, HeaderOnlyOnTheWriteThatCreatesTheFile) {
    const std::string earlier = std::string(HEADER) +
                                "velno_45_visual_discrimination,stopped,"
                                "2025-03-14T08:00:00,2025-03-14T08:00:01,"
                                "1,ko,0,1,0,0,0,1\r\n";
    const std::string row =
        "velno_45_visual_discrimination,stopped,2025-03-14T10:00:00,"
        "2025-03-14T10:00:01,1,ko,0,0,0,0,0,0\r\n";
    struct Case {
        const char* name;
        // Empty optional: no file is put there. Empty string: a file of zero bytes is.
        std::optional<std::string> before;
        std::string after;
    };
    const Case cases[] = {
        {"no file yet", std::nullopt, std::string(HEADER) + row},
        {"an empty file", "", row},
        {"a file with rows", earlier, earlier + row},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(log_dir);
        auto logger = make_logger();
        // Start makes the folder, so the prepared file can be put into it between start and
        // finish, before the logger writes anything to the sessions file.
        logger.start();
        if (c.before) {
            write_bytes(logger.file_path(), *c.before);
        }
        logger.finish("stopped");
        EXPECT_EQ(sessions_file(), c.after);
    }
}

// The header depends on the file as it is at each write and not on what the logger wrote before:
// the same logger object writes it a second time once the file has gone. The second game takes
// clock readings 2 and 3, hence 10:00:02 to 10:00:03.
TEST_F(SessionLoggerTest, FileDeletedBetweenSessionsGetsANewHeader) {
    auto logger = make_logger();
    logger.start();
    logger.finish("completed");
    fs::remove(logger.file_path());

    logger.start();
    logger.counts.wrong_actions += 4;
    logger.finish("stopped");

    EXPECT_EQ(sessions_file(), std::string(HEADER) +
                                   "velno_45_visual_discrimination,stopped,2025-03-14T10:00:02,"
                                   "2025-03-14T10:00:03,1,ko,0,0,4,0,0,0\r\n");
}

TEST_F(SessionLoggerTest, FolderAtStartFileAtFinish) {
    // Two missing levels above the log folder, so start has to create the whole chain and not just
    // the last folder.
    log_dir = temp.path / "a" / "b" / "session_logs";
    auto logger = make_logger();
    EXPECT_FALSE(fs::exists(temp.path / "a")) << "construction creates nothing";

    logger.start();
    EXPECT_TRUE(fs::is_directory(log_dir));
    // A game that is only started leaves no sessions file behind; the file comes with the first
    // row.
    EXPECT_FALSE(fs::exists(logger.file_path()));

    logger.finish("stopped");
    EXPECT_TRUE(fs::is_regular_file(logger.file_path()));
}

TEST_F(SessionLoggerTest, FoldersNamedInKoreanKeepTheirNames) {
    // An unpacked copy in C:\Users\김영희\게임 or ~/게임: the names must reach
    // the file system whole, not through the system's narrow code page.
    log_dir = temp.path / u8"김영희" / u8"게임" / "session_logs";
    auto logger = make_logger();
    logger.start();
    logger.counts.wrong_actions += 1;
    logger.finish("stopped");

    EXPECT_EQ(sessions_file(), std::string(HEADER) +
                                   "velno_45_visual_discrimination,stopped,2025-03-14T10:00:00,"
                                   "2025-03-14T10:00:01,1,ko,0,0,1,0,0,0\r\n");
    // Compared as UTF-8 bytes (GoogleTest prints no char8_t text).
    std::vector<std::string> names;
    // The log folder's first new level is the one entry expected in the temporary folder. A name
    // changed on its way to the file system would show up here as a different entry.
    for (const auto& entry : fs::directory_iterator(temp.path)) {
        const auto name = entry.path().filename().u8string();
        // Copies the char8_t bytes one by one into a plain string, with no conversion, so the
        // comparison is between exact UTF-8 bytes.
        names.emplace_back(name.begin(), name.end());
    }
    EXPECT_EQ(names, std::vector<std::string>{"김영희"});
    EXPECT_EQ(std::distance(fs::directory_iterator(log_dir), fs::directory_iterator()), 1)
        << "the file alone, no temporary left beside it";
}

TEST_F(SessionLoggerTest, ClosingWhenClosedDoesNothing) {
    auto logger = make_logger();
    // Before the first start there is neither an open game nor a waiting row, so finish has
    // nothing to write and does not throw.
    logger.finish("stopped");
    EXPECT_FALSE(fs::exists(log_dir)) << "neither folder nor file is touched";

    logger.start();
    logger.finish("completed");
    // The first finish closed the game as "completed". Later calls add no row and do not change
    // the status already written.
    logger.finish("stopped");
    logger.finish("stopped");
    EXPECT_EQ(sessions_file(), std::string(HEADER) +
                                   "velno_45_visual_discrimination,completed,2025-03-14T10:00:00,"
                                   "2025-03-14T10:00:01,1,ko,0,0,0,0,0,0\r\n");
}

// The counts can be changed from outside at any time, even with no game open. Start resets them,
// so what was added while closed never reaches a row; finish resets them after taking the row.
TEST_F(SessionLoggerTest, CountsWhileClosedAreDropped) {
    auto logger = make_logger();
    logger.counts.correct_actions += 5;
    logger.counts.score = 9;

    logger.start("ko");
    // The 5 and the 9 set before start are gone. The first row then shows one right action and a
    // score of 0.
    EXPECT_EQ(logger.counts, SessionCounts{});
    logger.counts.correct_actions += 1;
    logger.finish("stopped");
    EXPECT_EQ(logger.counts, SessionCounts{});
    logger.counts.correct_actions += 7;
    logger.counts.score = 7;

    logger.start("ko");
    EXPECT_EQ(logger.counts, SessionCounts{});
    logger.finish("stopped");
    EXPECT_EQ(sessions_file(),
              std::string(HEADER) +
                  "velno_45_visual_discrimination,stopped,2025-03-14T10:00:00,2025-03-14T10:00:01,"
                  "1,ko,0,1,0,0,0,0\r\n"
                  "velno_45_visual_discrimination,stopped,2025-03-14T10:00:02,2025-03-14T10:00:03,"
                  "1,ko,0,0,0,0,0,0\r\n");
}

TEST_F(SessionLoggerTest, EachCountGoesToItsOwnColumn) {
    auto logger = make_logger();
    logger.start("en");
    // Each value differs from the others in digits and length, so two swapped columns cannot
    // cancel out. The negative score shows that the sign is written as well.
    logger.counts = {.levels_cleared = 1,
                     .correct_actions = 22,
                     .wrong_actions = 333,
                     .hints_used = 4444,
                     .restarts = 55555,
                     .score = -6};
    logger.finish("stopped");
    EXPECT_EQ(sessions_file(),
              std::string(HEADER) +
                  "velno_45_visual_discrimination,stopped,2025-03-14T10:00:00,2025-03-14T10:00:01,"
                  "1,en,1,22,333,4444,55555,-6\r\n");
}

// ---------------------------------------------------------------------------
// [SECTION] FAILURES GO TO THE CALLER
// ---------------------------------------------------------------------------

TEST_F(SessionLoggerTest, FolderThatCannotBeMadeFailsStartButTheSessionCounts) {
    // A regular file stands where a folder is needed. Creating a folder below it fails for any
    // user, including one whom permissions do not stop.
    write_bytes(temp.path / "blocker", "a file, not a folder");
    log_dir = temp.path / "blocker" / "session_logs";
    auto logger = make_logger();
    try {
        logger.start();
        FAIL() << "start succeeded under a regular file";
    } catch (const SessionFileError& error) {
        // The error names the folder here, because creating it is what failed. When the row cannot
        // be written, the error names the sessions file instead.
        EXPECT_EQ(error.path, log_dir);
        EXPECT_FALSE(error.reason.empty());
        EXPECT_NE(std::string(error.what()).find(error.reason), std::string::npos);
    }
    // Start opens the game and takes its time even though it throws, so the caller can report the
    // error and let the play go on. The row below still begins at 10:00:00.
    EXPECT_TRUE(logger.active());
    logger.counts.correct_actions += 1;
    // Finish throws too, but only after closing the game and putting its row in memory. A caller
    // must not call it again to close the game; what remains to be done is writing the kept row.
    EXPECT_THROW(logger.finish("stopped"), SessionFileError);
    EXPECT_FALSE(logger.active());
    EXPECT_EQ(logger.unsaved_rows(),
              std::vector<std::string>{"velno_45_visual_discrimination,stopped,2025-03-14T10:00:00,"
                                       "2025-03-14T10:00:01,1,ko,0,1,0,0,0,0\r\n"});

    fs::remove(temp.path / "blocker");
    // Makes the missing folder as well as the file: nothing else in this test has created the log
    // folder by now. The row's times stay those of the game, not of the late write.
    logger.write_unsaved_rows();
    EXPECT_TRUE(logger.unsaved_rows().empty());
    EXPECT_EQ(sessions_file(), std::string(HEADER) +
                                   "velno_45_visual_discrimination,stopped,2025-03-14T10:00:00,"
                                   "2025-03-14T10:00:01,1,ko,0,1,0,0,0,0\r\n");
}

TEST_F(SessionLoggerTest, ARowThatCannotBeWrittenIsKeptAndWrittenBeforeTheNext) {
    auto logger = make_logger();
    logger.start();
    logger.counts.correct_actions += 3;
    // A folder with the sessions file's own name makes opening that file fail while the log folder
    // around it stays usable.
    fs::create_directory(logger.file_path());

    try {
        logger.finish("stopped");
        FAIL() << "finish wrote into a directory";
    } catch (const SessionFileError& error) {
        EXPECT_EQ(error.path, logger.file_path());
        EXPECT_FALSE(error.reason.empty());
    }
    EXPECT_FALSE(logger.active()) << "the game it records has ended";
    // The test goes on only with exactly one row kept, since the later counts build on it.
    ASSERT_EQ(logger.unsaved_rows().size(), 1u);

    // Still in the way: the next game's row is kept behind the first.
    logger.start();
    EXPECT_THROW(logger.finish("completed"), SessionFileError);
    // A failed retry neither drops nor doubles the kept rows; the count after it is still 2.
    EXPECT_THROW(logger.write_unsaved_rows(), SessionFileError);
    EXPECT_EQ(logger.unsaved_rows().size(), 2u);

    // Once the way is clear, the next finish writes both, oldest first, even
    // with no session open.
    fs::remove(logger.file_path());
    // On a closed logger finish opens no new row, and its "stopped" appears only in the first
    // game's row, which had that status already. It still writes what is waiting.
    logger.finish("stopped");
    EXPECT_TRUE(logger.unsaved_rows().empty());
    EXPECT_EQ(sessions_file(), std::string(HEADER) +
                                   "velno_45_visual_discrimination,stopped,2025-03-14T10:00:00,"
                                   "2025-03-14T10:00:01,1,ko,0,3,0,0,0,0\r\n"
                                   "velno_45_visual_discrimination,completed,2025-03-14T10:00:02,"
                                   "2025-03-14T10:00:03,1,ko,0,0,0,0,0,0\r\n");
}

// ---------------------------------------------------------------------------
// [SECTION] APPENDING
// ---------------------------------------------------------------------------

TEST_F(SessionLoggerTest, WritersAppendingAtOnceNeverInterleave) {
    fs::create_directories(log_dir);
    const fs::path file = log_dir / "shared_sessions.csv";
    append_session_rows(file, "");

    constexpr int writers = 4;
    constexpr int rows_each = 500;
    // Makes each row a little over 400 bytes, and each append, which holds two rows, a little over
    // 800, so that a write split into pieces has room to show.
    const std::string padding(400, 'x');
    std::vector<std::thread> threads;
    for (int writer = 0; writer < writers; ++writer) {
        // The writer's number is captured by value because the loop variable changes and ends
        // while the thread runs. The rest is captured by reference and outlives the threads, which
        // are joined below.
        threads.emplace_back([&, writer] {
            for (int n = 0; n < rows_each; ++n) {
                const std::string row =
                    csv_row({"writer" + std::to_string(writer), std::to_string(n), padding});
                // Two equal rows in a single call: neighbouring lines that differ would mean that
                // another thread got in between.
                append_session_rows(file, row + row);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }

    std::istringstream lines(read_bytes(file));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // getline removes the LF and leaves the CR on the line, so only the LF has to be put back. The
    // rows below are checked with their CR for the same reason.
    EXPECT_EQ(line + "\n", HEADER);
    std::set<std::string> seen;
    std::string previous;
    int count = 0;
    while (std::getline(lines, line)) {
        ASSERT_TRUE(line.ends_with("," + padding + "\r")) << line;
        // Each call wrote its row twice in one go; the pair must stay together.
        if (count % 2 == 1) {
            EXPECT_EQ(line, previous);
        }
        seen.insert(line);
        previous = line;
        ++count;
    }
    // 4 writers with 500 rows, each written twice, make 4000 lines. Together with the 2000
    // different rows required next, this shows that none was lost or replaced by a copy of
    // another.
    EXPECT_EQ(count, writers * rows_each * 2);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(writers * rows_each));
}

#ifndef _WIN32
// Separate programs appending to one sessions file that none of them has
// created yet: several games sharing a folder, or two copies started at once.
class AppendingProcesses : public SessionLoggerTest {
protected:
    // Starts `processes` children that wait on one pipe, lets them all go at
    // once and waits for them; each runs append(its number). True when every
    // child finished without a failure.
    static bool run_at_once(int processes, const std::function<void(int)>& append) {
        // Nothing is ever written into this pipe. It serves as a gate: a read on it blocks until
        // the last write end is closed, and then returns 0 in the children that wait on it.
        int go[2];
        if (::pipe(go) != 0) return false;
        std::vector<pid_t> children;
        for (int p = 0; p < processes; ++p) {
            const pid_t pid = ::fork();
            // The child first closes its own copy of the write end. An open copy in any process
            // keeps the pipe from reaching its end, so the children would wait forever.
            if (pid == 0) {
                ::close(go[1]);
                char byte;
                // A read broken off by a signal is tried again. A return of 0 means the gate is
                // open and ends the loop.
                while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
                }
                // An exception becomes exit status 1, and the child then leaves by _exit. It must
                // not return into the test, where it would run the remaining checks and the
                // parent's clean-up a second time.
                int status = 0;
                try {
                    append(p);
                } catch (...) {
                    status = 1;
                }
                ::_exit(status);
            }
            children.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]);  // end of file: every child reads it at the same moment
        // Goes through the whole list even after a failure, so that no child is left uncollected.
        // A child counts as fine only if it exited by itself with status 0; one ended by a signal
        // does not.
        bool all_fine = true;
        for (const pid_t pid : children) {
            int status = 0;
            all_fine &=
                ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        return all_fine;
    }

    // The file's lines (without CR LF), after checking that every line ends with
    // CR LF and the header stands first and only there.
    static std::vector<std::string> rows_after_one_header(const std::string& text) {
        std::vector<std::string> rows;
        EXPECT_TRUE(text.starts_with(HEADER)) << text.substr(0, 200);
        EXPECT_TRUE(text.ends_with("\r\n"));
        // Begins right after the header and cuts at each CR LF: "a,1\r\nb,2\r\n" gives "a,1" and
        // "b,2".
        for (std::size_t start = HEADER.size(); start < text.size();) {
            std::size_t end = text.find("\r\n", start);
            // A last piece without CR LF is kept as a row of its own, so the caller's checks see
            // it. The step of two then goes past the end of the text and ends the loop.
            if (end == std::string::npos) end = text.size();
            rows.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        // The rows have lost their CR LF, so the header is compared without its last two
        // characters. With them it could never match and a second header would go unnoticed.
        EXPECT_EQ(
            std::count(rows.begin(), rows.end(), std::string(HEADER.substr(0, HEADER.size() - 2))),
            0)
            << "a second header";
        return rows;
    }
};

TEST_F(AppendingProcesses, FourProgramsAppendAThousandRowsEachWithoutInterleaving) {
    fs::create_directories(log_dir);
    const fs::path file = log_dir / "shared_sessions.csv";
    constexpr int processes = 4;
    constexpr int rows_each = 1000;
    const std::string padding(200, 'x');
    // The children do the appending and report back only through their exit status, so an append
    // that throws makes this assertion fail. The contents are checked afterwards in the parent.
    ASSERT_TRUE(run_at_once(processes, [&](int p) {
        for (int n = 0; n < rows_each; ++n) {
            append_session_rows(
                file, csv_row({"writer" + std::to_string(p), std::to_string(n), padding}));
        }
    }));

    const auto rows = rows_after_one_header(read_bytes(file));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(processes * rows_each));
    // The number each writer's next row must carry. Rows of different writers may be mixed in any
    // order; those of one writer must count up from 0.
    std::vector<int> next(processes, 0);
    for (const std::string& row : rows) {
        // Whole rows only, each writer's in the order it wrote them.
        ASSERT_TRUE(row.starts_with("writer") && row.ends_with("," + padding)) << row;
        // "writer" has 6 characters, so the number lies between index 6 and the first comma: in
        // "writer2,17,xxx" the comma is at 7 and one character is read.
        const int p = std::stoi(row.substr(6, row.find(',') - 6));
        // Checked before p is used as an index into next.
        ASSERT_TRUE(p >= 0 && p < processes) << row;
        EXPECT_EQ(row,
                  "writer" + std::to_string(p) + "," + std::to_string(next[p]) + "," + padding);
        ++next[p];
    }
    // Each writer must have reached 1000, which also catches rows missing at the end that the
    // running comparison cannot see.
    EXPECT_EQ(next, std::vector<int>(processes, rows_each));
}

TEST_F(AppendingProcesses, WhoeverCreatesTheFileItsHeaderComesFirst) {
    // The moment of creation is the narrow one: a row appended between the
    // file's creation and its header would stand above the header. Many fresh
    // files, four programs racing for each.
    fs::create_directories(log_dir);
    // A file is created only once, so each round takes a new name to race for its creation again.
    for (int round = 0; round < 150; ++round) {
        const fs::path file = log_dir / ("race" + std::to_string(round) + "_sessions.csv");
        ASSERT_TRUE(run_at_once(4, [&](int p) {
            append_session_rows(file, csv_row({"writer" + std::to_string(p), "1"}));
        }));
        const auto rows = rows_after_one_header(read_bytes(file));
        ASSERT_EQ(rows.size(), 4u) << "round " << round;
        // The helper's own checks record a failure without stopping the test. This ends it at the
        // first bad round and names that round, instead of repeating the message up to 150 times.
        if (::testing::Test::HasFailure()) FAIL() << "round " << round;
    }
    // Nothing of the creation is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(log_dir), fs::directory_iterator()), 150);
}

TEST_F(AppendingProcesses, ADiskThatFillsMidRowLeavesNoHalfRow) {
    // A program whose files may grow only a little past their present size
    // stands for a disk that fills while a row is written.
    fs::create_directories(log_dir);
    const fs::path file = log_dir / "full_sessions.csv";
    const std::string earlier = std::string(HEADER) + csv_row({"earlier", "row"});
    // 141 bytes with its CR LF, well over the 40 bytes of room left below, so it can never fit
    // whole.
    const std::string row =
        csv_row({"velno_45_visual_discrimination", "stopped", std::string(100, '9')});
    struct Case {
        const char* name;
        std::optional<std::string> before;
    };
    const Case cases[] = {{"a file with rows", earlier}, {"no file yet", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        if (c.before) write_bytes(file, *c.before);
        // The 40 bytes are counted from where the row would begin. For a new file the header is
        // added first, so the limit falls inside the row and not inside the header.
        const auto room =
            static_cast<rlim_t>(c.before ? c.before->size() + 40 : HEADER.size() + 40);
        EXPECT_TRUE(run_at_once(1, [&](int) {
            std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead
            // Sets both the soft and the hard limit, and only in the child. The parent keeps its
            // own limits and can append to the same file afterwards.
            const rlimit limit{room, room};
            // Status 3 means the limit could not be set and 4 that the append returned normally.
            // run_at_once takes either as a failure, so only a SessionFileError lets the case
            // pass.
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
            try {
                append_session_rows(file, row);
            } catch (const SessionFileError&) {
                ::_exit(0);
            }
            ::_exit(4);  // it claimed to have written the row
        }));
        // The failed append must leave the bytes as they were. Where there was no file before,
        // none may be left, not even one holding only the header.
        EXPECT_EQ(fs::exists(file) ? read_bytes(file) : "", c.before.value_or(""));
        EXPECT_EQ(std::distance(fs::directory_iterator(log_dir), fs::directory_iterator()),
                  c.before ? 1 : 0);

        // With room again, the next write lands on a clean row boundary.
        append_session_rows(file, row);
        // In the second case the file is created anew, so this write brings the header with it.
        EXPECT_EQ(read_bytes(file), (c.before ? earlier : std::string(HEADER)) + row);
    }
}
#endif

// ---------------------------------------------------------------------------
// [SECTION] THE OPEN GAME'S RECORD
// ---------------------------------------------------------------------------

constexpr std::string_view RECORD_MAGIC = "tirrow open game 1\r\n";
// The two lines that stand before the row in a record of a game not yet finished. The second line
// is the state; once the row is about to be written it reads "written from" and an offset instead.
const std::string OPEN = std::string(RECORD_MAGIC) + "open\r\n";

// Files the logger keeps beside the sessions file, by name.
std::set<std::string> hidden_files(const fs::path& dir) {
    std::set<std::string> names;
    // A folder that does not exist counts as having no hidden files; the iterator would throw on
    // it.
    if (!fs::is_directory(dir)) return names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) names.insert(name);
    }
    return names;
}

// The record a program that is gone left behind, as a file of its own.
fs::path dead_program_record(const fs::path& dir, int session = 1) {
    // A test may place a record before any logger has started, so the folder has to be made here.
    fs::create_directories(dir);
    // The name carries the game, the id of the program and the number of the session in that
    // program. This id has no start time in it and no lock file beside it, so the record counts as
    // left behind.
    return dir / (".velno_45_visual_discrimination.open-999x00c0ffee-" + std::to_string(session) +
                  ".game");
}

TEST_F(SessionLoggerTest, TheRecordHoldsTheRowUpToTheLastSaveUntilTheRowIsWritten) {
    auto logger = make_logger();  // each reading one second after the last
    logger.start();
    logger.counts.correct_actions += 1;
    logger.counts.score = 1;
    // Each save takes a clock reading and replaces the record as a whole. After two saves the end
    // time is the second save's, 10:00:02, and the duration is 2.
    logger.save_open_game();
    logger.counts.wrong_actions += 1;
    logger.save_open_game();
    const fs::path record = logger.open_game_record();
    // The record carries the status "stopped" while the game is open, so it can go into the
    // sessions file as it is if the program never gets to finish.
    EXPECT_EQ(read_bytes(record), OPEN +
                                      "velno_45_visual_discrimination,stopped,2025-03-14T10:00:00,"
                                      "2025-03-14T10:00:02,2,ko,0,1,1,0,0,1\r\n");
    EXPECT_EQ(hidden_files(log_dir).size(), 2u) << "the record and this program's lock";

    logger.finish("completed");
    // Once the row is in the sessions file the record has to go, or a later start would have to
    // work out whether it was written.
    EXPECT_FALSE(fs::exists(record));
    EXPECT_EQ(sessions_file(), std::string(HEADER) +
                                   "velno_45_visual_discrimination,completed,2025-03-14T10:00:00,"
                                   "2025-03-14T10:00:03,3,ko,0,1,1,0,0,1\r\n");

    // A row that cannot be written yet: the record holds it, final status and
    // all, until it is written.
    logger.start();
    logger.save_open_game();
    const fs::path second = logger.open_game_record();
    // Each game has a record name of its own, so the record of a row still waiting is not
    // overwritten by the next game's.
    EXPECT_NE(second, record);
    const fs::path aside = temp.path / "aside.csv";
    // The real file is moved away, not deleted, so that its first row is there again when the way
    // is cleared and the kept row can be seen to follow it.
    fs::rename(logger.file_path(), aside);
    fs::create_directory(logger.file_path());
    EXPECT_THROW(logger.finish("completed"), SessionFileError);
    ASSERT_EQ(logger.unsaved_rows().size(), 1u);
    const std::string row = logger.unsaved_rows().front();
    // Start, save and finish took readings 4, 5 and 6, so the game ran from 10:00:04 to 10:00:06.
    EXPECT_EQ(row,
              "velno_45_visual_discrimination,completed,2025-03-14T10:00:04,2025-03-14T10:00:06,2,"
              "ko,0,0,0,0,0,0\r\n");
    // The file's size could not be read, so the row is looked for from its start.
    EXPECT_EQ(read_bytes(second), std::string(RECORD_MAGIC) + "written from 0\r\n" + row);

    fs::remove(logger.file_path());
    fs::rename(aside, logger.file_path());
    // Writes the waiting row and then removes its record, as a finish that succeeds does.
    logger.write_unsaved_rows();
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(sessions_file(), std::string(HEADER) +
                                   "velno_45_visual_discrimination,completed,2025-03-14T10:00:00,"
                                   "2025-03-14T10:00:03,3,ko,0,1,1,0,0,1\r\n" +
                                   row);
}

TEST_F(SessionLoggerTest, ARecordLeftByAProgramThatIsGoneBecomesItsRowOnce) {
    std::string saved;
    {
        auto before = make_logger();
        before.start();
        before.counts.correct_actions += 2;
        before.counts.score = 2;
        before.save_open_game();
        // Taking off the two leading lines leaves the bare row, which must turn up in the sessions
        // file unchanged.
        saved = read_bytes(before.open_game_record()).substr(OPEN.size());

        // While that program runs, its record is its own.
        auto other = make_logger();
        // A second logger in the same running program finds the record but must leave it alone:
        // its game may still go on and would then be written twice.
        EXPECT_EQ(other.recover_open_games(), 0);
        EXPECT_FALSE(fs::exists(other.file_path()));
    }  // the program ends without closing its game, as a killed one does

    auto next = make_logger();
    // The return value is the number of rows written. The row keeps the status and the end time of
    // the last save, since nobody knows how the game went on.
    EXPECT_EQ(next.recover_open_games(), 1);
    EXPECT_EQ(sessions_file(), std::string(HEADER) + saved);
    EXPECT_EQ(saved,
              "velno_45_visual_discrimination,stopped,2025-03-14T10:00:00,2025-03-14T10:00:01,1,"
              "ko,0,2,0,0,0,2\r\n");
    EXPECT_TRUE(hidden_files(log_dir).empty()) << "record and lock are gone";
    // A second recovery finds nothing to do, because the first removed the record along with the
    // lock of the program that was gone.
    EXPECT_EQ(next.recover_open_games(), 0);
    EXPECT_EQ(sessions_file(), std::string(HEADER) + saved);
}

TEST_F(SessionLoggerTest, ARecordWhoseRowIsAlreadyWrittenIsNotWrittenAgain) {
    // A program killed between writing its row and removing its record: the
    // record says where the file ended before the row went in.
    const std::string row =
        "velno_45_visual_discrimination,stopped,2025-03-14T10:00:00,"
        "2025-03-14T10:00:00,0,ko,0,1,0,0,0,1\r\n";
    const std::string other =
        "velno_45_visual_discrimination,stopped,2025-03-14T09:00:00,"
        "2025-03-14T09:00:05,5,ko,0,1,0,0,0,1\r\n";
    const auto from = [](std::size_t offset) {
        return std::string(RECORD_MAGIC) + "written from " + std::to_string(offset) + "\r\n";
    };
    struct Case {
        const char* name;
        std::string before;
        std::string record;
        // True where recovery must append the row, false where it must recognise the row as
        // already in the file. The record is removed either way.
        bool written_again;
    };
    const std::string head = std::string(HEADER);
    // The row is searched for from the recorded offset to the end of the file, not only at the
    // offset, since other programs may have appended first. An equal row before the offset belongs
    // to another game and does not count. An open record has no offset, so its row is written
    // whatever the file holds.
    const Case cases[] = {
        {"the row where the record said, another after it", head + row + other,
         from(head.size()) + row, false},
        {"the row later than the record said", head + other + row, from(head.size()) + row, false},
        // Two quick games of one second with the same counts give equal rows.
        {"an equal row of an earlier game", head + row, from(head.size() + row.size()) + row, true},
        {"an equal row, the record still open", head + row, OPEN + row, true},
        {"the file gone since", "", from(head.size()) + row, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(log_dir);
        // Only constructed, never started: it supplies the file path and the recovery, and leaves
        // no record or lock of its own in the folder.
        auto logger = make_logger();
        write_bytes(dead_program_record(log_dir), c.record);
        if (!c.before.empty()) write_bytes(logger.file_path(), c.before);
        EXPECT_EQ(logger.recover_open_games(), c.written_again ? 1 : 0);
        // With the file gone there is nothing to search, so the row is written again and the new
        // file gets its header.
        EXPECT_EQ(sessions_file(),
                  (c.before.empty() ? head : c.before) + (c.written_again ? row : ""));
        EXPECT_TRUE(hidden_files(log_dir).empty());
    }
}

TEST_F(SessionLoggerTest, ARecordThatIsNotWholeGivesNoRowAndNoFailure) {
    const std::string row =
        "velno_45_visual_discrimination,stopped,2025-03-14T10:00:00,"
        "2025-03-14T10:00:09,9,ko,0,2,0,0,0,2\r\n";
    // The shape that is accepted: first line, state line, then exactly one row with its CR LF.
    const std::string whole = OPEN + row;
    const auto parsed = parse_open_game_record(whole, GAME);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->row, row);
    // The state "open" gives no offset, which tells recovery that writing the row had not begun.
    EXPECT_EQ(parsed->written_from, std::nullopt);

    struct Case {
        const char* name;
        std::string text;
    };
    // Any doubt about the text means no row at all. Some cases differ from a whole record by a
    // single byte, such as the missing last LF; others are complete lines with wrong contents,
    // such as 13 fields where a row has 12, or a quoted field, which a row of this game never
    // needs.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"cut in the first line", whole.substr(0, 7)},
        {"only the first line", std::string(RECORD_MAGIC)},
        {"no row", OPEN},
        {"a state that is not known", std::string(RECORD_MAGIC) + "closed\r\n" + row},
        {"an offset that is not a number", std::string(RECORD_MAGIC) + "written from x\r\n" + row},
        {"cut inside the row", whole.substr(0, whole.size() - 20)},
        {"cut before the line end", whole.substr(0, whole.size() - 2)},
        {"cut between CR and LF", whole.substr(0, whole.size() - 1)},
        {"zeros where a disk lost the data", std::string(whole.size(), '\0')},
        {"garbage", "\x89PNG\r\n\x1a\n garbage, with commas,,,\r\n"},
        {"no first line", row},
        {"another game's row", OPEN + "velno_12_memory" + row.substr(30)},
        {"two rows", whole + row},
        {"a field too many", OPEN + row.substr(0, row.size() - 2) + ",7\r\n"},
        {"a count that is not a number", OPEN + "velno_45_visual_discrimination,stopped,"
                                                "2025-03-14T10:00:00,2025-03-14T10:00:09,9,ko,0,x,"
                                                "0,0,0,2\r\n"},
        {"a quoted field", OPEN + "velno_45_visual_discrimination,\"stopped\",2025-03-14T10:00:00,"
                                  "2025-03-14T10:00:09,9,ko,0,2,0,0,0,2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each text goes to the parser alone first and then through a full recovery from a file.
        EXPECT_EQ(parse_open_game_record(c.text, GAME), std::nullopt);
        fs::remove_all(log_dir);
        write_bytes(dead_program_record(log_dir), c.text);
        auto logger = make_logger();
        // A broken record is not an error for the caller: recovery returns 0 without throwing. It
        // also deletes the file, so the same record is not read again at each start.
        EXPECT_EQ(logger.recover_open_games(), 0);
        EXPECT_FALSE(fs::exists(logger.file_path())) << "no bogus row, no file";
        EXPECT_TRUE(hidden_files(log_dir).empty()) << "the broken record is not kept";
    }

    // A whole record beside a broken one and a temporary file that a write left.
    fs::remove_all(log_dir);
    // The two leading lines take 26 bytes, so a cut at 30 leaves four bytes of the row.
    write_bytes(dead_program_record(log_dir, 1), whole.substr(0, 30));
    write_bytes(dead_program_record(log_dir, 2), whole);
    // A leftover of a write that never finished. Its name begins with a dot like the records', so
    // hidden_files would report it if recovery left it behind.
    write_bytes(fs::path(dead_program_record(log_dir, 3)) += ".tmp", whole.substr(0, 50));
    auto logger = make_logger();
    EXPECT_EQ(logger.recover_open_games(), 1);
    EXPECT_EQ(sessions_file(), std::string(HEADER) + row);
    EXPECT_TRUE(hidden_files(log_dir).empty());
}

TEST_F(SessionLoggerTest, ARecordThatCannotBeWrittenYetIsKeptForTheNextStart) {
    const std::string row =
        "velno_45_visual_discrimination,stopped,2025-03-14T10:00:00,"
        "2025-03-14T10:00:09,9,ko,0,2,0,0,0,2\r\n";
    const fs::path record = dead_program_record(log_dir);
    write_bytes(record, OPEN + row);
    auto logger = make_logger();
    fs::create_directory(logger.file_path());  // in the way of the sessions file
    // Here the record is whole and only the writing fails. That is reported by throwing, and the
    // record stays, unlike a broken one.
    EXPECT_THROW(logger.recover_open_games(), SessionFileError);
    EXPECT_TRUE(fs::exists(record));

    fs::remove(logger.file_path());
    // The same logger can simply try again. The failed attempt has not used up the record, and the
    // row goes in once.
    EXPECT_EQ(logger.recover_open_games(), 1);
    EXPECT_EQ(sessions_file(), std::string(HEADER) + row);
}

// ---------------------------------------------------------------------------
// [SECTION] KEPT ANSWERS
// ---------------------------------------------------------------------------

// A new answers file begins with a UTF-8 byte-order mark.
constexpr std::string_view ANSWERS_HEADER =
    "\xEF\xBB\xBFstarted_at,level,question,change,picture,cells,odd_cell,picked_cell,correct,"
    "answer_ms,"
    "input\r\n";

// The n-th pick of a level-1 game.
AnswerFacts pick(int question) {
    // Cell 2 is the odd one and the picked cell is question % 4 + 1. Question 1 picks cell 2 and
    // is right; question 2 picks cell 3 and question 3 cell 4, both wrong. The answer time also
    // grows with the number, so the rows differ from each other.
    AnswerFacts answer;
    answer.question = question;
    answer.change = "mirrored";
    answer.picture = "주전자";
    answer.cells = 4;
    answer.odd_cell = 2;
    answer.picked_cell = question % 4 + 1;
    answer.correct = answer.picked_cell == 2;
    answer.answer_ms = 1000 + question;
    answer.input = "mouse";
    return answer;
}

// The answers a program that is gone kept, as a file of its own.
fs::path dead_program_answers(const fs::path& dir) {
    fs::create_directories(dir);
    // One file for the whole program, with no session number, unlike the records of open games.
    return dir / ".velno_45_visual_discrimination.answers-999x00c0ffee.kept";
}

TEST_F(SessionLoggerTest, AnswersThatCannotBeWrittenAreKeptOnTheDiskUntilTheyAre) {
    std::vector<std::string> rows;
    fs::path answers;
    {
        auto logger = make_logger();
        logger.start();
        answers = logger.answers_file_path();
        fs::create_directories(answers);  // in the way of the answers file
        // Throws, yet the answer is not lost: it is kept in memory and in the kept file, so the
        // caller must not add it again.
        EXPECT_THROW(logger.add_answer(pick(1)), SessionFileError);
        EXPECT_THROW(logger.add_answer(pick(2)), SessionFileError);
        rows = logger.unsaved_answers();
        ASSERT_EQ(rows.size(), 2u);
        // Read back from the disk while the program still runs, which shows that the answers are
        // saved at once and not only when it ends. They have the same rows in the same order as in
        // memory.
        const auto kept = parse_kept_answers(read_bytes(logger.kept_answers_file()));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->rows, rows);
        // Answers that still cannot be written do not make finish throw, as the sessions file
        // itself is writable.
        logger.finish("stopped");  // the game's row goes in; its answers cannot
        EXPECT_EQ(logger.unsaved_answers().size(), 2u);
    }  // the program ends with them unwritten

    // A start while the way is still blocked keeps them, and writes the games' rows all the same.
    auto blocked = make_logger();
    // The failed answers are reported by throwing. Their kept file must survive this, because the
    // next recovery is expected to write them.
    EXPECT_THROW(blocked.recover_open_games(), SessionFileError);
    fs::remove(answers);
    auto next = make_logger();
    // Recovered answers count in the return value like recovered games. The 2 here are both
    // answers, since the game's row went in at finish.
    EXPECT_EQ(next.recover_open_games(), 2);
    EXPECT_EQ(read_bytes(answers), std::string(ANSWERS_HEADER) + rows[0] + rows[1]);
    EXPECT_EQ(session_rows_count(), 1u);
    EXPECT_TRUE(hidden_files(log_dir).empty());
    EXPECT_EQ(make_logger().recover_open_games(), 0) << "each answer once";

    // The way cleared while the program runs: the next answer takes the kept
    // ones with it, first, and no later start writes them again.
    fs::remove(answers);
    {
        auto logger = make_logger();
        logger.start();
        fs::create_directories(answers);
        EXPECT_THROW(logger.add_answer(pick(1)), SessionFileError);
        EXPECT_THROW(logger.add_answer(pick(2)), SessionFileError);
        rows = logger.unsaved_answers();
        fs::remove(answers);
        // This add succeeds and writes three rows: the two kept ones first and then its own. The
        // kept file is then removed, or a later start would add the two again.
        logger.add_answer(pick(3));
        EXPECT_TRUE(logger.unsaved_answers().empty());
        EXPECT_FALSE(fs::exists(logger.kept_answers_file()));
        logger.finish("stopped");
    }
    EXPECT_EQ(make_logger().recover_open_games(), 0);
    const std::string text = read_bytes(answers);
    EXPECT_TRUE(text.starts_with(std::string(ANSWERS_HEADER) + rows[0] + rows[1]));
    // The header and three answers make four line ends, so no answer is missing or doubled.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST_F(SessionLoggerTest, KeptAnswersWhoseWritingWasCutShortAreWrittenEachOnce) {
    // A program killed while it wrote its kept answers: the kept file says
    // where the answers file ended before the first of them went in, and the
    // rows went in one by one, each whole.
    const std::string r1 = answer_row("2025-03-14T10:00:00", pick(1));
    const std::string r2 = answer_row("2025-03-14T10:00:00", pick(2));
    const std::string r3 = answer_row("2025-03-14T10:00:00", pick(3));
    // Differs from the first kept row only in its start time. It stands for another game's answer,
    // which must not be taken for a kept one.
    const std::string other = answer_row("2025-03-14T09:00:00", pick(1));
    const std::string head = std::string(ANSWERS_HEADER) + other;
    // A kept file whose writing had begun when the answers file was as long as the given offset.
    const auto from = [&](std::size_t offset) {
        return KeptAnswers{{r1, r2, r3}, static_cast<long long>(offset)};
    };
    struct Case {
        const char* name;
        std::string before;  // the answers file, "" for none
        KeptAnswers kept;
        std::string after;
        int written;
    };
    // Recovery looks from the offset on for the kept rows already in the file and appends only the
    // rest. With r1 in and another program's row after it, r2 and r3 go to the end and the count
    // is 2. Without an offset, or with the file gone, the three go in anew.
    const Case cases[] = {
        {"not begun", head, {{r1, r2, r3}, std::nullopt}, head + r1 + r2 + r3, 3},
        {"begun, none in yet", head, from(head.size()), head + r1 + r2 + r3, 3},
        {"the first in", head + r1, from(head.size()), head + r1 + r2 + r3, 2},
        {"the first in, another program's row after it", head + r1 + other, from(head.size()),
         head + r1 + other + r2 + r3, 2},
        {"all in, the kept file not yet removed", head + r1 + r2 + r3, from(head.size()),
         head + r1 + r2 + r3, 0},
        {"the answers file gone since", "", from(head.size()),
         std::string(ANSWERS_HEADER) + r1 + r2 + r3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(log_dir);
        auto logger = make_logger();
        write_bytes(dead_program_answers(log_dir), kept_answers_text(c.kept));
        if (!c.before.empty()) write_bytes(logger.answers_file_path(), c.before);
        // Only rows added by this call are counted, so the case with all three already in gives 0
        // while its kept file is still removed.
        EXPECT_EQ(logger.recover_open_games(), c.written);
        EXPECT_EQ(read_bytes(logger.answers_file_path()), c.after);
        EXPECT_TRUE(hidden_files(log_dir).empty());
    }
}

TEST_F(SessionLoggerTest, KeptAnswersThatAreNotWholeAreDroppedAndTheGamesRowStillWritten) {
    const std::string row = answer_row("2025-03-14T10:00:00", pick(1));
    const std::string whole = kept_answers_text({{row}, std::nullopt});
    // The same layout as an open game's record, with a first line of its own and room for several
    // rows after the state line.
    EXPECT_EQ(whole, "tirrow kept answers 1\r\nopen\r\n" + row);
    EXPECT_EQ(parse_kept_answers(whole), (KeptAnswers{{row}, std::nullopt}));
    // The number after "written from" comes back as the offset; the text with "open" gave none.
    EXPECT_EQ(parse_kept_answers("tirrow kept answers 1\r\nwritten from 120\r\n" + row),
              (KeptAnswers{{row}, 120}));

    struct Case {
        const char* name;
        std::string text;
    };
    // One bad line makes the whole file invalid: the case with a garbage line has a proper answer
    // before it, and that is dropped as well. The last case has a known layout but the other
    // kind's first line.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"cut in the first line", whole.substr(0, 9)},
        {"no state line", "tirrow kept answers 1\r\n"},
        {"a state that is not known", "tirrow kept answers 1\r\nclosed\r\n" + row},
        {"cut inside a row", whole.substr(0, whole.size() - 10)},
        {"cut between CR and LF", whole.substr(0, whole.size() - 1)},
        {"zeros where a disk lost the data", std::string(whole.size(), '\0')},
        {"a line that is not an answer", whole + "garbage, with commas,,,\r\n"},
        {"an open game's record", std::string(RECORD_MAGIC) + "open\r\n" + row},
    };
    const std::string game_row =
        "velno_45_visual_discrimination,stopped,2025-03-14T10:00:00,"
        "2025-03-14T10:00:09,9,ko,0,1,0,0,0,1\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_kept_answers(c.text), std::nullopt);
        fs::remove_all(log_dir);
        write_bytes(dead_program_answers(log_dir), c.text);
        // A proper game record lies beside the broken answers. The 1 expected below is this game's
        // row, so the broken file must neither stop the recovery nor add to its count.
        write_bytes(dead_program_record(log_dir), OPEN + game_row);
        auto logger = make_logger();
        EXPECT_EQ(logger.recover_open_games(), 1);
        EXPECT_EQ(sessions_file(), std::string(HEADER) + game_row);
        EXPECT_FALSE(fs::exists(logger.answers_file_path())) << "no bogus answer, no file";
        EXPECT_TRUE(hidden_files(log_dir).empty());
    }
}

#ifdef __linux__
// When a process started, as the system tells it: the 22nd field of its stat file.
std::string start_time_of(pid_t pid) {
    const std::string stat = read_bytes("/proc/" + std::to_string(pid) + "/stat");
    // The second field is the program's name in parentheses and may itself hold blanks or
    // parentheses. Starting two characters after the last ")" lands on the third field: in "42 (a
    // b) S 1" that is "S".
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    // Reads on from field 3, overwriting the last one each time, so that field 22 is what remains.
    for (int number = 3; number <= 22; ++number) fields >> field;
    return field;
}

TEST_F(SessionLoggerTest, ARecordIsNeverTakenFromAProcessThatStillRuns) {
    // The record's program still runs, but its lock file was taken away (by
    // hand, a cleaning or a syncing tool), so its lock alone says it is gone.
    const pid_t child = ::fork();
    // The child only sleeps until it is killed. The endless loop also keeps it from running the
    // rest of the test when a signal wakes it.
    if (child == 0) {
        for (;;) ::pause();
    }
    ASSERT_GT(child, 0);
    const std::string row =
        "velno_45_visual_discrimination,stopped,2025-03-14T10:00:00,"
        "2025-03-14T10:00:09,9,ko,0,2,0,0,0,2\r\n";
    const std::string pid = std::to_string(child);
    // The id joins the process id, its start time and a last part with "x". The start time tells
    // this process from a later one that was given the same process id.
    const std::string running = pid + "x" + start_time_of(child) + "x0badcafe";
    // Puts one record with the given id into an empty folder and runs a recovery. True means that
    // its row was written and is the only one in the file.
    auto recovered = [&](const std::string& id) {
        fs::remove_all(log_dir);
        fs::create_directories(log_dir);
        write_bytes(log_dir / (".velno_45_visual_discrimination.open-" + id + "-1.game"),
                    OPEN + row);
        auto logger = make_logger();
        const int rows = logger.recover_open_games();
        // A record that is not taken must stay, and a taken one must go. The expected number also
        // shows that the recovering logger leaves no file of its own.
        EXPECT_EQ(hidden_files(log_dir).size(), rows == 0 ? 1u : 0u);
        return rows == 1 && sessions_file() == std::string(HEADER) + row;
    };
    struct Case {
        const char* name;
        std::string id;
        bool recovered;
    };
    // In the second case the process id is in use, but by a process that did not start at 1, so
    // the record's program is gone. The last id leaves the start time out, and the running process
    // then does not protect the record.
    const Case cases[] = {
        {"its process runs", running, false},
        {"its process id is another program's now", pid + "x1x0badcafe", true},
        {"no process has its id", "999999999x1x0badcafe", true},
        {"an id without a start time: the lock alone tells", pid + "x0badcafe", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recovered(c.id), c.recovered);
    }

    // Killed, and not yet collected by its parent: gone all the same.
    ::kill(child, SIGKILL);
    // A kill takes effect a little later, so this waits until the system shows the state Z, a
    // process that has ended but is not collected. It stops as well if the entry vanishes.
    while (fs::exists("/proc/" + pid + "/stat") &&
           read_bytes("/proc/" + pid + "/stat").find(") Z ") == std::string::npos) {
        std::this_thread::sleep_for(1ms);
    }
    // The process id and start time still match here, so recovery has to look at the state too.
    // After the parent has collected the child, the id belongs to no process and the answer stays
    // the same.
    EXPECT_TRUE(recovered(running));
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(recovered(running));
}
#endif

#if defined(__linux__)
TEST_F(SessionLoggerTest, AFolderTurnedReadOnlyDuringAGameGivesThatGameOnce) {
    // The folder takes no new name from the game's last pick on, while a
    // file already in it may still be written. However many starts follow,
    // read-only or writable again, the game is one row with its final status.
    struct Case {
        const char* name;
        bool sessions_file_before;
        const char* status;  // nothing: the program is killed before the game ends
    };
    const Case cases[] = {
        {"its sessions file stays writable", true, "completed"},
        {"its sessions file did not exist yet", false, "completed"},
        {"the program killed before the game ends", true, nullptr},
    };
    // The code below may run as another user, who must be able to make the log folder in here.
    fs::permissions(temp.path, fs::perms::all);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left the folder read-only, and its files could then not be
        // deleted.
        if (fs::exists(log_dir)) fs::permissions(log_dir, fs::perms::owner_all);
        fs::remove_all(log_dir);
        // Root ignores the permission bits, so the read-only folder would have no effect without
        // this.
        testing::run_without_root([&] {
            auto logger = make_logger();
            // Plays a whole game first so that the sessions file exists before the folder is
            // closed. It adds one more row, which the line count below takes into account.
            if (c.sessions_file_before) {
                logger.start();
                logger.finish("completed");
            }
            logger.start();
            logger.counts.correct_actions = logger.counts.score = 3;
            logger.save_open_game();
            // Reading and entering stay allowed, but no file can be created, renamed or removed.
            // So even when the row gets in, its record cannot be deleted, and later starts must
            // see that it was written.
            fs::permissions(log_dir, fs::perms::owner_read | fs::perms::owner_exec);
            logger.counts.correct_actions = logger.counts.score = 4;
            // This save must reach the disk by writing into the record that is already there,
            // since no new file can be made beside it. The last check looks for the 4 and not the
            // earlier 3, also for the program that is killed.
            logger.save_open_game();
            // Leaves without finish, so only the record tells of the game.
            if (!c.status) return;
            try {
                logger.finish(c.status);
            } catch (const SessionFileError&) {
                EXPECT_FALSE(c.sessions_file_before) << "only a file it cannot make fails";
            }
        });
        // Three starts: one with the folder still read-only, then two with it writable. The first
        // writable one may still have work to do; the second shows that nothing is written twice.
        for (const bool writable : {false, true, true}) {
            fs::permissions(log_dir, writable ? fs::perms::owner_all
                                              : fs::perms::owner_read | fs::perms::owner_exec);
            testing::run_without_root([&] {
                try {
                    make_logger().recover_open_games();
                } catch (const SessionFileError&) {
                    // Once the folder is writable, recovery has no reason left to throw.
                    EXPECT_FALSE(writable);
                }
            });
        }
        std::istringstream rows(sessions_file());
        std::vector<std::string> games;
        for (std::string line; std::getline(rows, line);) games.push_back(line);
        // The lines include the header: with the earlier game there are 3, without it 2. One more
        // would mean that the game was written twice.
        ASSERT_EQ(games.size(), c.sessions_file_before ? 3u : 2u) << sessions_file();
        // A finished game must keep "completed" even when its row came in late from the record.
        // Only the killed one ends up as "stopped".
        EXPECT_NE(games.back().find(std::string(",") + (c.status ? c.status : "stopped") + ","),
                  std::string::npos)
            << games.back();
        // The last six columns: no levels cleared, 4 right actions, zeros, and a score of 4. The
        // CR is there because getline removes only the LF.
        EXPECT_TRUE(games.back().ends_with(",0,4,0,0,0,4\r")) << games.back();
        EXPECT_TRUE(hidden_files(log_dir).empty());
    }
}
#endif

// ---------------------------------------------------------------------------
// [SECTION] WHERE THE FILE GOES
// ---------------------------------------------------------------------------

TEST_F(SessionLoggerTest, LogDirIsAbsoluteWithLinksResolved) {
    const SessionLogger relative(std::string(GAME), fs::path("some_logs"));
    // A relative folder is taken from the current directory. weakly_canonical is used because the
    // folder does not exist, and canonical would fail on it.
    EXPECT_EQ(relative.log_dir(), fs::weakly_canonical(fs::current_path() / "some_logs"));
    EXPECT_FALSE(fs::exists(relative.log_dir()));

    fs::create_directories(temp.path / "real");
    // Taking the error as a value lets the test skip where links are not supported or not allowed,
    // instead of failing. The checks on the relative path have run by then.
    std::error_code linked;
    fs::create_directory_symlink(temp.path / "real", temp.path / "link", linked);
    if (linked) GTEST_SKIP() << "no symbolic links here: " << linked.message();
    const SessionLogger through_link(std::string(GAME), temp.path / "link" / "session_logs");
    // The link is replaced by its target even though the last folder below it does not exist yet.
    // canonical is applied only to the part that does, which also resolves links in the temporary
    // path itself.
    EXPECT_EQ(through_link.log_dir(), fs::canonical(temp.path / "real") / "session_logs");
    EXPECT_EQ(through_link.file_path(),
              through_link.log_dir() / "velno_45_visual_discrimination_sessions.csv");
}

}  // namespace
}  // namespace tirrow
