// platform_utils: where the game runs and what it finds there.
//
// [SECTION] PLATFORM NAME AND PROCESS PREPARATION
// [SECTION] SHIPPED FILES
// [SECTION] WHERE THE SESSIONS FILE GOES
// [SECTION] FONTS
// [SECTION] POINTER POSITIONS
#include "platform_utils.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#elif !defined(__EMSCRIPTEN__)
#include <spawn.h>
#include <sys/types.h>
extern char** environ;
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#if defined(TIRROW_HAVE_FONTCONFIG) && !defined(__EMSCRIPTEN__)
#include <fontconfig/fontconfig.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tirrow {

extern const unsigned char EMBEDDED_FONT_DATA[];
extern const std::size_t EMBEDDED_FONT_SIZE;

namespace {

// SDL speaks UTF-8; on Windows a path's plain string() would be the ANSI code page.
std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8_from_path(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::optional<std::filesystem::path>& base_dir_override() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

bool& installed_fonts_enabled() {
    static bool enabled = true;
    return enabled;
}

// "Noto Sans CJK KR" and "notosanscjkkr" name the same family. The web build
// has no installed fonts to compare.
[[maybe_unused]] std::string family_key(std::string_view family) {
    std::string key;
    for (char c : family) {
        if (c != ' ') {
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return key;
}

bool file_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

#if defined(TIRROW_HAVE_FONTCONFIG) && !defined(__EMSCRIPTEN__)
std::optional<InstalledFace> fontconfig_lookup(std::string_view family) {
    if (!FcInit()) {
        return std::nullopt;
    }
    const std::string family_text(family);
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return std::nullopt;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_text.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return std::nullopt;
    }

    // fontconfig always answers with something (DejaVu, say); only a face whose
    // family really is the one asked for counts.
    const std::string wanted = family_key(family);
    bool same_family = false;
    FcChar8* name = nullptr;
    for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
        if (family_key(reinterpret_cast<const char*>(name)) == wanted) {
            same_family = true;
            break;
        }
    }

    std::optional<InstalledFace> face;
    FcChar8* file = nullptr;
    if (same_family && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) {
            index = 0;
        }
        face = InstalledFace{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
    return face;
}
#endif

#if (defined(_WIN32) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
std::vector<std::filesystem::path> system_font_files(std::string_view family) {
    std::vector<std::filesystem::path> files;
#ifdef _WIN32
    if (family_key(family) == "malgungothic") {
        const wchar_t* windir = _wgetenv(L"WINDIR");
        const std::filesystem::path root = windir != nullptr ? windir : L"C:\\Windows";
        files.push_back(root / "Fonts" / "malgun.ttf");
    }
#else
    if (family_key(family) == "applegothic") {
        files.emplace_back("/System/Library/Fonts/Supplemental/AppleGothic.ttf");
        files.emplace_back("/Library/Fonts/AppleGothic.ttf");
    }
#endif
    return files;
}
#endif

// Looking the family up means starting fontconfig and reading its cache, so it is
// done once per run; the fonts themselves are opened afresh on every call.
const std::optional<InstalledFace>& installed_ui_face() {
    static const std::optional<InstalledFace> face = find_installed_font(get_font_name());
    return face;
}

FontPtr open_embedded_font(int size) {
    const auto data = embedded_font_data();
    SDL_RWops* stream = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (stream == nullptr) {
        throw std::runtime_error(std::string("cannot read the embedded font: ") + SDL_GetError());
    }
    FontPtr font(TTF_OpenFontRW(stream, 1, size));
    if (!font) {
        throw std::runtime_error(std::string("cannot open the embedded font: ") + TTF_GetError());
    }
    return font;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] PLATFORM NAME AND PROCESS PREPARATION
// ---------------------------------------------------------------------------

std::string platform_identifier() {
#if defined(__EMSCRIPTEN__)
    return "emscripten";
#elif defined(_WIN32)
    return "win32";
#elif defined(__APPLE__)
    return "darwin";
#elif defined(__linux__)
    return "linux";
#elif defined(__FreeBSD__)
    return "freebsd";
#else
    return "unknown";
#endif
}

std::string get_platform() {
    if (is_windows()) {
        return "Windows";
    }
    if (is_macos()) {
        return "macOS";
    }
    if (is_linux()) {
        return "Linux";
    }
    return platform_identifier();
}

bool is_windows() { return platform_identifier().starts_with("win"); }
bool is_macos() { return platform_identifier().starts_with("darwin"); }
bool is_linux() { return platform_identifier().starts_with("linux"); }

void setup_sdl_environment() {
#if defined(_WIN32)
    // Without this Windows scales the window up and the text comes out blurred.
    if (HMODULE user32 = LoadLibraryW(L"user32.dll")) {
        using SetDpiAware = BOOL(WINAPI*)();
        // Through void(*)() so that GCC's cast-function-type warning stays quiet.
        if (FARPROC found = GetProcAddress(user32, "SetProcessDPIAware")) {
            const auto set_dpi_aware =
                reinterpret_cast<SetDpiAware>(reinterpret_cast<void (*)()>(found));
            set_dpi_aware();
        }
        FreeLibrary(user32);
    }
#elif defined(__linux__) && !defined(__EMSCRIPTEN__)
    // Overwrite off: a value the user set, even an empty one, stays.
    setenv("SDL_AUDIODRIVER", "pulseaudio", 0);
#endif
#ifdef __EMSCRIPTEN__
    // Keys reach the game only while its canvas has the focus; the page's
    // buttons keep theirs, so Tab, Space and Enter on a button are the page's.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
#endif
}

void persist_written_files() {
#ifdef __EMSCRIPTEN__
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
#endif
}

void release_free_memory() {
#if defined(__GLIBC__)
    // A question leaves up to about a mebibyte free, which the next question's
    // pictures take up again at once: handed back, it would only come back
    // page by page, each page a fault, in the new question's first frame.
    constexpr std::size_t worth_returning = std::size_t{2} << 20;
    if (mallinfo2().fordblks >= worth_returning) malloc_trim(0);
#endif
}

bool open_in_browser(const std::filesystem::path& file) {
#if defined(_WIN32)
    // The shell picks the user's browser for .html; a result above 32 means it started.
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", file.wstring().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
#elif defined(__EMSCRIPTEN__)
    (void)file;
    return false;
#else
    // xdg-open (or macOS's open) is started and left to run: some of them wait
    // for the browser to close, and the report is already written.
#if defined(__APPLE__)
    const char* opener = "open";
#else
    const char* opener = "xdg-open";
#endif
    std::string path = file.string();
    char* argv[] = {const_cast<char*>(opener), path.data(), nullptr};
    pid_t child = 0;
    return posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) == 0;
#endif
}

std::string get_font_name() {
    if (is_windows()) {
        return "malgungothic";
    }
    if (is_macos()) {
        return "applegothic";
    }
    return "notosanscjkkr";
}

// ---------------------------------------------------------------------------
// [SECTION] SHIPPED FILES
// ---------------------------------------------------------------------------

std::filesystem::path program_dir() {
    std::filesystem::path dir;
    if (char* sdl_base = SDL_GetBasePath()) {
        dir = path_from_utf8(sdl_base);
        SDL_free(sdl_base);
    } else {
        std::error_code error;
        dir = std::filesystem::current_path(error);
    }
    // SDL ends the folder with a separator; drop it so the folder reads like any other.
    if (!dir.has_filename() && dir.has_relative_path()) {
        dir = dir.parent_path();
    }
    return dir;
}

std::filesystem::path find_resource_base(const std::filesystem::path& program_dir) {
    if (file_exists(program_dir / "assets")) {
        return program_dir;
    }
    if (program_dir.filename() == "bin") {
        const auto installed = program_dir.parent_path() / "share" / "tirrow";
        if (file_exists(installed / "assets")) {
            return installed;
        }
    }
    return program_dir;
}

std::filesystem::path resource_base_dir() {
    if (base_dir_override()) {
        return *base_dir_override();
    }
    // Looked up once: the program does not move while it runs.
    static const std::filesystem::path base = find_resource_base(program_dir());
    return base;
}

void set_resource_base_dir(std::optional<std::filesystem::path> dir) {
    base_dir_override() = std::move(dir);
}

std::string get_resource_path(std::string_view relative_path) {
    auto path = resource_base_dir() / path_from_utf8(relative_path);
    return utf8_from_path(path.make_preferred());
}

// ---------------------------------------------------------------------------
// [SECTION] WHERE THE SESSIONS FILE GOES
// ---------------------------------------------------------------------------

namespace {

// An environment variable as a path; nothing when unset or empty.
std::optional<std::filesystem::path> env_path(const char* name) {
#ifdef _WIN32
    // The wide call, so a user folder named in Korean arrives whole.
    const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide_name.c_str());
    if (value == nullptr || *value == L'\0') return std::nullopt;
    return std::filesystem::path(value);
#else
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
#endif
}

// Whether a file can be made in dir, by making one and taking it away again;
// permission bits alone do not tell (Windows' access lists, a read-only mount).
bool can_create_in(const std::filesystem::path& dir) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto probe = dir / path_from_utf8(".tirrow-write-probe-" + std::to_string(stamp) + "-" +
                                            std::to_string(counter++));
    std::error_code error;
    if (!std::filesystem::create_directory(probe, error) || error) return false;
    std::filesystem::remove(probe, error);
    return true;
}

// <prefix>/share/tirrow: the data of a copy installed system-wide.
bool is_installed_data_dir(const std::filesystem::path& base) {
    return base.filename() == "tirrow" && base.parent_path().filename() == "share";
}

}  // namespace

std::optional<std::filesystem::path> user_data_dir() {
#if defined(_WIN32)
    if (auto local = env_path("LOCALAPPDATA")) return local;
    if (auto profile = env_path("USERPROFILE")) return *profile / "AppData" / "Local";
    return std::nullopt;
#elif defined(__APPLE__)
    if (auto home = env_path("HOME")) return *home / "Library" / "Application Support";
    return std::nullopt;
#else
    // A relative value is to be ignored, as if it were unset.
    if (auto data = env_path("XDG_DATA_HOME"); data && data->is_absolute()) return data;
    if (auto home = env_path("HOME")) return *home / ".local" / "share";
    return std::nullopt;
#endif
}

std::filesystem::path data_dir_for(const std::filesystem::path& base) {
    if (!is_installed_data_dir(base) && (file_exists(sessions_dir(base)) || can_create_in(base))) {
        return base;
    }
    if (const auto data = user_data_dir()) {
        return *data / "tirrow";
    }
    return base;
}

std::filesystem::path data_dir() {
    // The web build's records live in its own file system, whose sessions
    // folder the page keeps in the browser's storage.
    if constexpr (IS_WEB_PLATFORM) {
        return "/";
    } else {
        return data_dir_for(resource_base_dir());
    }
}

std::filesystem::path sessions_dir(const std::filesystem::path& data) {
    return data / "session_logs";
}

std::optional<std::string> get_font_path() {
    constexpr std::array<std::string_view, 3> candidates = {"assets/fonts/malgun.ttf", "malgun.ttf",
                                                            "NotoSansKR-VF.ttf"};
    for (const auto candidate : candidates) {
        std::string path = get_resource_path(candidate);
        if (file_exists(path_from_utf8(path))) {
            return path;
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// [SECTION] FONTS
// ---------------------------------------------------------------------------

std::optional<InstalledFace> find_installed_font(std::string_view family) {
#if defined(TIRROW_HAVE_FONTCONFIG) && !defined(__EMSCRIPTEN__)
    return fontconfig_lookup(family);
#elif (defined(_WIN32) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
    for (const auto& file : system_font_files(family)) {
        if (file_exists(file)) {
            return InstalledFace{utf8_from_path(file), 0};
        }
    }
    return std::nullopt;
#else
    (void)family;
    return std::nullopt;
#endif
}

void set_installed_fonts_enabled(bool enabled) { installed_fonts_enabled() = enabled; }

std::span<const unsigned char> embedded_font_data() {
    return {EMBEDDED_FONT_DATA, EMBEDDED_FONT_SIZE};
}

bool shows_ui_text(TTF_Font* font) {
    // A sample of what every screen shows: Hangul, digits, the slash. A font
    // file cut short can open and then have no character map (every letter a
    // box) or no outlines for some letters; a face without Hangul opens too.
    constexpr std::u32string_view sample = U"다른하나를찾아주세요단계문항점수0123456789/";
    for (const char32_t c : sample) {
        int min_x, max_x, min_y, max_y, advance;
        if (!TTF_GlyphIsProvided32(font, c) ||
            TTF_GlyphMetrics32(font, c, &min_x, &max_x, &min_y, &max_y, &advance) != 0) {
            return false;
        }
    }
    return true;
}

FontPtr load_ui_font(int size) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    }
    if (const auto path = get_font_path()) {
        FontPtr font{TTF_OpenFont(path->c_str(), size)};
        if (font && shows_ui_text(font.get())) {
            return font;
        }
    }
    if (installed_fonts_enabled()) {
        if (const auto& face = installed_ui_face()) {
            FontPtr font{TTF_OpenFontIndex(face->file.c_str(), size, face->index)};
            if (font && shows_ui_text(font.get())) {
                return font;
            }
        }
    }
    return open_embedded_font(size);
}

// ---------------------------------------------------------------------------
// [SECTION] POINTER POSITIONS
//
// Pointer positions: mouse presses keep their pixel; finger presses are mapped
// through the page's canvas metrics in the web build, else by their normalised
// coordinates.
// ---------------------------------------------------------------------------

namespace {

CanvasMetricsSource& metrics_source() {
    static CanvasMetricsSource source;
    return source;
}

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

#ifdef __EMSCRIPTEN__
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
#endif

void install_page_canvas_metrics() {
#ifdef __EMSCRIPTEN__
    set_canvas_metrics_source([]() -> std::optional<CanvasMetrics> {
        double v[8];
        if (!tirrow_read_canvas_metrics(v)) return std::nullopt;
        auto field = [](double x) {
            return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
        };
        return CanvasMetrics{field(v[0]), field(v[1]), field(v[2]), field(v[3]),
                             field(v[4]), field(v[5]), field(v[6]), field(v[7])};
    });
#endif
}

void set_canvas_metrics_source(CanvasMetricsSource source) { metrics_source() = std::move(source); }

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

std::optional<SDL_Point> get_touch_pos(const SDL_Event& event, const SDL_Surface* screen) {
    PointerPress press;
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        press.pixel = SDL_Point{event.button.x, event.button.y};
    } else if (event.type == SDL_FINGERDOWN || event.type == SDL_FINGERUP ||
               event.type == SDL_FINGERMOTION) {
        press.normalized = {event.tfinger.x, event.tfinger.y};
    }
    const int width = screen ? screen->w : 0;
    const int height = screen ? screen->h : 0;
    return map_pointer_position(press, width, height, IS_WEB_PLATFORM, metrics_source());
}

}  // namespace tirrow
