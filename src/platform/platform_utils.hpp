// platform_utils: what differs between operating systems and the web build.
//
//  [X] what the build is for, as constants (system, banner name, font family)
//  [X] process preparation before SDL starts, keeping written files, giving
//      back free memory, opening a browser, the display's size, the window
//  [X] resource base directory: the folder beside the program that holds assets/
//  [X] the data and sessions folders: beside a copy that may write there,
//      else in the user's own data folder; the browser's file system on the web
//  [X] UI font: shipped file, then the installed family (fontconfig on Linux,
//      the system font folders on Windows and macOS), then the face compiled
//      into the program, so a font is always had; a face that opens but cannot
//      show the game's Hangul (a file cut short, a Latin font) is passed over
//  [X] the host page of the web build, looked up afresh on every call
//  [X] pointer positions: the window's scaled picture, the page's canvas
//
// One header for every build. The code behind it is cut by job
// (platform_paths, platform_fonts, platform_pointer) and by platform: the
// build compiles platform_desktop.cpp or platform_web.cpp, never both.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "sdl_handles.hpp"

namespace tirrow {

// A screen's size in pixels: the display's, or the logical picture's.
struct ScreenSize {
    int width = 1440;
    int height = 900;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// ---------------------------------------------------------------------------
// What the build is for
// ---------------------------------------------------------------------------

#if defined(__EMSCRIPTEN__)
inline constexpr std::string_view PLATFORM_IDENTIFIER = "emscripten";
inline constexpr bool IS_WEB_PLATFORM = true, IS_WINDOWS = false, IS_MACOS = false,
                      IS_LINUX = false;
#elif defined(_WIN32)
inline constexpr std::string_view PLATFORM_IDENTIFIER = "win32";
inline constexpr bool IS_WEB_PLATFORM = false, IS_WINDOWS = true, IS_MACOS = false,
                      IS_LINUX = false;
#elif defined(__APPLE__)
inline constexpr std::string_view PLATFORM_IDENTIFIER = "darwin";
inline constexpr bool IS_WEB_PLATFORM = false, IS_WINDOWS = false, IS_MACOS = true,
                      IS_LINUX = false;
#elif defined(__linux__)
inline constexpr std::string_view PLATFORM_IDENTIFIER = "linux";
inline constexpr bool IS_WEB_PLATFORM = false, IS_WINDOWS = false, IS_MACOS = false,
                      IS_LINUX = true;
#elif defined(__FreeBSD__)
inline constexpr std::string_view PLATFORM_IDENTIFIER = "freebsd";
inline constexpr bool IS_WEB_PLATFORM = false, IS_WINDOWS = false, IS_MACOS = false,
                      IS_LINUX = false;
#else
inline constexpr std::string_view PLATFORM_IDENTIFIER = "unknown";
inline constexpr bool IS_WEB_PLATFORM = false, IS_WINDOWS = false, IS_MACOS = false,
                      IS_LINUX = false;
#endif

// What the banner calls the system: "Windows", "macOS" or "Linux", else the identifier.
inline constexpr std::string_view PLATFORM_NAME = IS_WINDOWS ? "Windows"
                                                  : IS_MACOS ? "macOS"
                                                  : IS_LINUX ? "Linux"
                                                             : PLATFORM_IDENTIFIER;

// Family name asked of the installed fonts.
inline constexpr std::string_view UI_FONT_FAMILY = IS_WINDOWS ? "malgungothic"
                                                   : IS_MACOS ? "applegothic"
                                                              : "notosanscjkkr";

// ---------------------------------------------------------------------------
// The process
// ---------------------------------------------------------------------------

// Before SDL starts: Windows draws at the display's own pixels, Linux asks
// for PulseAudio unless the user chose, the web build's keys go to its canvas.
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
// xdg-open on Linux, open on macOS). False when no opener could be started,
// and always in the web build, which has no browser to start.
bool open_in_browser(const std::filesystem::path& file);

// The display's current mode, read with SDL (starting SDL's video part for
// it); nothing when it cannot be read, and in the web build, whose page sizes
// the canvas.
std::optional<ScreenSize> current_display_size();

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

// SDL_CreateWindow's flags: a desktop window may be resized; the page sizes
// the web build's canvas.
Uint32 game_window_flags();

// The game's own icon in the title bar and the task switcher; a copy without
// the file keeps the system's default. The web page has icons of its own.
void show_program_icon(SDL_Window* window);

// The web build puts its picture on the page's canvas itself, and only the
// parts that changed: SDL would copy the whole window for every present. The
// picture is drawn in CANVAS_PICTURE_FORMAT (red, green, blue and a spare
// byte in that order in memory, as the canvas takes them), with a pitch of
// four bytes a pixel, and no window surface is ever made. Desktop builds
// present through the window's surface.
inline constexpr bool PRESENTS_ON_CANVAS = IS_WEB_PLATFORM;
inline constexpr Uint32 CANVAS_PICTURE_FORMAT = SDL_PIXELFORMAT_BGR888;

// Shows the parts of the picture on the canvas, each at its own place; the
// spare bytes inside them are set opaque first. False when the page's canvas
// cannot take it (and always on the desktop).
bool put_on_canvas(SDL_Surface* picture, std::span<const SDL_Rect> parts);

// ---------------------------------------------------------------------------
// Shipped files, data and sessions folders
// ---------------------------------------------------------------------------

// Whether a file or folder is there; a place that cannot be looked at counts as absent.
bool file_exists(const std::filesystem::path& path);

// The folder that holds assets/ for a program in program_dir: that folder
// itself when assets/ lies beside the program (a build, an unpacked zip), else
// <prefix>/share/tirrow for a program installed as <prefix>/bin/tirrow.
std::filesystem::path find_resource_base(const std::filesystem::path& program_dir);

// The folder of the running program.
std::filesystem::path program_dir();

// find_resource_base of the running program, unless a test set another.
std::filesystem::path resource_base_dir();
void set_resource_base_dir(std::optional<std::filesystem::path> dir);

// Base directory joined with relative_path; whether the file exists is not tested.
std::string get_resource_path(std::string_view relative_path);

// The user's own data folder: $XDG_DATA_HOME (when absolute) or
// ~/.local/share on Linux, %LOCALAPPDATA% on Windows, ~/Library/Application
// Support on macOS; nothing when the environment names none, and in the web
// build, whose file system has no user of its own.
std::optional<std::filesystem::path> user_data_dir();

// The folder that holds the game's records for a copy whose shipped files lie
// in base: base itself when the copy runs from a folder of its own that it may
// write (or that already holds its sessions folder); for an installed copy
// (its files in <prefix>/share/tirrow, a folder with the installer's note, or a
// folder it may not write, such as Program Files) "tirrow" in the user's data
// folder.
std::filesystem::path data_dir_for(const std::filesystem::path& base);

// The note the Windows installer leaves beside the program it installs. Such a
// copy keeps its records in the user's data folder: its own folder is the
// user's to write, but uninstalling or upgrading empties it.
inline constexpr std::string_view INSTALLED_NOTE = "installed.txt";

// The data folder when the user chose none: data_dir_for the resource base;
// in the web build the root of its file system.
std::filesystem::path default_data_dir();

// The folder named by the environment variable TIRROW_DATA_DIR (unset or
// empty: none); always none in the web build, whose page has no environment.
std::optional<std::filesystem::path> data_dir_from_environment();

// The data folder a run keeps its records in, settled once when it starts,
// and the line that says why the folder the user named could not be used.
struct DataDirChoice {
    std::filesystem::path folder;
    std::optional<std::string> problem;
};

// The user's choice of data folder: `chosen` (--data-dir) wins over
// data_dir_from_environment(). The chosen folder's sessions folder is made if
// needed and is the folder of the choice. A folder that cannot hold the
// records (an empty name, a file in the way, no permission) is not used: the
// default stays, and the problem names the folder and why. Nothing chosen:
// the default, with no problem.
DataDirChoice choose_data_dir(const std::optional<std::filesystem::path>& chosen);

// The sessions folder inside a data folder. The game, the report and the
// page all find the sessions file here, through sessions_file_in.
std::filesystem::path sessions_dir(const std::filesystem::path& data);

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

// The first shipped font file that exists, or nothing.
std::optional<std::string> get_font_path();

// A font file and the face inside it (a collection holds several).
struct InstalledFace {
    std::string file;
    int index = 0;
};

// The installed face of a family ("Noto Sans CJK KR" and "notosanscjkkr" are
// one family); nothing when it is not installed, and always in the web build.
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

// ---------------------------------------------------------------------------
// The host page
// ---------------------------------------------------------------------------

// One host page object, the window's __tesselGameUi. Any call may throw.
class HostPage {
public:
    virtual ~HostPage() = default;
    virtual void focusCanvas() = 0;
    // The next action already in its text form, or nothing for no action
    // (null, undefined, "", false or 0 on the page).
    virtual std::optional<std::string> consumeAction() = 0;
    virtual void setState(const std::string& json_text) = 0;
    // The page's own screen of players, over its title screen.
    virtual void openPlayers() = 0;
};

// Finds the page object afresh; nothing when the page has none.
using HostPageLookup = std::function<HostPage*()>;

// The lookup of the browser window's page in the web build; nothing on the
// desktop, which has no page.
std::optional<HostPageLookup> browser_page_lookup();

// ---------------------------------------------------------------------------
// Pointer positions
// ---------------------------------------------------------------------------

// Where the logical picture lies in a window of the given size: scaled to fit,
// keeping its aspect, centred.
SDL_Rect fit_rect(int logical_width, int logical_height, int window_width, int window_height);

// A window pixel on the logical picture that fit_rect places in the window.
// A point outside the picture stays outside it, however far out it lies.
SDL_Point window_to_picture(int x, int y, int logical_width, int logical_height, int window_width,
                            int window_height);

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

// What a press carries: a pixel position (mouse) or a normalised one (finger).
struct PointerPress {
    std::optional<SDL_Point> pixel;
    std::optional<std::pair<double, double>> normalized;
};

// The press of an SDL mouse-button or finger event; neither position for any other event.
PointerPress pointer_press_of(const SDL_Event& event);

// The screen position of a press, or nothing. `web` selects the page-metrics
// ways, which read `metrics`: the web build maps its presses so, and tests
// and fuzzers may ask for either way in any build.
std::optional<SDL_Point> map_pointer_position(const PointerPress& press, int screen_width,
                                              int screen_height, bool web,
                                              const CanvasMetricsSource& metrics);

// For an SDL mouse-button or finger event, on the given screen surface, the
// way this build maps presses (in the web build through the page's metrics).
std::optional<SDL_Point> get_touch_pos(const SDL_Event& event, const SDL_Surface* screen);

// Where a mouse-button or finger event presses the logical screen shown in
// the window: on the desktop the window shows it scaled to fit and centred;
// in the web build the page places the canvas and get_touch_pos maps through it.
std::optional<SDL_Point> press_on_screen(const SDL_Event& event, SDL_Window* window,
                                         const SDL_Surface* screen);

}  // namespace tirrow
