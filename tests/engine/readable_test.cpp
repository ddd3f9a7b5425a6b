// Every text can be read: on each screen and at each screen size, the lines of
// text are found by their pixels, and no two of them share a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "keyboard_nav.hpp"
#include "support/game_fixture.hpp"

using namespace tirrow;
using namespace tirrow::testing;

namespace {

Color pixel(SDL_Surface* surface, int x, int y) {
    SurfaceAccess access(surface);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel_row(surface, y)[x], surface->format, &r, &g, &b);
    return Color{r, g, b};
}

struct InkRun {
    int top;
    int bottom;  // the last row with ink
};

// The bands of rows in [y0, y1) that hold a pixel other than `paper` between
// columns x0 and x1: one band a line of text, when no two lines share a row.
std::vector<InkRun> ink_runs(SDL_Surface* s, int x0, int x1, int y0, int y1, Color paper) {
    std::vector<InkRun> runs;
    bool inside = false;
    for (int y = y0; y < y1; ++y) {
        bool ink = false;
        for (int x = x0; x < x1 && !ink; ++x) ink = pixel(s, x, y) != paper;
        if (ink && !inside) runs.push_back(InkRun{y, y});
        if (ink) runs.back().bottom = y;
        inside = ink;
    }
    return runs;
}

// Columns [x0, x1) hold no ink at all.
bool blank_columns(SDL_Surface* s, int x0, int x1, Color paper) {
    for (int y = 0; y < s->h; ++y)
        for (int x = x0; x < x1; ++x)
            if (pixel(s, x, y) != paper) return false;
    return true;
}

const ScreenSize SIZES[] = {{1440, 900}, {1306, 740}, {1100, 740}};

std::string name_of(ScreenSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Lines of the guide that show ink (an empty line is a blank slot).
int lines_with_ink(const GuideLayout& guide, int first) {
    int count = 0;
    for (int i = first; i < first + guide.visible && i < static_cast<int>(guide.lines.size()); ++i)
        count +=
            guide.lines[static_cast<std::size_t>(i)].find_first_not_of(' ') != std::string::npos;
    return count;
}

}  // namespace

class ReadableTest : public GameTest {};

TEST_F(ReadableTest, TheGuidesLinesNeverTouchAndStayAboveTheKeyHint) {
    for (const ScreenSize size : SIZES) {
        SCOPED_TRACE(name_of(size));
        game = make_game(size);
        inside().set_state(GameState::guide);
        const GuideLayout& guide = inside().renderer().guide_layout();
        SDL_Surface* s = game->screen();
        for (const int offset : {0, guide.max_scroll()}) {
            SCOPED_TRACE("offset " + std::to_string(offset));
            inside().guide().license_scroll_offset = offset;
            game->invalidate_frame();
            game->draw();
            // The title, each line with ink, and the key hint at the foot.
            const auto runs = ink_runs(s, 0, size.width, 0, size.height, COLORS.BACKGROUND);
            ASSERT_EQ(static_cast<int>(runs.size()), 2 + lines_with_ink(guide, offset));
            // Nothing runs off the right edge: a long line was wrapped.
            EXPECT_TRUE(
                blank_columns(s, size.width - GUIDE_TEXT_INSET / 2, size.width, COLORS.BACKGROUND));
        }
        // At its end the guide shows its last line whole, above the key hint.
        const std::string& last_line = guide.lines.back();
        ASSERT_NE(last_line.find_first_not_of(' '), std::string::npos);
        const int last_top = guide.first_line_y + (guide.visible - 1) * guide.line_step;
        const auto runs = ink_runs(s, 0, size.width, last_top, size.height, COLORS.BACKGROUND);
        ASSERT_EQ(runs.size(), 2u);  // the last line, then the key hint
        EXPECT_LT(runs[0].bottom, runs[1].top - 1);
        EXPECT_LT(runs[0].bottom, last_top + guide.line_step);
    }
}

TEST_F(ReadableTest, TheTopBarsLinesAreApartAndInsideItsPanel) {
    for (const ScreenSize size : SIZES) {
        SCOPED_TRACE(name_of(size));
        game = make_game(size);
        inside().start_level(14);  // "단계 15" over "문항 1 / 5"
        game->draw();
        SDL_Surface* s = game->screen();
        const TopBarLayout bar = inside().renderer().top_bar_layout(
            {"단계 15", "문항 1 / 5"}, std::string("x"), Lines{"점수 0"});
        // Clear of the panel's rounded corners, whose outline is not text.
        const Rect inner = bar.panel.inflate(-40, 0);
        ASSERT_LE(bar.panel.bottom(), game->board().prompt_rect.y);
        const auto left =
            ink_runs(s, inner.x, size.width / 4, 0, game->board().prompt_rect.y, COLORS.WHITE);
        const auto right = ink_runs(s, size.width * 3 / 4, inner.right(), 0,
                                    game->board().prompt_rect.y, COLORS.WHITE);
        // The rows above and below the panel are the background, not white:
        // count only the runs inside it.
        auto inside = [&](const std::vector<InkRun>& runs) {
            std::vector<InkRun> kept;
            for (const InkRun& r : runs)
                if (r.top > bar.panel.y + 2 && r.bottom < bar.panel.bottom() - 3) kept.push_back(r);
            return kept;
        };
        EXPECT_EQ(inside(left).size(), 2u);
        EXPECT_EQ(inside(right).size(), 1u);
        // Every line's box lies inside the panel.
        for (const Rect& box : bar.left) {
            EXPECT_GE(box.y, bar.panel.y);
            EXPECT_LE(box.bottom(), bar.panel.bottom());
        }
        ASSERT_EQ(bar.left.size(), 2u);
        EXPECT_GE(bar.left[1].y, bar.left[0].bottom());
    }
}

TEST_F(ReadableTest, TheMenuAndTheCompleteScreensLinesDoNotTouch) {
    struct Case {
        const char* screen;
        GameState state;
        Lines summary;
        bool played_today;
        std::size_t lines;  // texts on the screen, each its own band of rows
    };
    // The title screen: its title, subtitle, the days' names, their stamps,
    // the week's line when a day was played, and its three lines at the foot.
    const Case cases[] = {
        {"menu", GameState::menu, {}, false, 7},
        {"menu, a day played", GameState::menu, {}, true, 8},
        {"level complete", GameState::level_complete, {"이번 단계에서 찾은 그림 4 / 5"}, false, 3},
        {"game complete", GameState::game_complete, {}, true, 4},
    };
    for (const ScreenSize size : SIZES) {
        game = make_game(size);
        for (const Case& c : cases) {
            SCOPED_TRACE(name_of(size) + " " + c.screen);
            inside().set_state(c.state);
            inside().session().summary_lines = c.summary;
            inside().session().total_found = 87;
            inside().practice_days() = PracticeDays{};
            if (c.played_today) inside().practice_days().add_game(read_system_clock().wall, 1);
            game->invalidate_frame();
            game->draw();
            SDL_Surface* s = game->screen();
            const Color paper = pixel(s, 0, 0);
            // The middle of the screen: the title screen's button for who plays
            // sits in a corner, beside the title's rows.
            const auto runs =
                ink_runs(s, size.width / 4, size.width * 3 / 4, 0, size.height, paper);
            EXPECT_EQ(runs.size(), c.lines);
        }
    }
}

TEST_F(ReadableTest, ThePlayersScreensButtonsHoldTheirLabelsAndKeepApart) {
    for (const ScreenSize size : SIZES) {
        SCOPED_TRACE(name_of(size));
        game = make_game(size);
        UIRenderer& ui = inside().renderer();
        const PlayersLayout players = ui.players_layout();
        const NameEntryLayout entry = ui.name_entry_layout();
        const std::pair<Rect, const char*> buttons[] = {{players.add_button, "add_player"},
                                                        {players.anonymous_button, "no_name"},
                                                        {players.back_button, "back"},
                                                        {entry.ok_button, "ok"},
                                                        {entry.cancel_button, "cancel"}};
        for (const auto& [button, key] : buttons) {
            const Rect label =
                ui.text_box(ui.medium_font(), ui.language().get_text(key), COLORS.BLACK,
                            button.centerx(), button.centery(), UIRenderer::Anchor::center);
            ASSERT_FALSE(label.empty()) << key;
            // Clear of the rounded outline at both ends.
            EXPECT_EQ(label.clipped_to(button.inflate(-2 * 18, 0)), label) << key;
        }
        // The three below the list: one size, on the screen, in one row, with
        // room between them for the focus ring of either.
        const Rect row[] = {players.add_button, players.anonymous_button, players.back_button};
        const FocusRing ring = focus_ring(row[0]);
        EXPECT_GE(row[0].x, 0);
        EXPECT_LE(row[2].right(), size.width);
        EXPECT_GE(row[0].y, players.list.bottom());
        for (int i = 1; i < 3; ++i) {
            EXPECT_EQ(row[i].width, row[0].width);
            EXPECT_EQ(row[i].height, row[0].height);
            EXPECT_EQ(row[i].y, row[0].y);
            EXPECT_GT(row[i].x - row[i - 1].right(), 2 * (row[0].x - ring.rect.x));
        }
    }
}

TEST(WrapText, LongLinesBreakAtSpacesAndKeepTheirIndent) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    FontPtr font = load_ui_font(28);
    ASSERT_TRUE(font);
    auto width = [&](const std::string& text) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font.get(), text.c_str(), &w, &h);
        return w;
    };
    const std::string words =
        "이 게임은 인지 훈련을 돕는 도구이며, 치매를 진단하거나 치료하지 않습니다.";
    struct Case {
        std::string text;
        int max_width;
        std::string hang;  // what each line after the first starts with
    };
    const Case cases[] = {
        {words, width(words), ""},                   // fits: one line
        {words, width(words) / 2, ""},               // two or three lines
        {"- " + words, width(words) / 2, "  "},      // a list item goes on under its first word
        {"  " + words, width(words) / 3, "  "},      // an indented line keeps its indent
        {std::string(40, 'W'), width("WWWWW"), ""},  // one word wider than a line is cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.max_width));
        const Lines lines = wrap_text(font.get(), c.text, c.max_width);
        ASSERT_FALSE(lines.empty());
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(width(lines[i]), c.max_width) << lines[i];
            std::string own = lines[i];
            if (i > 0) {
                EXPECT_EQ(own.compare(0, c.hang.size(), c.hang), 0) << own;
                own = own.substr(c.hang.size());
                EXPECT_NE(own.front(), ' ') << own;
            }
            // Words are joined again with the one space a break took away.
            const bool cut_word = c.text.find(' ') == std::string::npos;
            if (i > 0 && !cut_word) joined += ' ';
            joined += own;
        }
        EXPECT_EQ(joined, c.text);
    }
}

TEST(FirstWindow, FitsTheUsableAreaWithItsTitleBar) {
    struct Case {
        const char* what;
        int w, h;
        SDL_Rect usable;
        WindowBorders borders;
        bool scaled;
    };
    const Case cases[] = {
        {"a 1366x768 laptop with a taskbar", 1306, 740, {0, 0, 1366, 728}, {30, 1, 1, 1}, true},
        {"a large screen", 1440, 900, {0, 0, 1920, 1040}, {30, 1, 1, 1}, false},
        {"a second screen with its taskbar on top",
         1440,
         900,
         {1920, 40, 1280, 984},
         {32, 0, 0, 0},
         true},
        {"borders not known", 1100, 740, {0, 0, 1280, 760}, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SDL_Rect r = first_window_rect(c.w, c.h, c.usable, c.borders);
        // The window with its frame lies inside the usable area.
        EXPECT_GE(r.x - c.borders.left, c.usable.x);
        EXPECT_GE(r.y - c.borders.top, c.usable.y);
        EXPECT_LE(r.x + r.w + c.borders.right, c.usable.x + c.usable.w);
        EXPECT_LE(r.y + r.h + c.borders.bottom, c.usable.y + c.usable.h);
        EXPECT_EQ(r.w != c.w || r.h != c.h, c.scaled);
        // Smaller at the same aspect: the logical screen is shown scaled, not cut.
        EXPECT_NEAR(static_cast<double>(r.w) / r.h, static_cast<double>(c.w) / c.h, 0.01);
    }
}
