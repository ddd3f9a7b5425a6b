// ui_players: the screens that choose who plays, drawn by the renderer: the
// players' list with its three buttons, and the name field for a new player
// or a new name.
#include <algorithm>

#include "keyboard_nav.hpp"
#include "ui.hpp"
#include "ui_parts.hpp"

namespace tirrow {

using namespace ui_parts;

// ---------------------------------------------------------------------------
// [SECTION] PLAYERS
// ---------------------------------------------------------------------------

Rect PlayersLayout::circle(int slot) const {
    // The circle keeps 8 clear above and below within its row, so a row 96 high holds one 80
    // across.
    const Rect r = row(slot);
    const int d = r.height - 16;
    return Rect{r.x + 12, r.y + 8, d, d};
}

// Takes a third of the row up to 240 wide: a row of 900 gives 240, one of 600 gives 200. It ends
// 12 short of the row's right edge.
Rect PlayersLayout::rename_button(int slot) const {
    const Rect r = row(slot);
    const int w = std::min(240, r.width / 3);
    return Rect{r.right() - w - 12, r.y + 10, w, r.height - 20};
}

// Worked out on the first call and kept in players_layout_; later calls return it as it stands. It
// depends on the screen's size and the medium font, so the kept layout must be emptied when either
// changes.
const PlayersLayout& UIRenderer::players_layout() {
    if (players_layout_) return *players_layout_;
    PlayersLayout& layout = players_layout_.emplace();
    const int list_width = std::min(PLAYERS_LIST_WIDTH, width_ - 120);
    const int footer_y = height_ - PLAYERS_FOOTER_FROM_BOTTOM - BIG_BUTTON_HEIGHT;
    // Three buttons and two gaps must fit between margins of 60: a width of 1280 leaves 370 a
    // button, cut to 360, while 1000 leaves 277.
    const int button_w =
        std::min(PLAYERS_BUTTON_WIDTH, (width_ - 120 - 2 * PLAYERS_BUTTON_GAP) / 3);
    // Places the middle button on the screen's centre line. At a width of 1280 the left one starts
    // at 76 and the middle one at 460, which puts its centre at 640.
    const int buttons_left = width_ / 2 - button_w / 2 - PLAYERS_BUTTON_GAP - button_w;
    const auto button = [&](int place) {
        return Rect{buttons_left + place * (button_w + PLAYERS_BUTTON_GAP), footer_y, button_w,
                    BIG_BUTTON_HEIGHT};
    };
    layout.add_button = button(0);
    layout.anonymous_button = button(1);
    layout.back_button = button(2);
    // A font with tall lines makes the rows taller than PLAYER_ROW_HEIGHT, so a name keeps 24 to
    // spare. The gap is part of the step, not of the row.
    layout.row_step =
        std::max(PLAYER_ROW_HEIGHT, line_step(font_medium_.get(), medium_size_) + 24) +
        PlayersLayout::ROW_GAP;
    const int top = GUIDE_FIRST_LINE_Y;
    const int room = footer_y - 24 - top;
    // The division drops a row that would fit only in part. One row is the least, since scrolling
    // and paging in WhoPlays count in these rows.
    layout.visible_rows = std::max(1, room / layout.row_step);
    layout.list =
        Rect{width_ / 2 - list_width / 2, top, list_width, layout.visible_rows * layout.row_step};
    return layout;
}

// Indexes view.players from view.first_row without a check, so first_row must not be negative;
// WhoPlays keeps it within the list.
void UIRenderer::draw_players(const PlayersView& view) {
    flush_clear();
    const PlayersLayout layout = players_layout();
    draw_text(font_large_.get(), lang_.get_text("change_player"), COLORS.BLACK, width_ / 2,
              GUIDE_TITLE_Y, Anchor::center);
    const int count = static_cast<int>(view.players.size());
    // One past the last player drawn. With 10 players, 4 rows and first_row 3 this is 7: players 3
    // to 6 are drawn in slots 0 to 3.
    const int last = std::min(count, view.first_row + layout.visible_rows);
    for (int i = view.first_row; i < last; ++i) {
        const int slot = i - view.first_row;
        const PlayerButtonView& player = view.players[static_cast<std::size_t>(i)];
        const Rect row = layout.row(slot);
        draw_panel(screen_, row, COLORS.WHITE, COLORS.PANEL_BORDER, 18, 3);
        const Rect circle = layout.circle(slot);
        // A corner radius of half the width turns the square panel into a disc.
        draw_panel(screen_, circle, player.color, player.color, circle.width / 2, 1);
        draw_text(font_medium_.get(), player.initial, COLORS.WHITE, circle.centerx(),
                  circle.centery(), Anchor::center);
        draw_text(font_medium_.get(), player.name, COLORS.BLACK, circle.right() + 24, row.centery(),
                  Anchor::center_left);
        const Rect rename = layout.rename_button(slot);
        draw_panel(screen_, rename, COLORS.SOFT_BLUE, COLORS.PANEL_BORDER, 14, 2);
        draw_text(font_small_.get(), lang_.get_text("rename_player"), COLORS.BLACK,
                  rename.centerx(), rename.centery(), Anchor::center);
        // The focus counts players over the whole list, not slots, so it is compared with i. A
        // focus of count or more is on a button below and outlines no row.
        if (view.focus == i)
            draw_rect_focus(screen_, view.rename_focus ? rename : row, COLORS.ACCENT);
    }
    // More players above or below: a quiet mark at the list's edge.
    if (view.first_row > 0) {
        draw_text(font_small_.get(), std::string(MORE_PLAYERS_ABOVE), COLORS.DARK_GRAY,
                  layout.list.right() + 30, layout.list.y + 20, Anchor::center);
    }
    if (last < count) {
        draw_text(font_small_.get(), std::string(MORE_PLAYERS_BELOW), COLORS.DARK_GRAY,
                  layout.list.right() + 30, layout.list.bottom() - 30, Anchor::center);
    }
    // The numbers after the last player follow the buttons from left to right.
    // WhoPlays::_pick_focused reads the same numbers, so a change of order has to be made in both.
    _draw_button(layout.add_button, lang_.get_text("add_player"), view.focus == count);
    _draw_button(layout.anonymous_button, lang_.get_text("no_name"), view.focus == count + 1);
    _draw_button(layout.back_button, lang_.get_text("back"), view.focus == count + 2);
    draw_text(font_small_.get(), lang_.get_text("players_hint"), COLORS.DARK_GRAY, width_ / 2,
              height_ - GUIDE_FOOTER_FROM_BOTTOM, Anchor::center);
}

// ---------------------------------------------------------------------------
// [SECTION] NAME FIELD
// ---------------------------------------------------------------------------

const NameEntryLayout& UIRenderer::name_entry_layout() {
    // Kept after the first call like the players' layout, with the same need to be emptied when
    // the size or the font changes.
    if (name_entry_layout_) return *name_entry_layout_;
    NameEntryLayout& layout = name_entry_layout_.emplace();
    const int w = std::min(PLAYERS_LIST_WIDTH, width_ - 160);
    const int field_h = line_step(font_medium_.get(), medium_size_) + 32;
    layout.prompt_y = 190;
    layout.field = Rect{width_ / 2 - w / 2, 240, w, field_h};
    // The middle of the problem's line, as draw_text centres it there. With a line step of 40 the
    // field is 72 high and ends at 312, the problem sits at 356 and the buttons start at 408. The
    // line's room is kept even when there is no problem, so the buttons stay in place.
    layout.problem_y = layout.field.bottom() + 24 + line_step(font_medium_.get(), medium_size_) / 2;
    const int buttons_y = layout.problem_y + line_step(font_medium_.get(), medium_size_) / 2 + 32;
    // Both buttons and the 24 between them stay within the field's width: 900 gives the full 320
    // each, 500 gives 238.
    const int button_w = std::min(320, (w - 24) / 2);
    layout.ok_button = Rect{width_ / 2 - 12 - button_w, buttons_y, button_w, BIG_BUTTON_HEIGHT};
    layout.cancel_button = Rect{width_ / 2 + 12, buttons_y, button_w, BIG_BUTTON_HEIGHT};
    return layout;
}

void UIRenderer::draw_name_entry(const NameEntryView& view) {
    flush_clear();
    const NameEntryLayout layout = name_entry_layout();
    draw_text(font_large_.get(), lang_.get_text(view.renaming ? "rename_player" : "add_player"),
              COLORS.BLACK, width_ / 2, GUIDE_TITLE_Y, Anchor::center);
    draw_text(font_medium_.get(), lang_.get_text("type_name"), COLORS.DARK_GRAY, width_ / 2,
              layout.prompt_y, Anchor::center);
    draw_panel(screen_, layout.field, COLORS.WHITE, COLORS.HEADER, 14, 3);
    // What is written, then the syllable being composed, underlined, then the caret.
    int x = layout.field.x + 24;
    const int cy = layout.field.centery();
    const SDL_Rect written =
        draw_text(font_medium_.get(), view.text, COLORS.BLACK, x, cy, Anchor::center_left);
    // draw_text gives back the rectangle it drew, and its width is where the next piece starts;
    // the three pieces must therefore be drawn in this order.
    x += written.w;
    if (!view.composing.empty()) {
        const SDL_Rect composing =
            draw_text(font_medium_.get(), view.composing, COLORS.BLACK, x, cy, Anchor::center_left);
        const SDL_Rect underline{composing.x, composing.y + composing.h - 6, composing.w, 3};
        SDL_FillRect(
            screen_, &underline,
            SDL_MapRGB(screen_->format, COLORS.HEADER.r, COLORS.HEADER.g, COLORS.HEADER.b));
        x += composing.w;
    }
    const int caret_h = text_height(font_medium_.get(), medium_size_) - 12;
    // A long name would push the caret out of the field, so it stops 8 before the right edge.
    const SDL_Rect caret{std::min(x + 2, layout.field.right() - 8), cy - caret_h / 2, 3, caret_h};
    SDL_FillRect(screen_, &caret,
                 SDL_MapRGB(screen_->format, COLORS.BLACK.r, COLORS.BLACK.g, COLORS.BLACK.b));
    if (!view.problem.empty()) {
        draw_text(font_medium_.get(), view.problem, COLORS.ERROR_TEXT, width_ / 2, layout.problem_y,
                  Anchor::center);
    }
    // Focus 0 is the accepting button and 1 the cancelling one, the values WhoPlays keeps in
    // entry_focus.
    _draw_button(layout.ok_button, lang_.get_text("ok"), view.focus == 0);
    _draw_button(layout.cancel_button, lang_.get_text("cancel"), view.focus == 1);
    draw_text(font_small_.get(), lang_.get_text("name_hint"), COLORS.DARK_GRAY, width_ / 2,
              height_ - GUIDE_FOOTER_FROM_BOTTOM, Anchor::center);
}

}  // namespace tirrow
