// text_images: the images of texts the screens draw, made once and kept
// between frames within a bound in bytes.
#include "text_images.hpp"

#include <algorithm>
#include <utility>

#include "surface_pixels.hpp"

namespace tirrow {

namespace {

std::uint32_t packed(Color c) {
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// About what a text image takes once encoded as runs: its pixels that the
// runs keep (not fully transparent, or not of its colour key), and a header
// for each row. The glyphs cover a small share of a text's box, so this is a
// fraction of its plain size.
std::size_t encoded_bytes(SDL_Surface* image) {
    SurfaceAccess access(image);
    std::size_t visible = 0;
    std::uint32_t key = 0;
    const bool keyed = SDL_GetColorKey(image, &key) == 0;
    const std::uint32_t alpha_mask = image->format->Amask;
    if (access.ok() && image->format->BytesPerPixel == 4 && (keyed || alpha_mask != 0)) {
        for (int y = 0; y < image->h; ++y) {
            const std::uint32_t* row = pixel_row(image, y);
            for (int x = 0; x < image->w; ++x) {
                visible += keyed ? row[x] != key : (row[x] & alpha_mask) != 0;
            }
        }
    } else {
        visible = static_cast<std::size_t>(image->w) * static_cast<std::size_t>(image->h);
    }
    return visible * 4 + static_cast<std::size_t>(image->h) * 8;
}

// The box round a text image's pixels that are not fully transparent: what
// drawing it changes (empty for none).
Rect ink_box(SDL_Surface* image) {
    SurfaceAccess access(image);
    if (!access.ok() || image->format->BytesPerPixel != 4 || image->format->Amask == 0)
        return Rect{0, 0, image->w, image->h};
    const std::uint32_t alpha_mask = image->format->Amask;
    Rect ink;
    for (int y = 0; y < image->h; ++y) {
        const std::uint32_t* row = pixel_row(image, y);
        int left = 0;
        while (left < image->w && (row[left] & alpha_mask) == 0) ++left;
        if (left == image->w) continue;
        int right = image->w;
        while ((row[right - 1] & alpha_mask) == 0) --right;
        ink = ink.union_with(Rect{left, y, right - left, 1});
    }
    return ink;
}

}  // namespace

TextImages::TextImages(const SDL_Surface* screen)
    : bits_per_pixel_(screen->format->BitsPerPixel), pixel_format_(screen->format->format) {}

const TextImages::Kept* TextImages::get(TTF_Font* font, const std::string& text, Color color,
                                        std::optional<Color> ground) {
    if (!font || text.empty()) return nullptr;
    Key key{font, text, packed(color), ground ? std::optional(packed(*ground)) : std::nullopt};
    if (auto found = kept_.find(key); found != kept_.end()) {
        found->second.last_use = ++uses_;
        return &found->second;
    }
    SurfacePtr alone(
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255}));
    if (!alone) return nullptr;
    SDL_SetSurfaceBlendMode(alone.get(), SDL_BLENDMODE_BLEND);
    // A text image is mostly transparent: encoded as runs, it is blitted faster.
    SDL_SetSurfaceRLE(alone.get(), 1);
    const Rect ink = ink_box(alone.get());
    SurfacePtr image;
    if (!ground) {
        image = std::move(alone);
    } else {
        // Its own text image, not the kept one: blitting that one here would
        // tie its runs to this surface and have them encoded again for the screen.
        image.reset(
            SDL_CreateRGBSurfaceWithFormat(0, alone->w, alone->h, bits_per_pixel_, pixel_format_));
        if (!image) return nullptr;
        const Uint32 ground_pixel = SDL_MapRGB(image->format, ground->r, ground->g, ground->b);
        // The blit draw_text makes onto the screen, onto a surface of the same format.
        SDL_FillRect(image.get(), nullptr, ground_pixel);
        if (SDL_BlitSurface(alone.get(), nullptr, image.get(), nullptr) != 0) return nullptr;
        SDL_SetColorKey(image.get(), SDL_TRUE, ground_pixel);
        SDL_SetSurfaceRLE(image.get(), 1);
    }
    const std::size_t bytes = encoded_bytes(image.get());
    while (!kept_.empty() && bytes_ + bytes > MAX_BYTES) {
        auto oldest = std::min_element(
            kept_.begin(), kept_.end(),
            [](const auto& a, const auto& b) { return a.second.last_use < b.second.last_use; });
        bytes_ -= oldest->second.bytes;
        kept_.erase(oldest);
    }
    bytes_ += bytes;
    const auto kept = kept_.emplace(std::move(key), Kept{std::move(image), ink, bytes, ++uses_});
    return &kept.first->second;
}

}  // namespace tirrow
