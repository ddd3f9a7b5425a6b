// engine_window: the window, the frame clock, presenting the logical picture
// scaled to fit, mapping window pixels back to it, fitting the first window,
// and the system's text input under the field typed in.
#include "multi_select_engine.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform_utils.hpp"

namespace tirrow {

namespace {

// A title bar's height where the system does not tell it.
constexpr int ASSUMED_TITLE_BAR = 32;

std::uint32_t map_color(const SDL_Surface* surface, Color c) {
    return SDL_MapRGB(surface->format, c.r, c.g, c.b);
}

}  // namespace

FrameClock::FrameClock() : last_(SDL_GetPerformanceCounter()), due_(last_) {}

double FrameClock::tick(int fps) {
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const std::uint64_t period = fps > 0 ? frequency / static_cast<std::uint64_t>(fps) : 0;
    const std::uint64_t due = due_ + period;
    // Sleep the whole wait: a waiting game must leave the processor alone, so
    // there is no spinning for the last fraction of a millisecond.
    std::uint64_t now = SDL_GetPerformanceCounter();
    while (now < due) {
        const auto left = std::chrono::nanoseconds((due - now) * 1'000'000'000ULL / frequency);
        std::this_thread::sleep_for(left);
        now = SDL_GetPerformanceCounter();
    }
    // The next frame is due one period after this one was due, so the little
    // that each sleep overshoots does not add up; a frame that came late by
    // more than that starts the count again from now.
    due_ = now - due <= frequency / 500 ? due : now;
    const double ms = static_cast<double>(now - last_) * 1000.0 / static_cast<double>(frequency);
    last_ = now;
    return ms;
}

void MultiSelectGame::shutdown_sdl() {
    window_.reset();
    if (sdl_running_) {
        SDL_Quit();
        sdl_running_ = false;
    }
}

void MultiSelectGame::present() {
    present_pending_ = false;
    if (!window_) return;
    if constexpr (PRESENTS_ON_CANVAS) {
        const SDL_Rect whole{0, 0, screen_->w, screen_->h};
        if (put_on_canvas(screen_.get(), {&whole, 1})) ++frames_presented_;
        return;
    }
    SDL_Surface* target = SDL_GetWindowSurface(window_.get());
    if (!target) return;
    if (target->w == screen_->w && target->h == screen_->h) {
        SDL_BlitSurface(screen_.get(), nullptr, target, nullptr);
    } else {
        // A resized window: bars of the background around the scaled picture.
        SDL_FillRect(target, nullptr, map_color(target, COLORS.BACKGROUND));
        SDL_Rect fit = fit_rect(screen_->w, screen_->h, target->w, target->h);
        if (fit.w > 0 && fit.h > 0) {
            if (target->format->format != screen_->format->format ||
                SDL_SoftStretchLinear(screen_.get(), nullptr, target, &fit) != 0) {
                SDL_BlitScaled(screen_.get(), nullptr, target, &fit);
            }
        }
    }
    SDL_UpdateWindowSurface(window_.get());
    presented_surface_ = target;
    presented_size_ = SDL_Point{target->w, target->h};
    ++frames_presented_;
}

void MultiSelectGame::present(const std::vector<Rect>& parts) {
    if (!window_ || parts.empty()) return;
    if constexpr (PRESENTS_ON_CANVAS) {
        std::vector<SDL_Rect> rects;
        rects.reserve(parts.size());
        for (const Rect& part : parts)
            rects.push_back(SDL_Rect{part.x, part.y, part.width, part.height});
        if (put_on_canvas(screen_.get(), rects)) ++frames_presented_;
        return;
    }
    SDL_Surface* target = SDL_GetWindowSurface(window_.get());
    // A scaled picture is presented whole: the smoothing of a part's edge
    // depends on the pixels around it.
    const bool same_window = target && target == presented_surface_ &&
                             target->w == presented_size_.x && target->h == presented_size_.y &&
                             target->w == screen_->w && target->h == screen_->h;
    if (!same_window) {
        present();
        return;
    }
    std::vector<SDL_Rect> rects;
    rects.reserve(parts.size());
    for (const Rect& part : parts) {
        SDL_Rect r{part.x, part.y, part.width, part.height};
        SDL_Rect place = r;
        SDL_BlitSurface(screen_.get(), &r, target, &place);
        rects.push_back(place);
    }
    SDL_UpdateWindowSurfaceRects(window_.get(), rects.data(), static_cast<int>(rects.size()));
    ++frames_presented_;
}

SDL_Point MultiSelectGame::window_to_logical(int x, int y) const {
    int window_width = settings.SCREEN_WIDTH;
    int window_height = settings.SCREEN_HEIGHT;
    if (window_) SDL_GetWindowSize(window_.get(), &window_width, &window_height);
    return window_to_picture(x, y, settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT, window_width,
                             window_height);
}

SDL_Rect first_window_rect(int logical_width, int logical_height, const SDL_Rect& usable,
                           const WindowBorders& borders) {
    const int room_w = usable.w - borders.left - borders.right;
    const int room_h = usable.h - borders.top - borders.bottom;
    SDL_Rect inside{0, 0, logical_width, logical_height};
    if (room_w <= 0 || room_h <= 0)
        return SDL_Rect{usable.x, usable.y, logical_width, logical_height};
    if (logical_width > room_w || logical_height > room_h) {
        const SDL_Rect fit = fit_rect(logical_width, logical_height, room_w, room_h);
        inside.w = std::max(1, fit.w);
        inside.h = std::max(1, fit.h);
    }
    inside.x = usable.x + borders.left + (room_w - inside.w) / 2;
    inside.y = usable.y + borders.top + (room_h - inside.h) / 2;
    return inside;
}

void MultiSelectGame::fit_window_to_display() {
    if (!window_) return;
    const int display = SDL_GetWindowDisplayIndex(window_.get());
    SDL_Rect usable{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    WindowBorders borders;
    if (SDL_GetWindowBordersSize(window_.get(), &borders.top, &borders.left, &borders.bottom,
                                 &borders.right) != 0) {
        // Not known before the window is shown on some systems: room for a
        // usual title bar, so the foot of the window stays above the taskbar.
        borders = WindowBorders{ASSUMED_TITLE_BAR, 0, 0, 0};
    }
    const SDL_Rect place =
        first_window_rect(settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT, usable, borders);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    if (place.w != w || place.h != h) SDL_SetWindowSize(window_.get(), place.w, place.h);
    SDL_SetWindowPosition(window_.get(), place.x, place.y);
    // The new size is presented as a resize is.
    present_pending_ = true;
}

std::uint64_t SdlInputClock::now_ms() const { return SDL_GetTicks64(); }

std::uint64_t SdlInputClock::event_ms(Uint32 sdl_timestamp) const {
    // An event's stamp keeps only the low 32 bits of SDL's milliseconds: its
    // age, counted in those bits, is right even across their wrap (49 days).
    const std::uint64_t now = SDL_GetTicks64();
    const Uint32 age = static_cast<Uint32>(now) - sdl_timestamp;
    return age <= now ? now - age : 0;
}

void MultiSelectGame::_window_event(const SDL_WindowEvent& event) {
    // A question during which the player could not see the board, or was
    // elsewhere, gets no answer time: the time would not be the looking's.
    switch (event.event) {
        case SDL_WINDOWEVENT_HIDDEN: window_away_.hidden = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: window_away_.minimised = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: window_away_.unfocused = true; break;
        case SDL_WINDOWEVENT_SHOWN: window_away_.hidden = false; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: window_away_.minimised = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: window_away_.unfocused = false; break;
        default: break;
    }
    if (window_away_.any()) answer_timing_.untimed = true;
    switch (event.event) {
        // The window's pixels were lost or its size changed: what it shows is
        // presented again, even when nothing in the game changed.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: present_pending_ = true; break;
        default: break;
    }
}

void start_text_input(SDL_Window* window, int logical_width, int logical_height,
                      const Rect& field) {
    // The input method's window goes under the field, in the window's pixels.
    int window_width = logical_width;
    int window_height = logical_height;
    if (window) SDL_GetWindowSize(window, &window_width, &window_height);
    const SDL_Rect fit = fit_rect(logical_width, logical_height, window_width, window_height);
    if (fit.w > 0 && fit.h > 0) {
        SDL_Rect place{fit.x + field.x * fit.w / logical_width,
                       fit.y + field.y * fit.h / logical_height,
                       field.width * fit.w / logical_width, field.height * fit.h / logical_height};
        SDL_SetTextInputRect(&place);
    }
    SDL_StartTextInput();
}

void stop_text_input() {
    if (SDL_IsTextInputActive()) SDL_StopTextInput();
}

}  // namespace tirrow
