// The answers file: one row per pick beside the sessions file, each with the
// time from the first frame showing the question to the pick, measured on a
// clock the test moves by hand.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/game_fixture.hpp"
#include "shared_session_logger.hpp"

namespace tirrow::testing {
namespace {

// The engine's input clock, set by the test: every event happened at `now`.
class HandClock final : public InputClock {
public:
    std::uint64_t now = 1000;
    std::uint64_t now_ms() const override { return now; }
    std::uint64_t event_ms(Uint32) const override { return now; }
};

class AnswersTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        game.reset();
        EngineSeams seams;
        seams.random = LevelManager::Random{42};
        seams.input_clock = clock;
        game = std::make_unique<Game>(Settings::for_screen({1440, 900}), log_dir, seams);
    }

    std::filesystem::path answers_file() const { return game->logger().answers_file_path(); }

    // Starts a game; its first question is drawn at the clock's time.
    void start_game() {
        key(SDLK_SPACE);
        step();
    }
    // Presses the centre of a cell with the mouse, in window pixels (the
    // dummy window has the logical size).
    void click_cell(int cell) {
        const Rect r = game->board().cell_rects.at(static_cast<std::size_t>(cell));
        click(r.centerx(), r.centery());
        step();
    }
    void touch_cell(int cell) {
        const Rect r = game->board().cell_rects.at(static_cast<std::size_t>(cell));
        finger(static_cast<float>(r.centerx()) / 1440.0f, static_cast<float>(r.centery()) / 900.0f);
        step();
    }
    static void window_event(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    }
    // Through the toast to the next question, drawn at the clock's time.
    void next_question() { steps(FEEDBACK_DURATION); }

    std::shared_ptr<HandClock> clock = std::make_shared<HandClock>();
};

constexpr std::size_t STARTED_AT = 0, LEVEL = 1, QUESTION = 2, CHANGE = 3, PICTURE = 4, CELLS = 5,
                      ODD_CELL = 6, PICKED_CELL = 7, CORRECT = 8, ANSWER_MS = 9, INPUT = 10;

TEST_F(AnswersTest, AnswerTimeRunsFromTheQuestionsFirstFrameToThePick) {
    struct Case {
        const char* name;
        std::function<void()> play;  // ends with one pick of the question on screen
        const char* answer_ms;
        const char* input;
    };
    const std::vector<Case> cases = {
        {"a mouse pick at a known delay",
         [this] {
             clock->now = 5000;
             click_cell(odd());
         },
         "4000", "mouse"},
        {"a touch",
         [this] {
             clock->now = 1875;
             touch_cell(wrong_cell());
         },
         "875", "touch"},
        {"keys: the time is the Space's, not the arrows'",
         [this] {
             clock->now = 1200;
             key(SDLK_RIGHT);
             step();
             clock->now = 2700;
             key(SDLK_SPACE);
             step();
         },
         "1700", "keys"},
        {"the window hidden in the middle",
         [this] {
             clock->now = 2000;
             window_event(SDL_WINDOWEVENT_HIDDEN);
             step();
             window_event(SDL_WINDOWEVENT_SHOWN);
             step();
             clock->now = 3000;
             click_cell(odd());
         },
         "", "mouse"},
        {"the window minimised and restored",
         [this] {
             window_event(SDL_WINDOWEVENT_MINIMIZED);
             window_event(SDL_WINDOWEVENT_RESTORED);
             step();
             click_cell(odd());
         },
         "", "mouse"},
        {"the focus lost and won back",
         [this] {
             window_event(SDL_WINDOWEVENT_FOCUS_LOST);
             window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
             step();
             click_cell(odd());
         },
         "", "mouse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock->now = 1000;
        start_game();
        c.play();
        const auto rows = session_rows(answers_file());
        ASSERT_FALSE(rows.empty());
        const std::vector<std::string>& row = rows.back();
        ASSERT_EQ(row.size(), ANSWER_COLUMNS.size());
        EXPECT_EQ(row[ANSWER_MS], c.answer_ms);
        EXPECT_EQ(row[INPUT], c.input);
        game->apply(PlayerCommand{PlayerCommand::Kind::leave});
        step();
    }
}

TEST_F(AnswersTest, TheClockStartsAtTheFirstFrameNotAtTheCommand) {
    // The first question after the guide: the game is started by a command at
    // 1500 and its first frame is only drawn at 2000.
    key(SDLK_i);
    step();
    ASSERT_EQ(game->state(), GameState::guide);
    key(SDLK_ESCAPE);
    step();
    clock->now = 1500;
    game->apply(PlayerCommand{PlayerCommand::Kind::start_game});
    clock->now = 2000;
    step();
    clock->now = 2600;
    click_cell(odd());

    // The next question starts its own time at its own first frame.
    clock->now = 10000;
    next_question();
    clock->now = 10321;
    click_cell(odd());

    // A pick in the same batch as the start answers a question never shown.
    game->apply(PlayerCommand{PlayerCommand::Kind::leave});
    key(SDLK_SPACE);
    key(SDLK_SPACE);
    step();

    const auto rows = session_rows(answers_file());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][ANSWER_MS], "600");
    EXPECT_EQ(rows[1][ANSWER_MS], "321");
    EXPECT_EQ(rows[2][ANSWER_MS], "");
}

TEST_F(AnswersTest, AQuestionShownWhileTheWindowIsAwayIsUntimedAndTheNextIsTimedAgain) {
    start_game();
    click_cell(odd());
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    next_question();  // drawn while the window has no focus
    window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    step();
    click_cell(odd());
    clock->now = 7000;
    next_question();
    clock->now = 7450;
    click_cell(odd());

    const auto rows = session_rows(answers_file());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][ANSWER_MS], "");
    EXPECT_EQ(rows[2][ANSWER_MS], "450");
}

TEST_F(AnswersTest, EachPickWritesARowThatJoinsItsGamesSessionsRow) {
    start_game();
    const Trial first = trial();
    click_cell(wrong_cell());
    next_question();
    const Trial second = trial();
    click_cell(odd());
    game->apply(PlayerCommand{PlayerCommand::Kind::leave});

    const std::string text = read_file(answers_file());
    EXPECT_TRUE(
        text.starts_with("\xEF\xBB\xBFstarted_at,level,question,change,picture,cells,odd_cell,"
                         "picked_cell,correct,answer_ms,input\r\n"));
    EXPECT_EQ(answers_file().parent_path(), sessions_file().parent_path());
    const auto sessions = session_rows(sessions_file());
    const auto rows = session_rows(answers_file());
    ASSERT_EQ(sessions.size(), 1u);
    ASSERT_EQ(rows.size(), 2u);
    const auto expect_row = [&](const std::vector<std::string>& row, const Trial& t, int question,
                                int picked, const char* correct) {
        EXPECT_EQ(row[STARTED_AT], sessions[0][2]);
        EXPECT_EQ(row[LEVEL], "1");
        EXPECT_EQ(row[QUESTION], std::to_string(question));
        EXPECT_EQ(row[CHANGE], "mirrored");  // level 1's change
        EXPECT_EQ(row[PICTURE], t.icon);
        EXPECT_EQ(row[CELLS], std::to_string(t.cells.size()));
        EXPECT_EQ(row[ODD_CELL], std::to_string(t.odd_index + 1));
        EXPECT_EQ(row[PICKED_CELL], std::to_string(picked + 1));
        EXPECT_EQ(row[CORRECT], correct);
    };
    expect_row(rows[0], first, 1, first.odd_index == 0 ? 1 : 0, "0");
    expect_row(rows[1], second, 2, second.odd_index, "1");
}

// The answers file cannot be written (a folder stands in its place): the game
// plays on, keeps the answers, and writes them in order once it can.
TEST(AnswerRows, KeptWhileTheirFileFailsAndWrittenInOrderLater) {
    const auto dir = fresh_temp_dir("answers_kept");
    SessionLogger logger("velno_45_visual_discrimination", dir);
    logger.start();
    std::filesystem::create_directories(logger.answers_file_path());
    AnswerFacts answer;
    answer.picture = "컵";
    answer.answer_ms = 1234;
    answer.input = "keys";
    EXPECT_THROW(logger.add_answer(answer), SessionFileError);
    answer.question = 2;
    answer.answer_ms.reset();
    EXPECT_THROW(logger.add_answer(answer), SessionFileError);
    EXPECT_EQ(logger.unsaved_answers().size(), 2u);

    std::filesystem::remove(logger.answers_file_path());
    logger.finish("stopped");
    logger.write_unsaved_answers();
    EXPECT_TRUE(logger.unsaved_answers().empty());
    const auto rows = session_rows(logger.answers_file_path());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][QUESTION], "1");
    EXPECT_EQ(rows[0][PICTURE], "컵");
    EXPECT_EQ(rows[0][ANSWER_MS], "1234");
    EXPECT_EQ(rows[1][QUESTION], "2");
    EXPECT_EQ(rows[1][ANSWER_MS], "");
    EXPECT_EQ(rows[0][STARTED_AT], session_rows(logger.file_path())[0][2]);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tirrow::testing
