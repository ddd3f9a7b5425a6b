// surface_pixels: direct access to a surface's pixels, for the drawing code
// that reads or writes them itself.
//
//  [X] SurfaceAccess: the surface locked where SDL requires it, for as long as
//      the access lives (a picture encoded as runs keeps no plain pixels
//      otherwise)
//  [X] pixel_row: one row of a 32-bit surface
#pragma once

#include <cstddef>
#include <cstdint>

#include <SDL.h>

namespace tirrow {

class SurfaceAccess {
public:
    explicit SurfaceAccess(SDL_Surface* surface) : surface_(surface) {
        if (!surface) return;
        if (SDL_MUSTLOCK(surface)) {
            if (SDL_LockSurface(surface) != 0) return;
            locked_ = true;
        }
        ok_ = surface->pixels != nullptr;
    }
    ~SurfaceAccess() {
        if (locked_) SDL_UnlockSurface(surface_);
    }
    SurfaceAccess(const SurfaceAccess&) = delete;
    SurfaceAccess& operator=(const SurfaceAccess&) = delete;

    // The pixels may be used.
    bool ok() const { return ok_; }

private:
    SDL_Surface* surface_;
    bool locked_ = false;
    bool ok_ = false;
};

inline std::uint32_t* pixel_row(SDL_Surface* surface, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * surface->pitch);
}

inline const std::uint32_t* pixel_row(const SDL_Surface* surface, int y) {
    return reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(surface->pixels) +
        static_cast<std::ptrdiff_t>(y) * surface->pitch);
}

}  // namespace tirrow
