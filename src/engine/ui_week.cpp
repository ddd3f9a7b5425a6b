// ui_week: the title screen's week of stamps, drawn by the renderer: each
// day's name over its stamp, today outlined; each kind of stamp painted once
// on a picture of the screen's colour and copied from then on.
#include <algorithm>
#include <cmath>

#include "surface_pixels.hpp"
#include "ui.hpp"
#include "ui_parts.hpp"

namespace tirrow {

namespace {

struct Point {
    double x = 0;
    double y = 0;
};

double distance_to_segment(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double t =
        std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// How much of a pixel a shape covers, from the signed distance of the pixel's
// centre to the shape's edge (negative inside): a one-pixel ramp, so edges
// are smooth.
double coverage(double outside_by) { return std::clamp(0.5 - outside_by, 0.0, 1.0); }

// Between the stamps' row and the box round it, today's outline included.
constexpr int OUTLINE_REACH = TODAY_OUTLINE_GAP + TODAY_OUTLINE_WIDTH;
// The ring of a day not played.
constexpr double EMPTY_RING_WIDTH = 2.0;

// The square round a stamp that its painting may reach, today's outline included.
Rect stamp_reach(const Rect& stamp) {
    return stamp.inflate(2 * OUTLINE_REACH + 2, 2 * OUTLINE_REACH + 2);
}

Rect stamps_box(const MenuLayout& layout) {
    return stamp_reach(layout.stamps.front()).union_with(stamp_reach(layout.stamps.back()));
}

}  // namespace

void paint_stamp(SDL_Surface* surface, const Rect& stamp, bool played, bool today) {
    if (!surface || surface->format->BytesPerPixel != 4) return;
    const SDL_Rect& clip = surface->clip_rect;
    const Rect area = stamp_reach(stamp).clipped_to(Rect{clip.x, clip.y, clip.w, clip.h});
    if (area.empty()) return;
    SurfaceAccess access(surface);
    if (!access.ok()) return;

    const double size = stamp.width;
    const double r = size / 2.0;
    const Point centre{stamp.x + r, stamp.y + r};
    // The check's two strokes, as a hand would draw it.
    const Point a{stamp.x + 0.27 * size, stamp.y + 0.52 * size};
    const Point b{stamp.x + 0.43 * size, stamp.y + 0.68 * size};
    const Point c{stamp.x + 0.74 * size, stamp.y + 0.35 * size};
    const double half_stroke = 0.055 * size;
    const double ring_inner = r + TODAY_OUTLINE_GAP;
    const double ring_outer = ring_inner + TODAY_OUTLINE_WIDTH;

    for (int y = area.y; y < area.bottom(); ++y) {
        std::uint32_t* row = pixel_row(surface, y);
        for (int x = area.x; x < area.right(); ++x) {
            const Point p{x + 0.5, y + 0.5};
            const double d = std::hypot(p.x - centre.x, p.y - centre.y);
            Uint8 r8 = 0, g8 = 0, b8 = 0;
            SDL_GetRGB(row[x], surface->format, &r8, &g8, &b8);
            double rgb[3] = {double(r8), double(g8), double(b8)};
            const auto lay = [&](Color colour, double amount) {
                if (amount <= 0.0) return;
                rgb[0] += (colour.r - rgb[0]) * amount;
                rgb[1] += (colour.g - rgb[1]) * amount;
                rgb[2] += (colour.b - rgb[2]) * amount;
            };
            const double disc = coverage(d - r);
            if (played) {
                lay(COLORS.SUCCESS, disc);
                const double stroke =
                    std::min(distance_to_segment(p, a, b), distance_to_segment(p, b, c));
                lay(COLORS.WHITE, std::min(disc, coverage(stroke - half_stroke)));
            } else {
                lay(COLORS.WHITE, disc);
                lay(COLORS.DARK_GRAY, coverage(std::max(d - r, (r - EMPTY_RING_WIDTH) - d)));
            }
            if (today) lay(COLORS.HEADER, coverage(std::max(d - ring_outer, ring_inner - d)));
            row[x] = SDL_MapRGB(surface->format, static_cast<Uint8>(std::lround(rgb[0])),
                                static_cast<Uint8>(std::lround(rgb[1])),
                                static_cast<Uint8>(std::lround(rgb[2])));
        }
    }
}

SDL_Surface* UIRenderer::_laid_stamp(bool played, bool today, Color ground) {
    for (const LaidStamp& laid : laid_stamps_) {
        if (laid.played == played && laid.today == today && laid.ground == ground)
            return laid.picture.get();
    }
    const Rect reach = stamp_reach(Rect{0, 0, STAMP_SIZE, STAMP_SIZE});
    SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(
        0, reach.width, reach.height, screen_->format->BitsPerPixel, screen_->format->format));
    if (!picture) return nullptr;
    SDL_FillRect(picture.get(), nullptr, SDL_MapRGB(picture->format, ground.r, ground.g, ground.b));
    paint_stamp(picture.get(), Rect{-reach.x, -reach.y, STAMP_SIZE, STAMP_SIZE}, played, today);
    // Four kinds a ground colour; a new ground makes them afresh.
    std::erase_if(laid_stamps_, [&](const LaidStamp& laid) { return laid.ground != ground; });
    laid_stamps_.push_back(LaidStamp{played, today, ground, std::move(picture)});
    return laid_stamps_.back().picture.get();
}

void UIRenderer::_draw_week_on(Ground& ground, const PracticeWeek& week) {
    flush_clear();
    const MenuLayout& layout = menu_layout();
    for (std::size_t k = 0; k < layout.stamps.size(); ++k) {
        _draw_text_on(ground, font_small_.get(), std::string(WEEKDAY_NAMES[k]), COLORS.BLACK,
                      layout.stamps[k].centerx(), layout.day_names_y, Anchor::center);
    }
    const Rect box = stamps_box(layout);
    const bool on_ground =
        ground.color && std::none_of(ground.drawn.begin(), ground.drawn.end(),
                                     [&](const Rect& r) { return r.intersects(box); });
    ground.drawn.push_back(box);
    for (std::size_t k = 0; k < layout.stamps.size(); ++k) {
        const Rect& stamp = layout.stamps[k];
        const bool played = week.played[k];
        const bool today = week.today == static_cast<int>(k);
        SDL_Surface* laid = on_ground ? _laid_stamp(played, today, *ground.color) : nullptr;
        if (!laid) {
            paint_stamp(screen_, stamp, played, today);
            continue;
        }
        const Rect reach = stamp_reach(stamp);
        SDL_Rect target{reach.x, reach.y, reach.width, reach.height};
        SDL_BlitSurface(laid, nullptr, screen_, &target);
    }
}

}  // namespace tirrow
