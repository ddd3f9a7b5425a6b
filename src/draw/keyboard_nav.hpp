// keyboard_nav: arrow-key focus over any set of cell rectangles, and its ring.
//
//  [X] move_rect_focus: nearest rectangle in the key's direction, best aligned
//      first; at an edge the focus stays (no wrapping)
//  [X] focus_ring: where the ring lies and how round it is
//  [X] draw_rect_focus: a rounded ring just outside the rectangle
#pragma once

#include <optional>
#include <span>

#include <SDL.h>

#include "senior_helpers.hpp"

namespace tirrow {

// key is one of SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN. An empty list gives 0;
// an absent or out-of-range current index is read as 0.
int move_rect_focus(std::span<const Rect> rects, std::optional<int> current_index, SDL_Keycode key);

struct FocusRing {
    Rect rect;
    int radius = 0;
    friend bool operator==(const FocusRing&, const FocusRing&) = default;
};

// The ring around `rect`: grown by `padding` on every side, its corner radius
// max(8, min(radius, ring width / 2, ring height / 2)).
FocusRing focus_ring(Rect rect, int padding = 6, int radius = 18);

constexpr int FOCUS_RING_WIDTH = 4;

// Outlines focus_ring(rect, padding, radius) `width` pixels thick, inside the ring's rectangle.
void draw_rect_focus(SDL_Surface* screen, Rect rect, Color color, int padding = 6,
                     int width = FOCUS_RING_WIDTH, int radius = 18);

}  // namespace tirrow
