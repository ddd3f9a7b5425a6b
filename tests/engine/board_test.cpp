// The board and the screens on a real surface at 1440x900: layout, pixels,
// content blocks, the window's scaling and the banner.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "program.hpp"
#include "support/game_fixture.hpp"
#include "web_dom_overlay.hpp"
#include "white_layer.hpp"

using namespace tirrow;
using tirrow::testing::GameTest;

namespace {

// Reads the row as Uint32 values, so the surface must have 32-bit pixels, and (x, y) must lie on
// it. Alpha is dropped, which lets the result be compared directly with the entries of COLORS.
Color pixel(SDL_Surface* surface, int x, int y) {
    Uint8 r, g, b;
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface->format, &r, &g, &b);
    return Color{r, g, b};
}

}  // namespace

TEST_F(GameTest, LayoutAtBothScreenSizes) {
    struct Case {
        ScreenSize size;
        int level;
        Rect prompt;
        // Normally the leading cells in order. A list of exactly three is read as the first cell
        // of each row instead, so a new case must not give three leading cells.
        std::vector<Rect> first_cells;
    };
    const Case cases[] = {
        {{1440, 900},
         0,
         {140, 126, 1160, 93},
         {{140, 235, 377, 293}, {531, 235, 377, 293}, {922, 235, 377, 293}, {140, 542, 377, 293}}},
        {{1440, 900},
         14,
         {140, 126, 1160, 93},
         {{140, 235, 377, 191},
          {531, 235, 377, 191},
          {922, 235, 377, 191},
          {140, 440, 377, 191},
          {531, 440, 377, 191},
          {922, 440, 377, 191},
          {140, 645, 377, 191}}},
        {{1100, 740},
         7,
         {30, 126, 1040, 76},
         {{30, 218, 337, 222}, {381, 218, 337, 222}, {732, 218, 337, 222}, {30, 454, 337, 222}}},
        {{1100, 740},
         19,
         {30, 126, 1040, 76},
         {{30, 218, 337, 143}, {30, 375, 337, 143}, {30, 532, 337, 143}}},
    };
    for (const Case& c : cases) {
        // A new game is made for each case because the screen size is chosen when the game is
        // made.
        game = make_game(c.size);
        inside().start_level(c.level);
        EXPECT_EQ(game->board().prompt_rect, c.prompt);
        const std::size_t cells = static_cast<std::size_t>(get_level_config(c.level).cell_count);
        // Checked first because the loops below index cell_rects without a bounds check.
        ASSERT_EQ(game->board().cell_rects.size(), cells);
        if (c.first_cells.size() == 3) {  // rows of the 9-cell board: cells 0, 3, 6
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_EQ(game->board().cell_rects[i * 3], c.first_cells[i]);
        } else {
            for (std::size_t i = 0; i < c.first_cells.size(); ++i)
                EXPECT_EQ(game->board().cell_rects[i], c.first_cells[i]) << i;
        }
    }
}

TEST_F(GameTest, BoardPixels) {
    // Level 0 has four cells, and cell 0 is {140, 235, 377, 293}. The columns and rows probed
    // below follow from that.
    inside().start_level(0);
    game->draw();
    SDL_Surface* s = game->screen();
    EXPECT_EQ(pixel(s, 145, 200), COLORS.SOFT_BLUE);     // prompt panel fill
    EXPECT_EQ(pixel(s, 140, 170), COLORS.PANEL_BORDER);  // its left border
    EXPECT_EQ(pixel(s, 150, 245), COLORS.WHITE);         // cell 0 fill
    // Row 400 is near the middle of the cell's height, well away from its rounded corners, so the
    // columns from 133 to 143 cross the ring, the gap and the border at right angles.
    EXPECT_EQ(pixel(s, 141, 400), COLORS.PANEL_BORDER);  // cell 0 border, 3 wide
    EXPECT_EQ(pixel(s, 143, 400), COLORS.WHITE);
    // Focus ring (134, 229, 389, 305), 4 wide, then 2 pixels of background.
    for (int x : {134, 135, 136, 137}) EXPECT_EQ(pixel(s, x, 400), COLORS.ACCENT) << x;
    // The ring starts 6 pixels outside the cell, at 140 - 6 = 134. Four of them are ring, which
    // leaves 138 and 139 before the cell's own border begins.
    for (int x : {138, 139}) EXPECT_EQ(pixel(s, x, 400), COLORS.BACKGROUND) << x;
    for (int y : {229, 232}) EXPECT_EQ(pixel(s, 300, y), COLORS.ACCENT) << y;
    EXPECT_EQ(pixel(s, 300, 233), COLORS.BACKGROUND);
    EXPECT_EQ(pixel(s, 133, 400), COLORS.BACKGROUND);
    // Cell 0's ring ends at 134 + 389 - 1 = 522. Column 525 is where the ring of cell 1 would
    // begin (531 - 6), so it also shows that cell 1 has no ring yet.
    EXPECT_EQ(pixel(s, 525, 400), COLORS.BACKGROUND);  // the gap between cells 0 and 1
    // The ring follows the focus.
    inside().board().keyboard_focus_index = 1;
    game->draw();
    // The old ring must be gone, which holds only if the new frame paints over what the last one
    // left.
    EXPECT_EQ(pixel(s, 135, 400), COLORS.BACKGROUND);
    EXPECT_EQ(pixel(s, 526, 400), COLORS.ACCENT);
}

TEST_F(GameTest, ToastPanelSurroundsItsText) {
    inside().start_level(0);
    game->apply({PlayerCommand::Kind::pick, odd()});
    game->draw();
    SDL_Surface* s = game->screen();
    // Fetched only for its size: the toast's rectangle depends on how large the font renders this
    // text.
    SDL_Surface* text = inside().renderer().text_image(inside().renderer().medium_font(),
                                                       "찾았습니다.", COLORS.SUCCESS);
    ASSERT_NE(text, nullptr);
    // The text is centred on x 720, the middle of the screen, and on y 900 - 52 = 848.
    const Rect box{720 - text->w / 2, 900 - 52 - text->h / 2, text->w, text->h};
    const Rect toast = box.inflate(36, 20);
    EXPECT_EQ(pixel(s, toast.x + 1, toast.centery()), COLORS.SUCCESS);  // outline, 3 wide
    EXPECT_EQ(pixel(s, toast.x + 4, toast.centery()), COLORS.WHITE);    // fill beside the text
    EXPECT_EQ(pixel(s, toast.x - 1, toast.centery()), COLORS.BACKGROUND);
    EXPECT_EQ(pixel(s, toast.right() - 1, toast.centery()), COLORS.SUCCESS);
    EXPECT_EQ(pixel(s, toast.centerx(), toast.bottom() - 2), COLORS.SUCCESS);
    // A wrong pick shows the other text in the error colour.
    inside().start_level(0);
    game->apply({PlayerCommand::Kind::pick, wrong_cell()});
    game->draw();
    EXPECT_EQ(game->toast().feedback_text, "다시 한 번 살펴보세요.");
    // The rectangle still belongs to the first text. Only its bottom and the centre column are
    // reused, because column 720 is inside the toast whatever the text's width. This needs both
    // texts to be equally high.
    EXPECT_EQ(pixel(s, 720, toast.bottom() - 2), COLORS.ERROR);
}

TEST_F(GameTest, CompleteScreensBlendAWhiteLayer) {
    // 246 + (255 - 246) * 215 / 255 and the like, per channel.
    auto blended = [](Color c, int alpha) {
        // Adding 127 before the division rounds to the nearest value. For 246 at alpha 215 that is
        // (54825 + 9840 + 127) / 255 = 254, where plain truncation would give 253.
        auto ch = [alpha](int v) {
            return static_cast<std::uint8_t>((255 * alpha + v * (255 - alpha) + 127) / 255);
        };
        return Color{ch(c.r), ch(c.g), ch(c.b)};
    };
    inside().set_state(GameState::level_complete);
    // No level has been played here, so the summary is filled in by hand.
    inside().session().summary_lines = {"이번 단계에서 찾은 그림 4 / 5"};
    game->draw();
    // A pixel in the screen's corner lies clear of the texts, so it shows the background and the
    // layer alone.
    EXPECT_EQ(pixel(game->screen(), 5, 5), blended(COLORS.BACKGROUND, 215));
    inside().set_state(GameState::game_complete);
    game->draw();
    // For a background of 246, 251, 250 the result is 254, 255, 254, against 254, 254, 254 at
    // alpha 215. One step of green is all that tells the two layers apart here, so the comparison
    // has to be exact.
    EXPECT_EQ(pixel(game->screen(), 5, 5), blended(COLORS.BACKGROUND, 225));
}

TEST(WhiteLayer, BlendsWhatLiesBeneathInsideTheClipOnly) {
    // Columns of two colours, the layer clipped to the middle four of eight.
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 8, 3, 32, SDL_PIXELFORMAT_RGB888));
    ASSERT_TRUE(s);
    const Color left{0, 0, 0};
    const Color right{10, 120, 250};
    SDL_Rect half{0, 0, 4, 3};
    SDL_FillRect(s.get(), &half, SDL_MapRGB(s->format, left.r, left.g, left.b));
    half.x = 4;
    SDL_FillRect(s.get(), &half, SDL_MapRGB(s->format, right.r, right.g, right.b));
    // Covers columns 2 to 5, which is two columns of each colour, with two left bare on either
    // side.
    const SDL_Rect clip{2, 0, 4, 3};
    // Has to follow the two fills, because SDL_FillRect would be cut by the clip as well.
    SDL_SetClipRect(s.get(), &clip);
    blend_white_layer(s.get(), 215);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 8; ++x) {
            const Color beneath = x < 4 ? left : right;
            const bool covered = x >= 2 && x < 6;
            EXPECT_EQ(pixel(s.get(), x, y), covered ? under_white_layer(beneath, 215) : beneath)
                << x << "," << y;
        }
    }
    // The loop compares the surface with under_white_layer, so an error shared by both would pass
    // it. These fixed numbers tie the function down: for 10 it is (54825 + 400 + 127) / 255 = 217.
    EXPECT_EQ(under_white_layer(right, 215), (Color{217, 234, 254}));
}

TEST_F(GameTest, ScreensDrawTheirTextsWhereTheyBelong) {
    // A text's box is found by the pixels that differ from the background.
    auto ink_rows = [&](int x0, int x1, int y0, int y1) {
        // Both stay -1 when the box holds nothing but background. The range excludes x1 and y1.
        int first = -1, last = -1;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (pixel(game->screen(), x, y) != COLORS.BACKGROUND) {
                    if (first < 0) first = y;
                    last = y;
                    // One differing pixel settles the row, so only the inner loop ends and the
                    // next row follows.
                    break;
                }
            }
        }
        return std::make_pair(first, last);
    };
    game->draw();  // the menu: title centred on y 120, start line on y 730
    auto [title_top, title_bottom] = ink_rows(400, 1040, 60, 160);
    // The tolerance allows for glyphs that do not fill their line evenly above and below the
    // middle. A missing title fails as well, since -1 is far from 120.
    EXPECT_NEAR((title_top + title_bottom) / 2, 120, 12);
    auto [start_top, start_bottom] = ink_rows(300, 1140, 700, 760);
    EXPECT_NEAR((start_top + start_bottom) / 2, 730, 12);

    inside().set_state(GameState::guide);
    inside().guide().license_scroll_offset = 17;  // past the last line: the last screenful
    game->draw();
    // Kept as a copy, because the next draw reuses the same screen.
    const std::vector<std::uint8_t> far_past = tirrow::testing::pixels_of(game->screen());
    inside().guide().license_scroll_offset = inside().renderer().guide_layout().max_scroll();
    game->draw();
    // Equal pictures show that drawing limits an offset that is too large instead of running past
    // the text.
    EXPECT_EQ(tirrow::testing::pixels_of(game->screen()), far_past);
    inside().guide().license_scroll_offset = 0;
    game->draw();
    EXPECT_NE(ink_rows(42, 400, 110, 134).first, -1);  // line 1 at y 110
}

TEST_F(GameTest, TheWindowScalesThePictureAndMapsPressesBack) {
    // A click at the window position that shows logical (150, 245) picks cell 0.
    for (const auto& [w, h] : {std::pair{2880, 1800}, std::pair{1000, 900}, std::pair{1440, 900}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        game = make_game(ScreenSize{1440, 900});
        SDL_SetWindowSize(game->window(), w, h);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(game->window(), &ww, &wh);
        // Makes sure the window really took the requested size, since the sums below rely on w and
        // h.
        ASSERT_EQ(ww, w);
        ASSERT_EQ(wh, h);
        key(SDLK_SPACE);
        step();
        const SDL_Rect fit = fit_rect(1440, 900, w, h);
        // Rounds up so that the click does not fall short of the logical point. At width 1000, 150
        // * 1000 / 1440 = 104.2 becomes 105, which stands for logical 151; 104 would stand for
        // 149.
        const int x = fit.x + (150 * fit.w + 1439) / 1440;
        const int y = fit.y + (245 * fit.h + 899) / 900;
        click(x, y);
        step();
        ASSERT_EQ(game->state(), GameState::feedback);
        // Cell 0 may or may not be the odd one, so the pick counts as a find or as a miss, but
        // exactly one of the two totals rises.
        EXPECT_EQ(game->total_found(), odd() == 0 ? 1 : 0);
        EXPECT_EQ(game->total_misses(), odd() == 0 ? 0 : 1);
        // The window shows the picture with bars of the background around it.
        SDL_Surface* window_surface = SDL_GetWindowSurface(game->window());
        ASSERT_NE(window_surface, nullptr);
        EXPECT_EQ(window_surface->w, w);
        // Of the three sizes only 1000 x 900 has a bar at the top, 137 pixels high.
        if (fit.y > 0) {
            EXPECT_EQ(pixel(window_surface, w / 2, fit.y / 2), COLORS.BACKGROUND);
        }
    }
    // A click in the bar above the picture is outside every cell.
    game = make_game(ScreenSize{1440, 900});
    SDL_SetWindowSize(game->window(), 1000, 900);
    key(SDLK_SPACE);
    // Column 150 stands for logical 216, which is within cell 0's columns, so only the height
    // keeps this click from picking it.
    click(150, 2);
    step();
    EXPECT_EQ(game->state(), GameState::playing);
}

TEST_F(GameTest, WindowToLogicalFitsAndCentres) {
    EXPECT_EQ(fit_rect(1440, 900, 2880, 1800).w, 2880);
    // The height limits the scale to 1, and the 560 spare columns are split into 280 on each side.
    const SDL_Rect wide = fit_rect(1440, 900, 2000, 900);
    EXPECT_EQ(wide.x, 280);
    EXPECT_EQ(wide.w, 1440);
    const SDL_Rect tall = fit_rect(1440, 900, 1000, 900);
    EXPECT_EQ(tall.w, 1000);
    // The width limits the scale: 900 * 1000 / 1440 = 625. The 275 spare rows halve to 137.5, cut
    // to 137.
    EXPECT_EQ(tall.h, 625);
    EXPECT_EQ(tall.y, 137);
}

TEST_F(GameTest, PressesFarOutsideAResizedWindowMissEveryCell) {
    // Found by the input soak: after a resize, a press at INT_MIN overflowed
    // on its way to logical pixels.
    constexpr int lowest = std::numeric_limits<int>::min(),
                  highest = std::numeric_limits<int>::max();
    // The smaller width makes the scale differ from 1. A press at INT_MIN then stands for about
    // -3.1 billion logical pixels, more than an int can hold.
    SDL_SetWindowSize(game->window(), 1000, 900);
    key(SDLK_SPACE);
    step();
    // Each axis is tried at both extremes with the other at 300, and then both axes at once.
    for (const auto& [x, y] :
         {std::pair{lowest, 300}, std::pair{300, lowest}, std::pair{highest, 300},
          std::pair{300, highest}, std::pair{lowest, highest}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        const SDL_Point logical = game->window_to_logical(x, y);
        // One coordinate off the picture is enough. A value that wrapped around could land back
        // inside and pick a cell.
        EXPECT_TRUE(logical.x < 0 || logical.x >= 1440 || logical.y < 0 || logical.y >= 900);
        click(x, y);
        step();
        // The five presses share one game, so a single pick would move it out of playing and show
        // here.
        EXPECT_EQ(game->state(), GameState::playing);
    }
}

TEST_F(GameTest, ContentBlocksOnlyInTheWebBuild) {
    inside().start_level(0);
    game->draw();

    // The web build's screen operations hand the prompt to the page.
    FrameCapture capture;
    CapturingScreenOps capturing(game->settings, capture);
    describe_view(game->frame_view(), capturing);
    // Copied, because capture is emptied and used again further down.
    const auto blocks = capture.blocks;
    ASSERT_EQ(blocks.size(), 1u);
    const ContentBlock& b = blocks[0];
    EXPECT_EQ(b.x, 140);
    EXPECT_EQ(b.y, 126);
    EXPECT_EQ(b.w, 1160);
    EXPECT_EQ(b.h, 93);
    EXPECT_EQ(b.text, "다른 하나를 찾아 주세요.");
    // The colour is 48, 54, 60 written in hex: 0x30, 0x36 and 0x3c.
    const StyleEntries expected = {
        {"fontSize", 49LL}, {"fontWeight", 800LL}, {"color", std::string("#30363c")},
        {"paddingX", 18LL}, {"paddingY", 8LL},     {"lineHeight", 1.2}};
    EXPECT_EQ(b.style, expected);
    // The copy stays as it was when the next frame's capture starts empty.
    inside().set_state(GameState::menu);
    game->draw();
    // Assigned in place, because capturing goes on writing into this same object.
    capture = FrameCapture{};
    describe_view(game->frame_view(), capturing);
    EXPECT_TRUE(capture.blocks.empty());
    EXPECT_EQ(blocks.size(), 1u);
    // An empty text adds nothing.
    add_content_block(capture, Rect{0, 0, 1, 1}, "", {});
    EXPECT_TRUE(capture.blocks.empty());
}

TEST(CssColor, ColoursBecomeHexAndOtherValuesPass) {
    EXPECT_EQ(_css_color(Color{48, 54, 60}), StyleValue(std::string("#30363c")));
    EXPECT_EQ(_css_color(Color{255, 255, 255}), StyleValue(std::string("#ffffff")));
    // Each channel needs two digits: 0 becomes 00 and 10 becomes 0a. Without the leading zeros the
    // string would be too short to be this colour.
    EXPECT_EQ(_css_color(Color{0, 10, 255}), StyleValue(std::string("#000aff")));
    EXPECT_EQ(_css_color(std::string("red")), StyleValue(std::string("red")));
    EXPECT_EQ(_css_color(7LL), StyleValue(7LL));
}

TEST_F(GameTest, WebBuildShortensTheToast) {
    const ScreenSize size{1440, 900};
    // The page lookup yields null, so the overlay's settings are used here with no page behind
    // them.
    game = make_game(
        size, 42,
        web_dom_overlay(Settings::for_screen(size), HostPageLookup([] { return nullptr; })));
    inside().start_level(0);
    // Cell 0 is picked without asking whether it is the odd one, because only the toast's timer is
    // checked.
    game->apply({PlayerCommand::Kind::pick, 0});
    EXPECT_EQ(game->toast().feedback_timer, 30);
}

TEST(Banner, FiveLines) {
    std::ostringstream out;
    print_banner(out);
    const std::string rule(60, '=');
    // Compares the whole output, so the line order and the final newline count too.
    EXPECT_EQ(out.str(), rule + "\nTirrow\n거의 같은 그림 가운데 하나만 다릅니다. 찾아 보세요.\n" +
                             rule + "\n현재 플랫폼: Linux\n");
}

TEST_F(GameTest, TheOddCellShowsTheAlteredPictureAndEveryOtherCellThePlainOne) {
    // Each cell of every question of one level per band, against a cell drawn
    // by hand: its panel and the picture it ought to show, centred. The
    // other picture must differ there, or the check would prove nothing.
    set_resource_base_dir(std::filesystem::path(TIRROW_SOURCE_DIR));
    // Pictures loaded before the base directory changed must not be used again.
    clear_picture_caches_for_tests();
    game = make_game(ScreenSize{1440, 900});
    SDL_Surface* screen = game->screen();
    // Takes the screen's size and format, so a cell has the same coordinates and the same colour
    // precision on both surfaces.
    SurfacePtr by_hand(
        SDL_CreateRGBSurfaceWithFormat(0, screen->w, screen->h, 32, screen->format->format));
    ASSERT_TRUE(by_hand);
    // The cell's pixels, less a margin: the focus ring's rounded corners reach
    // a few pixels into the corners of its cell, and a tilted neighbour (by
    // at most half its growth, less the gap between cells) into the edges.
    auto cell_pixels = [](SDL_Surface* s, const Rect& r, int inset_x, int inset_y) {
        std::vector<Color> out;
        for (int y = r.y + inset_y; y < r.bottom() - inset_y; ++y) {
            for (int x = r.x + inset_x; x < r.right() - inset_x; ++x) out.push_back(pixel(s, x, y));
        }
        return out;
    };
    // Repaints and returns one shared surface, so its pixels must be read before the next call.
    auto drawn_by_hand = [&](const Rect& r, SDL_Surface* picture) {
        SDL_FillRect(by_hand.get(), nullptr, SDL_MapRGB(by_hand->format, 246, 251, 250));
        draw_panel(by_hand.get(), r, COLORS.WHITE, COLORS.PANEL_BORDER, 16, 3);
        SDL_Rect place{r.centerx() - picture->w / 2, r.centery() - picture->h / 2, picture->w,
                       picture->h};
        SDL_BlitSurface(picture, nullptr, by_hand.get(), &place);
        return by_hand.get();
    };
    // Levels count from 0 here, and the trace adds 1. The second number is how many cells the
    // level must show.
    for (const auto& [level, cells] : {std::pair{0, 4}, std::pair{7, 6}, std::pair{14, 9}}) {
        inside().start_level(level);
        for (int question = 0; question < TRIALS_PER_LEVEL; ++question) {
            SCOPED_TRACE("level " + std::to_string(level + 1) + ", question " +
                         std::to_string(question + 1));
            // The frame has to be drawn before its cells are compared, since prepare_trial at the
            // end of the loop only sets up the next question.
            game->draw();
            const Trial& t = trial();
            ASSERT_EQ(game->board().cell_rects.size(), static_cast<std::size_t>(cells));
            for (int i = 0; i < cells; ++i) {
                const Rect& r = game->board().cell_rects[static_cast<std::size_t>(i)];
                const TrialCell& cell = t.cells[static_cast<std::size_t>(i)];
                // The picture's box is the cell's shorter side less 24: 293 gives 269, and the
                // nine-cell board's 191 gives 167.
                const int box = std::min(r.width, r.height) - 24;
                SDL_Surface* odd_picture =
                    _make_variant(cell.image, box, t.variation, t.amount, true);
                SDL_Surface* plain_picture =
                    _make_variant(cell.image, box, t.variation, t.amount, false);
                ASSERT_TRUE(odd_picture && plain_picture) << cell.image;
                // An odd picture 440 wide in a cell of 377 sticks out by 31 on each side. The gap
                // takes 14 of that and one more pixel is left out for rounding, so the margin is
                // 18. Smaller pictures keep the margin of 8 that the ring's corners need.
                const int inset_x = std::max(8, (odd_picture->w - r.width) / 2 - 14 + 1);
                const int inset_y = std::max(8, (odd_picture->h - r.height) / 2 - 14 + 1);
                const bool is_odd = i == t.odd_index;
                const auto shown = cell_pixels(screen, r, inset_x, inset_y);
                // The odd picture is expected only at odd_index. Both comparisons use the same
                // margins, taken from the odd picture, so the two pixel lists have equal length.
                EXPECT_EQ(shown, cell_pixels(drawn_by_hand(r, is_odd ? odd_picture : plain_picture),
                                             r, inset_x, inset_y))
                    << "cell " << i << (is_odd ? " (odd)" : "");
                EXPECT_NE(shown, cell_pixels(drawn_by_hand(r, is_odd ? plain_picture : odd_picture),
                                             r, inset_x, inset_y))
                    << "cell " << i << (is_odd ? " (odd)" : "");
            }
            // The trial must advance before it is prepared. This also runs after a level's last
            // question, and the next start_level then sets the level afresh.
            inside().levels().next_trial();
            inside().prepare_trial();
        }
    }
    // Leaves no pictures from this directory behind for the tests that follow, and the next line
    // resets the directory itself.
    clear_picture_caches_for_tests();
    set_resource_base_dir(std::nullopt);
}
