// When a frame reaches the window. A frame that changes what the game shows is
// drawn and presented in the frame that changed it, but only where it changed;
// one that would show what the window already shows is neither drawn nor
// presented; the window is presented again when the system asks for it.
// Whatever is skipped, the window always shows the current state as it would
// be drawn afresh.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform_utils.hpp"
#include "support/game_fixture.hpp"

using namespace tirrow;
using tirrow::testing::GameTest;
using tirrow::testing::pixels_of;

namespace {

class FramesTest : public GameTest {
protected:
    void SetUp() override {
        // The shipped pictures, so that the cells show what a player sees.
        set_resource_base_dir(std::filesystem::path(TIRROW_SOURCE_DIR));
        GameTest::SetUp();
    }
    void TearDown() override {
        GameTest::TearDown();
        set_resource_base_dir(std::nullopt);
    }

    // Steps frames; returns how many of them reached the window.
    std::uint64_t presented_over(int frames) {
        const std::uint64_t before = game->frames_presented();
        steps(frames);
        return game->frames_presented() - before;
    }

    void window_event(SDL_WindowEventID kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(kind);
        e.window.windowID = SDL_GetWindowID(game->window());
        push(e);
    }

    std::vector<std::uint8_t> window_pixels() {
        return pixels_of(SDL_GetWindowSurface(game->window()));
    }

    void click_cell(int cell) {
        const Rect& r = game->board().cell_rects[static_cast<std::size_t>(cell)];
        click(r.centerx(), r.centery());
    }
};

}  // namespace

TEST_F(FramesTest, AChangedScreenIsPresentedAndAnUnchangedOneIsNot) {
    struct Case {
        const char* what;
        std::function<void()> act;
        int frames;
        std::uint64_t presents;
    };
    const Case cases[] = {
        {"the first frame", [] {}, 1, 1},
        {"the menu, waiting", [] {}, 30, 0},
        {"Space starts a game", [] { key(SDLK_SPACE); }, 1, 1},
        {"a question, waiting", [] {}, 30, 0},
        {"Right moves the focus", [] { key(SDLK_RIGHT); }, 1, 1},
        {"Up on the top row moves nothing", [] { key(SDLK_UP); }, 1, 0},
        {"a pick", [this] { click_cell(odd()); }, 1, 1},
        {"a second click during the toast", [this] { click_cell(wrong_cell()); }, 1, 0},
        {"the toast counting down", [] {}, FEEDBACK_DURATION - 3, 0},
        {"the toast ends: the next question", [] {}, 1, 1},
        {"the window exposed", [this] { window_event(SDL_WINDOWEVENT_EXPOSED); }, 1, 1},
        {"the window shown", [this] { window_event(SDL_WINDOWEVENT_SHOWN); }, 1, 1},
        {"the window restored", [this] { window_event(SDL_WINDOWEVENT_RESTORED); }, 1, 1},
        {"the window moved", [this] { window_event(SDL_WINDOWEVENT_MOVED); }, 1, 0},
        {"the window resized", [this] { SDL_SetWindowSize(game->window(), 1000, 900); }, 1, 1},
        {"the resized window, waiting", [] {}, 30, 0},
        {"Escape leaves the game", [] { key(SDLK_ESCAPE); }, 1, 1},
        {"I opens the guide", [] { key(SDLK_i); }, 1, 1},
        {"the wheel scrolls it", [] { wheel(-1); }, 1, 1},
        {"back to the top", [] { wheel(1); }, 1, 1},
        {"the wheel at the top scrolls nothing", [] { wheel(1); }, 1, 0},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(presented_over(c.frames), c.presents) << c.what;
    }
}

TEST_F(FramesTest, AnExposedWindowIsPresentedAgainWithoutDrawing) {
    step();
    const std::vector<std::uint8_t> shown = window_pixels();
    // Something else wrote over the window's pixels, as a covering window would.
    SDL_Surface* window_surface = SDL_GetWindowSurface(game->window());
    SDL_FillRect(window_surface, nullptr, 0);
    step();
    EXPECT_NE(window_pixels(), shown) << "an unchanged frame was presented";
    window_event(SDL_WINDOWEVENT_EXPOSED);
    step();
    EXPECT_FALSE(game->frame_drawn());
    EXPECT_EQ(window_pixels(), shown);
}

// How a host steps its frames: whole, as the desktop does, or in the parts a
// host page takes them in, answering its user between them (the picture
// drawn, and sometimes drawn twice, before it is shown).
enum class Stepping { whole, parts, drawn_twice };

void PrintTo(Stepping stepping, std::ostream* out) {
    *out << (stepping == Stepping::whole   ? "whole"
             : stepping == Stepping::parts ? "in parts"
                                           : "drawn twice");
}

class RandomPlayTest : public FramesTest, public ::testing::WithParamInterface<Stepping> {
protected:
    void play_frame() {
        if (GetParam() == Stepping::whole) {
            step();
            return;
        }
        game->frame_update();
        game->prepare_frame();
        game->draw_picture();
        if (GetParam() == Stepping::drawn_twice) {
            // A key that came in meanwhile changes the picture again before it is shown.
            key(++second_keys % 2 ? SDLK_RIGHT : SDLK_LEFT);
            game->frame_update();
            game->draw_picture();
        }
        game->show_picture();
    }
    int second_keys = 0;
};

INSTANTIATE_TEST_SUITE_P(Hosts, RandomPlayTest,
                         ::testing::Values(Stepping::whole, Stepping::parts, Stepping::drawn_twice),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Stepping::whole: return std::string("Whole");
                                 case Stepping::parts: return std::string("InParts");
                                 case Stepping::drawn_twice: return std::string("DrawnTwice");
                             }
                             return std::string();
                         });

TEST_P(RandomPlayTest, EveryFrameOfRandomPlayShowsWhatADrawnAfreshFrameShows) {
    // From each screen, keys, presses, the wheel, window events and waiting
    // chosen at random with a fixed seed, toasts often cut short; after each
    // frame the window is compared with the same state drawn afresh.
    game = make_game(ScreenSize{1100, 740});
    struct Start {
        const char* name;
        std::function<void(Game&)> show;
    };
    auto last_question_of_the_game = [](Game& g) {
        EngineTestAccess inside(g);
        inside.start_level(TOTAL_LEVELS - 1);
        for (int question = 1; question < TRIALS_PER_LEVEL; ++question) {
            g.apply({PlayerCommand::Kind::pick, 0});
            inside.toast().feedback_timer = 1;
            g.update();
        }
    };
    const Start starts[] = {
        {"menu", [](Game& g) { EngineTestAccess(g).set_state(GameState::menu); }},
        {"guide", [](Game& g) { EngineTestAccess(g).set_state(GameState::guide); }},
        {"a 4-cell question", [](Game& g) { EngineTestAccess(g).start_level(0); }},
        {"a 6-cell question", [](Game& g) { EngineTestAccess(g).start_level(8); }},
        {"a 9-cell question", [](Game& g) { EngineTestAccess(g).start_level(16); }},
        {"the last question", last_question_of_the_game},
        {"level complete",
         [](Game& g) {
             EngineTestAccess inside(g);
             inside.start_level(3);
             inside.session().summary_lines = {"이번 단계에서 찾은 그림 2 / 5"};
             inside.set_state(GameState::level_complete);
         }},
        {"the players' screen, on its last button",
         [](Game& g) {
             g.stop_game();
             EngineTestAccess(g).set_state(GameState::menu);
             g.apply(PlayerCommand{PlayerCommand::Kind::open_players});
             g.apply(PlayerCommand{PlayerCommand::Kind::move_focus, SDLK_RIGHT});
         }},
        {"the name field",
         [](Game& g) {
             g.stop_game();
             EngineTestAccess(g).set_state(GameState::menu);
             g.apply(PlayerCommand{PlayerCommand::Kind::open_players});
             g.apply(PlayerCommand{PlayerCommand::Kind::add_player});
             g.apply(PlayerCommand{PlayerCommand::Kind::type_text, 0, "김영"});
         }},
    };
    std::mt19937 random(2024);
    auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const SDL_Keycode keys[] = {SDLK_LEFT,   SDLK_RIGHT,  SDLK_UP, SDLK_DOWN, SDLK_SPACE,
                                SDLK_RETURN, SDLK_ESCAPE, SDLK_i,  SDLK_p};
    std::set<GameState> seen;
    for (const Start& start : starts) {
        start.show(*game);
        // Frame 0 shows the start itself; the others follow the random input.
        for (int frame = 0; frame < 80; ++frame) {
            const int action = frame == 0 ? 12 : below(12);
            if (action < 3) {
                key(keys[below(9)]);
            } else if (action < 5 && !game->board().cell_rects.empty()) {
                click_cell(below(static_cast<int>(game->board().cell_rects.size())));
            } else if (action == 5) {
                // One after the other: the order of a call's arguments is the compiler's.
                const int x = below(1100);
                const int y = below(740);
                click(x, y);
            } else if (action == 6) {
                // One notch mostly; sometimes a fling, which moves the guide further than it shows.
                const int notches[] = {1, -1, 1, -1, 3, -3, -40};
                wheel(notches[below(7)]);
            } else if (action == 7) {
                window_event(below(2) ? SDL_WINDOWEVENT_EXPOSED : SDL_WINDOWEVENT_MOVED);
            }
            if (game->state() == GameState::feedback && below(3) == 0) {
                inside().toast().feedback_timer = std::min(game->toast().feedback_timer, 2);
            }
            play_frame();
            seen.insert(game->state());
            const std::vector<std::uint8_t> shown = window_pixels();
            game->invalidate_frame();
            game->draw();
            ASSERT_EQ(shown, window_pixels()) << "from " << start.name << ", frame " << frame
                                              << ", " << state_name(game->state());
        }
    }
    EXPECT_EQ(seen.size(), 8u) << "not every screen came round";
}

TEST_F(FramesTest, OnlyThePartsThatChangedAreDrawnAgain) {
    // How each change reaches the 1440x900 screen: drawn whole, drawn again in
    // parts covering at most a share of it, or with rows moved. Every action
    // here ends with its frame drawn.
    auto area_of = [](const std::vector<Rect>& rects) {
        long long area = 0;
        for (const Rect& r : rects) area += r.area();
        return area;
    };
    auto until_the_toast_ends = [this] {
        while (game->toast().feedback_timer > 0) step();
    };
    enum class Drawn { whole, parts, moved };
    struct Case {
        const char* what;
        std::function<void()> act;
        Drawn drawn;
        int most_percent;  // of the screen drawn again, for parts and moved rows
    };
    const Case cases[] = {
        {"Right moves the focus: two rings", [this] { key(SDLK_RIGHT), step(); }, Drawn::parts, 5},
        {"a wrong pick: the toast", [this] { click_cell(wrong_cell()), step(); }, Drawn::parts, 20},
        {"the toast ends: the next question", until_the_toast_ends, Drawn::whole, 100},
        {"a right pick: the toast and the score", [this] { click_cell(odd()), step(); },
         Drawn::parts, 30},
        {"the toast ends again", until_the_toast_ends, Drawn::whole, 100},
        {"Escape: the menu", [this] { key(SDLK_ESCAPE), step(); }, Drawn::whole, 100},
        {"I: the guide", [this] { key(SDLK_i), step(); }, Drawn::whole, 100},
        {"the wheel, one line", [this] { wheel(-1), step(); }, Drawn::moved, 25},
        {"the wheel, one line back", [this] { wheel(1), step(); }, Drawn::moved, 25},
        {"a fling to the last line", [this] { wheel(-40), step(); }, Drawn::moved, 25},
        {"Home: back to the top", [this] { key(SDLK_HOME), step(); }, Drawn::moved, 25},
    };
    const FrameChange whole = FrameChange::whole(1440, 900);
    inside().start_level(14);  // nine cells
    step();
    for (const Case& c : cases) {
        const FrameView shown = game->frame_view();
        c.act();
        const FrameView next = game->frame_view();
        ASSERT_NE(shown, next) << c.what;
        const FrameChange change = inside().frame_change(shown, next);
        EXPECT_EQ(change == whole, c.drawn == Drawn::whole) << c.what;
        EXPECT_EQ(change.moved_bottom > change.moved_top, c.drawn == Drawn::moved) << c.what;
        EXPECT_LE(area_of(change.redraw) * 100, 1440LL * 900LL * c.most_percent) << c.what;
        EXPECT_GT(area_of(change.changed), 0) << c.what;
        // And the window shows what a frame drawn afresh shows.
        const std::vector<std::uint8_t> shown_pixels = window_pixels();
        game->invalidate_frame();
        game->draw();
        EXPECT_EQ(shown_pixels, window_pixels()) << c.what;
    }
}
