// The grid of cells and the rounded panels, read back from real surfaces.
#include "senior_helpers.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdl_handles.hpp"

namespace tirrow {
namespace {

// ---------------------------------------------------------------------------
// get_grid_rects

struct GridCase {
    std::string name;
    Rect area;
    // Zero and negative counts must both give an empty list.
    int count;
    int columns;
    // Without a value the height is shared out from the area: six cells in 3 columns make 2 rows,
    // so each is (601 - 14) / 2 = 293 high. A value replaces that sum, and then only the width
    // still comes from the area.
    std::optional<int> item_height;
    int gap;
    std::vector<Rect> expected;
};

TEST(GridRects, LaysOutCellsRowByRowInWholePixels) {
    // Three columns leave 1160 - 2 * 14 = 1132 pixels, which is 377 each with one to spare.
    // Columns therefore start 377 + 14 = 391 apart, at 140, 531 and 922, and the spare pixel stays
    // unused at the right.
    const Rect board{140, 235, 1160, 601};  // the cell area of a 1440 x 900 screen
    const std::vector<GridCase> cases = {
        {"4 cells: the fourth under the first",
         board,
         4,
         3,
         std::nullopt,
         14,
         {{140, 235, 377, 293}, {531, 235, 377, 293}, {922, 235, 377, 293}, {140, 542, 377, 293}}},
        {"6 cells",
         board,
         6,
         3,
         std::nullopt,
         14,
         {{140, 235, 377, 293},
          {531, 235, 377, 293},
          {922, 235, 377, 293},
          {140, 542, 377, 293},
          {531, 542, 377, 293},
          {922, 542, 377, 293}}},
        {"9 cells",
         board,
         9,
         3,
         std::nullopt,
         14,
         {{140, 235, 377, 191},
          {531, 235, 377, 191},
          {922, 235, 377, 191},
          {140, 440, 377, 191},
          {531, 440, 377, 191},
          {922, 440, 377, 191},
          {140, 645, 377, 191},
          {531, 645, 377, 191},
          {922, 645, 377, 191}}},
        {"default gap, 3 cells in 2 columns",
         {0, 0, 100, 50},
         3,
         2,
         std::nullopt,
         16,
         {{0, 0, 42, 17}, {58, 0, 42, 17}, {0, 33, 42, 17}}},
        {"item height wins over the area and may overflow it",
         {0, 0, 100, 100},
         5,
         4,
         30,
         16,
         {{0, 0, 13, 30}, {29, 0, 13, 30}, {58, 0, 13, 30}, {87, 0, 13, 30}, {0, 46, 13, 30}}},
        {"fewer cells than columns: still one row of column-wide cells",
         {10, 10, 100, 40},
         2,
         4,
         std::nullopt,
         0,
         {{10, 10, 25, 40}, {35, 10, 25, 40}}},
        {"no cells", board, 0, 3, std::nullopt, 14, {}},
        {"negative count", board, -5, 3, std::nullopt, 14, {}},
        {"zero columns read as one",
         {0, 0, 50, 70},
         2,
         0,
         std::nullopt,
         10,
         {{0, 0, 50, 30}, {0, 40, 50, 30}}},
        {"gaps wider than the area leave empty cells, not negative ones",
         {5, 5, 10, 10},
         2,
         2,
         std::nullopt,
         40,
         {{5, 5, 0, 10}, {45, 5, 0, 10}}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(get_grid_rects(c.area, c.count, c.columns, c.item_height, c.gap), c.expected);
    }
}

TEST(GridRects, WildInputStaysBoundedAndInRange) {
    // A huge count is capped rather than allocated.
    EXPECT_EQ(get_grid_rects({0, 0, 1000, 1000}, INT_MAX, 3).size(), 10000u);

    // Positions that would pass INT_MAX stop at it instead of wrapping negative.
    const auto far =
        get_grid_rects({INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}, 4, 2, std::nullopt, INT_MAX);
    // Stops on a wrong size, because far[3] below is read without a bounds check.
    ASSERT_EQ(far.size(), 4u);
    for (const Rect& r : far) {
        // The area already starts at INT_MAX - 10, so a sum that wrapped would be negative and
        // fail here.
        EXPECT_GE(r.x, INT_MAX - 10);
        EXPECT_GE(r.y, INT_MAX - 10);
        EXPECT_GE(r.width, 0);
        EXPECT_GE(r.height, 0);
    }
    // Cell 3 lies in the second column and the second row, so both of its coordinates add a gap of
    // INT_MAX to INT_MAX - 10.
    EXPECT_EQ(far[3].x, INT_MAX);
    EXPECT_EQ(far[3].y, INT_MAX);
}

// ---------------------------------------------------------------------------
// Panels, fills and outlines on surfaces

constexpr Color kBackground{20, 30, 40};
// Differs from the background in every channel, by 20 at the least (blue, 40 to 60). That leaves
// room in each channel for the blended values that strictly_between looks for.
constexpr Color kBorder{200, 120, 60};
constexpr Color kFill{0, 250, 250};  // far from both, so a fill leaking into an edge shows

// ASSERT_* needs a function returning void, so a failed creation is recorded with EXPECT_NE and a
// null pointer is returned. Callers must check the result before drawing on it. The default size
// leaves background on all four sides of kPanel.
SurfacePtr make_surface(Uint32 format, int w = 160, int h = 100) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
    EXPECT_NE(surface, nullptr) << SDL_GetError();
    if (surface) {
        // SDL_MapRGB sets full alpha in formats that have an alpha channel, so the surface starts
        // opaque in every format used here.
        SDL_FillRect(surface.get(), nullptr,
                     SDL_MapRGB(surface->format, kBackground.r, kBackground.g, kBackground.b));
    }
    return surface;
}

// Works for 4-byte pixels only and checks no bounds. The pitch is in bytes and may exceed w * 4,
// so rows must be stepped by it. A surface that needs locking must be locked by the caller first.
Uint32 raw_pixel(SDL_Surface* s, int x, int y) {
    Uint32 v = 0;
    std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    return v;
}

// For a format without alpha SDL_GetRGBA reports 255, which lets check_probes test opacity the
// same way for every format.
SDL_Color pixel_at(SDL_Surface* s, int x, int y) {
    SDL_Color c{};
    SDL_GetRGBA(raw_pixel(s, x, y), s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// Pixel (x, y) lands at index y * w + x, and padding at the end of a row is left out. The values
// are raw, so two results can be compared only when both surfaces have the same format.
std::vector<Uint32> all_pixels(SDL_Surface* s) {
    std::vector<Uint32> out;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            out.push_back(raw_pixel(s, x, y));
        }
    }
    return out;
}

// The ends may come in either order and are excluded: a pixel that is fully one colour or fully
// the other does not count as blended.
bool strictly_between(Uint8 v, Uint8 a, Uint8 b) {
    return v > std::min(a, b) && v < std::max(a, b);
}

enum class Expect { background, band, fill, band_over_background };

struct Probe {
    int x;
    int y;
    Expect expect;
};

// The band colour is a parameter because a shape filled in the border colour is checked as band
// too. A failed probe does not stop the ones after it.
void check_probes(SDL_Surface* s, Color band, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
        SCOPED_TRACE("pixel (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
        const SDL_Color c = pixel_at(s, p.x, p.y);
        const Color rgb{c.r, c.g, c.b};
        EXPECT_EQ(c.a, 255);  // drawing on an opaque surface keeps it opaque
        switch (p.expect) {
            case Expect::background: EXPECT_EQ(rgb, kBackground); break;
            case Expect::band: EXPECT_EQ(rgb, band); break;
            case Expect::fill: EXPECT_EQ(rgb, kFill); break;
            case Expect::band_over_background:
                // The cast to int makes a failure print a number, since a Uint8 is streamed as a
                // character.
                EXPECT_TRUE(strictly_between(c.r, kBackground.r, band.r)) << int(c.r);
                EXPECT_TRUE(strictly_between(c.g, kBackground.g, band.g)) << int(c.g);
                EXPECT_TRUE(strictly_between(c.b, kBackground.b, band.b)) << int(c.b);
                break;
        }
    }
}

// The parameter is an SDL pixel format, and each TEST_P below runs once for every format in the
// list further down.
class PanelDrawing : public ::testing::TestWithParam<Uint32> {};

// A 100 x 60 panel at (20, 20) with radius 20: the arc of the top-left corner
// crosses the top row near x 35, and mirrored at the other three corners.
const Rect kPanel{20, 20, 100, 60};
// The corner's circle has its centre at (40, 40). The middle of pixel (35, 20) is sqrt(4.5² +
// 19.5²) = 20.01 away from it, so the arc cuts that pixel about in half. Mirroring turns x 35 into
// 139 - 35 = 104 and y 20 into 99 - 20 = 79.
const std::vector<Probe> kCornerEdges = {
    {35, 20, Expect::band_over_background}, {104, 20, Expect::band_over_background},
    {35, 79, Expect::band_over_background}, {104, 79, Expect::band_over_background},
    {20, 20, Expect::background},           {119, 79, Expect::background}};

TEST_P(PanelDrawing, PanelFillsInsideOutlinesEdgeAndBlendsCorners) {
    SurfacePtr s = make_surface(GetParam());
    ASSERT_TRUE(s);
    // A border of 3 covers columns 20 to 22 and 117 to 119, and rows 20 to 22 and 77 to 79. The
    // probes sit on both sides of these limits, so a band one pixel too wide or too narrow on the
    // left or right shows up.
    draw_panel(s.get(), kPanel, kFill, kBorder, 20, 3);
    std::vector<Probe> probes = {
        {70, 50, Expect::fill},       {23, 50, Expect::fill},        {116, 50, Expect::fill},
        {70, 23, Expect::fill},       {70, 76, Expect::fill},        {20, 50, Expect::band},
        {22, 50, Expect::band},       {119, 50, Expect::band},       {117, 50, Expect::band},
        {70, 20, Expect::band},       {70, 22, Expect::band},        {70, 79, Expect::band},
        {19, 50, Expect::background}, {120, 50, Expect::background}, {70, 19, Expect::background},
        {70, 80, Expect::background},
    };
    probes.insert(probes.end(), kCornerEdges.begin(), kCornerEdges.end());
    check_probes(s.get(), kBorder, probes);
}

TEST_P(PanelDrawing, FillAloneAndOutlineAloneShareTheCorners) {
    SurfacePtr filled = make_surface(GetParam());
    SurfacePtr outlined = make_surface(GetParam());
    ASSERT_TRUE(filled && outlined);
    // Filled in the border colour, so that kCornerEdges holds for this shape as well as for the
    // outline.
    fill_rounded_rect(filled.get(), kPanel, kBorder, 20);
    draw_rounded_outline(outlined.get(), kPanel, kBorder, 20, 3);

    std::vector<Probe> fill_probes = {
        {70, 50, Expect::band}, {20, 50, Expect::band}, {19, 50, Expect::background}};
    fill_probes.insert(fill_probes.end(), kCornerEdges.begin(), kCornerEdges.end());
    check_probes(filled.get(), kBorder, fill_probes);

    std::vector<Probe> outline_probes = {{70, 50, Expect::background},
                                         {23, 50, Expect::background},
                                         {22, 50, Expect::band},
                                         {70, 22, Expect::band},
                                         {19, 50, Expect::background}};
    outline_probes.insert(outline_probes.end(), kCornerEdges.begin(), kCornerEdges.end());
    check_probes(outlined.get(), kBorder, outline_probes);
}

// The prefix cut from the format's name is 16 characters long. What remains has only letters and
// digits, as a test name requires.
INSTANTIATE_TEST_SUITE_P(Formats, PanelDrawing,
                         ::testing::Values(SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888,
                                           SDL_PIXELFORMAT_ABGR8888),
                         [](const auto& info) {
                             // "SDL_PIXELFORMAT_ARGB8888" -> "ARGB8888"
                             return std::string(SDL_GetPixelFormatName(info.param)).substr(16);
                         });

TEST(PanelDrawingEdges, RadiusIsClampedToHalfTheShorterSide) {
    SurfacePtr huge = make_surface(SDL_PIXELFORMAT_RGB888);
    SurfacePtr half = make_surface(SDL_PIXELFORMAT_RGB888);
    ASSERT_TRUE(huge && half);
    // The shorter side is 60, so any radius above 30 has to give the same pixels as 30.
    draw_panel(huge.get(), kPanel, kFill, kBorder, 5000, 3);
    draw_panel(half.get(), kPanel, kFill, kBorder, 30, 3);
    EXPECT_EQ(all_pixels(huge.get()), all_pixels(half.get()));

    SurfacePtr square = make_surface(SDL_PIXELFORMAT_RGB888);
    ASSERT_TRUE(square);
    // With no radius the band fills the very corners, and (23, 23) is the first pixel inside it on
    // the diagonal.
    draw_panel(square.get(), kPanel, kFill, kBorder, 0, 3);
    check_probes(square.get(), kBorder,
                 {{20, 20, Expect::band}, {119, 79, Expect::band}, {23, 23, Expect::fill}});
}

TEST(PanelDrawingEdges, EdgesOnATransparentSurfaceFadeInAlphaOnly) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 160, 100, 32, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(s);
    // make_surface would fill with opaque colour, so this surface is cleared by hand to alpha 0.
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    fill_rounded_rect(s.get(), kPanel, kBorder, 20);
    const SDL_Color edge = pixel_at(s.get(), 35, 20);
    // Mixing with the transparent black beneath would darken the edge. The colour must stay exact
    // while alpha alone carries the coverage. The extra parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    EXPECT_EQ((Color{edge.r, edge.g, edge.b}), kBorder);
    EXPECT_GT(edge.a, 0);
    EXPECT_LT(edge.a, 255);
    EXPECT_EQ(pixel_at(s.get(), 70, 50).a, 255);
    EXPECT_EQ(pixel_at(s.get(), 20, 20).a, 0);
}

// The sums are done in 64 bits because x + width passes INT_MAX for the extreme cases. Right and
// bottom edges are exclusive, so a zero or negative size contains no point.
bool inside(Rect r, int x, int y) {
    return std::int64_t{r.x} <= x && x < std::int64_t{r.x} + r.width && std::int64_t{r.y} <= y &&
           y < std::int64_t{r.y} + r.height;
}

TEST(PanelDrawingEdges, NothingIsDrawnOutsideTheRectOrTheClip) {
    struct Case {
        std::string name;
        Rect rect;
        int radius;
        int border;
        // Whether at least one pixel must change. Without it, drawing nothing at all would pass
        // every case.
        bool draws;
    };
    const std::vector<Case> cases = {
        {"partly off the top left", {-30, -20, 80, 60}, 20, 3, true},
        {"partly off the bottom right", {100, 60, 100, 60}, 20, 3, true},
        {"a corner cut by the clip", {0, 0, 60, 50}, 20, 3, true},
        {"wholly outside", {500, 500, 40, 40}, 10, 2, false},
        {"zero width", {10, 10, 0, 40}, 10, 2, false},
        {"negative size", {50, 50, -20, -20}, 10, 2, false},
        {"border wider than the panel", {40, 40, 10, 6}, 4, 50, true},
        {"negative radius and border", {40, 40, 30, 30}, -5, -3, true},
        {"extreme coordinates", {INT_MAX - 5, INT_MIN, INT_MAX, INT_MAX}, INT_MAX, INT_MAX, false},
        {"covering everything", {INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX}, 40, 8, true},
    };
    const SDL_Rect clip{10, 10, 120, 70};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr s = make_surface(SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(s);
        // Set only after make_surface has painted the background, since SDL_FillRect obeys the
        // clip too.
        SDL_SetClipRect(s.get(), &clip);
        const std::vector<Uint32> before = all_pixels(s.get());
        draw_panel(s.get(), c.rect, kFill, kBorder, c.radius, c.border);
        draw_rounded_outline(s.get(), c.rect, kBorder, c.radius, c.border);
        const std::vector<Uint32> after = all_pixels(s.get());
        bool changed = false;
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                const SDL_Point point{x, y};
                // The same row-by-row order that all_pixels uses.
                const std::size_t i = static_cast<std::size_t>(y * s->w + x);
                changed = changed || after[i] != before[i];
                if (!SDL_PointInRect(&point, &clip) || !inside(c.rect, x, y)) {
                    // Ends the test at the first stray pixel, which avoids thousands of failures
                    // from one bad case.
                    ASSERT_EQ(after[i], before[i]) << "at " << x << ", " << y;
                }
            }
        }
        EXPECT_EQ(changed, c.draws);
    }
}

TEST(PanelDrawingEdges, SurfacesThatMustBeLockedAreDrawnAndReleased) {
    SurfacePtr plain = make_surface(SDL_PIXELFORMAT_RGB888);
    SurfacePtr rle = make_surface(SDL_PIXELFORMAT_RGB888);
    ASSERT_TRUE(plain && rle);
    // SDL encodes a colour-keyed surface once it is first blitted; from then on
    // its pixels exist only while it is locked.
    SDL_SetColorKey(rle.get(), SDL_TRUE, SDL_MapRGB(rle->format, 1, 2, 3));
    // The key colour 1, 2, 3 occurs nowhere in the picture, so no pixel turns transparent and the
    // result can match the plain surface.
    SDL_SetSurfaceRLE(rle.get(), 1);
    SurfacePtr target = make_surface(SDL_PIXELFORMAT_RGB888);
    ASSERT_TRUE(target);
    SDL_BlitSurface(rle.get(), nullptr, target.get(), nullptr);
    // Confirms that the blit did encode the surface; otherwise the test would only repeat the
    // plain case.
    ASSERT_TRUE(SDL_MUSTLOCK(rle.get()));
    draw_panel(plain.get(), kPanel, kFill, kBorder, 20, 3);
    draw_panel(rle.get(), kPanel, kFill, kBorder, 20, 3);
    // A count of 0 shows that each lock taken while drawing was given back.
    EXPECT_EQ(rle->locked, 0);
    // all_pixels reads the pixel memory directly, so the encoded surface has to be locked around
    // it.
    ASSERT_EQ(SDL_LockSurface(rle.get()), 0);
    EXPECT_EQ(all_pixels(rle.get()), all_pixels(plain.get()));
    SDL_UnlockSurface(rle.get());
}

}  // namespace
}  // namespace tirrow
