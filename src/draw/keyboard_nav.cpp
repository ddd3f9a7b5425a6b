// keyboard_nav: arrow-key focus over cell rectangles, and the ring that shows it.
//
//  [X] move_rect_focus: pure, works from the rectangles' centres alone; 64-bit
//      differences so that any coordinates are safe
//  [X] focus_ring / draw_rect_focus: the ring's geometry, drawn with the shared outline
#include "keyboard_nav.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <tuple>

namespace tirrow {

namespace {

using i64 = std::int64_t;

struct Centre {
    i64 x = 0;
    i64 y = 0;
};

Centre centre_of(const Rect& r) { return {i64{r.x} + r.width / 2, i64{r.y} + r.height / 2}; }

int saturate(i64 value) { return static_cast<int>(std::clamp<i64>(value, INT_MIN, INT_MAX)); }

}  // namespace

int move_rect_focus(std::span<const Rect> rects, std::optional<int> current_index,
                    SDL_Keycode key) {
    if (rects.empty()) {
        return 0;
    }
    std::size_t current = 0;
    if (current_index && *current_index >= 0 &&
        static_cast<std::size_t>(*current_index) < rects.size()) {
        current = static_cast<std::size_t>(*current_index);
    }
    const bool horizontal = key == SDLK_LEFT || key == SDLK_RIGHT;
    if (!horizontal && key != SDLK_UP && key != SDLK_DOWN) {
        return static_cast<int>(current);  // not an arrow: the focus stays
    }
    const i64 sign = key == SDLK_LEFT || key == SDLK_UP ? -1 : 1;
    const Centre from = centre_of(rects[current]);
    const auto along = [&](const Centre& c) { return horizontal ? c.x : c.y; };
    const auto across = [&](const Centre& c) { return horizontal ? c.y : c.x; };

    // Nearest in the key's direction first, then best aligned; a full tie keeps
    // the lower index because only a strictly smaller score replaces the best.
    using Score = std::tuple<i64, i64, double, std::size_t>;
    std::optional<Score> best;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (i == current) {
            continue;
        }
        const Centre to = centre_of(rects[i]);
        const i64 primary = sign * (along(to) - along(from));
        if (primary <= 0) {
            continue;
        }
        const i64 dx = to.x - from.x;
        const i64 dy = to.y - from.y;
        const Score score{primary, std::abs(across(to) - across(from)),
                          std::hypot(static_cast<double>(dx), static_cast<double>(dy)), i};
        if (!best || score < *best) {
            best = score;
        }
    }
    if (best) {
        return static_cast<int>(std::get<3>(*best));
    }

    // Nothing lies that way: stay on the outermost line, nearest across it. The
    // current cell is on that line itself, so in practice the focus stays.
    i64 edge = along(centre_of(rects[0]));
    for (const Rect& r : rects) {
        const i64 a = along(centre_of(r));
        edge = sign < 0 ? std::min(edge, a) : std::max(edge, a);
    }
    std::size_t chosen = current;
    std::optional<i64> nearest;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Centre c = centre_of(rects[i]);
        if (along(c) != edge) {
            continue;
        }
        const i64 gap = std::abs(across(c) - across(from));
        if (!nearest || gap < *nearest) {
            nearest = gap;
            chosen = i;
        }
    }
    return static_cast<int>(chosen);
}

FocusRing focus_ring(Rect rect, int padding, int radius) {
    const i64 w = i64{rect.width} + 2 * i64{padding};
    const i64 h = i64{rect.height} + 2 * i64{padding};
    const i64 r = std::max<i64>(8, std::min({i64{radius}, w / 2, h / 2}));
    return {{saturate(i64{rect.x} - padding), saturate(i64{rect.y} - padding), saturate(w),
             saturate(h)},
            saturate(r)};
}

void draw_rect_focus(SDL_Surface* screen, Rect rect, Color color, int padding, int width,
                     int radius) {
    const FocusRing ring = focus_ring(rect, padding, radius);
    draw_rounded_outline(screen, ring.rect, color, ring.radius, width);
}

}  // namespace tirrow
