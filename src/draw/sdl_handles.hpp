// sdl_handles: owning handles for SDL resources.
//
// Every SDL object that the game creates is held by one of these, so that an
// exception thrown between creation and release can never leak it.
#pragma once

#include <memory>

#include <SDL.h>
#include <SDL_ttf.h>

namespace tirrow {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct FontDeleter {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

}  // namespace tirrow
