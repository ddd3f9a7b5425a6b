// The engine driven the way a player drives it: real SDL events on the queue,
// frames stepped by hand, results read from the state, the surface and the
// sessions file.
//
// [SECTION] EVERY EVENT IN EVERY STATE
// [SECTION] EVENTS IN A BATCH
// [SECTION] THE TOAST AND THE GUIDE
// [SECTION] A WHOLE GAME AND ITS ROW
#include <gtest/gtest.h>

#include "support/game_fixture.hpp"

using namespace tirrow;
using tirrow::testing::GameTest;
using tirrow::testing::session_rows;

// ---------------------------------------------------------------------------
// [SECTION] EVERY EVENT IN EVERY STATE
// ---------------------------------------------------------------------------

namespace {

enum class Input {
    quit,
    key_i,
    key_p,
    escape,
    arrow_right,
    space,
    enter,
    keypad_enter,
    press,
    right_button,
    finger,
    wheel_toward
};

struct Case {
    GameState from;
    Input input;
    GameState to;
    int rows_written;
    bool keeps_running = true;
};

const char* input_name(Input input) {
    switch (input) {
        case Input::quit: return "quit";
        case Input::key_i: return "I";
        case Input::key_p: return "P";
        case Input::escape: return "Escape";
        case Input::arrow_right: return "Right";
        case Input::space: return "Space";
        case Input::enter: return "Return";
        case Input::keypad_enter: return "keypad Enter";
        case Input::press: return "primary press";
        case Input::right_button: return "right button";
        case Input::finger: return "finger";
        case Input::wheel_toward: return "wheel";
    }
    return "?";
}

class EventStateTable : public GameTest {
protected:
    // Brings the game into `state` through the player's own inputs.
    void reach(GameState state) {
        switch (state) {
            case GameState::menu: break;
            case GameState::guide:
                key(SDLK_i);
                step();
                break;
            case GameState::playing:
                key(SDLK_SPACE);
                step();
                break;
            case GameState::feedback:
                reach(GameState::playing);
                pick_by_keys(odd());
                break;
            case GameState::level_complete:
                reach(GameState::playing);
                finish_level();
                break;
            case GameState::game_complete:
                reach(GameState::playing);
                inside().start_level(19);
                finish_level();
                break;
            case GameState::players:
                key(SDLK_p);
                step();
                break;
            case GameState::name_entry:
                // With nobody yet, the focus starts on "이름 없이 하기"; left of it is "새 사람
                // 추가".
                reach(GameState::players);
                key(SDLK_LEFT);
                key(SDLK_RETURN);
                step();
                break;
        }
        ASSERT_EQ(game->state(), state);
    }

    void finish_level() {
        for (int q = 0; q < 5; ++q) {
            pick_by_keys(odd());
            steps(FEEDBACK_DURATION);
        }
    }

    void send(Input input) {
        switch (input) {
            case Input::quit: quit(); break;
            case Input::key_i: key(SDLK_i); break;
            case Input::key_p: key(SDLK_p); break;
            case Input::escape: key(SDLK_ESCAPE); break;
            case Input::arrow_right: key(SDLK_RIGHT); break;
            case Input::space: key(SDLK_SPACE); break;
            case Input::enter: key(SDLK_RETURN); break;
            case Input::keypad_enter: key(SDLK_KP_ENTER); break;
            case Input::press: click(328, 381); break;  // the centre of cell 0
            case Input::right_button: click(328, 381, SDL_BUTTON_RIGHT); break;
            case Input::finger: finger(328.0f / 1440, 381.0f / 900); break;
            case Input::wheel_toward: wheel(-1); break;
        }
    }
};

}  // namespace

TEST_F(EventStateTable, EveryEventInEveryState) {
    using S = GameState;
    const Case cases[] = {
        // quit request: finish, stop; the state stays
        {S::menu, Input::quit, S::menu, 0, false},
        {S::guide, Input::quit, S::guide, 0, false},
        {S::playing, Input::quit, S::playing, 1, false},
        {S::feedback, Input::quit, S::feedback, 1, false},
        {S::level_complete, Input::quit, S::level_complete, 1, false},
        {S::game_complete, Input::quit, S::game_complete, 1, false},  // the completed row
        // I opens the guide from the menu only
        {S::menu, Input::key_i, S::guide, 0},
        {S::guide, Input::key_i, S::guide, 0},
        {S::playing, Input::key_i, S::playing, 0},
        {S::level_complete, Input::key_i, S::level_complete, 0},
        // Escape
        {S::menu, Input::escape, S::menu, 0},
        {S::guide, Input::escape, S::menu, 0},
        {S::playing, Input::escape, S::menu, 1},
        {S::feedback, Input::escape, S::menu, 1},
        {S::level_complete, Input::escape, S::level_complete, 0},
        {S::game_complete, Input::escape, S::game_complete, 1},
        // Space and Return
        {S::menu, Input::space, S::playing, 0},
        {S::menu, Input::enter, S::playing, 0},
        {S::menu, Input::keypad_enter, S::menu, 0},
        {S::guide, Input::space, S::guide, 0},
        {S::playing, Input::space, S::feedback, 0},
        {S::feedback, Input::space, S::feedback, 0},
        {S::level_complete, Input::enter, S::playing, 0},
        {S::game_complete, Input::space, S::menu, 1},
        // primary button and finger presses
        {S::menu, Input::press, S::playing, 0},
        {S::guide, Input::press, S::menu, 0},
        {S::playing, Input::press, S::feedback, 0},
        {S::feedback, Input::press, S::feedback, 0},
        {S::level_complete, Input::press, S::playing, 0},
        {S::game_complete, Input::press, S::menu, 1},
        {S::menu, Input::finger, S::playing, 0},
        {S::guide, Input::finger, S::menu, 0},
        {S::playing, Input::finger, S::feedback, 0},
        {S::level_complete, Input::finger, S::playing, 0},
        // the other buttons never act
        {S::menu, Input::right_button, S::menu, 0},
        {S::playing, Input::right_button, S::playing, 0},
        {S::level_complete, Input::right_button, S::level_complete, 0},
        // who plays: P opens the players' screen from the menu only; Escape
        // goes back a screen; a press on the list counts on its release
        {S::menu, Input::key_p, S::players, 0},
        {S::playing, Input::key_p, S::playing, 0},
        {S::players, Input::quit, S::players, 0, false},
        {S::players, Input::escape, S::menu, 0},
        {S::players, Input::enter, S::menu, 0},  // "이름 없이 하기" has the focus
        {S::players, Input::press, S::players, 0},
        {S::name_entry, Input::quit, S::name_entry, 0, false},
        {S::name_entry, Input::escape, S::players, 0},
        {S::name_entry, Input::enter, S::name_entry, 0},  // an empty name is refused
        {S::name_entry, Input::key_i, S::name_entry, 0},  // letters come as text
        // arrows and the wheel change no state
        {S::menu, Input::arrow_right, S::menu, 0},
        {S::playing, Input::arrow_right, S::playing, 0},
        {S::guide, Input::wheel_toward, S::guide, 0},
        {S::playing, Input::wheel_toward, S::playing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(state_name(c.from)) + " + " + input_name(c.input));
        game = make_game(ScreenSize{1440, 900});
        std::filesystem::remove_all(log_dir);
        reach(c.from);
        send(c.input);
        EXPECT_EQ(step(), c.keeps_running);
        EXPECT_EQ(game->state(), c.to);
        const std::size_t rows =
            std::filesystem::exists(sessions_file()) ? session_rows(sessions_file()).size() : 0;
        EXPECT_EQ(rows, static_cast<std::size_t>(c.rows_written));
    }
}

TEST_F(EventStateTable, LevelCompleteAdvancesToTheNextLevelAndKeepsTheSession) {
    reach(GameState::level_complete);
    EXPECT_EQ(game->summary_lines(), Lines{"이번 단계에서 찾은 그림 5 / 5"});
    key(SDLK_SPACE);
    step();
    EXPECT_EQ(game->levels().current_level, 1);
    EXPECT_EQ(game->levels().get_level_info().question, 1);
    EXPECT_TRUE(game->session_active());
    EXPECT_FALSE(std::filesystem::exists(sessions_file()));
}

// ---------------------------------------------------------------------------
// [SECTION] EVENTS IN A BATCH
// ---------------------------------------------------------------------------

TEST_F(GameTest, ArrowsMoveTheFocusOnlyWhilePlaying) {
    key(SDLK_SPACE);
    step();
    ASSERT_EQ(game->state(), GameState::playing);
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);  // at the edge the focus stays
    step();
    EXPECT_EQ(game->board().keyboard_focus_index, 2);
    key(SDLK_DOWN);
    step();
    EXPECT_EQ(game->board().keyboard_focus_index, 3);
    key(SDLK_RIGHT, /*repeat=*/true);  // a held key counts once
    step();
    EXPECT_EQ(game->board().keyboard_focus_index, 3);
}

TEST_F(GameTest, NoEventsKeepsRunningAndChangesNothing) {
    EXPECT_TRUE(step());
    EXPECT_EQ(game->state(), GameState::menu);
}

TEST_F(GameTest, QuitInTheMiddleOfABatchDropsTheEventsAfterIt) {
    key(SDLK_SPACE);
    quit();
    key(SDLK_ESCAPE);
    EXPECT_FALSE(step());
    // The session opened by Space was closed by the quit; Escape was never handled.
    EXPECT_EQ(game->state(), GameState::playing);
    EXPECT_FALSE(game->session_active());
    const auto rows = session_rows(sessions_file());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "stopped");
}

TEST_F(GameTest, TwoSpacesInOneBatchStartAndAnswer) {
    key(SDLK_SPACE);
    key(SDLK_SPACE);
    step();
    EXPECT_EQ(game->state(), GameState::feedback);
    EXPECT_EQ(game->total_found() + game->total_misses(), 1);
}

TEST_F(GameTest, MouseAndFingerPressesInOneBatchBothAct) {
    click(10, 10);                        // menu: starts a game
    finger(328.0f / 1440, 381.0f / 900);  // playing: picks cell 0
    step();
    EXPECT_EQ(game->state(), GameState::feedback);
    EXPECT_EQ(game->total_found() + game->total_misses(), 1);
}

TEST_F(GameTest, PressesBetweenCellsCountNothing) {
    key(SDLK_SPACE);
    step();
    click(524, 381);  // the 14-pixel gap between cells 0 and 1
    click(700, 870);  // below the grid
    step();
    EXPECT_EQ(game->state(), GameState::playing);
    EXPECT_EQ(game->total_found() + game->total_misses(), 0);
}

TEST_F(GameTest, TheQuittingFrameStillUpdatesAndDraws) {
    key(SDLK_SPACE);
    step();
    pick_by_keys(odd());
    inside().toast().feedback_timer = 1;
    inside().screen_ops()->draw_menu(
        std::nullopt, PracticeWeek{});  // scribble, so that a skipped draw would show
    quit();
    EXPECT_FALSE(step());
    EXPECT_EQ(game->toast().feedback_timer, 0);
    EXPECT_EQ(game->state(), GameState::playing);  // update moved on to question 2
    EXPECT_EQ(game->levels().get_level_info().question, 2);
}

// ---------------------------------------------------------------------------
// [SECTION] THE TOAST AND THE GUIDE
// ---------------------------------------------------------------------------

TEST_F(GameTest, TheToastLastsSeventyTwoFrames) {
    key(SDLK_SPACE);
    step();
    key(SDLK_SPACE);  // frame 1: the pick sets the toast
    for (int frame = 1; frame < FEEDBACK_DURATION; ++frame) {
        step();
        ASSERT_EQ(game->state(), GameState::feedback) << "frame " << frame;
        ASSERT_GT(game->toast().feedback_timer, 0) << "frame " << frame;
    }
    step();  // frame 72 already shows the next question
    EXPECT_EQ(game->state(), GameState::playing);
    EXPECT_EQ(game->levels().get_level_info().question, 2);
    EXPECT_EQ(game->board().keyboard_focus_index, 0);
}

TEST_F(GameTest, EscapeDuringTheToastThenANewGame) {
    key(SDLK_SPACE);
    step();
    pick_by_keys(wrong_cell());
    key(SDLK_ESCAPE);
    step();
    ASSERT_EQ(game->state(), GameState::menu);
    EXPECT_TRUE(game->toast().pending_advance);
    EXPECT_EQ(game->toast().feedback_timer, 0);  // the toast went with its game
    steps(10);
    key(SDLK_SPACE);
    step();
    EXPECT_EQ(game->state(), GameState::playing);
    EXPECT_EQ(game->toast().feedback_timer, 0);  // question 1 shows no toast of the last game
    EXPECT_FALSE(game->frame_view().toast);
    EXPECT_FALSE(game->toast().pending_advance);
    steps(FEEDBACK_DURATION);
    EXPECT_EQ(game->state(), GameState::playing);  // nothing moves on when it ends
    EXPECT_EQ(game->levels().get_level_info().question, 1);
    EXPECT_EQ(game->total_misses(), 0);  // the new game counts from 0
    const auto rows = session_rows(sessions_file());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "stopped");
    EXPECT_EQ(rows[0][8], "1");  // wrong_actions of the first game
}

TEST_F(GameTest, GuideScrollsWithTheWheelAndKeepsItsOffset) {
    key(SDLK_i);
    wheel(-1);  // toward the player: the text moves up
    step();
    EXPECT_EQ(game->guide().license_scroll_offset, 1);
    wheel(5);  // away from the player, past the top
    step();
    EXPECT_EQ(game->guide().license_scroll_offset, 0);
    const int last = inside().renderer().guide_layout().max_scroll();
    ASSERT_GT(last, 0) << "the guide is longer than a screen";
    wheel(-1000);  // never past the last screenful
    step();
    EXPECT_EQ(game->guide().license_scroll_offset, last);
    key(SDLK_ESCAPE);
    key(SDLK_i);
    step();
    EXPECT_EQ(game->state(), GameState::guide);
    EXPECT_EQ(game->guide().license_scroll_offset, last);
}

TEST_F(GameTest, GuideScrollsByWholeLinesWithTheKeys) {
    // The smallest screen, where the guide's lines run furthest past a screenful.
    game = make_game(ScreenSize{1100, 740});
    const GuideLayout& guide = inside().renderer().guide_layout();
    const int last = guide.max_scroll();
    const int page = std::max(1, guide.visible - 1);
    ASSERT_GT(last, 0);
    struct Case {
        SDL_Keycode key;
        int from;
        int to;
    };
    const Case cases[] = {
        {SDLK_DOWN, 0, 1},
        {SDLK_DOWN, last, last},
        {SDLK_UP, 1, 0},
        {SDLK_UP, 0, 0},
        {SDLK_PAGEDOWN, 0, std::min(page, last)},
        {SDLK_PAGEUP, last, std::max(0, last - page)},
        {SDLK_END, 0, last},
        {SDLK_HOME, last, 0},
        {SDLK_LEFT, 1, 1},
    };
    key(SDLK_i);
    step();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + " from " + std::to_string(c.from));
        inside().guide().license_scroll_offset = c.from;
        key(c.key);
        step();
        EXPECT_EQ(game->state(), GameState::guide);
        EXPECT_EQ(game->guide().license_scroll_offset, c.to);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] A WHOLE GAME AND ITS ROW
// ---------------------------------------------------------------------------

TEST_F(GameTest, AWholeGamePlayedToTheEndWritesOneCompletedRow) {
    key(SDLK_SPACE);
    step();
    int picks = 0, right = 0;
    while (game->state() != GameState::game_complete) {
        if (game->state() == GameState::level_complete) {
            click(5, 5);
            step();
            continue;
        }
        ASSERT_EQ(game->state(), GameState::playing);
        // Every third pick wrong, the rest right, by mouse and by keys in turn.
        const bool pick_right = picks % 3 != 2;
        const int cell = pick_right ? odd() : wrong_cell();
        if (picks % 2 == 0) {
            const Rect r = game->board().cell_rects[static_cast<std::size_t>(cell)];
            click(r.centerx(), r.centery());
            step();
        } else {
            pick_by_keys(cell);
        }
        ++picks;
        right += pick_right;
        ASSERT_EQ(game->state(), GameState::feedback);
        steps(FEEDBACK_DURATION);
    }
    EXPECT_EQ(picks, 100);
    EXPECT_EQ(game->total_found(), right);
    EXPECT_FALSE(game->session_active());
    game->stop_game();  // the shutdown's close adds nothing

    const auto rows = session_rows(sessions_file());
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    ASSERT_EQ(row.size(), 12u);
    EXPECT_EQ(row[0], "velno_45_visual_discrimination");
    EXPECT_EQ(row[1], "completed");
    EXPECT_EQ(row[5], "ko");
    EXPECT_EQ(row[7], std::to_string(right));        // correct_actions
    EXPECT_EQ(row[8], std::to_string(100 - right));  // wrong_actions
    EXPECT_EQ(row[11], row[7]);                      // score == correct_actions
    EXPECT_EQ(row[6], "20");                         // levels_cleared
    EXPECT_EQ(row[9] + row[10], "00");
}

TEST_F(GameTest, LevelsClearedCountsTheLevelsThatGameFinished) {
    // levels_cleared of the row a game's record holds, or of its sessions row.
    const auto levels_cleared = [](const std::string& row) {
        std::vector<std::string> fields;
        std::stringstream cells(row);
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        return fields.size() == 12 ? fields[6] : "(" + row + ")";
    };
    struct Case {
        const char* name;
        int levels_finished;
        bool left_on_summary;  // quit on the last level's summary, else Escape in the next level
    };
    const Case cases[] = {
        {"left in the first level", 0, false},
        {"quit on the first level's summary", 1, true},
        {"left in the third level", 2, false},
        {"quit on the third level's summary", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game = make_game(ScreenSize{1440, 900});
        std::filesystem::remove_all(log_dir);
        key(SDLK_SPACE);
        step();
        for (int level = 1; level <= c.levels_finished; ++level) {
            for (int question = 0; question < 5; ++question) {
                pick_by_keys(question % 2 == 0 ? odd() : wrong_cell());
                steps(FEEDBACK_DURATION);
            }
            ASSERT_EQ(game->state(), GameState::level_complete);
            // A program cut off on the summary still has the level counted.
            const std::string record =
                tirrow::testing::read_file(game->logger().open_game_record());
            EXPECT_EQ(levels_cleared(record.substr(record.find("\r\n", 20) + 2)),
                      std::to_string(level));
            if (level < c.levels_finished || !c.left_on_summary) {
                key(SDLK_SPACE);
                step();
            }
        }
        if (c.left_on_summary) {
            quit();
            EXPECT_FALSE(step());
        } else {
            pick_by_keys(odd());
            key(SDLK_ESCAPE);
            step();
        }
        const auto rows = session_rows(sessions_file());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][6], std::to_string(c.levels_finished));
    }
}

TEST_F(GameTest, AGameLeftWithEscapeThenShutdownWritesOneStoppedRow) {
    key(SDLK_SPACE);
    step();
    pick_by_keys(odd());
    steps(FEEDBACK_DURATION);
    pick_by_keys(wrong_cell());
    key(SDLK_ESCAPE);
    step();
    game->stop_game();
    game->shutdown_sdl();
    game->shutdown_sdl();  // a second shutdown has no effect
    const auto rows = session_rows(sessions_file());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "stopped");
    EXPECT_EQ(rows[0][7], "1");
    EXPECT_EQ(rows[0][8], "1");
    EXPECT_EQ(rows[0][11], "1");
}

TEST_F(GameTest, AGameKeepsItsRowInTheDataFolderTheUserChose) {
    // The program's own folder, as `tirrow --data-dir` sets it and the program hands it on.
    game.reset();
    const std::filesystem::path chosen = log_dir / "동기화" / "태블릿1";
    const DataDirChoice data = choose_data_dir(chosen);
    ASSERT_FALSE(data.problem);
    EngineSeams seams;
    seams.random = LevelManager::Random{42};
    game = std::make_unique<Game>(Settings::for_screen(ScreenSize{1440, 900}),
                                  sessions_dir(data.folder), seams);

    key(SDLK_SPACE);
    step();
    pick_by_keys(odd());
    game->stop_game();
    const auto file = chosen / "session_logs" / "velno_45_visual_discrimination_sessions.csv";
    EXPECT_EQ(sessions_file(), file);
    const auto rows = session_rows(file);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][7], "1");
}

TEST_F(GameTest, ScoreRunsAcrossLevelsWhileTheTopBarCountsTheLevel) {
    key(SDLK_SPACE);
    step();
    for (int q = 0; q < 5; ++q) {
        pick_by_keys(odd());
        steps(FEEDBACK_DURATION);
    }
    key(SDLK_SPACE);
    step();
    pick_by_keys(odd());
    EXPECT_EQ(game->levels().get_level_info().found, 1);
    EXPECT_EQ(game->total_found(), 6);
    EXPECT_EQ(game->logger().counts.score, 6);
    EXPECT_EQ(game->logger().counts.correct_actions, 6);
    // Clicks during the toast count nothing and do not restart it.
    const int timer = game->toast().feedback_timer;
    click(328, 381);
    key(SDLK_SPACE);
    step();
    EXPECT_EQ(game->total_found() + game->total_misses(), 6);
    EXPECT_EQ(game->toast().feedback_timer, timer - 1);
}
