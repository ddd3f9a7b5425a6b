/*
 * Pins down the values the game derives from its surroundings: window size from the desktop's,
 * font sizes from window height, puzzle settings from level index, and strings from enum values.
 * Expected results are mostly written out as tables, so a changed constant or rounding rule fails
 * here with the offending input printed. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "constants.hpp"

using namespace tirrow;

TEST(ScreenSize, ChosenFromTheDesktopDisplayMode) {
    struct Case {
        std::optional<ScreenSize> display;
        ScreenSize expected;
    };
    // The sizes fit width less 60 and height less 90, held to 1100..1440 and 740..900: 1366x768
    // gives 1306, and 678 raised to 740.
    const Case cases[] = {
        {ScreenSize{1920, 1080}, {1440, 900}}, {ScreenSize{1600, 900}, {1440, 810}},
        {ScreenSize{1440, 900}, {1380, 810}},  {ScreenSize{1366, 768}, {1306, 740}},
        {ScreenSize{1024, 768}, {1100, 740}},  // wider than the desktop itself
        {std::nullopt, {1440, 900}},           // the display could not be read
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_screen_size(c.display), c.expected)
            << (c.display ? c.display->width : 0) << "x" << (c.display ? c.display->height : 0);
    }
}

TEST(ScreenSize, DummyDisplayStillGivesASizeInRange) {
    const ScreenSize size = get_optimal_screen_size();
    EXPECT_GE(size.width, 1100);
    EXPECT_LE(size.width, 1440);
    EXPECT_GE(size.height, 740);
    EXPECT_LE(size.height, 900);
}

TEST(FontSizes, WorkedHeights) {
    struct Case {
        int height, large, medium, small;
    };
    // Fractions are dropped, not rounded: 740 x 0.075 = 55.5 gives 55.
    for (const auto& c : {Case{740, 55, 40, 28}, Case{810, 60, 44, 30}, Case{900, 67, 49, 34}}) {
        const Settings s = Settings::for_screen({1440, c.height});
        EXPECT_EQ(s.FONT_SIZE_LARGE, c.large) << c.height;
        EXPECT_EQ(s.FONT_SIZE_MEDIUM, c.medium) << c.height;
        EXPECT_EQ(s.FONT_SIZE_SMALL, c.small) << c.height;
    }
}

TEST(FontSizes, MatchExactDecimalArithmeticForEveryHeight) {
    // H x 0.075 = 75H / 1000 and so on, truncated in whole numbers.
    for (int h = 740; h <= 900; ++h) {
        const Settings s = Settings::for_screen({1440, h});
        // Whole-number arithmetic catches a floating-point product landing just under an integer,
        // such as 59 instead of 60 at height 800. The minimums never raise a result in this range.
        EXPECT_EQ(s.FONT_SIZE_LARGE, std::max(52, h * 75 / 1000)) << h;
        EXPECT_EQ(s.FONT_SIZE_MEDIUM, std::max(38, h * 55 / 1000)) << h;
        EXPECT_EQ(s.FONT_SIZE_SMALL, std::max(28, h * 38 / 1000)) << h;
    }
}

TEST(LevelConfig, BandsChangeAtTheirBoundaries) {
    struct Case {
        int index, cells;
        Variation variation;
        double amount;
    };
    // Each band is checked at its first and last index, so a boundary moved by one fails.
    const Case cases[] = {
        {0, 4, Variation::flip, 1.0},     {6, 4, Variation::flip, 1.0},
        {7, 6, Variation::rotate, 0.6},   {13, 6, Variation::rotate, 0.6},
        {14, 9, Variation::shrink, 0.35}, {19, 9, Variation::shrink, 0.35},
    };
    for (const auto& c : cases) {
        const LevelConfig config = get_level_config(c.index);
        EXPECT_EQ(config.cell_count, c.cells) << c.index;
        EXPECT_EQ(config.variation, c.variation) << c.index;
        EXPECT_DOUBLE_EQ(config.amount, c.amount) << c.index;
    }
}

TEST(Names, StatesAndVariationsUseTheirValues) {
    EXPECT_EQ(state_name(GameState::level_complete), "level_complete");
    // This string differs from its enumerator, so it cannot be derived from the identifier.
    EXPECT_EQ(state_name(GameState::guide), "license");
    EXPECT_EQ(variation_name(Variation::shrink), "shrink");
}
