// Picture variants from hand-made PNG files in a folder of their own.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <optional>

#include "game.hpp"
#include "levels.hpp"
#include "platform_utils.hpp"
#include "support/game_fixture.hpp"

using namespace tirrow;

namespace {

// Pitch counts bytes and may exceed four times the width, so the row is found on a byte pointer
// before the cast to 32-bit pixels. The surface must have 32 bits per pixel, and the caller keeps
// x and y in range.
Uint32 at(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

// An opaque picture whose left half is red and right half blue, with a
// transparent top row, so a mirror and a turn are both visible.
SurfacePtr make_picture(int w, int h) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The halves meet at w / 2, rounded down: in a picture 100 wide, columns 0 to 49 are
            // red and 50 to 99 blue.
            Uint32 p = x < w / 2 ? 0xFFFF0000u : 0xFF0000FFu;
            if (y == 0) p = 0;
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = p;
        }
    }
    return s;
}

// Gives each test its own resource folder and empty picture caches. Both are settings of the whole
// process, so they are set before and undone after each test.
class PicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = tirrow::testing::fresh_temp_dir("pictures");
        std::filesystem::create_directories(base / "assets" / "icons");
        set_resource_base_dir(base);
        // Pictures are remembered by name, and the tests reuse names such as pic.png. Entries left
        // by an earlier test would answer for the new file and upset the cache counts.
        clear_picture_caches_for_tests();
    }
    void TearDown() override {
        clear_picture_caches_for_tests();
        // Ends the override before the folder it points at is deleted.
        set_resource_base_dir(std::nullopt);
        std::filesystem::remove_all(base);
    }
    void write_png(const std::string& name, int w, int h) {
        SurfacePtr s = make_picture(w, h);
        // A failed ASSERT leaves only this helper; the calling test is marked failed but goes on.
        ASSERT_EQ(IMG_SavePNG(s.get(), (base / "assets" / "icons" / name).string().c_str()), 0);
    }
    void write_bytes(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the next line reads them. Binary mode stops Windows from altering newline bytes.
        std::ofstream(base / "assets" / "icons" / name, std::ios::binary) << bytes;
    }
    std::filesystem::path base;
};

}  // namespace

TEST_F(PicturesTest, WorkedSizes) {
    struct Case {
        int source_w, source_h, box;
        Variation variation;
        double amount;
        // The first pair is the expected size in the ordinary cells, the second the size in the
        // odd cell.
        int other_w, other_h, odd_w, odd_h;
    };
    // A picture is shrunk to the box but never enlarged: 600x400 in 269 gives 269x179 (400 * 269 /
    // 600 = 179.3), while 128x128 stays as it is. The turned sizes agree with 31.2 degrees: 269 *
    // 0.855 + 179 * 0.518 = 322.8, cut to 322. The shrunk ones agree with a factor of 0.82 on the
    // unrounded fit, which is why 306 gives 166 plain but 137 odd.
    const Case cases[] = {
        {512, 512, 269, Variation::flip, 1.0, 269, 269, 269, 269},
        {512, 512, 269, Variation::rotate, 0.6, 269, 269, 369, 369},
        {512, 512, 167, Variation::shrink, 0.35, 167, 167, 137, 137},
        {600, 400, 269, Variation::rotate, 0.6, 269, 179, 322, 292},
        {600, 400, 167, Variation::shrink, 0.35, 167, 111, 137, 91},
        {128, 128, 269, Variation::flip, 1.0, 128, 128, 128, 128},
        {128, 128, 167, Variation::shrink, 0.35, 128, 128, 105, 105},
        {519, 519, 269, Variation::flip, 1.0, 268, 268, 268, 268},  // truncation loses a pixel
        {306, 306, 167, Variation::shrink, 0.35, 166, 166, 137, 137},
    };
    for (const Case& c : cases) {
        // Cases of the same source size share a file name. The file is then rewritten with the
        // same pixels, so a base picture already cached still matches it.
        const std::string name =
            std::to_string(c.source_w) + "x" + std::to_string(c.source_h) + ".png";
        SCOPED_TRACE(name + " in " + std::to_string(c.box) + ", " +
                     std::string(variation_name(c.variation)));
        write_png(name, c.source_w, c.source_h);
        SDL_Surface* other = _make_variant(name, c.box, c.variation, c.amount, false);
        SDL_Surface* odd = _make_variant(name, c.box, c.variation, c.amount, true);
        // Stops before the sizes are read through a null pointer.
        ASSERT_TRUE(other && odd);
        EXPECT_EQ(other->w, c.other_w);
        EXPECT_EQ(other->h, c.other_h);
        EXPECT_EQ(odd->w, c.odd_w);
        EXPECT_EQ(odd->h, c.odd_h);
    }
}

TEST_F(PicturesTest, TheOddCellIsMirroredOrTurnedAndOthersArePlain) {
    // At 100 pixels the picture is smaller than the box and keeps its size, so pixel positions can
    // be worked out directly: column 10 lands in column 99 - 10 = 89 of the mirror.
    write_png("pic.png", 100, 100);
    SDL_Surface* plain = _make_variant("pic.png", 269, Variation::flip, 1.0, false);
    SDL_Surface* mirrored = _make_variant("pic.png", 269, Variation::flip, 1.0, true);
    ASSERT_TRUE(plain && mirrored);
    EXPECT_EQ(at(plain, 10, 50), 0xFFFF0000u);     // red on the left
    EXPECT_EQ(at(mirrored, 10, 50), 0xFF0000FFu);  // blue on the left
    EXPECT_EQ(at(mirrored, 89, 50), 0xFFFF0000u);
    EXPECT_EQ(at(mirrored, 50, 0) >> 24, 0u);  // the transparent row stays on top

    // The square of 100 grows to about 137 on a side, which leaves room at the corners that the
    // turned picture doesn't reach.
    SDL_Surface* turned = _make_variant("pic.png", 269, Variation::rotate, 0.6, true);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(at(turned, 0, 0) >> 24, 0u);  // the grown box is transparent at its corners
    EXPECT_EQ(at(turned, turned->w - 1, turned->h - 1) >> 24, 0u);
    // Turned counterclockwise, the left (red) half now lies lower down, the right
    // (blue) half higher up, on the vertical line through the centre.
    EXPECT_EQ(at(turned, turned->w / 2, turned->h / 2 + 30), 0xFFFF0000u);
    // Turning this point back clockwise by 31.2 degrees puts it about 15 pixels right of the
    // source's centre, well inside the blue half.
    EXPECT_EQ(at(turned, turned->w / 2, turned->h / 2 - 30), 0xFF0000FFu);
    // The rotation does not filter: every pixel is one of the source's.
    for (int y = 0; y < turned->h; ++y) {
        for (int x = 0; x < turned->w; ++x) {
            const Uint32 p = at(turned, x, y);
            // A filtering rotation would leave purple along the seam or partial alpha at the
            // edges. ASSERT ends the test at the first such pixel instead of reporting thousands.
            ASSERT_TRUE(p == 0 || p == 0xFFFF0000u || p == 0xFF0000FFu) << x << "," << y;
        }
    }
}

TEST_F(PicturesTest, CachesHoldEachVariantOnce) {
    write_png("pic.png", 300, 300);
    SDL_Surface* first = _make_variant("pic.png", 269, Variation::flip, 1.0, false);
    EXPECT_EQ(_make_variant("pic.png", 269, Variation::flip, 1.0, false), first);
    // The same plain picture asked for by a flip level and a rotate level is kept twice.
    SDL_Surface* in_rotate = _make_variant("pic.png", 269, Variation::rotate, 0.6, false);
    EXPECT_NE(in_rotate, first);
    // Called only to add an entry; the pointer is not needed.
    _make_variant("pic.png", 167, Variation::shrink, 0.35, true);
    // One file was loaded, and three variants are kept: plain for flip, plain for rotate, and the
    // odd one for shrink. The repeated flip call added none.
    EXPECT_EQ(picture_cache_sizes(), std::make_pair(std::size_t{1}, std::size_t{3}));
}

TEST_F(PicturesTest, MissingOrBrokenFilesGiveNothingForTheRestOfTheRun) {
    write_bytes("empty.png", "");
    write_bytes("text.png", "this is not a picture");
    std::string truncated;
    {
        write_png("whole.png", 64, 64);
        std::ifstream in(base / "assets" / "icons" / "whole.png", std::ios::binary);
        truncated.assign(std::istreambuf_iterator<char>(in), {});
        // Half of a valid file still starts as a PNG does, so the loader gets past the signature
        // before it runs out of data.
        truncated.resize(truncated.size() / 2);
    }
    write_bytes("truncated.png", truncated);
    for (const char* name : {"absent.png", "empty.png", "text.png", "truncated.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(_load_base(name), nullptr);
        // Both the odd and the plain variant must pass the failed load on as null.
        EXPECT_EQ(_make_variant(name, 269, Variation::flip, 1.0, true), nullptr);
        EXPECT_EQ(_make_variant(name, 269, Variation::flip, 1.0, false), nullptr);
    }
    // A file that appears later is not looked for again.
    write_png("absent.png", 64, 64);
    // Box and variation differ from the calls above, so no stored variant can answer here: the
    // failure is remembered for the file name itself.
    EXPECT_EQ(_make_variant("absent.png", 167, Variation::shrink, 0.35, false), nullptr);
}

TEST(PictureOperations, AreaAverageBlendsWhatEachPixelCovers) {
    // A 4x4 checkerboard of black and white shrinks to 2x2 mid-grey;
    // a transparent neighbour does not darken an opaque colour.
    SurfacePtr board(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(board->pixels) + y * board->pitch)[x] =
                (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    // Each result pixel covers two black and two white ones, an average of 127.5; the tolerance of
    // 1 accepts either rounding.
    SurfacePtr grey = scale_area_average(board.get(), 2, 2);
    ASSERT_TRUE(grey);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const Uint32 p = at(grey.get(), x, y);
            EXPECT_EQ(p >> 24, 255u);
            EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 1);
        }
    }
    SurfacePtr half(SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888));
    // With a single row, pitch plays no part.
    auto* row = static_cast<Uint32*>(half->pixels);
    row[0] = 0xFFFF8000u;
    row[1] = 0x00000000u;
    SurfacePtr one = scale_area_average(half.get(), 1, 1);
    const Uint32 p = at(one.get(), 0, 0);
    EXPECT_NEAR(static_cast<int>(p >> 24), 128, 1);
    // Colour is weighted by alpha: the clear pixel halves the alpha but adds no black. A plain
    // average would also halve the red from 255 to about 128.
    EXPECT_EQ(p & 0x00FFFFFFu, 0x00FF8000u);
}

TEST(PictureOperations, RotatedBoxSizes) {
    SurfacePtr square = make_picture(269, 269);
    struct Case {
        double degrees;
        int w, h;
    };
    // The box side is 269 * (cos + sin), cut to whole pixels: 369.4 gives 369 at 31.2 degrees and
    // 380.4 gives 380 at 45. Rounding up would give 370 and 381.
    for (const Case& c :
         {Case{31.2, 369, 369}, Case{0.0, 269, 269}, Case{90.0, 269, 269}, Case{45.0, 380, 380}}) {
        SurfacePtr turned = rotate_counterclockwise(square.get(), c.degrees);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->w, c.w) << c.degrees;
        EXPECT_EQ(turned->h, c.h) << c.degrees;
    }
}

TEST_F(PicturesTest, AGameWithoutPicturesShowsEmptyPanelsAndStillPlays) {
    // SDL reads the variable when video starts, so it is set before a Game exists. The dummy
    // driver needs no display.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Every picture broken the same way: absent, empty, cut short at telling
    // places of a real shipped picture, or not a PNG at all.
    std::string shipped;
    {
        // As a path, so the Korean name survives on Windows too.
        std::ifstream in(std::filesystem::path(TIRROW_SOURCE_DIR) / u8"assets/icons/주전자.png",
                         std::ios::binary);
        shipped.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Makes sure that the cuts at 8, 16 and 20 bytes really shorten the file.
    ASSERT_GT(shipped.size(), 100u);
    struct Case {
        const char* name;
        // Nothing means no file is written, unlike an empty string, which writes a file of no
        // bytes.
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"absent", std::nullopt},
        {"empty", ""},
        {"the signature alone", shipped.substr(0, 8)},
        {"cut inside the header", shipped.substr(0, 20)},
        {"cut inside the pixels", shipped.substr(0, shipped.size() / 2)},
        {"not a PNG", "GIF89a this is not what it claims to be"},
        {"a PNG signature over noise", shipped.substr(0, 16) + std::string(4000, '\x5a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Failed loads are remembered by name, so without this the first case would answer for all
        // the later ones.
        clear_picture_caches_for_tests();
        std::filesystem::remove_all(base / "assets" / "icons");
        std::filesystem::create_directories(base / "assets" / "icons");
        if (c.bytes) {
            for (const std::string_view icon : ICONS)
                write_bytes(std::string(icon) + ".png", *c.bytes);
        }
        EngineSeams seams;
        // A fixed seed makes the questions repeatable from run to run.
        seams.random = LevelManager::Random{1};
        Game game(Settings::for_screen({1440, 900}), base / "logs", seams);
        // A question of each kind: mirrored, tilted, shrunk.
        for (const int level : {0, 7, 14}) {
            EngineTestAccess(game).start_level(level);
            game.draw();
            for (const Rect& cell : game.board().cell_rects) {
                Uint8 r, g, b;
                // The middle of a cell is where a picture would cover the panel, so plain white
                // there means nothing was drawn over it.
                const Uint32 centre = reinterpret_cast<Uint32*>(
                    static_cast<Uint8*>(game.screen()->pixels) +
                    cell.centery() * game.screen()->pitch)[cell.centerx()];
                SDL_GetRGB(centre, game.screen()->format, &r, &g, &b);
                EXPECT_EQ((Color{r, g, b}), COLORS.WHITE) << "level " << level + 1;
            }
            // Compared as a difference, so finds from the earlier levels don't matter.
            const int found = game.total_found();
            // The answer is taken from the trial itself, so the pick is right wherever the odd
            // cell lies.
            game.apply({PlayerCommand::Kind::pick, game.levels().get_current_trial()->odd_index});
            EXPECT_EQ(game.total_found(), found + 1);
            // Runs the feedback to its end; only then can the next question be up.
            for (int frame = 0; frame < FEEDBACK_DURATION; ++frame) game.frame();
            EXPECT_EQ(game.state(), GameState::playing) << "the next question came";
        }
        // Each case builds a Game of its own, so SDL is shut down before the next one starts it
        // again.
        game.shutdown_sdl();
    }
}
