// Arrow-key focus over cell rectangles, and the ring drawn around the focused cell.
#include "keyboard_nav.hpp"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdl_handles.hpp"

namespace tirrow {
namespace {

std::string key_name(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT: return "Left";
        case SDLK_RIGHT: return "Right";
        case SDLK_UP: return "Up";
        case SDLK_DOWN: return "Down";
        default: return "other key";
    }
}

constexpr SDL_Keycode kArrows[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};

// The 4-cell question at 1440 x 900: three cells in the top row, the fourth under the first.
const std::vector<Rect> kFourCells = {
    {140, 235, 377, 293}, {531, 235, 377, 293}, {922, 235, 377, 293}, {140, 542, 377, 293}};

// ---------------------------------------------------------------------------
// move_rect_focus

TEST(MoveRectFocus, FourCellBoardGoesToTheNearestCellThatWay) {
    struct Case {
        int from;
        SDL_Keycode key;
        int expected;
    };
    const Case cases[] = {
        {0, SDLK_LEFT, 0}, {0, SDLK_RIGHT, 1}, {0, SDLK_UP, 0}, {0, SDLK_DOWN, 3},
        {1, SDLK_LEFT, 0}, {1, SDLK_RIGHT, 2}, {1, SDLK_UP, 1}, {1, SDLK_DOWN, 3},
        {2, SDLK_LEFT, 1}, {2, SDLK_RIGHT, 2}, {2, SDLK_UP, 2}, {2, SDLK_DOWN, 3},
        {3, SDLK_LEFT, 3}, {3, SDLK_RIGHT, 1}, {3, SDLK_UP, 0}, {3, SDLK_DOWN, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(move_rect_focus(kFourCells, c.from, c.key), c.expected)
            << "from cell " << c.from << ", " << key_name(c.key);
    }
}

TEST(MoveRectFocus, FullGridsStepToTheNeighbourAndNeverWrap) {
    for (const int rows : {2, 3}) {
        std::vector<Rect> cells;
        for (int i = 0; i < rows * 3; ++i) {
            cells.push_back({140 + (i % 3) * 391, 235 + (i / 3) * 205, 377, 191});
        }
        for (int i = 0; i < rows * 3; ++i) {
            const int row = i / 3;
            const int column = i % 3;
            const struct {
                SDL_Keycode key;
                int expected;
            } moves[] = {
                {SDLK_LEFT, column > 0 ? i - 1 : i},
                {SDLK_RIGHT, column < 2 ? i + 1 : i},
                {SDLK_UP, row > 0 ? i - 3 : i},
                {SDLK_DOWN, row < rows - 1 ? i + 3 : i},
            };
            for (const auto& m : moves) {
                EXPECT_EQ(move_rect_focus(cells, i, m.key), m.expected)
                    << rows * 3 << " cells, from " << i << ", " << key_name(m.key);
            }
        }
    }
}

TEST(MoveRectFocus, UnusableStartingPointsAndEmptyLists) {
    for (const SDL_Keycode key : kArrows) {
        EXPECT_EQ(move_rect_focus({}, 3, key), 0) << key_name(key);
        EXPECT_EQ(move_rect_focus({}, std::nullopt, key), 0) << key_name(key);
    }
    struct Case {
        std::optional<int> current;
        SDL_Keycode key;
        int expected;
    };
    const Case cases[] = {
        {7, SDLK_RIGHT, 1},             // past the end: moves from cell 0
        {-1, SDLK_RIGHT, 1},            // negative
        {INT_MIN, SDLK_DOWN, 3},        //
        {std::nullopt, SDLK_RIGHT, 1},  // no focus yet
        {4, SDLK_LEFT, 0},              // one past the end, and cell 0 stays
        {2, SDLK_SPACE, 2},             // not an arrow: the focus stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(move_rect_focus(kFourCells, c.current, c.key), c.expected)
            << (c.current ? std::to_string(*c.current) : "none") << ", " << key_name(c.key);
    }
}

TEST(MoveRectFocus, TiesAndFallbacksPreferTheLowerIndex) {
    struct Case {
        std::string name;
        std::vector<Rect> rects;
        int current;
        SDL_Keycode key;
        int expected;
    };
    const std::vector<Case> cases = {
        {"the same cell twice to the right",
         {{0, 0, 10, 10}, {20, 0, 10, 10}, {20, 0, 10, 10}},
         0,
         SDLK_RIGHT,
         1},
        {"equally far above and below the line",
         {{0, 20, 10, 10}, {20, 25, 10, 10}, {20, 15, 10, 10}},
         0,
         SDLK_RIGHT,
         1},
        {"the same, listed the other way round",
         {{0, 20, 10, 10}, {20, 15, 10, 10}, {20, 25, 10, 10}},
         0,
         SDLK_RIGHT,
         1},
        {"nearer in direction beats better aligned",
         {{0, 0, 10, 10}, {100, 0, 10, 10}, {50, 400, 10, 10}},
         0,
         SDLK_RIGHT,
         2},
        {"a twin earlier in the list takes the fallback",
         {{0, 0, 10, 10}, {50, 0, 10, 10}, {0, 0, 10, 10}},
         2,
         SDLK_LEFT,
         0},
        {"without a twin the fallback stays put",
         {{0, 0, 10, 10}, {50, 0, 10, 10}, {0, 100, 10, 10}},
         2,
         SDLK_LEFT,
         2},
        {"coordinates at the ends of int",
         {{INT_MIN, INT_MIN, INT_MAX, 0}, {INT_MAX - 1, INT_MAX - 1, 1, 1}},
         0,
         SDLK_RIGHT,
         1},
        {"and back",
         {{INT_MIN, INT_MIN, INT_MAX, 0}, {INT_MAX - 1, INT_MAX - 1, 1, 1}},
         1,
         SDLK_UP,
         0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(move_rect_focus(c.rects, c.current, c.key), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------
// focus_ring and draw_rect_focus

TEST(FocusRing, GrowsByThePaddingAndRoundsSmallRingsLess) {
    struct Case {
        std::string name;
        Rect cell;
        int padding;
        int radius;
        FocusRing expected;
    };
    const std::vector<Case> cases = {
        {"4- or 6-cell question", {140, 235, 377, 293}, 6, 18, {{134, 229, 389, 305}, 18}},
        {"9-cell question", {140, 235, 377, 191}, 6, 18, {{134, 229, 389, 203}, 18}},
        {"10 x 10", {0, 0, 10, 10}, 6, 18, {{-6, -6, 22, 22}, 11}},
        {"20 x 40", {50, 50, 20, 40}, 6, 18, {{44, 44, 32, 52}, 16}},
        {"empty cell: never below 8", {0, 0, 0, 0}, 6, 18, {{-6, -6, 12, 12}, 8}},
        {"beyond int: saturated",
         {INT_MIN, INT_MAX, INT_MAX, INT_MAX},
         INT_MAX,
         INT_MAX,
         {{INT_MIN, 0, INT_MAX, INT_MAX}, INT_MAX}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(focus_ring(c.cell, c.padding, c.radius), c.expected) << c.name;
    }
}

TEST(FocusRing, DrawsABandFromSixToThreePixelsOutsideTheCell) {
    constexpr Color background{246, 251, 250};
    constexpr Color accent{250, 189, 92};
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 200, 160, 32, format));
        ASSERT_TRUE(s) << SDL_GetError();
        SDL_FillRect(s.get(), nullptr,
                     SDL_MapRGB(s->format, background.r, background.g, background.b));
        const Rect cell{40, 30, 120, 100};
        draw_rect_focus(s.get(), cell, accent);

        const auto colour_at = [&](int x, int y) {
            Uint32 raw = 0;
            std::memcpy(&raw, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
            Color c;
            SDL_GetRGB(raw, s->format, &c.r, &c.g, &c.b);
            return c;
        };
        // Walking inward from 7 px outside each edge along its middle:
        // outside, four ring pixels, two of background gap, then the untouched cell.
        const std::vector<Color> expected = {background, accent,     accent,     accent,
                                             accent,     background, background, background};
        for (int step = 0; step < 8; ++step) {
            const int outside = 7 - step;
            EXPECT_EQ(colour_at(cell.x - outside, cell.centery()), expected[step])
                << "left " << step;
            EXPECT_EQ(colour_at(cell.right() - 1 + outside, cell.centery()), expected[step])
                << "right " << step;
            EXPECT_EQ(colour_at(cell.centerx(), cell.y - outside), expected[step])
                << "top " << step;
            EXPECT_EQ(colour_at(cell.centerx(), cell.bottom() - 1 + outside), expected[step])
                << "bottom " << step;
        }
        // The ring's rounded corner blends into the background: its top row (y 24)
        // meets the arc of radius 18 only between x 46 and 51.
        const Color edge = colour_at(47, 24);
        EXPECT_GT(edge.g, accent.g);
        EXPECT_LT(edge.g, background.g);
        EXPECT_EQ(colour_at(34, 24), background);  // the ring's own corner is cut away
    }
}

}  // namespace
}  // namespace tirrow
