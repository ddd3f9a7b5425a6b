// senior_helpers: the geometry, panels and grids shared by the selection games.
//
//  [X] Rect and Color, the plain value types every module speaks in
//  [X] get_grid_rects: equal cells in rows, left to right, whole pixels
//  [X] draw_panel: rounded fill plus an inside outline with the same radius,
//      antialiased where the corners blend with what lies beneath
//  [X] draw_rounded_outline: the outline alone (the focus ring uses it)
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <SDL.h>

namespace tirrow {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

// Integer rectangle; halves are taken with integer division.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    int centerx() const { return x + width / 2; }
    int centery() const { return y + height / 2; }
    bool contains(int px, int py) const {
        return x <= px && px < x + width && y <= py && py < y + height;
    }
    Rect inflate(int dw, int dh) const { return {x - dw / 2, y - dh / 2, width + dw, height + dh}; }
    bool empty() const { return width <= 0 || height <= 0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(width) * height; }
    bool intersects(const Rect& o) const {
        return !empty() && !o.empty() && x < o.right() && o.x < right() && y < o.bottom() &&
               o.y < bottom();
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect union_with(const Rect& o) const {
        if (o.empty()) return *this;
        if (empty()) return o;
        const int left = x < o.x ? x : o.x;
        const int top = y < o.y ? y : o.y;
        const int r = right() > o.right() ? right() : o.right();
        const int b = bottom() > o.bottom() ? bottom() : o.bottom();
        return {left, top, r - left, b - top};
    }
    // The part inside `o`; empty when they do not meet.
    Rect clipped_to(const Rect& o) const {
        const int left = x > o.x ? x : o.x;
        const int top = y > o.y ? y : o.y;
        const int r = right() < o.right() ? right() : o.right();
        const int b = bottom() < o.bottom() ? bottom() : o.bottom();
        return r > left && b > top ? Rect{left, top, r - left, b - top} : Rect{};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Divides area into count cells of `columns` per row, cell 0 at the top left.
// Without item_height the rows share the area's height.
std::vector<Rect> get_grid_rects(Rect area, int count, int columns,
                                 std::optional<int> item_height = std::nullopt, int gap = 16);

// A rounded rectangle filled, then outlined inside its edge with the same radius.
void draw_panel(SDL_Surface* screen, Rect rect, Color fill_color, Color border_color,
                int radius = 20, int border_width = 2);

// Fills a rounded rectangle; corner edges are blended with the pixels beneath.
void fill_rounded_rect(SDL_Surface* screen, Rect rect, Color color, int radius);

// Draws only the outline band of a rounded rectangle, `width` pixels thick and
// lying inside `rect`; the inside is left untouched.
void draw_rounded_outline(SDL_Surface* screen, Rect rect, Color color, int radius, int width);

}  // namespace tirrow
