// crash_states_test: each write path of the records, cut off at every point a
// kill or a power cut can cut it, and after each the next start and the report.
//
// A path runs once under the recording file layer (crash_disk.hpp); every
// folder a crash could leave is then written out, the game starts on it as it
// does at every start (the players read, a rename cut short mended, the games
// and answers left open written), and what that start leaves must hold: whole
// rows only, each game that had reached the disk there once, no answer twice,
// no hidden or temporary file left, every player readable, and a report that
// reads every row.
//
// [SECTION] THE DISK AND THE RECORDS
// [SECTION] THE WRITE PATHS
// [SECTION] EVERY CRASH STATE
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "crash_disk.hpp"
#include "players.hpp"
#include "report.hpp"
#include "sessions_file.hpp"
#include "shared_session_logger.hpp"
#include "support/temp_files.hpp"
#include "utf8_path.hpp"
#include "whole_file.hpp"

namespace tirrow {
// ---------------------------------------------------------------------------
// [SECTION] THE DISK AND THE RECORDS
// ---------------------------------------------------------------------------

namespace {

namespace fs = std::filesystem;

constexpr std::string_view GAME = "velno_45_visual_discrimination";
const LocalDateTime REPORT_MADE_AT{2025, 3, 20, 12, 0, 0, 0};

// One second per reading, from a morning and the seconds given: every game
// starts at a second of its own.
SessionClock ticking(int from) {
    auto seconds = std::make_shared<int>(from);
    return [seconds] {
        const int now = (*seconds)++;
        return ClockReading{LocalDateTime{2025, 3, 14, 10 + now / 3600, now / 60 % 60, now % 60, 0},
                            std::chrono::seconds(now)};
    };
}

// The k-th pick of a game: five questions a level, every fourth one right.
AnswerFacts pick(int k) {
    AnswerFacts answer;
    answer.level = 1 + k / 5;
    answer.question = 1 + k % 5;
    answer.change = "tilted";
    answer.picture = "주전자";
    answer.cells = 4;
    answer.odd_cell = 2;
    answer.picked_cell = 1 + k % 4;
    answer.correct = answer.picked_cell == answer.odd_cell;
    answer.answer_ms = 900 + k;
    answer.input = "mouse";
    return answer;
}

// A game in the folder, as the game plays it: its record saved at the start
// and after every pick, each pick's answer appended, then left. Failures to
// write are the logger's to keep.
void play_in(const fs::path& dir, const SessionClock& clock, int picks) {
    SessionLogger logger(std::string(GAME), dir, clock);
    logger.start();
    logger.save_open_game();
    for (int k = 0; k < picks; ++k) {
        const AnswerFacts answer = pick(k);
        ++(answer.correct ? logger.counts.correct_actions : logger.counts.wrong_actions);
        logger.counts.score = logger.counts.correct_actions;
        try {
            logger.add_answer(answer);
        } catch (const SessionFileError&) {
        }
        logger.save_open_game();
    }
    try {
        logger.finish("stopped");
    } catch (const SessionFileError&) {
    }
}

// What the game does at every start: the players read (a rename cut short
// mended), then the games and answers an earlier run left written.
RecoveryResult start_game(const fs::path& dir) {
    const PlayerBook book(dir, std::string(GAME));
    return recover_open_games_of_everyone(book);
}

std::vector<std::string> split(std::string_view line, char by) {
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
        const std::size_t end = line.find(by, at);
        fields.emplace_back(line.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos) return fields;
        at = end + 1;
    }
}

// YYYY-MM-DDTHH:MM:SS
bool is_time(std::string_view text) {
    return text.size() == 19 && text[4] == '-' && text[10] == 'T' && text[13] == ':';
}

std::string header_of(const auto& columns) {
    std::string header;
    for (const std::string_view column : columns)
        header += (header.empty() ? "" : ",") + std::string(column);
    return header;
}

// What a folder tree holds of the records, read line by line, beside what
// does not belong in it.
struct Records {
    std::map<std::string, int> games;    // by start, rows in sessions files
    std::map<std::string, int> answers;  // by start, level and question
    std::set<std::string> left_open;     // games whose record is whole
    std::set<std::string> kept;          // answers in whole kept files
    std::set<std::string> players;       // player folders, a hidden one mid-rename too
    std::vector<std::string> faults;     // torn or glued lines, headers out of place
    std::vector<std::string> litter;     // hidden files and folders

    // Each line of a sessions file (games by their start) or an answers file
    // (answers by their game's start, level and question), the header first.
    void read_lines(const std::string& name, std::string_view text, bool answers_file) {
        if (!text.empty() && !text.ends_with("\r\n"))
            faults.push_back(name + " ends inside a line");
        // An answers file may begin with a byte-order mark, for the spreadsheets.
        if (answers_file && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        const std::string header =
            answers_file ? header_of(ANSWER_COLUMNS) : header_of(SESSION_COLUMNS);
        const std::size_t fields = answers_file ? ANSWER_COLUMNS.size() : SESSION_COLUMNS.size();
        std::size_t number = 0;
        for (std::size_t at = 0; at < text.size(); ++number) {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view line = text.substr(at, end - at);
            at = end + 2;
            if (number == 0) {
                if (line != header) faults.push_back(name + " begins with " + std::string(line));
                continue;
            }
            const auto cells = split(line, ',');
            const bool whole =
                cells.size() == fields &&
                (answers_file ? is_time(cells[0]) : cells[0] == GAME && is_time(cells[2]));
            if (!whole) {
                faults.push_back(name + " line " + std::to_string(number + 1) + ": " +
                                 std::string(line));
            } else if (answers_file) {
                ++answers[cells[0] + "," + cells[1] + "," + cells[2]];
            } else {
                ++games[cells[2]];
            }
        }
    }

    static Records of(const fs::path& dir) {
        Records records;
        const std::string sessions = sessions_file_name(GAME);
        const std::string answers = answers_file_name(GAME);
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string name = utf8_text(entry.path().filename());
            const std::string path = utf8_text(fs::relative(entry.path(), dir));
            if (entry.is_directory()) {
                if (entry.path().parent_path() == dir &&
                    (!name.starts_with('.') || name.starts_with(RENAMING_PREFIX)))
                    records.players.insert(name);
            }
            if (name.starts_with('.')) {
                records.litter.push_back(path);
            }
            if (!entry.is_regular_file()) continue;
            const std::string text = read_whole_file(entry.path()).bytes;
            if (name == sessions) {
                records.read_lines(path, text, false);
            } else if (name == answers) {
                records.read_lines(path, text, true);
            } else if (name.ends_with(".game")) {
                if (const auto record = parse_open_game_record(text, GAME))
                    records.left_open.insert(split(record->row, ',')[2]);
            } else if (const auto kept =
                           name.ends_with(".kept") ? parse_kept_answers(text) : std::nullopt) {
                for (const std::string& row : kept->rows) {
                    const auto cells = split(row, ',');
                    records.kept.insert(cells[0] + "," + cells[1] + "," + cells[2]);
                }
            }
        }
        return records;
    }
};

// Everything that had reached the disk is there after the start, and nothing twice.
void once_each(const std::string& what, const std::set<std::string>& reached,
               const std::map<std::string, int>& found, std::vector<std::string>& faults) {
    for (const auto& [key, rows] : found) {
        if (rows > 1) faults.push_back(what + key + " is there " + std::to_string(rows) + " times");
    }
    for (const std::string& key : reached) {
        if (!found.count(key)) faults.push_back(what + key + " is lost");
    }
}

// What must hold after the start on a crash state; the faults found, or none.
std::vector<std::string> after_start(const fs::path& dir) {
    const Records before = Records::of(dir);
    const RecoveryResult recovered = start_game(dir);
    const Records after = Records::of(dir);
    std::vector<std::string> faults = after.faults;
    for (const std::string& failure : recovered.failures)
        faults.push_back("the start failed: " + failure);
    for (const std::string& file : after.litter) faults.push_back("left behind: " + file);
    std::set<std::string> games(before.left_open);
    for (const auto& [game, rows] : before.games) games.insert(game);
    once_each("the game of ", games, after.games, faults);
    std::set<std::string> answers(before.kept);
    for (const auto& [answer, rows] : before.answers) answers.insert(answer);
    once_each("the answer ", answers, after.answers, faults);

    const PlayerBook book(dir, std::string(GAME));
    if (book.players().size() != before.players.size()) {
        faults.push_back(std::to_string(before.players.size()) + " players before the start, " +
                         std::to_string(book.players().size()) + " after");
    }
    const WholeFile players_file = read_whole_file(dir / PLAYERS_FILE);
    if (!players_file.error && !players_file.bytes.starts_with("tirrow players 1\n")) {
        faults.push_back("players.tsv cannot be read: " + players_file.bytes.substr(0, 40));
    }

    const TreeReport report = tree_report({dir}, sessions_file_name(GAME), REPORT_MADE_AT);
    std::size_t reported = 0;
    for (const ReportSection& section : report.sections) {
        reported += section.games;
        if (section.skipped > 0)
            faults.push_back("the report passed over lines of " + section.name);
    }
    if (reported != after.games.size()) {
        faults.push_back("the report has " + std::to_string(reported) + " games, the files " +
                         std::to_string(after.games.size()));
    }
    return faults;
}

using Scene = std::function<void(const fs::path& dir, const SessionClock& clock)>;

// ---------------------------------------------------------------------------
// [SECTION] THE WRITE PATHS
// ---------------------------------------------------------------------------

struct WritePath {
    const char* name;
    Scene before;  // the folder as the path finds it, made unwatched
    Scene write;   // the path itself, watched
};

void add_players(const fs::path& dir, std::initializer_list<const char*> names) {
    PlayerBook book(dir, std::string(GAME));
    for (const char* name : names) ASSERT_TRUE(book.add(name).accepted()) << name;
}

const WritePath WRITE_PATHS[] = {
    {"a_game_row_and_its_answers",
     [](const fs::path& dir, const SessionClock& clock) {
         add_players(dir, {"김영희"});
         play_in(dir / utf8_path("김영희"), clock, 2);
     },
     [](const fs::path& dir, const SessionClock& clock) {
         play_in(dir / utf8_path("김영희"), clock, 3);
     }},
    {"the_first_row_creates_the_files_with_their_headers",
     [](const fs::path&, const SessionClock&) {},
     [](const fs::path& dir, const SessionClock& clock) { play_in(dir, clock, 1); }},
    {"kept_rows_and_kept_answers_written_at_start",
     [](const fs::path& dir, const SessionClock& clock) {
         // Folders where the files should be: the row and every answer are kept.
         fs::create_directories(sessions_file_in(dir, GAME));
         fs::create_directories(answers_file_in(dir, GAME));
         play_in(dir, clock, 120);
         fs::remove(sessions_file_in(dir, GAME));
         fs::remove(answers_file_in(dir, GAME));
     },
     [](const fs::path& dir, const SessionClock&) { start_game(dir); }},
    {"the_open_game_record_saved_and_removed",
     [](const fs::path& dir, const SessionClock& clock) { play_in(dir, clock, 0); },
     [](const fs::path& dir, const SessionClock& clock) {
         SessionLogger logger(std::string(GAME), dir, clock);
         logger.start();
         logger.save_open_game();
         logger.counts.correct_actions = logger.counts.score = 1;
         logger.save_open_game();
         logger.finish("stopped");
     }},
    {"players_file_replaced",
     [](const fs::path& dir, const SessionClock&) {
         add_players(dir, {"김영희", "박철수"});
     },
     [](const fs::path& dir, const SessionClock&) {
         PlayerBook book(dir, std::string(GAME));
         book.choose("박철수");
         ASSERT_TRUE(book.add("이순자").accepted());
     }},
    {"a_player_renamed",
     [](const fs::path& dir, const SessionClock& clock) {
         add_players(dir, {"김영희", "Bada"});
         play_in(dir / utf8_path("김영희"), clock, 1);
         play_in(dir / "Bada", clock, 1);
     },
     [](const fs::path& dir, const SessionClock&) {
         PlayerBook book(dir, std::string(GAME));
         ASSERT_TRUE(book.rename("김영희", "김영이").accepted());
         ASSERT_TRUE(book.rename("Bada", "BADA").accepted());
     }},
    {"a_rename_cut_short_repaired_at_start",
     [](const fs::path& dir, const SessionClock& clock) {
         add_players(dir, {"Bada", "김영희"});
         play_in(dir / "Bada", clock, 1);
         // As a kill between the rename's two moves leaves it.
         PlayersFile noted = parse_players_file(read_whole_file(dir / PLAYERS_FILE).bytes);
         noted.renaming = FolderRename{"Bada", "BADA"};
         ASSERT_FALSE(replace_file_durably(dir / PLAYERS_FILE, players_file_text(noted)));
         fs::rename(dir / "Bada", dir / (std::string(RENAMING_PREFIX) + "BADA"));
     },
     [](const fs::path& dir, const SessionClock&) { start_game(dir); }},
};

// Named in the test's output by its name alone.
void PrintTo(const WritePath& path, std::ostream* out) { *out << path.name; }

// Runs the work in a program of its own, which then ends: as after a real
// crash, the program that wrote is gone when the next start looks (its
// process id runs no more, its locks are free).
void run_apart(const std::function<void()>& work) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        int code = 0;
        try {
            work();
            code = ::testing::Test::HasFailure() ? 1 : 0;
        } catch (const std::exception& failure) {
            std::cerr << "failed in its own program: " << failure.what() << std::endl;
            code = 2;
        }
        std::fflush(nullptr);
        std::_Exit(code);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "its program ended with " << status;
}

// The write's steps, as a program of its own made them.
crash::Recording record_apart(const fs::path& dir, const std::function<void()>& write) {
    const fs::path steps_file = dir.parent_path() / "steps";
    crash::Recording recording{crash::Disk::read(dir), {}};
    run_apart([&] {
        crash::watch(dir);
        write();
        std::ofstream(steps_file, std::ios::binary)
            << crash::steps_text(crash::stop_watching().steps);
    });
    recording.steps = crash::steps_of(read_whole_file(steps_file).bytes);
    return recording;
}

// ---------------------------------------------------------------------------
// [SECTION] EVERY CRASH STATE
// ---------------------------------------------------------------------------

class CrashStates : public ::testing::TestWithParam<WritePath> {};

TEST_P(CrashStates, EveryStateStartsWithEveryRowWholeAndOnce) {
    const WritePath& path = GetParam();
    TempDir temp("tirrow-crash-");
    const fs::path dir = temp.path / "session_logs";
    fs::create_directories(dir);
    run_apart([&] { path.before(dir, ticking(0)); });
    // The games it plays start an hour after those played before it.
    const crash::Recording recording = record_apart(dir, [&] { path.write(dir, ticking(3600)); });
    if (HasFailure()) return;

    const fs::path state = temp.path / "state" / "session_logs";
    std::size_t failed = 0;
    const auto began = std::chrono::steady_clock::now();
    const crash::Explored explored =
        crash::explore(recording, 20250314, [&](const crash::CrashState& crashed) {
            fs::remove_all(state);
            fs::create_directories(state);
            crash::write_folder(state, crashed.files);
            const std::vector<std::string> faults = after_start(state);
            if (!faults.empty() && ++failed <= 3) {
                std::string all;
                for (const std::string& fault : faults) all += "\n  " + fault;
                ADD_FAILURE() << path.name << ", " << crashed.how << ":" << all;
            }
        });
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    std::cout << path.name << ": " << explored.states << " crash states (" << explored.distinct
              << " distinct) over " << recording.steps.size() << " steps, " << took.count()
              << " ms\n";
    EXPECT_EQ(failed, 0u) << "crash states whose start broke the records";
    EXPECT_GT(recording.steps.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(WritePaths, CrashStates, ::testing::ValuesIn(WRITE_PATHS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tirrow
