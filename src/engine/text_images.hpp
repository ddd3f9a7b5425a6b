// text_images: the images of texts the screens draw, kept between frames.
//
//  [X] a text alone (transparent round its glyphs) or laid on a plain colour
//      (that colour its colour key), in the screen's own format
//  [X] the box round the pixels a blended draw of each text changes
//  [X] kept while the text, its font and its colours stay the same, up to a
//      bound in bytes (each image counted as it is kept, encoded as runs); the
//      least recently used go first
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include <SDL.h>
#include <SDL_ttf.h>

#include "sdl_handles.hpp"
#include "senior_helpers.hpp"

namespace tirrow {

class TextImages {
public:
    // The texts of any one screen fit, the guide's sixteen lines included, so
    // a screen drawn again renders no text again.
    static constexpr std::size_t MAX_BYTES = 1536 * 1024;

    // Laid texts are made in the format of `screen`, so that they are copied
    // onto it as they are.
    explicit TextImages(const SDL_Surface* screen);

    struct Kept {
        SurfacePtr image;
        Rect ink;  // round the pixels a blended draw of the text changes
        std::size_t bytes = 0;
        std::uint64_t last_use = 0;
    };

    // The text's image, alone or laid on `ground`: kept, or made and kept,
    // pushing out the least recently used to make room. Good until the next
    // call; nothing when the text is empty or cannot be rendered.
    const Kept* get(TTF_Font* font, const std::string& text, Color color,
                    std::optional<Color> ground);

    std::size_t bytes() const { return bytes_; }

private:
    // The font, the text, its colour and the colour it is laid on (nothing: a
    // text alone, transparent around its glyphs).
    using Key = std::tuple<TTF_Font*, std::string, std::uint32_t, std::optional<std::uint32_t>>;
    std::map<Key, Kept> kept_;
    std::size_t bytes_ = 0;
    std::uint64_t uses_ = 0;
    int bits_per_pixel_;
    Uint32 pixel_format_;
};

}  // namespace tirrow
