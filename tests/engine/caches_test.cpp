// What is kept for later frames shows exactly what would be made afresh:
// picture variants however they were made, text images pushed out of their
// bounded cache and back, and the title screen's parts laid on its colour.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform_utils.hpp"
#include "surface_pixels.hpp"
#include "support/game_fixture.hpp"

using namespace tirrow;
using tirrow::testing::GameTest;
using tirrow::testing::pixels_of;

// ---------------------------------------------------------------------------
// Picture variants
// ---------------------------------------------------------------------------

namespace {

std::vector<std::uint8_t> variant_pixels(const std::string& file, int box, Variation variation,
                                         double amount, bool odd) {
    SDL_Surface* picture = _make_variant(file, box, variation, amount, odd);
    return picture ? pixels_of(picture) : std::vector<std::uint8_t>{};
}

}  // namespace

TEST(PictureCache, AnOddPictureIsTheSameWhetherItsPlainOneCameFirstOrNot) {
    // The mirrored and the tilted picture start from the plain cells' scaled
    // picture when it is already made; made first, they scale their own.
    set_resource_base_dir(std::filesystem::path(TIRROW_SOURCE_DIR));
    const struct {
        Variation variation;
        double amount;
        int box;
    } bands[] = {{Variation::flip, 1.0, 269},
                 {Variation::rotate, 0.6, 269},
                 {Variation::shrink, 0.35, 167},
                 {Variation::flip, 1.0, 120},
                 {Variation::rotate, 0.6, 120}};
    for (const char* file : {"우산.png", "안경.png", "손목시계.png"}) {
        for (const auto& band : bands) {
            SCOPED_TRACE(std::string(file) + " " + std::string(variation_name(band.variation)) +
                         " in " + std::to_string(band.box));
            clear_picture_caches_for_tests();
            const auto odd_first =
                variant_pixels(file, band.box, band.variation, band.amount, true);
            clear_picture_caches_for_tests();
            const auto plain = variant_pixels(file, band.box, band.variation, band.amount, false);
            const auto odd_after =
                variant_pixels(file, band.box, band.variation, band.amount, true);
            ASSERT_FALSE(odd_first.empty());
            EXPECT_EQ(odd_first, odd_after);
            EXPECT_NE(odd_first, plain);
        }
    }
    clear_picture_caches_for_tests();
    set_resource_base_dir(std::nullopt);
}

TEST(PictureCache, APictureDrawnAtItsFilesOwnSizeLeavesItsFilesPicturesWhole) {
    // Shown at the file's own size, the plain picture is drawn from the
    // decoded file's pixels. Drawing it encodes it as runs, which must leave
    // those pixels as they were: for it when read back, and for the pictures
    // made from the same file afterwards.
    set_resource_base_dir(std::filesystem::path(TIRROW_SOURCE_DIR));
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, 300, 300, 32, SDL_PIXELFORMAT_RGB888));
    ASSERT_TRUE(target);
    for (const char* file : {"우산.png", "안경.png", "손목시계.png"}) {
        SCOPED_TRACE(file);
        clear_picture_caches_for_tests();
        const auto shrunk_fresh = variant_pixels(file, 167, Variation::shrink, 0.35, true);
        const auto turned_fresh = variant_pixels(file, 120, Variation::rotate, 0.6, true);
        clear_picture_caches_for_tests();
        SDL_Surface* plain = _make_variant(file, 269, Variation::flip, 1.0, false);
        ASSERT_NE(plain, nullptr);
        ASSERT_EQ(plain->w, 256);  // the file's own size
        const auto before = pixels_of(plain);
        SDL_FillRect(target.get(), nullptr, 0);
        ASSERT_EQ(SDL_BlitSurface(plain, nullptr, target.get(), nullptr), 0);
        EXPECT_TRUE(plain->flags & SDL_RLEACCEL);
        EXPECT_EQ(pixels_of(plain), before);
        EXPECT_EQ(variant_pixels(file, 167, Variation::shrink, 0.35, true), shrunk_fresh);
        EXPECT_EQ(variant_pixels(file, 120, Variation::rotate, 0.6, true), turned_fresh);
        // Drawn again after being read back, it still shows the picture.
        SDL_FillRect(target.get(), nullptr, 0);
        ASSERT_EQ(SDL_BlitSurface(plain, nullptr, target.get(), nullptr), 0);
        EXPECT_EQ(pixels_of(plain), before);
    }
    clear_picture_caches_for_tests();
    set_resource_base_dir(std::nullopt);
}

TEST(PictureOperations, ScalingToTheSameSizeKeepsEveryPixelAndClearsTransparentOnes) {
    SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_ARGB8888));
    const std::uint32_t pixels[15] = {0xFF102030u, 0x80FFFFFFu, 0x00ABCDEFu, 0x01000000u,
                                      0xFFFFFFFFu, 0x7F7F7F7Fu, 0x00000001u, 0xC0123456u,
                                      0xFF000000u, 0x00FFFFFFu, 0x10FF0000u, 0x20F0F0F0u,
                                      0x00000000u, 0xFE0000FEu, 0x02020202u};
    for (int y = 0; y < 3; ++y)
        std::memcpy(static_cast<std::uint8_t*>(picture->pixels) + y * picture->pitch,
                    &pixels[y * 5], 20);
    SurfacePtr same = scale_area_average(picture.get(), 5, 3);
    ASSERT_TRUE(same);
    for (int i = 0; i < 15; ++i) {
        const std::uint32_t got = reinterpret_cast<std::uint32_t*>(
            static_cast<std::uint8_t*>(same->pixels) + (i / 5) * same->pitch)[i % 5];
        EXPECT_EQ(got, (pixels[i] >> 24) ? pixels[i] : 0u) << "pixel " << i;
    }
}

// ---------------------------------------------------------------------------
// Text images
// ---------------------------------------------------------------------------

TEST_F(GameTest, TextImagesStayWithinTheirBoundAndTheRecentOnesStay) {
    UIRenderer& renderer = inside().renderer();
    TTF_Font* font = renderer.medium_font();
    SDL_Surface* prompt = renderer.text_image(font, "다른 하나를 찾아 주세요.", COLORS.BLACK);
    ASSERT_NE(prompt, nullptr);
    for (int n = 0; n < 300; ++n) {
        renderer.text_image(font, "이번 단계에서 찾은 그림 " + std::to_string(n), COLORS.BLACK);
        // Asked for again on every frame, the prompt is never pushed out.
        ASSERT_EQ(renderer.text_image(font, "다른 하나를 찾아 주세요.", COLORS.BLACK), prompt) << n;
        ASSERT_LE(renderer.text_cache_bytes(), UIRenderer::TEXT_CACHE_BYTES) << n;
    }
    // A text pushed out comes back with the same pixels.
    const std::vector<std::uint8_t> first =
        pixels_of(renderer.text_image(font, "이번 단계에서 찾은 그림 0", COLORS.BLACK));
    for (int n = 0; n < 300; ++n)
        renderer.text_image(font, "문항 " + std::to_string(n), COLORS.DARK_GRAY);
    EXPECT_EQ(pixels_of(renderer.text_image(font, "이번 단계에서 찾은 그림 0", COLORS.BLACK)),
              first);
}

TEST_F(GameTest, ATextLaidOnAColourIsTheTextBlendedOverIt) {
    UIRenderer& renderer = inside().renderer();
    const Uint32 format = game->screen()->format->format;
    SurfacePtr blended(SDL_CreateRGBSurfaceWithFormat(0, 900, 120, 32, format));
    SurfacePtr laid(SDL_CreateRGBSurfaceWithFormat(0, 900, 120, 32, format));
    ASSERT_TRUE(blended && laid);
    const struct {
        TTF_Font* font;
        Color color;
        Color ground;
    } cases[] = {
        {renderer.large_font(), COLORS.BLACK, COLORS.BACKGROUND},
        {renderer.medium_font(), COLORS.BLACK, COLORS.WHITE},
        {renderer.small_font(), COLORS.WHITE, COLORS.HEADER},  // light on dark
        {renderer.medium_font(), COLORS.ERROR, COLORS.ERROR},  // its own colour
        {renderer.small_font(), COLORS.DARK_GRAY, Color{0, 0, 0}},
    };
    const std::string text = "이번 단계에서 찾은 그림 4 / 5";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ground.r) + "," + std::to_string(c.ground.g) + "," +
                     std::to_string(c.ground.b));
        for (SDL_Surface* s : {blended.get(), laid.get()})
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.ground.r, c.ground.g, c.ground.b));
        SDL_Rect at{12, 8, 0, 0};
        SDL_BlitSurface(renderer.text_image(c.font, text, c.color), nullptr, blended.get(), &at);
        at = SDL_Rect{12, 8, 0, 0};
        SDL_BlitSurface(renderer.laid_text_image(c.font, text, c.color, c.ground), nullptr,
                        laid.get(), &at);
        EXPECT_EQ(pixels_of(laid.get()), pixels_of(blended.get()));
    }
}

TEST_F(GameTest, TheTitleScreenLaidOnItsClearedColourShowsWhatBlendingShows) {
    // Just after a clear the title screen copies its texts and its button from
    // pictures laid on the clear's colour. Drawn over the same colour with no
    // clear pending, it blends them instead; the pixels must be the same, also
    // where its parts meet one another (on small screens) and inside a clip.
    struct Case {
        ScreenSize size;
        std::optional<std::string> player;
        std::optional<SDL_Rect> clip;
    };
    const Case cases[] = {
        {{1440, 900}, std::nullopt, std::nullopt},
        {{1440, 900}, "김영희", std::nullopt},
        {{1100, 740}, "가나다라마바사아자차카타파하거너더러머버", std::nullopt},
        {{1100, 740}, "김영희", SDL_Rect{700, 60, 300, 200}},  // across the button and the title
        {{640, 480}, std::nullopt, std::nullopt},
        {{640, 480}, "Wolfgang A. Mozart", std::nullopt},  // the name over the start line
        {{640, 480}, "김영희", SDL_Rect{100, 100, 400, 250}},
        {{400, 480}, "김영희", std::nullopt},      // the button over the title
        {{900, 240}, std::nullopt, std::nullopt},  // the start line over the button
    };
    constexpr std::uint32_t SCRIBBLE = 0x00A01040u;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height) + " " +
                     c.player.value_or("(no name)") + (c.clip ? " clipped" : ""));
        game = make_game(c.size);
        UIRenderer& renderer = inside().renderer();
        SDL_Surface* screen = game->screen();
        const std::uint32_t background = SDL_MapRGB(screen->format, COLORS.BACKGROUND.r,
                                                    COLORS.BACKGROUND.g, COLORS.BACKGROUND.b);
        auto title_screen = [&](bool cleared) {
            SDL_SetClipRect(screen, nullptr);
            SDL_FillRect(screen, nullptr, SCRIBBLE);
            SDL_SetClipRect(screen, c.clip ? &*c.clip : nullptr);
            if (cleared) {
                renderer.clear(COLORS.BACKGROUND);
            } else {
                SDL_FillRect(screen, nullptr, background);
            }
            renderer.draw_menu(c.player, PracticeWeek{});
            renderer.flush_clear();
            SDL_SetClipRect(screen, nullptr);
            return pixels_of(screen);
        };
        const std::vector<std::uint8_t> laid = title_screen(true);
        const std::vector<std::uint8_t> blended = title_screen(false);
        EXPECT_EQ(laid, blended);
        // Once more, from the pictures kept the first time.
        EXPECT_EQ(title_screen(true), blended);
        SDL_FillRect(screen, nullptr, background);
        EXPECT_NE(pixels_of(screen), blended) << "nothing drawn";
    }
}
