/*
 * Checks how a mouse or finger press becomes a point on a 1440x900 logical screen, at three
 * levels. The first two tests call the mapping function directly with hand-built presses and page
 * records, once over a table of worked results and once with NaN and infinite numbers. The third
 * passes SDL events and a surface, and the last adds a real window that is resized between
 * presses. Finger positions are fractions and mouse positions are pixels, and a press that yields
 * no position is expected as an empty optional.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform_utils.hpp"

using namespace tirrow;

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Builds a page record whose canvas is exactly half the logical screen, so an offset inside it
// doubles: client (460, 275) minus the corner (100, 50) is (360, 225), which maps to (720, 450).
// The viewport fields are not set here; tests that need them fill them in afterwards.
CanvasMetrics canvas(std::optional<double> client_x, std::optional<double> client_y) {
    CanvasMetrics m;
    m.left = 100;
    m.top = 50;
    m.width = 720;
    m.height = 450;
    m.clientX = client_x;
    m.clientY = client_y;
    return m;
}

PointerPress finger(double x, double y) { return PointerPress{std::nullopt, std::make_pair(x, y)}; }
PointerPress mouse(int x, int y) { return PointerPress{SDL_Point{x, y}, std::nullopt}; }

// One row of the mapping table. Empty metrics stand for a page that returns no record, and an
// empty expected means the press must give no point at all.
struct Case {
    const char* what;
    PointerPress press;
    bool web;
    std::optional<CanvasMetrics> metrics;
    std::optional<SDL_Point> expected;
};

}  // namespace

TEST(PointerMapping, WorkedExamplesOnA1440x900Screen) {
    CanvasMetrics viewport_only = canvas(std::nullopt, std::nullopt);
    viewport_only.viewportWidth = 920;
    viewport_only.viewportHeight = 550;
    CanvasMetrics zero_width = canvas(460, 275);
    zero_width.width = 0;
    // Copied after the viewport size is filled in, so the zero height is the only difference from
    // the usable record.
    CanvasMetrics zero_viewport = viewport_only;
    zero_viewport.viewportHeight = 0;
    CanvasMetrics no_corner = canvas(460, 275);
    no_corner.left.reset();

    // Finger values are chosen to expose the wrong route. With client x 0 the offset is -100, held
    // to 0, whereas the finger's own 0.9 would give 1296. In the fallback rows, 0.5 and 0.25 of
    // the screen give (720, 225), while the client position would give y 450.
    const Case cases[] = {
        {"client position at the canvas centre", finger(0.1, 0.1), true, canvas(460, 275),
         SDL_Point{720, 450}},
        {"above and left of the canvas", finger(0.1, 0.1), true, canvas(90, 40), SDL_Point{0, 0}},
        {"below and right: one past the last pixel", finger(0.1, 0.1), true, canvas(820, 500),
         SDL_Point{1440, 900}},
        {"far beyond", finger(0.1, 0.1), true, canvas(1e300, 1e300), SDL_Point{1440, 900}},
        {"clientX 0 is a position", finger(0.9, 0.9), true, canvas(0, 275), SDL_Point{0, 450}},
        {"normalised through the viewport", finger(0.5, 0.5), true, viewport_only,
         SDL_Point{720, 450}},
        {"zero canvas width: by the screen size", finger(0.5, 0.25), true, zero_width,
         SDL_Point{720, 225}},
        {"zero viewport: by the screen size", finger(0.5, 0.25), true, zero_viewport,
         SDL_Point{720, 225}},
        {"no canvas corner: by the screen size", finger(0.5, 0.25), true, no_corner,
         SDL_Point{720, 225}},
        {"no record at all", finger(0.5, 0.25), true, std::nullopt, SDL_Point{720, 225}},
        {"desktop finger", finger(0.5, 0.25), false, canvas(460, 275), SDL_Point{720, 225}},
        {"desktop finger clamped", finger(1.2, -0.1), false, std::nullopt, SDL_Point{1440, 0}},
        {"mouse in the desktop build", mouse(37, 512), false, std::nullopt, SDL_Point{37, 512}},
        {"mouse in the web build ignores the page", mouse(37, 512), true, canvas(460, 275),
         SDL_Point{37, 512}},
        {"neither position", PointerPress{}, false, std::nullopt, std::nullopt},
        {"neither position, page has a pointer", PointerPress{}, true, canvas(460, 275),
         SDL_Point{720, 450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CanvasMetricsSource source = [&c] { return c.metrics; };
        const auto point = map_pointer_position(c.press, 1440, 900, c.web, source);
        // Presence must agree before the coordinates are read: once this passes, a point that
        // exists guarantees that the expected one can be dereferenced too.
        ASSERT_EQ(point.has_value(), c.expected.has_value());
        if (point) {
            EXPECT_EQ(point->x, c.expected->x);
            EXPECT_EQ(point->y, c.expected->y);
        }
    }
}

TEST(PointerMapping, NonFiniteNumbersCountAsMissing) {
    // Each broken record must give what the same record without that field gives.
    const double broken[] = {not_a_number, infinity, -infinity};
    for (const double bad : broken) {
        SCOPED_TRACE(bad);
        auto map = [](const CanvasMetrics& m, PointerPress press) {
            return map_pointer_position(press, 1440, 900, true, [m] { return std::optional(m); });
        };
        // Compares two results rather than fixed numbers. The fatal assertion needs a function
        // returning void, and when it fails it leaves only this lambda, so the remaining
        // comparisons still run.
        const auto expect_same = [&](CanvasMetrics with_bad, CanvasMetrics without,
                                     PointerPress press) {
            const auto a = map(with_bad, press);
            const auto b = map(without, press);
            ASSERT_EQ(a.has_value(), b.has_value());
            if (a) {
                EXPECT_EQ(a->x, b->x);
                EXPECT_EQ(a->y, b->y);
            }
        };
        const PointerPress press = finger(0.5, 0.25);
        CanvasMetrics m = canvas(460, 275), missing = canvas(460, 275);
        m.clientX = bad;
        missing.clientX.reset();
        expect_same(m, missing, press);
        m = canvas(460, 275), missing = canvas(460, 275);
        m.width = bad;
        missing.width.reset();
        expect_same(m, missing, press);
        m = canvas(460, 275), missing = canvas(460, 275);
        m.top = bad;
        missing.top.reset();
        expect_same(m, missing, press);
        m = canvas(std::nullopt, std::nullopt), missing = m;
        // The other record has neither viewport number, so one bad width must make the valid
        // height beside it count for nothing as well.
        m.viewportWidth = bad;
        m.viewportHeight = 550;
        expect_same(m, missing, press);
        // A finger event with non-finite coordinates gives nothing, never a wild point.
        EXPECT_FALSE(
            map_pointer_position(finger(not_a_number, 0.5), 1440, 900, false, {}).has_value());
        // Unlike NaN, an infinity has a side, so it is held to the nearest edge: positive x
        // becomes 1440 and negative y becomes 0.
        const auto clamped =
            map_pointer_position(finger(infinity, -infinity), 1440, 900, false, {});
        ASSERT_TRUE(clamped.has_value());
        EXPECT_EQ(clamped->x, 1440);
        EXPECT_EQ(clamped->y, 0);
    }
}

TEST(PointerMapping, SdlEventsInTheDesktopBuild) {
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 1440, 900, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(screen, nullptr);
    SDL_Event mouse_event{};
    mouse_event.type = SDL_MOUSEBUTTONDOWN;
    mouse_event.button.x = 37;
    mouse_event.button.y = 512;
    SDL_Event finger_event{};
    finger_event.type = SDL_FINGERDOWN;
    // 0.5 and 0.25 are exact as floats, so the products 720 and 225 can be compared for equality.
    finger_event.tfinger.x = 0.5f;
    finger_event.tfinger.y = 0.25f;
    SDL_Event key_event{};
    key_event.type = SDL_KEYDOWN;

    const auto m = get_touch_pos(mouse_event, screen);
    const auto f = get_touch_pos(finger_event, screen);
    ASSERT_TRUE(m && f);
    EXPECT_EQ(m->x, 37);
    EXPECT_EQ(m->y, 512);
    EXPECT_EQ(f->x, 720);
    EXPECT_EQ(f->y, 225);
    EXPECT_FALSE(get_touch_pos(key_event, screen).has_value());
    SDL_FreeSurface(screen);
}

TEST(PointerMapping, DesktopPressesLandOnThePictureTheWindowShows) {
    // The window shows the 1440x900 picture scaled to fit and centred; a mouse
    // press at a window pixel and a finger at the same fraction of the window
    // land on the logical point shown there, within a pixel (a smaller window
    // shows no pixel of some logical columns; a finger's fraction is a float).
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("pointer", 0, 0, 1440, 900, SDL_WINDOW_RESIZABLE);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 1440, 900, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(screen, nullptr);

    struct Case {
        const char* what;
        int window_w, window_h;
    };
    const Case cases[] = {
        {"the picture's own size", 1440, 900},
        {"twice as large", 2880, 1800},
        {"bars left and right", 2000, 900},
        {"bars above and below", 1000, 900},
    };
    // Two inner points and the top left corner, where an error in the bar offset shows up
    // directly.
    const SDL_Point targets[] = {{150, 245}, {1300, 800}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window must have its new size before the presses are mapped, since the calls below
        // receive the window and no separate size.
        SDL_SetWindowSize(window, c.window_w, c.window_h);
        const SDL_Rect fit = fit_rect(1440, 900, c.window_w, c.window_h);
        for (const SDL_Point target : targets) {
            SCOPED_TRACE(std::to_string(target.x) + ", " + std::to_string(target.y));
            // The first window pixel that shows the target.
            const int x = fit.x + (target.x * fit.w + 1439) / 1440;
            // Adding 899 before dividing by 900 rounds up. In the 1000x900 window the picture is
            // 625 high, so target y 800 falls at 555.6 and becomes row 556, which maps back to
            // 800.64. Rounding down to 555 would give 799.2, a row that shows an earlier logical
            // line.
            const int y = fit.y + (target.y * fit.h + 899) / 900;
            SDL_Event mouse_event{};
            mouse_event.type = SDL_MOUSEBUTTONDOWN;
            mouse_event.button.x = x;
            mouse_event.button.y = y;
            SDL_Event finger_event{};
            finger_event.type = SDL_FINGERDOWN;
            // The fraction is of the whole window, bars included. At 2000 wide the left bar takes
            // 280 pixels, so target x 150 is pixel 430 and fraction 0.215.
            finger_event.tfinger.x = static_cast<float>(x) / static_cast<float>(c.window_w);
            finger_event.tfinger.y = static_cast<float>(y) / static_cast<float>(c.window_h);

            const auto by_mouse = press_on_screen(mouse_event, window, screen);
            const auto by_finger = press_on_screen(finger_event, window, screen);
            ASSERT_TRUE(by_mouse && by_finger);
            EXPECT_NEAR(by_mouse->x, target.x, 1);
            EXPECT_NEAR(by_mouse->y, target.y, 1);
            EXPECT_NEAR(by_finger->x, target.x, 1);
            EXPECT_NEAR(by_finger->y, target.y, 1);
        }
    }

    // A press in the bar above the picture: the mouse stays outside it, the
    // finger is held to its edge.
    SDL_SetWindowSize(window, 1000, 900);
    SDL_Event in_bar{};
    in_bar.type = SDL_MOUSEBUTTONDOWN;
    in_bar.button.x = 500;
    // The 625 high picture leaves about 137 rows above it, so row 2 lies well inside the bar and
    // maps to a negative y.
    in_bar.button.y = 2;
    const auto above = press_on_screen(in_bar, window, screen);
    ASSERT_TRUE(above);
    EXPECT_LT(above->y, 0);
    // SDL_Event is a union, so the finger fields share storage with the button fields. The type
    // has to change with them, and both coordinates are written anew.
    in_bar.type = SDL_FINGERDOWN;
    in_bar.tfinger.x = 0.5f;
    // 0.002 of 900 rows is 1.8, inside the same bar as the mouse press.
    in_bar.tfinger.y = 0.002f;
    const auto finger_above = press_on_screen(in_bar, window, screen);
    ASSERT_TRUE(finger_above);
    EXPECT_EQ(finger_above->y, 0);

    SDL_FreeSurface(screen);
    // The window goes before the video subsystem that it belongs to is shut down.
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
