// Appending to sessions and answers files as they are found on the disk: cut
// off by a kill or a power cut part way through a row, or saved back by people.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shared_session_logger.hpp"
#include "support/temp_files.hpp"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace tirrow {
namespace {

constexpr std::string_view GAME = "velno_45_visual_discrimination";
const std::string HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
    "correct_actions,wrong_actions,hints_used,restarts,score\r\n";
const std::string BOM = "\xEF\xBB\xBF";
const std::string ANSWERS_HEADER =
    "started_at,level,question,change,picture,cells,odd_cell,picked_cell,correct,answer_ms,"
    "input\r\n";

// A game's row; its score has two digits, so a row cut inside its last cell
// still has all twelve cells.
std::string game_row(int minute, int score = 12) {
    const std::string at = "2025-03-14T10:" + std::to_string(10 + minute) + ":00";
    return std::string(GAME) + ",stopped," + at + "," + at + ",0,ko,0," + std::to_string(score) +
           ",0,0,0," + std::to_string(score) + "\r\n";
}

std::string answer(int question, std::string_view picture = "주전자") {
    AnswerFacts facts;
    facts.question = question;
    facts.change = "mirrored";
    facts.picture = std::string(picture);
    facts.cells = 4;
    facts.odd_cell = 2;
    facts.picked_cell = 2;
    facts.correct = true;
    facts.answer_ms = 1500;
    facts.input = "mouse";
    return answer_row("2025-03-14T10:00:00", facts);
}

std::string cut(const std::string& row, std::size_t dropped) {
    return row.substr(0, row.size() - dropped);
}

class FoundFilesTest : public ::testing::Test {
public:
    TempDir temp;
    fs::path log_dir = temp.path / "session_logs";
    fs::path sessions = log_dir / "velno_45_visual_discrimination_sessions.csv";
    fs::path answers = log_dir / "velno_45_visual_discrimination_answers.csv";

    // What a program that is gone left behind: its game's record, or its kept answers.
    void leave_record(const std::string& row, long long written_from) {
        write_bytes(log_dir / ".velno_45_visual_discrimination.open-999x00c0ffee-1.game",
                    open_game_record_text({row, written_from}));
    }
    void leave_kept_answers(const std::vector<std::string>& rows, long long written_from) {
        write_bytes(log_dir / ".velno_45_visual_discrimination.answers-999x00c0ffee.kept",
                    kept_answers_text({rows, written_from}));
    }
    int next_start() {
        SessionLogger logger(std::string(GAME), log_dir);
        return logger.recover_open_games();
    }
};

TEST_F(FoundFilesTest, AFileEndingInsideARowIsMendedBeforeAnythingGoesAfterIt) {
    const std::string r1 = game_row(1), r2 = game_row(2), mine = game_row(3);
    const std::string a1 = answer(1), a2 = answer(2), a3 = answer(3), a4 = answer(4);
    const std::string head = BOM + ANSWERS_HEADER + a1;
    struct Case {
        const char* name;
        fs::path FoundFilesTest::*file;
        std::string before;
        std::function<void(FoundFilesTest&)> then;
        std::string after;
    };
    const auto append_row = [&](FoundFilesTest&) { append_session_rows(sessions, r2); };
    const auto append_answer = [&](FoundFilesTest&) { append_answer_rows(answers, a3); };
    const long long rows_end = static_cast<long long>(HEADER.size() + r1.size());
    const auto recover_mine = [&](FoundFilesTest& t) {
        t.leave_record(mine, rows_end);
        t.next_start();
    };
    const auto recover_kept = [&](FoundFilesTest& t) {
        t.leave_kept_answers({a2, a3}, static_cast<long long>(head.size()));
        t.next_start();
    };
    const Case cases[] = {
        // A last line that is a whole row gets its line end.
        {"a row saved without its line end", &FoundFilesTest::sessions, HEADER + cut(r1, 2),
         append_row, HEADER + r1 + r2},
        {"a row cut between CR and LF", &FoundFilesTest::sessions, HEADER + cut(r1, 1), append_row,
         HEADER + r1 + r2},
        {"a header saved without its line end", &FoundFilesTest::sessions, cut(HEADER, 2),
         append_row, HEADER + r2},
        {"an answer saved without its line end", &FoundFilesTest::answers, cut(head, 2),
         append_answer, head + a3},
        // A torn part of a row is cut off, the row being kept elsewhere.
        {"another program's row torn", &FoundFilesTest::sessions,
         HEADER + r1 + "velno_45_visual_disc", append_row, HEADER + r1 + r2},
        {"a creation torn inside the header", &FoundFilesTest::sessions, "game,status,sta",
         append_row, HEADER + r2},
        {"an answer torn", &FoundFilesTest::answers, head + "2025-03-1", append_answer, head + a3},
        {"the game's own row torn, written again at the next start", &FoundFilesTest::sessions,
         HEADER + r1 + mine.substr(0, 20), recover_mine, HEADER + r1 + mine},
        {"the game's own row torn inside its last cell", &FoundFilesTest::sessions,
         HEADER + r1 + cut(mine, 3), recover_mine, HEADER + r1 + mine},
        {"kept answers torn, written at the next start", &FoundFilesTest::answers,
         head + a2.substr(0, 25), recover_kept, head + a2 + a3},
        {"kept answers torn inside the last cell", &FoundFilesTest::answers, head + a2 + cut(a3, 5),
         recover_kept, head + a2 + a3},
        // Another copy appends before the next start: the record or kept
        // answers beside the file tell their torn part, all cells or not.
        {"the game's own row torn inside its last cell, another copy's row first",
         &FoundFilesTest::sessions, HEADER + r1 + cut(mine, 3),
         [&](FoundFilesTest& t) {
             t.leave_record(mine, rows_end);
             append_session_rows(t.sessions, r2);
             t.next_start();
         },
         HEADER + r1 + r2 + mine},
        {"kept answers torn inside the last cell, another copy's answer first",
         &FoundFilesTest::answers, head + cut(a2, 5),
         [&](FoundFilesTest& t) {
             t.leave_kept_answers({a2, a3}, static_cast<long long>(head.size()));
             append_answer_rows(t.answers, a4);
             t.next_start();
         },
         head + a4 + a2 + a3},
        // A start mends the files even when nothing goes into them then, so a
        // report made before the next game reads whole rows.
        {"an answer torn, then a start", &FoundFilesTest::answers, head + "2025",
         [](FoundFilesTest& t) { t.next_start(); }, head},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(log_dir);
        fs::create_directories(log_dir);
        write_bytes(this->*c.file, c.before);
        c.then(*this);
        EXPECT_EQ(read_bytes(this->*c.file), c.after);
    }
}

#ifndef _WIN32
TEST_F(FoundFilesTest, AStartRemovesTheTemporaryFileOfACreationCutOff) {
    // A program killed while it made the answers file leaves the file under
    // its temporary name; a start removes it once that program is gone.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    fs::create_directories(log_dir);
    const auto left_by = [&](long long pid) {
        return log_dir /
               (".velno_45_visual_discrimination_answers.csv." + std::to_string(pid) + ".new");
    };
    write_bytes(left_by(gone), BOM + ANSWERS_HEADER + "2025-03-14T10");
    write_bytes(left_by(::getppid()), BOM + ANSWERS_HEADER);  // its program still runs
    next_start();
    EXPECT_FALSE(fs::exists(left_by(gone)));
    EXPECT_TRUE(fs::exists(left_by(::getppid())));
    EXPECT_FALSE(fs::exists(answers)) << "made only by the next pick";
}
#endif

// Files as a carer's spreadsheet or editor saves them back: every byte there
// stays, and the new rows follow whole. The sessions file is still made in
// ASCII without a byte-order mark; a new answers file begins with one.
TEST_F(FoundFilesTest, FilesAsPeopleSaveThemBackLoseNothingWhenRowsAreAppended) {
    const std::string r1 = game_row(1), r2 = game_row(2);
    const std::string a1 = answer(1), a2 = answer(2);
    const auto lf = [](std::string text) {
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
        return text;
    };
    // 주전자 as Excel on a Korean Windows saves it, in CP949.
    const std::string cp949_row =
        "2025-03-13T09:00:00,1,1,mirrored,\xC1\xD6\xC0\xFC\xC0\xDA,4,2,"
        "2,1,1800,touch\r\n";
    const std::string quoted_row =
        "\"velno_45_visual_discrimination\",\"stopped\",\"2025-03-14T10:11:00\","
        "\"2025-03-14T10:11:00\",\"0\",\"ko\",\"0\",\"12\",\"0\",\"0\",\"0\",\"12\"";
    struct Case {
        const char* name;
        bool answers_file;
        std::optional<std::string> before;  // nothing: no file yet
        std::string after;
    };
    const Case cases[] = {
        {"a new sessions file", false, std::nullopt, HEADER + r2},
        {"a new answers file", true, std::nullopt, BOM + ANSWERS_HEADER + a2},
        {"LF line ends", false, lf(HEADER + r1), lf(HEADER + r1) + r2},
        {"LF line ends, none after the last row", false, cut(lf(HEADER + r1), 1),
         cut(lf(HEADER + r1), 1) + "\r\n" + r2},
        {"a byte-order mark added", false, BOM + HEADER + r1, BOM + HEADER + r1 + r2},
        {"the byte-order mark removed", true, ANSWERS_HEADER + a1, ANSWERS_HEADER + a1 + a2},
        {"every cell quoted, no line end after the last", false, HEADER + quoted_row,
         HEADER + quoted_row + "\r\n" + r2},
        {"a quoted cell holding a comma", true,
         ANSWERS_HEADER + "2025-03-13T09:00:00,1,1,mirrored,\"컵, 파란\",4,2,2,1,1800,keys",
         ANSWERS_HEADER + "2025-03-13T09:00:00,1,1,mirrored,\"컵, 파란\",4,2,2,1,1800,keys\r\n" +
             a2},
        {"a column added, no line end after the last", false,
         cut(HEADER, 2) + ",메모\r\n" + cut(r1, 2) + ",잘함",
         cut(HEADER, 2) + ",메모\r\n" + cut(r1, 2) + ",잘함\r\n" + r2},
        {"a column taken away, no line end after the last", true,
         cut(ANSWERS_HEADER, 8) + "\r\n" + cut(a1, 8),
         cut(ANSWERS_HEADER, 8) + "\r\n" + cut(a1, 8) + "\r\n" + a2},
        {"an answers file saved in CP949", true, ANSWERS_HEADER + cp949_row,
         ANSWERS_HEADER + cp949_row + a2},
        {"an answers file saved in CP949, no line end after the last", true,
         ANSWERS_HEADER + cut(cp949_row, 2), ANSWERS_HEADER + cp949_row + a2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(log_dir);
        fs::create_directories(log_dir);
        const fs::path file = c.answers_file ? answers : sessions;
        if (c.before) write_bytes(file, *c.before);
        if (c.answers_file) {
            append_answer_rows(file, a2);
        } else {
            append_session_rows(file, r2);
        }
        EXPECT_EQ(read_bytes(file), c.after);
    }
}

}  // namespace
}  // namespace tirrow
