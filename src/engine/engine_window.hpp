// engine_window: the window's pacing and placing.
//
//  [X] FrameClock: paces the frame loop, sleeping out each frame's rest
//  [X] first_window_rect: where the first window goes in the display's usable
//      area, a plain function of the sizes
#pragma once

#include <cstdint>

#include <SDL.h>

namespace tirrow {

// Paces the frame loop to at most a number of frames per second, sleeping
// out each frame's rest.
class FrameClock {
public:
    FrameClock();
    // Waits out the rest of this frame's time; returns the milliseconds since the last tick.
    double tick(int fps);

private:
    std::uint64_t last_;  // when the last tick returned
    std::uint64_t due_;   // when the last frame was due
};

// The frame the system puts round a window: its title bar and edges.
struct WindowBorders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// Where a first window of the logical size goes in the display's usable area
// (the screen less its taskbar or dock): as it is when it fits with its
// borders, else smaller at the same aspect; centred in that area either way.
// The rectangle is the window's inside, without the borders.
SDL_Rect first_window_rect(int logical_width, int logical_height, const SDL_Rect& usable,
                           const WindowBorders& borders);

}  // namespace tirrow
