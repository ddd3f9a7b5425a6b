// The shipped pictures: each one loads with its alpha channel, fits the board's
// boxes, and has an outline that differs from its mirror's, so that the odd cell
// of a mirrored level shows a different shape and not only different colours.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "levels.hpp"
#include "sdl_handles.hpp"

using namespace tirrow;

namespace {

// A pixel belongs to the silhouette from this alpha on.
constexpr std::uint8_t OPAQUE_ALPHA = 128;
// Least share of the outline that must change under the mirror.
constexpr double MIN_ASYMMETRY = 0.08;

std::uint8_t alpha_at(const SDL_Surface& surface, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(surface.pixels) + y * surface.pitch;
    const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
    return static_cast<std::uint8_t>(pixel >> 24);
}

// Of the pixels opaque in the picture or in its left-right mirror, the share that
// is opaque in only one of them: 0 for a symmetric outline, whatever its colours.
// Expects an ARGB8888 surface.
double silhouette_asymmetry(const SDL_Surface& surface) {
    long either = 0;
    long only_one = 0;
    for (int y = 0; y < surface.h; ++y) {
        for (int x = 0; x < surface.w; ++x) {
            const bool here = alpha_at(surface, x, y) >= OPAQUE_ALPHA;
            const bool mirrored = alpha_at(surface, surface.w - 1 - x, y) >= OPAQUE_ALPHA;
            either += here || mirrored;
            only_one += here != mirrored;
        }
    }
    return either == 0 ? 0.0 : static_cast<double>(only_one) / static_cast<double>(either);
}

SurfacePtr argb_surface(int w, int h) {
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
}

void set_pixel(SDL_Surface& surface, int x, int y, std::uint32_t argb) {
    auto* row = static_cast<std::uint8_t*>(surface.pixels) + y * surface.pitch;
    reinterpret_cast<std::uint32_t*>(row)[x] = argb;
}

}  // namespace

// ---------------------------------------------------------------------------
// The measure itself, on hand-made 10x10 pictures: a checker that counted
// colours, or counted faint pixels, would pass pictures that should fail.

TEST(SilhouetteAsymmetry, CountsOutlineNotColour) {
    struct Case {
        const char* what;
        std::vector<int> opaque_columns;  // columns of rows 0-9 that are painted
        std::uint32_t left_colour;        // colour of painted pixels in columns 0-4
        std::uint32_t right_colour;       // ... and in columns 5-9
        double expected;
    };
    const Case cases[] = {
        {"empty picture", {}, 0xff000000u, 0xff000000u, 0.0},
        {"centred bar, one colour", {4, 5}, 0xffff0000u, 0xffff0000u, 0.0},
        {"centred bar, red left and blue right", {4, 5}, 0xffff0000u, 0xff0000ffu, 0.0},
        {"bar in the left half", {1, 2}, 0xffff0000u, 0xffff0000u, 1.0},
        // columns 2..5 against their mirror 4..7: 2 + 2 of 6 columns differ
        {"bar off centre", {2, 3, 4, 5}, 0xffff0000u, 0xffff0000u, 4.0 / 6.0},
        // faint pixels (alpha 127) are not part of the silhouette
        {"faint bar in the left half", {1, 2}, 0x7fff0000u, 0x7fff0000u, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SurfacePtr picture = argb_surface(10, 10);
        ASSERT_TRUE(picture);
        SDL_FillRect(picture.get(), nullptr, 0x00ffffffu);
        for (int y = 0; y < 10; ++y) {
            for (int x : c.opaque_columns) {
                set_pixel(*picture, x, y, x < 5 ? c.left_colour : c.right_colour);
            }
        }
        EXPECT_DOUBLE_EQ(silhouette_asymmetry(*picture), c.expected);
    }
}

// ---------------------------------------------------------------------------
// Every picture the game asks for.

class ShippedPicture : public testing::TestWithParam<std::string_view> {
protected:
    void SetUp() override {
        path_ =
            std::string(TIRROW_SOURCE_DIR) + "/assets/icons/" + std::string(GetParam()) + ".png";
        SurfacePtr loaded(IMG_Load(path_.c_str()));
        ASSERT_TRUE(loaded) << path_ << ": " << IMG_GetError();
        picture_.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        ASSERT_TRUE(picture_) << path_ << ": " << SDL_GetError();
    }

    std::string path_;
    SurfacePtr picture_;
};

TEST_P(ShippedPicture, HasTransparentBackgroundAndFitsTheBoard) {
    const SDL_Surface& p = *picture_;
    // The alpha channel survived loading: the corners show the cell beneath and
    // the object itself is solid.
    const std::uint8_t corners[] = {alpha_at(p, 0, 0), alpha_at(p, p.w - 1, 0),
                                    alpha_at(p, 0, p.h - 1), alpha_at(p, p.w - 1, p.h - 1)};
    for (std::uint8_t corner : corners) {
        EXPECT_EQ(corner, 0) << path_;
    }
    long solid = 0;
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
            solid += alpha_at(p, x, y) == 255;
        }
    }
    EXPECT_GT(solid, static_cast<long>(p.w) * p.h / 10) << path_ << ": too little of it is opaque";

    // Square-ish and no larger than a little above the largest box (269), so the
    // board scales every picture by about the same factor.
    EXPECT_LE(std::max(p.w, p.h), 320) << path_;
    const double aspect = static_cast<double>(p.w) / p.h;
    EXPECT_GE(aspect, 0.75) << path_ << ": " << p.w << "x" << p.h;
    EXPECT_LE(aspect, 4.0 / 3.0) << path_ << ": " << p.w << "x" << p.h;
}

TEST_P(ShippedPicture, OutlineDiffersFromItsMirror) {
    const double asymmetry = silhouette_asymmetry(*picture_);
    EXPECT_GE(asymmetry, MIN_ASYMMETRY)
        << path_ << ": only " << asymmetry * 100 << "% of its outline changes under the mirror";
}

INSTANTIATE_TEST_SUITE_P(icons, ShippedPicture, testing::ValuesIn(ICONS),
                         [](const testing::TestParamInfo<std::string_view>& info) {
                             // Test names must be ASCII; the picture's name is in every message.
                             char name[16];
                             std::snprintf(name, sizeof name, "icon%02zu", info.index + 1);
                             return std::string(name);
                         });
