// white_layer: the white veil blended over a surface's clip rectangle.
#include "white_layer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "surface_pixels.hpp"

namespace tirrow {

namespace {

std::uint8_t under_white(int channel, int alpha) {
    return static_cast<std::uint8_t>((255 * alpha + channel * (255 - alpha) + 127) / 255);
}

}  // namespace

Color under_white_layer(Color color, int alpha) {
    alpha = std::max(0, std::min(255, alpha));
    return Color{under_white(color.r, alpha), under_white(color.g, alpha),
                 under_white(color.b, alpha)};
}

void blend_white_layer(SDL_Surface* surface, int alpha) {
    if (!surface || surface->format->BytesPerPixel != 4 || surface->w <= 0) return;
    alpha = std::max(0, std::min(255, alpha));
    // out = (255 * a + c * (255 - a)) / 255 per channel, as a table over c.
    std::uint8_t table[256];
    for (int c = 0; c < 256; ++c) table[c] = under_white(c, alpha);

    const SDL_PixelFormat* f = surface->format;
    const std::uint32_t colour_mask = f->Rmask | f->Gmask | f->Bmask;
    SurfaceAccess access(surface);
    if (!access.ok()) return;
    auto blend = [&](std::uint32_t in) {
        const std::uint32_t r = table[(in & f->Rmask) >> f->Rshift];
        const std::uint32_t g = table[(in & f->Gmask) >> f->Gshift];
        const std::uint32_t b = table[(in & f->Bmask) >> f->Bshift];
        return (in & ~colour_mask) | (r << f->Rshift) | (g << f->Gshift) | (b << f->Bshift);
    };
    // Only the clip rectangle, like SDL's own drawing.
    const SDL_Rect& clip = surface->clip_rect;
    if (clip.w <= 0 || clip.h <= 0) return;
    const auto width = static_cast<std::size_t>(clip.w);
    std::vector<std::uint32_t> flat;  // a row of one colour, to compare rows with
    for (int row = clip.y; row < clip.y + clip.h; ++row) {
        std::uint32_t* pixel = pixel_row(surface, row) + clip.x;
        // A row of one colour (behind the complete screens, every row) is
        // found with memcmp and filled with SDL's fill, both far faster than
        // a pixel at a time.
        if (flat.empty() || flat[0] != pixel[0]) flat.assign(width, pixel[0]);
        if (std::memcmp(pixel, flat.data(), width * sizeof(std::uint32_t)) == 0) {
            SDL_Rect line{clip.x, row, clip.w, 1};
            SDL_FillRect(surface, &line, blend(pixel[0]));
            continue;
        }
        // Otherwise mostly long runs of one colour: blend each run once.
        std::uint32_t last_in = ~pixel[0];
        std::uint32_t last_out = 0;
        for (std::size_t col = 0; col < width; ++col) {
            const std::uint32_t in = pixel[col];
            if (in != last_in) {
                last_in = in;
                last_out = blend(in);
            }
            pixel[col] = last_out;
        }
    }
}

}  // namespace tirrow
