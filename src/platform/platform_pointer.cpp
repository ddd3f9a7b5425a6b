// platform_pointer: where a press lands, as plain functions of their inputs.
//
//  [X] the logical picture fitted into a window of any size, and a window
//      pixel mapped back onto it
//  [X] a mouse press keeps its pixel; a finger press is mapped through the
//      page's canvas metrics (the web way), else by its normalised coordinates
//  [X] any number at all is safe: missing, NaN, infinite or huge metrics fall
//      back, and a result lies on the screen or one pixel past its far edges
//
// Which way a build maps its presses is chosen in platform_desktop.cpp and
// platform_web.cpp; everything here runs, and is tested, in every build.
#include "platform_utils.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tirrow {

namespace {

bool usable(const std::optional<double>& value) { return value && std::isfinite(*value); }

double clamp01(double v) { return std::max(0.0, std::min(1.0, v)); }

// A product in [0, size] truncated toward zero; the caller has checked it is finite.
int scale_truncated(double fraction, int size) {
    return static_cast<int>(std::trunc(fraction * static_cast<double>(size)));
}

std::optional<SDL_Point> map_through_canvas(double client_x, double client_y, int screen_width,
                                            int screen_height, const CanvasMetricsSource& metrics) {
    const std::optional<CanvasMetrics> record = metrics ? metrics() : std::nullopt;
    if (!record) return std::nullopt;
    // Without the canvas's corner the position cannot be placed on it.
    if (!usable(record->left) || !usable(record->top)) return std::nullopt;
    if (!usable(record->width) || !usable(record->height)) return std::nullopt;
    if (*record->width == 0 || *record->height == 0) return std::nullopt;
    const double rel_x = (client_x - *record->left) / *record->width;
    const double rel_y = (client_y - *record->top) / *record->height;
    if (std::isnan(rel_x) || std::isnan(rel_y)) return std::nullopt;
    return SDL_Point{scale_truncated(clamp01(rel_x), screen_width),
                     scale_truncated(clamp01(rel_y), screen_height)};
}

}  // namespace

SDL_Rect fit_rect(int logical_width, int logical_height, int window_width, int window_height) {
    if (logical_width <= 0 || logical_height <= 0 || window_width <= 0 || window_height <= 0) {
        return SDL_Rect{0, 0, std::max(0, window_width), std::max(0, window_height)};
    }
    // Compare the aspects in 64-bit whole numbers to pick the limiting side.
    const long long lw = logical_width, lh = logical_height, ww = window_width, wh = window_height;
    int w, h;
    if (ww * lh <= wh * lw) {
        w = window_width;
        h = static_cast<int>(ww * lh / lw);
    } else {
        h = window_height;
        w = static_cast<int>(wh * lw / lh);
    }
    return SDL_Rect{(window_width - w) / 2, (window_height - h) / 2, w, h};
}

SDL_Point window_to_picture(int x, int y, int logical_width, int logical_height, int window_width,
                            int window_height) {
    const SDL_Rect fit = fit_rect(logical_width, logical_height, window_width, window_height);
    if (fit.w <= 0 || fit.h <= 0) return SDL_Point{x, y};
    // Floor division, so that a point left of or above the picture stays outside it.
    // Offsets are taken in 64 bits and the result is held to an int: a press
    // reported far outside the window stays far outside the picture.
    auto to_logical = [](long long offset, long long logical, long long shown) {
        const long long scaled = offset * logical;
        const long long result = scaled >= 0 ? scaled / shown : -((-scaled + shown - 1) / shown);
        return static_cast<int>(std::clamp<long long>(result, INT_MIN, INT_MAX));
    };
    return SDL_Point{to_logical(static_cast<long long>(x) - fit.x, logical_width, fit.w),
                     to_logical(static_cast<long long>(y) - fit.y, logical_height, fit.h)};
}

PointerPress pointer_press_of(const SDL_Event& event) {
    PointerPress press;
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        press.pixel = SDL_Point{event.button.x, event.button.y};
    } else if (event.type == SDL_FINGERDOWN || event.type == SDL_FINGERUP ||
               event.type == SDL_FINGERMOTION) {
        press.normalized = {event.tfinger.x, event.tfinger.y};
    }
    return press;
}

std::optional<SDL_Point> map_pointer_position(const PointerPress& press, int screen_width,
                                              int screen_height, bool web,
                                              const CanvasMetricsSource& metrics) {
    if (press.pixel) return press.pixel;

    if (web && metrics) {
        if (const std::optional<CanvasMetrics> record = metrics()) {
            if (usable(record->clientX) && usable(record->clientY)) {
                if (auto point = map_through_canvas(*record->clientX, *record->clientY,
                                                    screen_width, screen_height, metrics)) {
                    return point;
                }
            }
            if (press.normalized && usable(record->viewportWidth) &&
                usable(record->viewportHeight) && *record->viewportWidth != 0 &&
                *record->viewportHeight != 0) {
                const double x = press.normalized->first * *record->viewportWidth;
                const double y = press.normalized->second * *record->viewportHeight;
                if (std::isfinite(x) && std::isfinite(y)) {
                    if (auto point =
                            map_through_canvas(x, y, screen_width, screen_height, metrics)) {
                        return point;
                    }
                }
            }
        }
    }

    if (press.normalized) {
        const auto [x, y] = *press.normalized;
        if (std::isnan(x) || std::isnan(y)) return std::nullopt;
        return SDL_Point{scale_truncated(clamp01(x), screen_width),
                         scale_truncated(clamp01(y), screen_height)};
    }
    return std::nullopt;
}

}  // namespace tirrow
