// platform_utils: what differs between operating systems and the web build.
//
//  [X] platform name and is_* tests
//  [X] process preparation before SDL starts
//  [X] resource base directory: the folder beside the program that holds assets/
//  [X] UI font: shipped file, then the installed family (fontconfig on Linux,
//      the system font folders on Windows and macOS), then the face compiled
//      into the program, so a font is always had; a face that opens but cannot
//      show the game's Hangul (a file cut short, a Latin font) is passed over
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sdl_handles.hpp"

namespace tirrow {

#ifdef __EMSCRIPTEN__
inline constexpr bool IS_WEB_PLATFORM = true;
#else
inline constexpr bool IS_WEB_PLATFORM = false;
#endif

// "win32", "darwin", "linux", "emscripten", ... fixed for the run.
std::string platform_identifier();

// "Windows", "macOS" or "Linux", else the identifier itself.
std::string get_platform();
bool is_windows();
bool is_macos();
bool is_linux();

void setup_sdl_environment();

// Makes files written so far outlive the program. In the web build the
// sessions folder lives in the browser's storage and is copied there now;
// on the desktop files are already on disk and nothing is done.
void persist_written_files();

// Hands memory that the allocator holds free back to the system when there is
// enough of it to matter (2 MiB). glibc keeps blocks freed in the middle of its
// heap (a replaced picture of the screen, a text image pushed out) as part of
// the process until told; elsewhere nothing.
void release_free_memory();

// Opens a file in the user's default browser (the shell's "open" on Windows,
// xdg-open on Linux, open on macOS). False when no opener could be started.
bool open_in_browser(const std::filesystem::path& file);

// Family name asked of the installed fonts.
std::string get_font_name();

// The folder that holds assets/ for a program in program_dir: that folder
// itself when assets/ lies beside the program (a build, an unpacked zip), else
// <prefix>/share/tirrow for a program installed as <prefix>/bin/tirrow.
std::filesystem::path find_resource_base(const std::filesystem::path& program_dir);

// The folder of the running program.
std::filesystem::path program_dir();

// find_resource_base of the running program, unless a test set another.
std::filesystem::path resource_base_dir();
void set_resource_base_dir(std::optional<std::filesystem::path> dir);

// The user's own data folder: $XDG_DATA_HOME (when absolute) or
// ~/.local/share on Linux, %LOCALAPPDATA% on Windows, ~/Library/Application
// Support on macOS; nothing when the environment names none.
std::optional<std::filesystem::path> user_data_dir();

// The folder that holds the game's records for a copy whose shipped files lie
// in base: base itself when the copy runs from a folder of its own that it may
// write (or that already holds its sessions folder); for an installed copy
// (its files in <prefix>/share/tirrow, or a folder it may not write, such as
// Program Files) "tirrow" in the user's data folder.
std::filesystem::path data_dir_for(const std::filesystem::path& base);

// The running program's data folder: data_dir_for the resource base; in the
// web build the root of its file system.
std::filesystem::path data_dir();

// The sessions folder inside a data folder. The game, the report and the
// page all find the sessions file here, through sessions_file_in.
std::filesystem::path sessions_dir(const std::filesystem::path& data = data_dir());

// Base directory joined with relative_path; whether the file exists is not tested.
std::string get_resource_path(std::string_view relative_path);

// The first shipped font file that exists, or nothing.
std::optional<std::string> get_font_path();

// A font file and the face inside it (a collection holds several).
struct InstalledFace {
    std::string file;
    int index = 0;
};
std::optional<InstalledFace> find_installed_font(std::string_view family);

// For tests only: switched off, load_ui_font skips the installed family and goes
// from the shipped files straight to the embedded face.
void set_installed_fonts_enabled(bool enabled);

// The face compiled into the program.
std::span<const unsigned char> embedded_font_data();

// Whether the face has, and can load, the letters the game's screens show.
bool shows_ui_text(TTF_Font* font);

// Never fails: the last fallback is the embedded face. A shipped file or an
// installed face is taken only when it opens and shows_ui_text holds.
FontPtr load_ui_font(int size);

}  // namespace tirrow

// ---------------------------------------------------------------------------
// Pointer positions
// ---------------------------------------------------------------------------

namespace tirrow {

// The host page's published placement of the canvas and the latest pointer
// position, in CSS pixels. Any field may be missing; non-finite numbers count
// as missing.
struct CanvasMetrics {
    std::optional<double> left, top, width, height;
    std::optional<double> clientX, clientY;
    std::optional<double> viewportWidth, viewportHeight;
};

// Reads the page's metrics afresh at every call; nothing when there is no record.
using CanvasMetricsSource = std::function<std::optional<CanvasMetrics>()>;

// The web build installs the reader of the page's global; tests install their own.
void set_canvas_metrics_source(CanvasMetricsSource source);

// In the web build, reads the page's __tesselCanvasMetrics from now on; elsewhere nothing.
void install_page_canvas_metrics();

// What a press carries: a pixel position (mouse) or a normalised one (finger).
struct PointerPress {
    std::optional<SDL_Point> pixel;
    std::optional<std::pair<double, double>> normalized;
};

// The screen position of a press, or nothing. `web` selects the page-metrics ways.
std::optional<SDL_Point> map_pointer_position(const PointerPress& press, int screen_width,
                                              int screen_height, bool web,
                                              const CanvasMetricsSource& metrics);

// For an SDL mouse-button or finger event, on the given screen surface.
std::optional<SDL_Point> get_touch_pos(const SDL_Event& event, const SDL_Surface* screen);

}  // namespace tirrow
