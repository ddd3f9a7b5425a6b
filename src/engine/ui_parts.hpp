// ui_parts: what the renderer's files share and nobody else needs: the
// sizes of the parts several screens have, and the measures of a font.
#pragma once

#include <algorithm>

#include <SDL_ttf.h>

namespace tirrow::ui_parts {

// Buttons a finger finds at once.
constexpr int BIG_BUTTON_HEIGHT = 84;
constexpr int PLAYERS_LIST_WIDTH = 900;
constexpr int PLAYER_ROW_HEIGHT = 96;
// The players screen's three buttons: one size, side by side below the list.
constexpr int PLAYERS_BUTTON_WIDTH = 360;
constexpr int PLAYERS_BUTTON_GAP = 24;
constexpr int PLAYERS_FOOTER_FROM_BOTTOM = 64;
constexpr int GUIDE_TITLE_Y = 54;
constexpr int GUIDE_FOOTER_FROM_BOTTOM = 26;

// The distance from one line's top to the next: the face's own line skip, or
// its height where that is larger, so that no two lines ever share a row.
inline int line_step(TTF_Font* font, int fallback) {
    if (!font) return fallback;
    return std::max({TTF_FontLineSkip(font), TTF_FontHeight(font), 1});
}

inline int text_height(TTF_Font* font, int fallback) {
    return font ? std::max(TTF_FontHeight(font), 1) : fallback;
}

}  // namespace tirrow::ui_parts
