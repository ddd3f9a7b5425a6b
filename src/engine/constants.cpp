// constants: the logical screen chosen from the display, the font sizes, the
// states' and the variations' names, and the level table.
#include "constants.hpp"

#include <algorithm>
#include <cmath>

#include "platform_utils.hpp"

namespace tirrow {

std::string_view state_name(GameState state) {
    switch (state) {
        case GameState::menu: return "menu";
        case GameState::playing: return "playing";
        case GameState::feedback: return "feedback";
        case GameState::level_complete: return "level_complete";
        case GameState::game_complete: return "game_complete";
        case GameState::guide: return "license";
        case GameState::players: return "players";
        case GameState::name_entry: return "name_entry";
    }
    // Reached only by a value outside the enumerators, since every listed state returns above.
    return "menu";
}

namespace {

// Both names of each variation, side by side, so that they never part.
struct VariationNames {
    std::string_view name;
    std::string_view change;
};

VariationNames names_of(Variation variation) {
    switch (variation) {
        case Variation::flip: return {"flip", "mirrored"};
        case Variation::rotate: return {"rotate", "tilted"};
        case Variation::shrink: return {"shrink", "smaller"};
    }
    return {"flip", "mirrored"};
}

}  // namespace

std::string_view variation_name(Variation variation) { return names_of(variation).name; }

std::string_view change_name(Variation variation) { return names_of(variation).change; }

ScreenSize choose_screen_size(std::optional<ScreenSize> display) {
    if (!display) return {1440, 900};
    // The minimum wins over the free margin: a 1366 x 768 display gives 1306 x 740, as 768 - 90 =
    // 678 is raised to 740.
    return {std::min(1440, std::max(1100, display->width - 60)),
            std::min(900, std::max(740, display->height - 90))};
}

ScreenSize get_optimal_screen_size() { return choose_screen_size(current_display_size()); }

Settings Settings::for_screen(ScreenSize size) {
    // Products in double precision, truncated toward zero; for every height the
    // program can choose this matches exact decimal arithmetic.
    const double h = size.height;
    Settings settings;
    settings.SCREEN_WIDTH = size.width;
    settings.SCREEN_HEIGHT = size.height;
    // At height 900 the three sizes truncate to 67, 49 and 34, the defaults in Settings; the
    // minimums matter only below the 740 that choose_screen_size guarantees.
    settings.FONT_SIZE_LARGE = std::max(52, static_cast<int>(h * 0.075));
    settings.FONT_SIZE_MEDIUM = std::max(38, static_cast<int>(h * 0.055));
    settings.FONT_SIZE_SMALL = std::max(28, static_cast<int>(h * 0.038));
    return settings;
}

LevelConfig get_level_config(int level_index) {
    // No range check: negative indexes land in this first tier, and everything from 14 up in the
    // last.
    if (level_index <= 6) return {4, Variation::flip, 1.0};
    if (level_index <= 13) return {6, Variation::rotate, 0.6};
    return {9, Variation::shrink, 0.35};
}

}  // namespace tirrow
