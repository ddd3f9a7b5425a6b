// Fuzz target: where a press lands.
//
// Arbitrary presses (a pixel, normalised coordinates, or neither), arbitrary
// screen sizes and arbitrary canvas metrics from the host page, every number
// any bit pattern at all (NaN, infinities, huge, negative), in both builds'
// ways of mapping. A pixel press comes back unchanged; any other result lies
// on the screen or one pixel past its far edges. Also the window fit of the
// desktop build, for any logical and window sizes.
#include <SDL.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "multi_select_engine.hpp"
#include "platform_utils.hpp"

using namespace tirrow;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "pointer_mapping_fuzzer: %s\n", what);
    std::abort();
}

double any_double(FuzzedDataProvider& in) {
    // Half the time a number of pixels, else any bit pattern.
    if (in.ConsumeBool()) return in.ConsumeFloatingPointInRange<double>(-5000.0, 5000.0);
    const std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::optional<double> maybe_double(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange<int>(0, 4) == 0) return std::nullopt;
    return any_double(in);
}

int any_size(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: return in.ConsumeIntegral<int>();
        case 1: return in.ConsumeIntegralInRange<int>(-10, 10);
        default: return in.ConsumeIntegralInRange<int>(0, 4000);
    }
}

bool within(int v, int size) { return size >= 0 ? v >= 0 && v <= size : v <= 0 && v >= size; }

void mapping(FuzzedDataProvider& in) {
    PointerPress press;
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            press.pixel = SDL_Point{in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>()};
            break;
        case 1: press.normalized = std::make_pair(any_double(in), any_double(in)); break;
        default: break;
    }
    const int width = any_size(in);
    const int height = any_size(in);
    const bool web = in.ConsumeBool();
    std::optional<CanvasMetrics> record;
    if (in.ConsumeBool()) {
        record =
            CanvasMetrics{maybe_double(in), maybe_double(in), maybe_double(in), maybe_double(in),
                          maybe_double(in), maybe_double(in), maybe_double(in), maybe_double(in)};
    }
    const CanvasMetricsSource metrics = [&record] { return record; };

    const std::optional<SDL_Point> point = map_pointer_position(press, width, height, web, metrics);
    if (press.pixel) {
        if (!point || point->x != press.pixel->x || point->y != press.pixel->y) {
            fail("a pixel press did not come back unchanged");
        }
        return;
    }
    if (!press.normalized && !(web && record)) {
        if (point) fail("a press without a position was given one");
        return;
    }
    if (point && (!within(point->x, width) || !within(point->y, height))) {
        fail("a press mapped off the screen");
    }
}

void window_fit(FuzzedDataProvider& in) {
    const int logical_w = any_size(in), logical_h = any_size(in);
    const int window_w = any_size(in), window_h = any_size(in);
    const SDL_Rect fit = fit_rect(logical_w, logical_h, window_w, window_h);
    if (fit.w < 0 || fit.h < 0) fail("a negative fit");
    if (window_w > 0 && window_h > 0) {
        if (fit.x < 0 || fit.y < 0 || fit.w > window_w || fit.h > window_h ||
            fit.x > window_w - fit.w || fit.y > window_h - fit.h) {
            fail("the fit leaves the window");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
        window_fit(in);
    } else {
        mapping(in);
    }
    return 0;
}
