// platform_desktop: the game as a program on Linux, Windows and macOS.
//
//  [X] Process: DPI awareness (Windows), the audio driver (Linux), giving
//      glibc's free memory back, opening a file in the user's browser
//  [X] Display: the current display mode, for the logical screen size
//  [X] Window: resizable, with the game's own icon
//  [X] Folders: the user's data folder from the environment; the running
//      copy's data folder beside it or there
//  [X] Fonts: the installed family through fontconfig (Linux) or the system's
//      font folders (Windows, macOS)
//  [X] Host page: none
//  [X] Pointer: window pixels and finger fractions mapped onto the logical
//      picture, which the window shows scaled to fit and centred
//
// The build compiles this file or platform_web.cpp. Where the desktop systems
// differ, the build's constants choose; an #if stands only where one
// system's calls would not compile on another.
//
// [SECTION] PROCESS
// [SECTION] DISPLAY AND WINDOW
// [SECTION] FOLDERS
// [SECTION] FONTS
// [SECTION] HOST PAGE
// [SECTION] POINTER
#include "platform_utils.hpp"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL_image.h>

#include "utf8_path.hpp"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/types.h>
extern char** environ;
#endif

#if defined(TIRROW_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tirrow {

// ---------------------------------------------------------------------------
// [SECTION] PROCESS
// ---------------------------------------------------------------------------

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
#elif defined(__linux__)
    // Overwrite off: a value the user set, even an empty one, stays.
    setenv("SDL_AUDIODRIVER", "pulseaudio", 0);
#endif
}

// Written files are on the disk already.
void persist_written_files() {}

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
        ShellExecuteW(nullptr, L"open", wide_text(file).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
#else
    // xdg-open (or macOS's open) is started and left to run: some of them wait
    // for the browser to close, and the report is already written.
    const char* opener = IS_MACOS ? "open" : "xdg-open";
    std::string path = file.string();
    char* argv[] = {const_cast<char*>(opener), path.data(), nullptr};
    pid_t child = 0;
    return posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) == 0;
#endif
}

// ---------------------------------------------------------------------------
// [SECTION] DISPLAY AND WINDOW
// ---------------------------------------------------------------------------

std::optional<ScreenSize> current_display_size() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_Init(SDL_INIT_VIDEO) != 0) return std::nullopt;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
        return std::nullopt;
    }
    return ScreenSize{mode.w, mode.h};
}

Uint32 game_window_flags() { return SDL_WINDOW_RESIZABLE; }

void show_program_icon(SDL_Window* window) {
    SurfacePtr icon(IMG_Load(get_resource_path("assets/app_icon/tirrow-64.png").c_str()));
    if (icon) SDL_SetWindowIcon(window, icon.get());
}

bool put_on_canvas(SDL_Surface*, std::span<const SDL_Rect>) { return false; }

// ---------------------------------------------------------------------------
// [SECTION] FOLDERS
// ---------------------------------------------------------------------------

namespace {

// An environment variable as a path; nothing when unset or empty.
std::optional<std::filesystem::path> env_path(const char* name) {
#ifdef _WIN32
    // The wide call, so a user folder named in Korean arrives whole.
    const wchar_t* value = _wgetenv(wide_text(utf8_path(name)).c_str());
    if (value == nullptr || *value == L'\0') return std::nullopt;
    return std::filesystem::path(value);
#else
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
#endif
}

}  // namespace

std::optional<std::filesystem::path> user_data_dir() {
    if constexpr (IS_WINDOWS) {
        if (auto local = env_path("LOCALAPPDATA")) return local;
        if (auto profile = env_path("USERPROFILE")) return *profile / "AppData" / "Local";
        return std::nullopt;
    } else if constexpr (IS_MACOS) {
        if (auto home = env_path("HOME")) return *home / "Library" / "Application Support";
        return std::nullopt;
    } else {
        // A relative value is to be ignored, as if it were unset.
        if (auto data = env_path("XDG_DATA_HOME"); data && data->is_absolute()) return data;
        if (auto home = env_path("HOME")) return *home / ".local" / "share";
        return std::nullopt;
    }
}

std::filesystem::path default_data_dir() { return data_dir_for(resource_base_dir()); }

std::optional<std::filesystem::path> data_dir_from_environment() {
    return env_path("TIRROW_DATA_DIR");
}

// ---------------------------------------------------------------------------
// [SECTION] FONTS
// ---------------------------------------------------------------------------

namespace {

// "Noto Sans CJK KR" and "notosanscjkkr" name the same family.
std::string family_key(std::string_view family) {
    std::string key;
    for (char c : family) {
        if (c != ' ') {
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return key;
}

#if defined(TIRROW_HAVE_FONTCONFIG)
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

// Where Windows and macOS keep the families the game asks for; nothing on
// Linux, whose fonts fontconfig finds.
std::vector<std::filesystem::path> system_font_files(std::string_view family) {
    std::vector<std::filesystem::path> files;
    if (IS_WINDOWS && family_key(family) == "malgungothic") {
        const auto windir = env_path("WINDIR").value_or("C:\\Windows");
        files.push_back(windir / "Fonts" / "malgun.ttf");
    }
    if (IS_MACOS && family_key(family) == "applegothic") {
        files.emplace_back("/System/Library/Fonts/Supplemental/AppleGothic.ttf");
        files.emplace_back("/Library/Fonts/AppleGothic.ttf");
    }
    return files;
}

}  // namespace

std::optional<InstalledFace> find_installed_font(std::string_view family) {
#if defined(TIRROW_HAVE_FONTCONFIG)
    if (auto face = fontconfig_lookup(family)) return face;
#endif
    for (const auto& file : system_font_files(family)) {
        if (file_exists(file)) {
            return InstalledFace{utf8_text(file), 0};
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// [SECTION] HOST PAGE
// ---------------------------------------------------------------------------

std::optional<HostPageLookup> browser_page_lookup() { return std::nullopt; }

// ---------------------------------------------------------------------------
// [SECTION] POINTER
// ---------------------------------------------------------------------------

std::optional<SDL_Point> get_touch_pos(const SDL_Event& event, const SDL_Surface* screen) {
    const int width = screen ? screen->w : 0;
    const int height = screen ? screen->h : 0;
    return map_pointer_position(pointer_press_of(event), width, height, false, {});
}

std::optional<SDL_Point> press_on_screen(const SDL_Event& event, SDL_Window* window,
                                         const SDL_Surface* screen) {
    const int width = screen ? screen->w : 0;
    const int height = screen ? screen->h : 0;
    SDL_Event on_picture = event;
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        int window_width = width, window_height = height;
        if (window) SDL_GetWindowSize(window, &window_width, &window_height);
        const SDL_Point logical = window_to_picture(event.button.x, event.button.y, width, height,
                                                    window_width, window_height);
        on_picture.button.x = logical.x;
        on_picture.button.y = logical.y;
    } else if (event.type == SDL_FINGERDOWN || event.type == SDL_FINGERUP ||
               event.type == SDL_FINGERMOTION) {
        // Finger positions are fractions of the window; make them fractions of
        // the logical picture inside it.
        int window_width = 0, window_height = 0;
        if (window) SDL_GetWindowSize(window, &window_width, &window_height);
        const SDL_Rect fit = fit_rect(width, height, window_width, window_height);
        if (fit.w > 0 && fit.h > 0) {
            on_picture.tfinger.x =
                (event.tfinger.x * static_cast<float>(window_width) - static_cast<float>(fit.x)) /
                static_cast<float>(fit.w);
            on_picture.tfinger.y =
                (event.tfinger.y * static_cast<float>(window_height) - static_cast<float>(fit.y)) /
                static_cast<float>(fit.h);
        }
    }
    return get_touch_pos(on_picture, screen);
}

}  // namespace tirrow
