// engine_window: the window's pacing and placing.
//
//  [X] FrameClock: paces the frame loop, sleeping out each frame's rest
//  [X] InputClock: the monotonic milliseconds that time an answer, from the
//      frame that shows a question to the pick's own event; SDL's by default
//  [X] first_window_rect: where the first window goes in the display's usable
//      area, a plain function of the sizes
//  [X] the system's text input, its input method's window under the field typed in
#pragma once

#include <cstdint>

#include <SDL.h>

#include "senior_helpers.hpp"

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

// The engine's monotonic time in milliseconds, for timing answers: when a
// frame was shown, and when an input event happened. Tests give a clock of
// their own.
class InputClock {
public:
    virtual ~InputClock() = default;
    virtual std::uint64_t now_ms() const = 0;
    // An SDL event's timestamp (SDL's 32-bit milliseconds) on this clock.
    virtual std::uint64_t event_ms(Uint32 sdl_timestamp) const = 0;
};

// SDL's own clock, which stamps its events.
class SdlInputClock final : public InputClock {
public:
    std::uint64_t now_ms() const override;
    std::uint64_t event_ms(Uint32 sdl_timestamp) const override;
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

// The system's text input started, its input method's window placed under
// `field` (logical pixels) as the window shows the logical picture; and stopped.
void start_text_input(SDL_Window* window, int logical_width, int logical_height, const Rect& field);
void stop_text_input();

}  // namespace tirrow
