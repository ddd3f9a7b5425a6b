// constants: the game's fixed settings, established once at start-up.
//
//  [X] logical screen size chosen from the display mode the platform reads (a pure rule)
//  [X] font sizes derived from the screen height
//  [X] frame rate, level counts, toast length, palette, state names
//  [X] the level difficulty table
#pragma once

#include <optional>
#include <string_view>

#include "platform_utils.hpp"
#include "senior_helpers.hpp"

namespace tirrow {

inline constexpr int FPS = 60;
inline constexpr int TOTAL_LEVELS = 20;
inline constexpr int TRIALS_PER_LEVEL = 5;
inline constexpr int FEEDBACK_DURATION = 72;

struct Palette {
    Color WHITE{255, 255, 255};
    Color BLACK{48, 54, 60};
    Color DARK_GRAY{108, 116, 124};
    Color LIGHT_GRAY{234, 240, 240};
    Color BACKGROUND{246, 251, 250};
    Color PANEL{230, 243, 241};
    Color PANEL_BORDER{144, 190, 184};
    Color SUCCESS{66, 162, 122};
    Color ERROR{211, 98, 92};
    Color ERROR_TEXT{150, 36, 32};  // a refusal's words, dark enough to read on white
    Color ACCENT{250, 189, 92};
    Color HEADER{72, 146, 138};
    Color SOFT_BLUE{222, 240, 238};
};
inline constexpr Palette COLORS{};

// `players` and `name_entry` choose who plays; the web build's page does that
// itself, so its game never enters them.
enum class GameState {
    menu,
    playing,
    feedback,
    level_complete,
    game_complete,
    guide,  // the guide screen; its state name is "license"
    players,
    name_entry
};

// The state's value as the rest of the system names it ("menu", "playing", ...).
std::string_view state_name(GameState state);

// The logical screen for a desktop whose display mode is `display` (nothing when
// it could not be read): 60 px of width and 90 px of height left free, at most
// 1440 x 900, at least 1100 x 740.
ScreenSize choose_screen_size(std::optional<ScreenSize> display);

// choose_screen_size of the display's current mode (current_display_size,
// which starts SDL's video part to read it); 1440 x 900 in the web build,
// whose page sizes the canvas.
ScreenSize get_optimal_screen_size();

// Everything derived from the logical screen size.
struct Settings {
    int SCREEN_WIDTH = 1440;
    int SCREEN_HEIGHT = 900;
    int FONT_SIZE_LARGE = 67;
    int FONT_SIZE_MEDIUM = 49;
    int FONT_SIZE_SMALL = 34;

    static Settings for_screen(ScreenSize size);
};

enum class Variation { flip, rotate, shrink };
// The variation's name as the level table gives it ("flip", "rotate", "shrink").
std::string_view variation_name(Variation variation);
// The change of the odd picture as the answers file writes it ("mirrored",
// "tilted", "smaller").
std::string_view change_name(Variation variation);

struct LevelConfig {
    int cell_count = 4;
    Variation variation = Variation::flip;
    double amount = 1.0;
};

LevelConfig get_level_config(int level_index);

}  // namespace tirrow
