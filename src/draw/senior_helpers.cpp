// senior_helpers: grid layout and antialiased rounded panels on SDL surfaces.
//
// Requires: a surface of 1 to 4 bytes per pixel (the game's are 32-bit); RLE
// surfaces are locked around the drawing. Nothing here keeps state.
//
//  [X] get_grid_rects in 64-bit arithmetic, saturated to int, at most kMaxGridCells cells
//  [X] one painter for fill, outline and panel: straight runs as SDL_FillRect spans,
//      per-pixel coverage only where a corner's edge crosses a pixel
//  [X] clipping to the surface's clip rectangle; degenerate sizes draw nothing
#include "senior_helpers.hpp"

#include "surface_pixels.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace tirrow {

namespace {

// A grid is laid out for a handful of picture cells; anything above this is a
// caller's mistake, and capping it keeps a wild count from allocating gigabytes.
constexpr int kMaxGridCells = 10000;

using i64 = std::int64_t;

int saturate(i64 value) { return static_cast<int>(std::clamp<i64>(value, INT_MIN, INT_MAX)); }

// ---------------------------------------------------------------------------
// Geometry: a rounded rectangle in pixel edges, with 64-bit coordinates so that
// no sum of a position and a size can overflow.

struct Shape {
    i64 x0 = 0;
    i64 y0 = 0;
    i64 x1 = 0;
    i64 y1 = 0;
    i64 r = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

Shape make_shape(i64 x, i64 y, i64 w, i64 h, i64 radius) {
    if (w <= 0 || h <= 0) {
        return {x, y, x, y, 0};
    }
    return {x, y, x + w, y + h, std::clamp<i64>(radius, 0, std::min(w, h) / 2)};
}

// Fraction of pixel (px, py) covered by the shape. Straight edges lie on pixel
// boundaries, so only pixels in a corner square can be partly covered; there
// the coverage comes from the distance of the pixel's centre to the arc.
// Along one axis: how far the pixel's centre lies past the start of the corner
// arc, or nothing when the pixel is between the two corners on that axis.
std::optional<double> corner_offset(i64 p, i64 lo, i64 hi, i64 r) {
    if (p < lo + r) {
        return static_cast<double>(lo + r - p) - 0.5;
    }
    if (p >= hi - r) {
        return static_cast<double>(p - (hi - r)) + 0.5;
    }
    return std::nullopt;
}

double coverage(const Shape& s, i64 px, i64 py) {
    if (px < s.x0 || px >= s.x1 || py < s.y0 || py >= s.y1) {
        return 0.0;
    }
    const std::optional<double> dx = corner_offset(px, s.x0, s.x1, s.r);
    const std::optional<double> dy = corner_offset(py, s.y0, s.y1, s.r);
    if (!dx || !dy) {
        return 1.0;
    }
    return std::clamp(static_cast<double>(s.r) + 0.5 - std::hypot(*dx, *dy), 0.0, 1.0);
}

// How a row meets the shape, counted in columns from either side (the shape is
// mirror-symmetric): [0, zero) uncovered, [zero, full) partly covered, the rest full.
struct RowEdges {
    i64 zero = 0;
    i64 full = 0;
};

RowEdges row_edges(const Shape& s, i64 py) {
    double dy = 0.0;
    if (py < s.y0 + s.r) {
        dy = static_cast<double>(s.y0 + s.r - py) - 0.5;
    } else if (py >= s.y1 - s.r) {
        dy = static_cast<double>(py - (s.y1 - s.r)) + 0.5;
    } else {
        return {};
    }
    const double r = static_cast<double>(s.r);
    const auto cov = [&](i64 k) { return coverage(s, s.x0 + k, py); };

    // Solve the circle for a first guess, then settle it against coverage() so
    // that rounding can never leave a pixel drawn twice or not at all.
    const double inner_sq = (r - 0.5) * (r - 0.5) - dy * dy;
    i64 full = s.r;
    if (inner_sq >= 0.0) {
        full = std::clamp<i64>(static_cast<i64>(std::ceil(r - 0.5 - std::sqrt(inner_sq))), 0, s.r);
    }
    while (full > 0 && cov(full - 1) >= 1.0) {
        --full;
    }
    while (full < s.r && cov(full) < 1.0) {
        ++full;
    }
    const double outer_sq = (r + 0.5) * (r + 0.5) - dy * dy;
    i64 zero = full;
    if (outer_sq > 0.0) {
        zero = std::clamp<i64>(static_cast<i64>(std::floor(r - 0.5 - std::sqrt(outer_sq))) + 1, 0,
                               full);
    }
    while (zero > 0 && cov(zero - 1) > 0.0) {
        --zero;
    }
    while (zero < full && cov(zero) <= 0.0) {
        ++zero;
    }
    return {zero, full};
}

// ---------------------------------------------------------------------------
// Pixels of any depth from 1 to 4 bytes.

Uint32 read_pixel(const SDL_Surface* s, i64 x, i64 y) {
    const Uint8* p =
        static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
        case 1: return *p;
        case 2: {
            Uint16 v = 0;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        case 3:
            if (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
                return static_cast<Uint32>(p[0] << 16 | p[1] << 8 | p[2]);
            }
            return static_cast<Uint32>(p[0] | p[1] << 8 | p[2] << 16);
        default: {
            Uint32 v = 0;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
    }
}

void write_pixel(SDL_Surface* s, i64 x, i64 y, Uint32 pixel) {
    Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
        case 1: *p = static_cast<Uint8>(pixel); break;
        case 2: {
            const auto v = static_cast<Uint16>(pixel);
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case 3:
            if (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
                p[0] = static_cast<Uint8>(pixel >> 16);
                p[1] = static_cast<Uint8>(pixel >> 8);
                p[2] = static_cast<Uint8>(pixel);
            } else {
                p[0] = static_cast<Uint8>(pixel);
                p[1] = static_cast<Uint8>(pixel >> 8);
                p[2] = static_cast<Uint8>(pixel >> 16);
            }
            break;
        default: std::memcpy(p, &pixel, sizeof pixel); break;
    }
}

// ---------------------------------------------------------------------------
// The painter: the band between `outer` and `inner` in one colour and, when a
// fill colour is given, the inside of `inner` in another. Painting both in one
// pass lets a pixel that straddles an edge mix exactly the colours that cover
// it, with no background bleeding through a second blend.

class Painter {
public:
    Painter(SDL_Surface* surface, Color band, const Color* fill)
        : surface_(surface),
          band_(band),
          fill_(fill ? *fill : Color{}),
          has_fill_(fill != nullptr) {
        const SDL_Rect& clip = surface->clip_rect;
        cx0_ = std::max<i64>(clip.x, 0);
        cy0_ = std::max<i64>(clip.y, 0);
        cx1_ = std::min<i64>(i64{clip.x} + clip.w, surface->w);
        cy1_ = std::min<i64>(i64{clip.y} + clip.h, surface->h);
        band_pixel_ = SDL_MapRGB(surface->format, band.r, band.g, band.b);
        fill_pixel_ = SDL_MapRGB(surface->format, fill_.r, fill_.g, fill_.b);
    }

    void paint(const Shape& outer, const Shape* inner) {
        const i64 ry0 = std::max(outer.y0, cy0_);
        const i64 ry1 = std::min(outer.y1, cy1_);
        if (outer.empty() || ry0 >= ry1 || cx0_ >= cx1_) {
            return;
        }
        outer_ = outer;
        inner_ = inner && !inner->empty() ? *inner : Shape{};
        has_inner_ = inner && !inner->empty();

        // Rows where every edge is straight are a few rectangles in all.
        i64 m0 = outer.y0 + outer.r;
        i64 m1 = outer.y1 - outer.r;
        if (has_inner_) {
            m0 = std::max(m0, inner_.y0 + inner_.r);
            m1 = std::min(m1, inner_.y1 - inner_.r);
        }
        m0 = std::clamp(m0, ry0, ry1);
        m1 = std::clamp(m1, m0, ry1);
        if (m0 < m1) {
            if (has_inner_) {
                fill(m0, m1, outer.x0, inner_.x0, band_pixel_);
                fill(m0, m1, inner_.x1, outer.x1, band_pixel_);
                if (has_fill_) {
                    fill(m0, m1, inner_.x0, inner_.x1, fill_pixel_);
                }
            } else {
                fill(m0, m1, outer.x0, outer.x1, band_pixel_);
            }
        }
        for (i64 py = ry0; py < m0; ++py) {
            paint_row(py);
        }
        for (i64 py = m1; py < ry1; ++py) {
            paint_row(py);
        }
    }

private:
    void paint_row(i64 py) {
        const Shape& o = outer_;
        const RowEdges eo = row_edges(o, py);
        if (!has_inner_ || py < inner_.y0 || py >= inner_.y1) {
            fill(py, py + 1, o.x0 + eo.full, o.x1 - eo.full, band_pixel_);
            blend_run(py, o.x0 + eo.zero, o.x0 + eo.full);
            blend_run(py, o.x1 - eo.full, o.x1 - eo.zero);
            return;
        }
        const Shape& in = inner_;
        const RowEdges ei = row_edges(in, py);
        // Left band, the inside, then the right band mirrored.
        fill(py, py + 1, o.x0 + eo.full, in.x0 + ei.zero, band_pixel_);
        blend_run(py, o.x0 + eo.zero, std::min(o.x0 + eo.full, in.x0 + ei.full));
        blend_run(py, std::max(o.x0 + eo.full, in.x0 + ei.zero), in.x0 + ei.full);
        if (has_fill_) {
            fill(py, py + 1, in.x0 + ei.full, in.x1 - ei.full, fill_pixel_);
        }
        fill(py, py + 1, in.x1 - ei.zero, o.x1 - eo.full, band_pixel_);
        blend_run(py, std::max(o.x1 - eo.full, in.x1 - ei.full), o.x1 - eo.zero);
        blend_run(py, in.x1 - ei.full, std::min(in.x1 - ei.zero, o.x1 - eo.full));
    }

    void fill(i64 y0, i64 y1, i64 x0, i64 x1, Uint32 pixel) {
        x0 = std::max(x0, cx0_);
        x1 = std::min(x1, cx1_);
        y0 = std::max(y0, cy0_);
        y1 = std::min(y1, cy1_);
        if (x0 >= x1 || y0 >= y1) {
            return;
        }
        SDL_Rect r{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                   static_cast<int>(y1 - y0)};
        SDL_FillRect(surface_, &r, pixel);
    }

    void blend_run(i64 py, i64 x0, i64 x1) {
        x0 = std::max(x0, cx0_);
        x1 = std::min(x1, cx1_);
        for (i64 px = x0; px < x1; ++px) {
            const double co = coverage(outer_, px, py);
            const double ci = has_inner_ ? coverage(inner_, px, py) : 0.0;
            const double w_band = std::max(co - ci, 0.0);
            const double w_fill = has_fill_ ? ci : 0.0;
            const double w_src = w_band + w_fill;
            if (w_src <= 0.0) {
                continue;
            }
            Uint8 r = 0;
            Uint8 g = 0;
            Uint8 b = 0;
            Uint8 a = 0;
            SDL_GetRGBA(read_pixel(surface_, px, py), surface_->format, &r, &g, &b, &a);
            // "Over" compositing: what lies beneath shows through in proportion to
            // its own alpha, so a transparent surface does not tint the edge.
            const double w_dst = std::max(1.0 - w_src, 0.0) * (a / 255.0);
            const double alpha = std::min(w_src + w_dst, 1.0);
            const auto mix = [&](Uint8 dst, Uint8 band, Uint8 fill) {
                const double v = (dst * w_dst + band * w_band + fill * w_fill) / alpha;
                return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 255.0)));
            };
            const Uint32 pixel =
                SDL_MapRGBA(surface_->format, mix(r, band_.r, fill_.r), mix(g, band_.g, fill_.g),
                            mix(b, band_.b, fill_.b), static_cast<Uint8>(std::lround(alpha * 255)));
            write_pixel(surface_, px, py, pixel);
        }
    }

    SDL_Surface* surface_;
    Color band_;
    Color fill_;
    bool has_fill_;
    Uint32 band_pixel_ = 0;
    Uint32 fill_pixel_ = 0;
    i64 cx0_ = 0;
    i64 cy0_ = 0;
    i64 cx1_ = 0;
    i64 cy1_ = 0;
    Shape outer_;
    Shape inner_;
    bool has_inner_ = false;
};

Shape outer_shape(Rect rect, int radius) {
    return make_shape(rect.x, rect.y, rect.width, rect.height, radius);
}

// The inside edge of an outline `width` thick: inset on every side, with its
// corners on the same centres as the outer ones so the band keeps its thickness.
Shape inner_shape(const Shape& outer, int width) {
    const i64 w = width;
    return make_shape(outer.x0 + w, outer.y0 + w, outer.x1 - outer.x0 - 2 * w,
                      outer.y1 - outer.y0 - 2 * w, std::max<i64>(outer.r - w, 0));
}

void paint(SDL_Surface* screen, const Shape& outer, const Shape* inner, Color band,
           const Color* fill) {
    if (!screen || !screen->format || screen->format->BytesPerPixel < 1 ||
        screen->format->BytesPerPixel > 4) {
        return;
    }
    SurfaceAccess access(screen);
    if (!access.ok()) {
        return;
    }
    Painter(screen, band, fill).paint(outer, inner);
}

}  // namespace

// ---------------------------------------------------------------------------

std::vector<Rect> get_grid_rects(Rect area, int count, int columns, std::optional<int> item_height,
                                 int gap) {
    std::vector<Rect> rects;
    if (count <= 0) {
        return rects;
    }
    const i64 cells = std::min(count, kMaxGridCells);
    const i64 cols = std::max(columns, 1);
    const i64 rows = std::max<i64>((cells + cols - 1) / cols, 1);
    // A grid too small for its gaps yields empty cells, never negative sizes.
    const i64 width = std::max<i64>((i64{area.width} - i64{gap} * (cols - 1)) / cols, 0);
    const i64 height = item_height
                           ? std::max(*item_height, 0)
                           : std::max<i64>((i64{area.height} - i64{gap} * (rows - 1)) / rows, 0);
    rects.reserve(static_cast<std::size_t>(cells));
    for (i64 i = 0; i < cells; ++i) {
        const i64 row = i / cols;
        const i64 column = i % cols;
        rects.push_back({saturate(area.x + column * (width + gap)),
                         saturate(area.y + row * (height + gap)), saturate(width),
                         saturate(height)});
    }
    return rects;
}

void fill_rounded_rect(SDL_Surface* screen, Rect rect, Color color, int radius) {
    paint(screen, outer_shape(rect, radius), nullptr, color, nullptr);
}

void draw_rounded_outline(SDL_Surface* screen, Rect rect, Color color, int radius, int width) {
    if (width <= 0) {
        return;
    }
    const Shape outer = outer_shape(rect, radius);
    const Shape inner = inner_shape(outer, width);
    paint(screen, outer, &inner, color, nullptr);
}

void draw_panel(SDL_Surface* screen, Rect rect, Color fill_color, Color border_color, int radius,
                int border_width) {
    const Shape outer = outer_shape(rect, radius);
    if (border_width <= 0) {
        paint(screen, outer, nullptr, fill_color, nullptr);
        return;
    }
    const Shape inner = inner_shape(outer, border_width);
    paint(screen, outer, &inner, border_color, &fill_color);
}

}  // namespace tirrow
