// Fuzz target: arrow-key focus over any rectangles, and drawing its ring.
//
// Up to 64 rectangles with any coordinates and sizes, any current index, any
// key. The result is always a valid index (0 for no rectangles); for an arrow
// key, a move goes to a rectangle whose centre lies strictly that way, and to
// none farther along the key's direction than the nearest such one. Any
// rectangle, padding, width and radius can be drawn as a ring, a panel or a
// fill on a small surface, and nothing outside the surface is touched.
#include <SDL.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "keyboard_nav.hpp"
#include "senior_helpers.hpp"

using namespace tirrow;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "rect_focus_fuzzer: %s\n", what);
    std::abort();
}

int any_int(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: return in.ConsumeIntegral<int>();
        case 1: return in.ConsumeIntegralInRange<int>(-50, 50);
        default: return in.ConsumeIntegralInRange<int>(-2000, 3000);
    }
}

Rect any_rect(FuzzedDataProvider& in) {
    return {any_int(in), any_int(in), any_int(in), any_int(in)};
}

struct Centre {
    long long x, y;
};
Centre centre(const Rect& r) {
    return {static_cast<long long>(r.x) + r.width / 2, static_cast<long long>(r.y) + r.height / 2};
}

void focus(FuzzedDataProvider& in) {
    std::vector<Rect> rects(in.ConsumeIntegralInRange<std::size_t>(0, 64));
    for (Rect& r : rects) r = any_rect(in);
    std::optional<int> current;
    if (in.ConsumeBool()) {
        current =
            in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-2, 66) : in.ConsumeIntegral<int>();
    }
    constexpr SDL_Keycode arrows[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};
    const SDL_Keycode key = in.ConsumeIntegralInRange<int>(0, 4) < 4
                                ? arrows[in.ConsumeIntegralInRange<int>(0, 3)]
                                : in.ConsumeIntegral<SDL_Keycode>();

    const int result = move_rect_focus(rects, current, key);
    if (rects.empty()) {
        if (result != 0) fail("an empty list gave a focus other than 0");
        return;
    }
    if (result < 0 || result >= static_cast<int>(rects.size())) fail("the focus is no rectangle");

    const int from =
        current && *current >= 0 && *current < static_cast<int>(rects.size()) ? *current : 0;
    const bool horizontal = key == SDLK_LEFT || key == SDLK_RIGHT;
    if (!horizontal && key != SDLK_UP && key != SDLK_DOWN) {
        if (result != from) fail("a key that is no arrow moved the focus");
        return;
    }
    const long long sign = key == SDLK_LEFT || key == SDLK_UP ? -1 : 1;
    const auto along = [&](std::size_t i) {
        return horizontal ? centre(rects[i]).x : centre(rects[i]).y;
    };
    const auto step = [&](std::size_t i) {
        return sign * (along(i) - along(static_cast<std::size_t>(from)));
    };

    std::optional<long long> nearest;  // the shortest step that way
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (static_cast<int>(i) != from && step(i) > 0 && (!nearest || step(i) < *nearest))
            nearest = step(i);
    }
    const long long moved = step(static_cast<std::size_t>(result));
    if (nearest) {
        if (result == from) fail("the focus stayed though a rectangle lies that way");
        if (moved != *nearest) fail("the focus did not go to the nearest rectangle that way");
    } else if (moved != 0) {
        // Without one, the focus stays on the outermost line, where it is.
        fail("the focus left the outermost line");
    }
}

void drawing(FuzzedDataProvider& in) {
    // One surface for the whole run, with a guard band around the part that
    // is drawn on: the clip rectangle keeps every drawing inside it.
    static SDL_Surface* const surface = [] {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 48, 32, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) fail("no surface");
        return s;
    }();
    constexpr Uint32 GUARD = 0x12345678;
    SDL_SetClipRect(surface, nullptr);
    SDL_FillRect(surface, nullptr, GUARD);
    const SDL_Rect clip{4, 4, 40, 24};
    SDL_SetClipRect(surface, &clip);

    const Rect rect = any_rect(in);
    const Color color{in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>(),
                      in.ConsumeIntegral<std::uint8_t>()};
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: draw_rect_focus(surface, rect, color, any_int(in), any_int(in), any_int(in)); break;
        case 1:
            draw_panel(surface, rect, color, Color{144, 190, 184}, any_int(in), any_int(in));
            break;
        case 2: fill_rounded_rect(surface, rect, color, any_int(in)); break;
        default: draw_rounded_outline(surface, rect, color, any_int(in), any_int(in)); break;
    }

    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const bool inside =
                x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
            if (!inside && row[x] != GUARD) fail("a pixel outside the clip rectangle was drawn");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) {
        focus(in);
    } else {
        drawing(in);
    }
    return 0;
}
