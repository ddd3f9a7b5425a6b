// platform_web: the game as a page of a web browser (Emscripten).
//
//  [X] Process: the keys go to the canvas; the sessions folder copied to the
//      browser's storage after every write; no browser to open
//  [X] Display and window: the page sizes the canvas; no icon of the game's own
//  [X] Folders: the root of the browser's file system, no user data folder
//  [X] Fonts: no installed family (the face compiled in, or a shipped file)
//  [X] Host page: window.__tesselGameUi, every call guarded
//  [X] Pointer: finger presses mapped through the page's published canvas
//      metrics (window.__tesselCanvasMetrics), read afresh at every press
//
// The build compiles this file or platform_desktop.cpp. The JavaScript bodies
// catch whatever the page throws and report it by their result.
//
// [SECTION] PROCESS
// [SECTION] DISPLAY AND WINDOW
// [SECTION] FOLDERS AND FONTS
// [SECTION] HOST PAGE
// [SECTION] POINTER
#include "platform_utils.hpp"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <emscripten.h>

namespace tirrow {

// ---------------------------------------------------------------------------
// [SECTION] PROCESS
// ---------------------------------------------------------------------------

void setup_sdl_environment() {
    // Keys reach the game only while its canvas has the focus; the page's
    // buttons keep theirs, so Tab, Space and Enter on a button are the page's.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
}

void persist_written_files() {
    // Copies the in-memory file system's persistent folders to IndexedDB; the
    // copy finishes on its own after this frame hands control back.
    // The body is JavaScript, which the formatter would break.
    // clang-format off
    EM_ASM({
        try {
            FS.syncfs(false, function(error) {});
        } catch (error) {
        }
    });
    // clang-format on
}

void release_free_memory() {}

bool open_in_browser(const std::filesystem::path&) { return false; }

// ---------------------------------------------------------------------------
// [SECTION] DISPLAY AND WINDOW
// ---------------------------------------------------------------------------

std::optional<ScreenSize> current_display_size() { return std::nullopt; }

Uint32 game_window_flags() { return 0; }

void show_program_icon(SDL_Window*) {}

// One picture over the game's memory, made again only when that memory grew
// (its buffer is then another) or the picture moved: no copy is made here,
// and putImageData copies only the part it is given.
// The body is JavaScript, which the formatter would break.
// clang-format off
EM_JS(int, tirrow_put_parts, (const void* pixels, int width, int height, const int* parts, int count), {
    try {
        const canvas = Module['canvas'];
        let put = Module['tirrowCanvasPut'];
        if (!put || put.canvas !== canvas) {
            put = { canvas: canvas, context: canvas.getContext('2d'), image: null };
            Module['tirrowCanvasPut'] = put;
        }
        const image = put.image;
        if (!image || image.data.buffer !== HEAPU8.buffer || put.pixels !== pixels ||
            image.width !== width || image.height !== height) {
            put.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
            put.pixels = pixels;
        }
        for (let i = 0; i < count; i++) {
            const at = (parts >> 2) + i * 4;
            put.context.putImageData(put.image, 0, 0, HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]);
        }
        return 1;
    } catch (error) {
        return 0;
    }
});
// clang-format on

bool put_on_canvas(SDL_Surface* picture, std::span<const SDL_Rect> parts) {
    if (!picture || picture->format->format != CANVAS_PICTURE_FORMAT ||
        picture->pitch != picture->w * 4 || SDL_MUSTLOCK(picture)) {
        return false;
    }
    // The canvas reads the spare byte as opacity; SDL leaves it as it likes.
    const SDL_Rect whole{0, 0, picture->w, picture->h};
    for (const SDL_Rect& part : parts) {
        SDL_Rect inside;
        if (!SDL_IntersectRect(&part, &whole, &inside)) continue;
        for (int y = inside.y; y < inside.y + inside.h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) +
                                                  static_cast<std::ptrdiff_t>(y) * picture->pitch);
            for (int x = inside.x; x < inside.x + inside.w; ++x) row[x] |= 0xFF000000u;
        }
    }
    return tirrow_put_parts(picture->pixels, picture->w, picture->h,
                            reinterpret_cast<const int*>(parts.data()),
                            static_cast<int>(parts.size())) != 0;
}

// ---------------------------------------------------------------------------
// [SECTION] FOLDERS AND FONTS
// ---------------------------------------------------------------------------

std::optional<std::filesystem::path> user_data_dir() { return std::nullopt; }

// The records live in the build's own file system, whose sessions folder the
// page keeps in the browser's storage.
std::filesystem::path default_data_dir() { return "/"; }

std::optional<std::filesystem::path> data_dir_from_environment() { return std::nullopt; }

std::optional<InstalledFace> find_installed_font(std::string_view) { return std::nullopt; }

// ---------------------------------------------------------------------------
// [SECTION] HOST PAGE
// ---------------------------------------------------------------------------

// Each function catches whatever the page throws and reports it by its result.
// The body is JavaScript, which the formatter would break.
// clang-format off
EM_JS(int, tirrow_page_present, (), {
    try {
        const ui = window.__tesselGameUi;
        return (ui !== undefined && ui !== null) ? 1 : 0;
    } catch (error) {
        return 0;
    }
});
// clang-format on

// The body is JavaScript, which the formatter would break.
// clang-format off
EM_JS(int, tirrow_page_focus, (), {
    try {
        window.__tesselGameUi.focusCanvas();
        return 1;
    } catch (error) {
        return 0;
    }
});
// clang-format on

// Returns a malloc'd UTF-8 text, or 0 for no action or a failure.
// The body is JavaScript, which the formatter would break.
// clang-format off
EM_JS(char*, tirrow_page_consume_action, (), {
    try {
        const value = window.__tesselGameUi.consumeAction();
        if (value === null || value === undefined || value === "" || value === false ||
            (typeof value === "number" && value === 0)) {
            return 0;
        }
        const text = String(value);
        const size = lengthBytesUTF8(text) + 1;
        const memory = _malloc(size);
        stringToUTF8(text, memory, size);
        return memory;
    } catch (error) {
        return 0;
    }
});
// clang-format on

// The body is JavaScript, which the formatter would break.
// clang-format off
EM_JS(int, tirrow_page_set_state, (const char* text), {
    try {
        window.__tesselGameUi.setState(UTF8ToString(text));
        return 1;
    } catch (error) {
        return 0;
    }
});
// clang-format on

// The body is JavaScript, which the formatter would break.
// clang-format off
EM_JS(int, tirrow_page_open_players, (), {
    try {
        window.__tesselGameUi.openPlayers();
        return 1;
    } catch (error) {
        return 0;
    }
});
// clang-format on

namespace {

class BrowserPage : public HostPage {
public:
    void focusCanvas() override {
        if (!tirrow_page_focus()) throw std::runtime_error("focusCanvas failed");
    }
    std::optional<std::string> consumeAction() override {
        char* text = tirrow_page_consume_action();
        if (!text) return std::nullopt;
        std::string action(text);
        std::free(text);
        return action;
    }
    void setState(const std::string& json_text) override {
        if (!tirrow_page_set_state(json_text.c_str())) throw std::runtime_error("setState failed");
    }
    void openPlayers() override {
        if (!tirrow_page_open_players()) throw std::runtime_error("openPlayers failed");
    }
};

}  // namespace

std::optional<HostPageLookup> browser_page_lookup() {
    return HostPageLookup([]() -> HostPage* {
        static BrowserPage page;
        return tirrow_page_present() ? &page : nullptr;
    });
}

// ---------------------------------------------------------------------------
// [SECTION] POINTER
// ---------------------------------------------------------------------------

// Fills eight numbers (NaN for a missing or non-numeric field); 0 when the page
// has no record or it cannot be reached.
// The body is JavaScript, which the formatter would break.
// clang-format off
EM_JS(int, tirrow_read_canvas_metrics, (double* out), {
    try {
        const m = window.__tesselCanvasMetrics;
        if (m === undefined || m === null) return 0;
        const keys = ["left", "top", "width", "height", "clientX", "clientY", "viewportWidth",
                      "viewportHeight"];
        for (let i = 0; i < keys.length; i++) {
            const v = m[keys[i]];
            HEAPF64[(out >> 3) + i] = (typeof v === "number") ? v : NaN;
        }
        return 1;
    } catch (error) {
        return 0;
    }
});
// clang-format on

namespace {

std::optional<CanvasMetrics> page_canvas_metrics() {
    double v[8];
    if (!tirrow_read_canvas_metrics(v)) return std::nullopt;
    auto field = [](double x) {
        return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
    };
    return CanvasMetrics{field(v[0]), field(v[1]), field(v[2]), field(v[3]),
                         field(v[4]), field(v[5]), field(v[6]), field(v[7])};
}

}  // namespace

std::optional<SDL_Point> get_touch_pos(const SDL_Event& event, const SDL_Surface* screen) {
    const int width = screen ? screen->w : 0;
    const int height = screen ? screen->h : 0;
    return map_pointer_position(pointer_press_of(event), width, height, true, page_canvas_metrics);
}

// The page scales the canvas itself; the metrics say where it lies.
std::optional<SDL_Point> press_on_screen(const SDL_Event& event, SDL_Window*,
                                         const SDL_Surface* screen) {
    return get_touch_pos(event, screen);
}

}  // namespace tirrow
