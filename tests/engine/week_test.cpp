// The player's own week on the title screen and the month at the end of a
// game: whose days they are, when they change, and how the stamps look.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/game_fixture.hpp"

using namespace tirrow;
using namespace tirrow::testing;

namespace {

// 2027-01-04 is a Monday.
const LocalDateTime WEDNESDAY{2027, 1, 6, 10, 0, 0, 0};

// A sessions file's text: a header and one game each start, with `picks` answers.
std::string sessions_text(const std::vector<std::pair<std::string, int>>& games) {
    std::string text =
        "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
        "correct_actions,wrong_actions,hints_used,restarts,score\r\n";
    for (const auto& [start, picks] : games) {
        text += "velno_45_visual_discrimination,stopped," + start + "," + start + ",60,ko,0," +
                std::to_string(picks) + ",0,0,0," + std::to_string(picks) + "\r\n";
    }
    return text;
}

void write_sessions(const std::filesystem::path& folder,
                    const std::vector<std::pair<std::string, int>>& games) {
    std::filesystem::create_directories(folder);
    std::ofstream(sessions_file_in(folder, "velno_45_visual_discrimination"), std::ios::binary)
        << sessions_text(games);
}

std::string marks(const PracticeWeek& week) {
    std::string out;
    for (bool played : week.played) out += played ? 'x' : '.';
    return out;
}

Color pixel(SDL_Surface* surface, int x, int y) {
    SurfaceAccess access(surface);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel_row(surface, y)[x], surface->format, &r, &g, &b);
    return Color{r, g, b};
}

double grey(Color c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// The mean grey of a square's middle, well inside its disc.
double middle_grey(SDL_Surface* s, const Rect& stamp) {
    const Rect middle = stamp.inflate(-stamp.width / 2, -stamp.height / 2);
    double sum = 0;
    for (int y = middle.y; y < middle.bottom(); ++y)
        for (int x = middle.x; x < middle.right(); ++x) sum += grey(pixel(s, x, y));
    return sum / middle.area();
}

class WeekTest : public GameTest {
protected:
    void SetUp() override {
        clock = wall_clock_at(WEDNESDAY);
        GameTest::SetUp();
    }
    PracticeWeek week() const { return game->frame_view().week; }
};

}  // namespace

TEST_F(WeekTest, TheWeekIsWhoeverPlaysNowAndFollowsAChangeAtOnce) {
    game.reset();
    write_sessions(log_dir, {{"2027-01-04T09:00:00", 5}});
    write_sessions(log_dir / "김영희", {{"2027-01-05T09:00:00", 5}, {"2027-01-06T08:00:00", 0}});
    write_sessions(log_dir / "박철수", {{"2027-01-06T09:00:00", 3}});
    game = make_game(ScreenSize{1440, 900});
    ASSERT_FALSE(game->current_player());
    struct Case {
        std::optional<std::string> player;
        std::string week;
    };
    const Case cases[] = {
        {std::nullopt, "x......"}, {"김영희", ".x....."},     {"박철수", "..x...."},
        {"김영희", ".x....."},     {std::nullopt, "x......"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player.value_or("이름 없이"));
        ASSERT_TRUE(game->choose_player(c.player));
        EXPECT_EQ(marks(week()), c.week);
        EXPECT_EQ(week().today, 2);
    }
}

TEST_F(WeekTest, AGameJustPlayedCountsAtOnceAndOneWithNoPickDoesNot) {
    step();
    EXPECT_EQ(marks(week()), ".......");
    // Started and left before any pick.
    key(SDLK_SPACE);
    step();
    key(SDLK_ESCAPE);
    step();
    ASSERT_EQ(game->state(), GameState::menu);
    EXPECT_EQ(marks(week()), ".......");
    // One pick, then left.
    key(SDLK_SPACE);
    step();
    pick_by_keys(odd());
    key(SDLK_ESCAPE);
    step();
    ASSERT_EQ(game->state(), GameState::menu);
    EXPECT_EQ(marks(week()), "..x....");
    EXPECT_EQ(week().days, 1);
    // And a game of another player never shows in this one's week.
    ASSERT_TRUE(game->add_player("김영희").accepted());
    EXPECT_EQ(marks(week()), ".......");
}

TEST_F(WeekTest, AGameWhoseRowWaitsToBeWrittenKeepsItsDay) {
    // A folder stands where the sessions file should be: the row waits.
    std::filesystem::create_directories(sessions_file());
    ::testing::internal::CaptureStderr();
    key(SDLK_SPACE);
    step();
    pick_by_keys(odd());
    key(SDLK_ESCAPE);
    step();
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(game->unsaved_rows().size(), 1u);
    EXPECT_EQ(marks(week()), "..x....");
    // Away to another player and back: the waiting row is read with the file.
    ASSERT_TRUE(game->add_player("김영희").accepted());
    EXPECT_EQ(marks(week()), ".......");
    ASSERT_TRUE(game->choose_player(std::nullopt));
    EXPECT_EQ(marks(week()), "..x....");
}

TEST_F(WeekTest, TheGamesEndCountsThisMonthsDaysWithToday) {
    game.reset();
    write_sessions(log_dir, {{"2026-12-31T09:00:00", 5},
                             {"2027-01-04T09:00:00", 5},
                             {"2027-01-05T09:00:00", 0},
                             {"2027-01-05T10:00:00", 2}});
    game = make_game(ScreenSize{1440, 900});
    // A level's end is as it was.
    key(SDLK_SPACE);
    step();
    for (int q = 0; q < 5; ++q) {
        pick_by_keys(odd());
        steps(game->toast().feedback_timer);
    }
    ASSERT_EQ(game->state(), GameState::level_complete);
    EXPECT_EQ(game->frame_view().lines.size(), 1u);
    // The last level's end: the 4th, the 5th and today.
    inside().start_level(19);
    for (int q = 0; q < 5; ++q) {
        pick_by_keys(odd());
        steps(game->toast().feedback_timer);
    }
    ASSERT_EQ(game->state(), GameState::game_complete);
    EXPECT_EQ(game->frame_view().lines,
              (Lines{game_total_line(game->total_found()), "이번 달 3일째 연습입니다."}));
    key(SDLK_SPACE);
    step();
    EXPECT_EQ(marks(week()), "xxx....");
}

TEST_F(WeekTest, ANewDayOnTheTitleScreenIsDrawnAtOnce) {
    LocalDateTime now{2027, 1, 10, 23, 59, 59, 0};  // a Sunday
    clock = [&now] {
        return ClockReading{now, std::chrono::steady_clock::now().time_since_epoch()};
    };
    game = make_game(ScreenSize{1440, 900});
    inside().practice_days().add_game(now, 1);
    step();
    EXPECT_EQ(marks(week()), "......x");
    const std::uint64_t shown = game->frames_presented();
    step();
    EXPECT_EQ(game->frames_presented(), shown);
    now = LocalDateTime{2027, 1, 11, 0, 0, 1, 0};  // Monday: a new week, still empty
    step();
    EXPECT_EQ(game->frames_presented(), shown + 1);
    EXPECT_EQ(marks(week()), ".......");
    EXPECT_EQ(week().today, 0);
}

TEST_F(WeekTest, TheStampsReadWithoutColourAndKeepClearOfTheOtherLines) {
    for (const ScreenSize size : {ScreenSize{1440, 900}, ScreenSize{1100, 740}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        game = make_game(size);
        game->add_player("김영희");  // the second time round, already there
        ASSERT_TRUE(game->choose_player("김영희"));
        UIRenderer& ui = inside().renderer();
        const MenuLayout& layout = ui.menu_layout();
        SDL_Surface* s = game->screen();
        const Color paper = COLORS.BACKGROUND;
        const auto blank_rows = [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < size.width; ++x)
                    if (pixel(s, x, y) != paper) return false;
            return true;
        };
        const Rect greeting =
            ui.text_box(ui.medium_font(), player_greeting("김영희"), COLORS.BLACK, size.width / 2,
                        layout.player_y, UIRenderer::Anchor::center);
        const Rect start =
            ui.text_box(ui.medium_font(), ui.language().get_text("press_space"), COLORS.BLACK,
                        size.width / 2, size.height - 170, UIRenderer::Anchor::center);
        const Rect week_line =
            ui.text_box(ui.small_font(), practice_week_line(7), COLORS.BLACK, size.width / 2,
                        layout.week_line_y, UIRenderer::Anchor::center);
        EXPECT_LE(greeting.bottom(), layout.week_box.y);
        EXPECT_LE(layout.week_box.bottom(), week_line.y);
        EXPECT_LE(week_line.bottom(), start.y);
        EXPECT_FALSE(layout.week_box.intersects(layout.players_button));
        const Rect& first = layout.stamps.front();
        const Rect& last = layout.stamps.back();

        // No day yet: seven empty rings, and no line under them.
        step();
        for (const Rect& stamp : layout.stamps) EXPECT_GT(middle_grey(s, stamp), 240.0);
        EXPECT_TRUE(blank_rows(layout.week_box.bottom(), start.y));

        // Monday and today played.
        inside().practice_days().add_game(LocalDateTime{2027, 1, 4, 9, 0, 0, 0}, 1);
        inside().practice_days().add_game(WEDNESDAY, 1);
        step();
        for (std::size_t k = 0; k < 7; ++k) {
            const bool played = k == 0 || k == 2;
            SCOPED_TRACE(k);
            // A filled disc is far darker than an empty one, whatever the colours.
            if (played)
                EXPECT_LT(middle_grey(s, layout.stamps[k]), 200.0);
            else
                EXPECT_GT(middle_grey(s, layout.stamps[k]), 240.0);
        }
        // The check in the filled disc: white on it, along its stroke.
        const Rect& monday = layout.stamps[0];
        const int white_x = monday.x + monday.width * 43 / 100;
        const int white_y = monday.y + monday.height * 66 / 100;
        EXPECT_EQ(pixel(s, white_x, white_y), COLORS.WHITE);
        // 44 pixels across at the least.
        int across = 0;
        for (int x = monday.x - 4; x < monday.right() + 4; ++x)
            across += pixel(s, x, monday.centery() - 10) != paper;
        EXPECT_GE(across, 44);
        // Today is outlined; the day beside it is not.
        const int above = TODAY_OUTLINE_GAP + TODAY_OUTLINE_WIDTH / 2;
        const Rect& today = layout.stamps[2];
        EXPECT_EQ(pixel(s, today.centerx(), today.y - above), COLORS.HEADER);
        EXPECT_EQ(pixel(s, layout.stamps[1].centerx(), layout.stamps[1].y - above), paper);
        // The count under them, between the stamps and the start line.
        EXPECT_FALSE(blank_rows(layout.week_box.bottom(), start.y));
        EXPECT_TRUE(blank_rows(week_line.bottom() + 1, start.y));
        // Nothing of the week outside its box but its line.
        EXPECT_TRUE(blank_rows(greeting.bottom() + 1, layout.week_box.y));
        EXPECT_GE(first.x, 0);
        EXPECT_LE(last.right(), size.width);
    }
}
