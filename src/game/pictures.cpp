// pictures: the game's picture variants and the operations they are made
// with; declared in game.hpp.
//
// [SECTION] PICTURE OPERATIONS
// [SECTION] PICTURE CACHES
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include <SDL_image.h>

#include "game.hpp"
#include "platform_utils.hpp"
#include "surface_pixels.hpp"

namespace tirrow {

// ---------------------------------------------------------------------------
// [SECTION] PICTURE OPERATIONS
// ---------------------------------------------------------------------------

namespace {

// A transparent ARGB8888 picture: SDL hands out new surfaces cleared to 0.
SurfacePtr new_picture(int width, int height) {
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (surface) SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_BLEND);
    return surface;
}

bool has_plain_pixels(const SDL_Surface* source) { return !SDL_MUSTLOCK(source) && source->pixels; }

// The source's pixels as ARGB8888: the source itself when it already is one
// with plain pixels (every cached picture is), else a converted copy kept in
// `copy`. Saves a copy of each picture while the variants are made.
SDL_Surface* argb_pixels(SDL_Surface* source, SurfacePtr& copy) {
    if (source->format->format == SDL_PIXELFORMAT_ARGB8888 && has_plain_pixels(source))
        return source;
    copy.reset(SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0));
    return copy.get();
}

// std::lround for a value that is not negative, without the library call:
// the value less its truncation is exact, so halves round up as lround's do.
long round_half_up(double value) {
    const long whole = static_cast<long>(value);
    return value - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole;
}

void mirror_in_place(SDL_Surface* picture) {
    for (int y = 0; y < picture->h; ++y) {
        std::uint32_t* row = pixel_row(picture, y);
        std::reverse(row, row + picture->w);
    }
}

// Source spans that one output pixel covers along one axis, with their weights.
struct Span {
    int first = 0;
    std::vector<double> weights;
};

std::vector<Span> coverage(int source_size, int target_size) {
    std::vector<Span> spans(static_cast<std::size_t>(target_size));
    const double step = static_cast<double>(source_size) / target_size;
    for (int i = 0; i < target_size; ++i) {
        const double start = i * step;
        const double end = std::min(static_cast<double>(source_size), (i + 1) * step);
        Span& span = spans[static_cast<std::size_t>(i)];
        span.first = static_cast<int>(start);
        for (int s = span.first; s < source_size && s < end; ++s) {
            const double w = std::min(end, s + 1.0) - std::max(start, static_cast<double>(s));
            if (w > 0) span.weights.push_back(w / step);
        }
        if (span.weights.empty()) span.weights.push_back(1.0);
    }
    return spans;
}

}  // namespace

SurfacePtr scale_area_average(SDL_Surface* source, int width, int height) {
    if (!source || width <= 0 || height <= 0) return nullptr;
    SurfacePtr converted;
    SDL_Surface* src = argb_pixels(source, converted);
    SurfacePtr out = new_picture(width, height);
    if (!src || !out) return nullptr;

    if (width == src->w && height == src->h) {
        // Every weight is exactly 1, so the average below would give each pixel
        // back unchanged, and 0 where it is fully transparent.
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* in = pixel_row(src, y);
            std::uint32_t* row = pixel_row(out.get(), y);
            for (int x = 0; x < width; ++x) row[x] = (in[x] >> 24) != 0 ? in[x] : 0;
        }
        return out;
    }

    // Each output pixel is the area average of the source pixels it covers,
    // with colours weighted by alpha so transparent pixels do not darken edges.
    const std::vector<Span> xs = coverage(src->w, width);
    const std::vector<Span> ys = coverage(src->h, height);
    std::vector<double> acc(static_cast<std::size_t>(src->w) * 4);
    for (int y = 0; y < height; ++y) {
        const Span& sy = ys[static_cast<std::size_t>(y)];
        std::fill(acc.begin(), acc.end(), 0.0);
        for (std::size_t k = 0; k < sy.weights.size(); ++k) {
            const std::uint32_t* in = pixel_row(src, sy.first + static_cast<int>(k));
            const double wy = sy.weights[k];
            for (int x = 0; x < src->w; ++x) {
                const std::uint32_t p = in[x];
                const double a = (p >> 24) * wy;
                double* cell = &acc[static_cast<std::size_t>(x) * 4];
                cell[0] += a;
                cell[1] += ((p >> 16) & 0xFF) * a;
                cell[2] += ((p >> 8) & 0xFF) * a;
                cell[3] += (p & 0xFF) * a;
            }
        }
        std::uint32_t* row = pixel_row(out.get(), y);
        for (int x = 0; x < width; ++x) {
            const Span& sx = xs[static_cast<std::size_t>(x)];
            double a = 0, r = 0, g = 0, b = 0;
            for (std::size_t k = 0; k < sx.weights.size(); ++k) {
                const double* cell =
                    &acc[static_cast<std::size_t>(sx.first + static_cast<int>(k)) * 4];
                const double wx = sx.weights[k];
                a += cell[0] * wx;
                r += cell[1] * wx;
                g += cell[2] * wx;
                b += cell[3] * wx;
            }
            if (a <= 0) {
                row[x] = 0;
                continue;
            }
            auto channel = [](double v) {
                return static_cast<std::uint32_t>(std::clamp(round_half_up(v), 0L, 255L));
            };
            row[x] = (channel(a) << 24) | (channel(r / a) << 16) | (channel(g / a) << 8) |
                     channel(b / a);
        }
    }
    return out;
}

SurfacePtr mirror_horizontally(SDL_Surface* source) {
    if (!source) return nullptr;
    SurfacePtr converted;
    SDL_Surface* src = argb_pixels(source, converted);
    if (!src) return nullptr;
    SurfacePtr out = new_picture(src->w, src->h);
    if (!out) return nullptr;
    for (int y = 0; y < src->h; ++y) {
        const std::uint32_t* in = pixel_row(src, y);
        std::uint32_t* row = pixel_row(out.get(), y);
        for (int x = 0; x < src->w; ++x) row[x] = in[src->w - 1 - x];
    }
    return out;
}

SurfacePtr rotate_counterclockwise(SDL_Surface* source, double degrees) {
    if (!source) return nullptr;
    SurfacePtr converted;
    SDL_Surface* src = argb_pixels(source, converted);
    if (!src) return nullptr;
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const int w = src->w;
    const int h = src->h;
    const int out_w = std::max(1, static_cast<int>(w * std::abs(c) + h * std::abs(s)));
    const int out_h = std::max(1, static_cast<int>(w * std::abs(s) + h * std::abs(c)));
    SurfacePtr out = new_picture(out_w, out_h);
    if (!out) return nullptr;

    // For each output pixel centre, turn back clockwise into the source and take
    // the nearest pixel. Screen y points down, so a counterclockwise turn on
    // screen maps (dx, dy) to (dx c + dy s, -dx s + dy c).
    const double ocx = out_w / 2.0;
    const double ocy = out_h / 2.0;
    const double scx = w / 2.0;
    const double scy = h / 2.0;
    for (int y = 0; y < out_h; ++y) {
        std::uint32_t* row = pixel_row(out.get(), y);
        const double dy = y + 0.5 - ocy;
        // Along a row both source coordinates move linearly with x, so the
        // pixels that land inside the source form one run; outside it the
        // corners stay transparent. The run is found with a pixel to spare
        // at each end and every pixel in it is still tested.
        double first = 0;
        double last = out_w - 1;
        auto keep_inside = [&](double at_zero, double step, double limit) {
            // at_zero + step * x within [0, limit)
            if (step == 0) {
                if (at_zero < 0 || at_zero >= limit) last = -1;
                return;
            }
            const double a = -at_zero / step;
            const double b = (limit - at_zero) / step;
            first = std::max(first, std::min(a, b));
            last = std::min(last, std::max(a, b));
        };
        keep_inside((0.5 - ocx) * c - dy * s + scx, c, w);
        keep_inside((0.5 - ocx) * s + dy * c + scy, s, h);
        if (last < first) continue;
        const int x_first = std::max(0, static_cast<int>(std::floor(first)) - 1);
        const int x_last = std::min(out_w - 1, static_cast<int>(std::ceil(last)) + 1);
        for (int x = x_first; x <= x_last; ++x) {
            const double dx = x + 0.5 - ocx;
            const double sx = dx * c - dy * s + scx;
            const double sy = dx * s + dy * c + scy;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            row[x] = pixel_row(src, static_cast<int>(sy))[static_cast<int>(sx)];
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// [SECTION] PICTURE CACHES
// ---------------------------------------------------------------------------

namespace {

using VariantKey = std::tuple<std::string, int, Variation, long long, bool>;

// A decoded picture file. `picture` is what the variants are made from; when
// the file decoded to another order of the same four bytes, `pixels` holds the
// decoded surface and `picture` is an ARGB8888 surface over its pixels.
struct BasePicture {
    SurfacePtr pixels;
    SurfacePtr picture;
};

std::map<std::string, BasePicture>& base_cache() {
    static std::map<std::string, BasePicture> cache;
    return cache;
}

std::map<VariantKey, SurfacePtr>& draw_cache() {
    // A plain picture at its file's own size is drawn from the base picture's
    // pixels, so the bases are made first and outlive the variants.
    base_cache();
    static std::map<VariantKey, SurfacePtr> cache;
    return cache;
}

// An ARGB8888 surface over another surface's pixels; it never frees them, and
// SDL keeps them when it encodes it as runs.
SurfacePtr picture_over(SDL_Surface* owner) {
    SurfacePtr view(SDL_CreateRGBSurfaceWithFormatFrom(owner->pixels, owner->w, owner->h, 32,
                                                       owner->pitch, SDL_PIXELFORMAT_ARGB8888));
    if (view) SDL_SetSurfaceBlendMode(view.get(), SDL_BLENDMODE_BLEND);
    return view;
}

BasePicture decode_picture(const std::string& path) {
    SurfacePtr decoded{IMG_Load(path.c_str())};
    if (!decoded) return {};
    // A PNG file with an alpha channel decodes to ABGR8888: its red and blue
    // are exchanged where they lie, and an ARGB8888 surface is laid over them.
    // SDL's conversion would cost a second surface and as much time again as
    // decoding did.
    const Uint32 format = decoded->format->format;
    const bool exchange = format == SDL_PIXELFORMAT_ABGR8888 && has_plain_pixels(decoded.get());
    BasePicture base;
    if (exchange || (format == SDL_PIXELFORMAT_ARGB8888 && has_plain_pixels(decoded.get()))) {
        base.pixels = std::move(decoded);
    } else {
        base.pixels.reset(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    }
    SDL_Surface* pixels = base.pixels.get();
    if (!pixels || !has_plain_pixels(pixels)) return {};
    // Fully transparent pixels are cleared to 0, as scaling clears them, so a
    // picture shown at the file's own size can be drawn from these pixels.
    for (int y = 0; y < pixels->h; ++y) {
        std::uint32_t* row = pixel_row(pixels, y);
        for (int x = 0; x < pixels->w; ++x) {
            const std::uint32_t p = row[x];
            if ((p >> 24) == 0) {
                row[x] = 0;
            } else if (exchange) {
                row[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
            }
        }
    }
    if (exchange) {
        base.picture = picture_over(pixels);
        if (!base.picture) return {};
    } else {
        base.picture = std::move(base.pixels);
        SDL_SetSurfaceBlendMode(base.picture.get(), SDL_BLENDMODE_BLEND);
    }
    return base;
}

}  // namespace

SDL_Surface* _load_base(const std::string& file_name) {
    auto& cache = base_cache();
    if (auto found = cache.find(file_name); found != cache.end())
        return found->second.picture.get();
    BasePicture base = decode_picture(get_resource_path("assets/icons/" + file_name));
    SDL_Surface* result = base.picture.get();
    cache.emplace(file_name, std::move(base));
    return result;
}

SDL_Surface* _make_variant(const std::string& file_name, int box, Variation variation,
                           double amount, bool is_odd) {
    // Amounts are keyed in thousandths, rounded half to even.
    const long long amount_key = std::llrint(amount * 1000.0);
    VariantKey key{file_name, box, variation, amount_key, is_odd};
    auto& cache = draw_cache();
    if (auto found = cache.find(key); found != cache.end()) return found->second.get();

    SurfacePtr variant;
    if (SDL_Surface* base = _load_base(file_name); base && box > 0) {
        const double w = base->w;
        const double h = base->h;
        double scale = std::min({box / w, box / h, 1.0});
        if (is_odd && variation == Variation::shrink) scale *= 1.0 - amount * 0.5;
        const int scaled_w = std::max(1, static_cast<int>(w * scale));
        const int scaled_h = std::max(1, static_cast<int>(h * scale));
        const bool same_size = scaled_w == base->w && scaled_h == base->h;
        // A mirrored or tilted picture starts from the same scaled picture as
        // the plain cells; when that one is already made it is not made twice.
        SDL_Surface* plain = nullptr;
        if (is_odd && variation != Variation::shrink) {
            auto found = cache.find(VariantKey{file_name, box, variation, amount_key, false});
            if (found != cache.end()) plain = found->second.get();
        }
        if (is_odd && variation == Variation::flip) {
            if (plain) {
                variant = mirror_horizontally(plain);
            } else if ((variant = scale_area_average(base, scaled_w, scaled_h))) {
                mirror_in_place(variant.get());  // the scaled picture is this variant's own
            }
        } else if (is_odd && variation == Variation::rotate) {
            SurfacePtr scaled;
            if (!plain && !same_size) scaled = scale_area_average(base, scaled_w, scaled_h);
            if (SDL_Surface* upright = plain ? plain : same_size ? base : scaled.get()) {
                variant = rotate_counterclockwise(upright, 18.0 + amount * 22.0);
            }
        } else if (same_size) {
            // Shown at its own size, the picture is the base's pixels, whose
            // transparent ones are already cleared: no copy is made.
            variant = picture_over(base);
        } else {
            variant = scale_area_average(base, scaled_w, scaled_h);
        }
    }
    // Kept encoded as runs: SDL skips the transparent runs when blitting, and
    // drops the plain pixels once the runs are made (but for a picture over
    // its base's pixels), so a cell costs less to draw and the cache less memory.
    if (variant) SDL_SetSurfaceRLE(variant.get(), 1);
    SDL_Surface* result = variant.get();
    cache.emplace(std::move(key), std::move(variant));
    return result;
}

std::pair<std::size_t, std::size_t> picture_cache_sizes() {
    return {base_cache().size(), draw_cache().size()};
}

std::pair<std::size_t, std::size_t> picture_cache_bytes() {
    auto bytes = [](const SDL_Surface* picture) {
        return picture
                   ? static_cast<std::size_t>(picture->pitch) * static_cast<std::size_t>(picture->h)
                   : 0;
    };
    std::size_t bases = 0;
    for (const auto& [name, base] : base_cache()) bases += bytes(base.picture.get());
    std::size_t variants = 0;
    for (const auto& [key, picture] : draw_cache()) {
        if (picture && !(picture->flags & SDL_PREALLOC)) variants += bytes(picture.get());
    }
    return {bases, variants};
}

void clear_picture_caches_for_tests() {
    draw_cache().clear();
    base_cache().clear();
}

}  // namespace tirrow
