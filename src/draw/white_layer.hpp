// white_layer: a white veil over a surface, as the dialogs lay over the screen beneath.
//
//  [X] the colour a colour takes under the veil, rounded as the blend rounds it
//  [X] the veil blended over the surface's clip rectangle, a row of one colour
//      filled at once and runs of one colour blended once
#pragma once

#include <SDL.h>

#include "senior_helpers.hpp"

namespace tirrow {

// A colour under the white layer of alpha/255: per channel
// (255 * alpha + c * (255 - alpha)) / 255, rounded.
Color under_white_layer(Color color, int alpha);

// Covers the surface's clip rectangle with (255, 255, 255) at alpha/255, source
// over destination. A 32-bit surface; any other is left as it is.
void blend_white_layer(SDL_Surface* surface, int alpha);

}  // namespace tirrow
