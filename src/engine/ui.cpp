// ui: the screens around the board drawn into the logical screen, and their
// layouts. The guide is in ui_guide.cpp, the players' screen and the name
// field in ui_players.cpp, the title screen's week in ui_week.cpp, the text
// images kept in text_images.cpp.
//
// [SECTION] TEXTS
// [SECTION] SCREENS
// [SECTION] TITLE SCREEN
#include "ui.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "keyboard_nav.hpp"
#include "platform_utils.hpp"
#include "surface_pixels.hpp"
#include "ui_parts.hpp"
#include "white_layer.hpp"

namespace tirrow {

using namespace ui_parts;

// ---------------------------------------------------------------------------
// [SECTION] TEXTS
// ---------------------------------------------------------------------------

UIRenderer::UIRenderer(SDL_Surface* target, const LanguageManager& language_manager,
                       const Settings& settings)
    : screen_(target),
      lang_(language_manager),
      font_large_(load_ui_font(settings.FONT_SIZE_LARGE)),
      font_medium_(load_ui_font(settings.FONT_SIZE_MEDIUM)),
      font_small_(load_ui_font(settings.FONT_SIZE_SMALL)),
      width_(settings.SCREEN_WIDTH),
      height_(settings.SCREEN_HEIGHT),
      large_size_(settings.FONT_SIZE_LARGE),
      medium_size_(settings.FONT_SIZE_MEDIUM),
      small_size_(settings.FONT_SIZE_SMALL),
      texts_(target) {}

SDL_Surface* UIRenderer::text_image(TTF_Font* font, const std::string& text, Color color) {
    const TextImages::Kept* kept = texts_.get(font, text, color, std::nullopt);
    return kept ? kept->image.get() : nullptr;
}

SDL_Surface* UIRenderer::laid_text_image(TTF_Font* font, const std::string& text, Color color,
                                         Color ground) {
    const TextImages::Kept* kept = texts_.get(font, text, color, ground);
    return kept ? kept->image.get() : nullptr;
}

namespace {

// Where an image of w x h goes when the anchor point is (x, y).
SDL_Rect anchored_box(int w, int h, int x, int y, UIRenderer::Anchor anchor) {
    SDL_Rect box{x, y, w, h};
    if (anchor == UIRenderer::Anchor::center) {
        box.x = x - w / 2;
        box.y = y - h / 2;
    } else if (anchor == UIRenderer::Anchor::top_right) {
        box.x = x - w;
    } else if (anchor == UIRenderer::Anchor::center_left) {
        box.y = y - h / 2;
    }
    return box;
}

}  // namespace

SDL_Rect UIRenderer::draw_text(TTF_Font* font, const std::string& text, Color color, int x, int y,
                               Anchor anchor) {
    flush_clear();
    SDL_Surface* image = text_image(font, text, color);
    if (!image) return SDL_Rect{x, y, 0, 0};
    const SDL_Rect box = anchored_box(image->w, image->h, x, y, anchor);
    SDL_Rect target = box;  // SDL_BlitSurface clips the rectangle it is given
    SDL_BlitSurface(image, nullptr, screen_, &target);
    return box;
}

void UIRenderer::_draw_text_on(Ground& ground, TTF_Font* font, const std::string& text, Color color,
                               int x, int y, Anchor anchor) {
    flush_clear();
    if (const TextImages::Kept* laid =
            ground.color ? texts_.get(font, text, color, ground.color) : nullptr) {
        const SDL_Rect box = anchored_box(laid->image->w, laid->image->h, x, y, anchor);
        const Rect ink{box.x + laid->ink.x, box.y + laid->ink.y, laid->ink.width, laid->ink.height};
        if (std::none_of(ground.drawn.begin(), ground.drawn.end(),
                         [&](const Rect& r) { return r.intersects(ink); })) {
            SDL_Rect target = box;
            SDL_BlitSurface(laid->image.get(), nullptr, screen_, &target);
            ground.drawn.push_back(ink);
            return;
        }
    }
    const SDL_Rect box = draw_text(font, text, color, x, y, anchor);
    ground.drawn.push_back(Rect{box.x, box.y, box.w, box.h});
}

Rect UIRenderer::text_box(TTF_Font* font, const std::string& text, Color color, int x, int y,
                          Anchor anchor) {
    SDL_Surface* image = text_image(font, text, color);
    if (!image) return Rect{x, y, 0, 0};
    const SDL_Rect box = anchored_box(image->w, image->h, x, y, anchor);
    return Rect{box.x, box.y, box.w, box.h};
}

// ---------------------------------------------------------------------------
// [SECTION] SCREENS
// ---------------------------------------------------------------------------

namespace {

constexpr int TOP_BAR_TOP = 16;
// The title screen's "<이름> 님" line and the button under it.
constexpr int MENU_PLAYER_Y = 275;
constexpr int MENU_BUTTON_MARGIN = 24;
constexpr int MENU_BUTTON_WIDTH = 300;
// Between the name line, the week's stamps and the line that counts them.
constexpr int MENU_WEEK_GAP = 12;
// Between the last summary line and the key hint of the complete screens.
constexpr int COMPLETE_FOOTER_GAP = 12;
constexpr int TOP_BAR_SIDE_MARGIN = 20;
constexpr int TOP_BAR_MIN_HEIGHT = 96;
// The lines' boxes keep clear of the panel's outline (their glyphs sit well
// inside the boxes).
constexpr int TOP_BAR_PADDING = 2;
constexpr int TOP_BAR_TEXT_INSET = 40;
// The game's top bar has two lines a side; the panel always holds that many,
// so the board below it stays where it is from one question to the next.
constexpr int TOP_BAR_LINES = 2;
// Below the top bar, before the board; the board starts no higher than BOARD_TOP.
constexpr int TOP_BAR_GAP = 6;
constexpr int BOARD_TOP = 126;

}  // namespace

TopBarLayout UIRenderer::top_bar_layout(const Lines& left_lines,
                                        const std::optional<std::string>& center_line,
                                        const std::optional<Lines>& right_lines) {
    const int step = line_step(font_small_.get(), small_size_);
    const std::size_t count =
        std::max({left_lines.size(), right_lines ? right_lines->size() : std::size_t{0},
                  static_cast<std::size_t>(TOP_BAR_LINES)});
    const int lines_height = static_cast<int>(count) * step;
    TopBarLayout layout;
    layout.panel = Rect{TOP_BAR_SIDE_MARGIN, TOP_BAR_TOP, width_ - 2 * TOP_BAR_SIDE_MARGIN,
                        std::max(TOP_BAR_MIN_HEIGHT, lines_height + 2 * TOP_BAR_PADDING)};
    layout.box = layout.panel;
    // The side lines sit in the middle of the panel as a block; the centre line on its middle.
    const int first_y = layout.panel.y + (layout.panel.height - lines_height) / 2;
    int y = first_y;
    for (const std::string& line : left_lines) {
        const Rect box = text_box(font_small_.get(), line, COLORS.BLACK, TOP_BAR_TEXT_INSET, y,
                                  Anchor::top_left);
        layout.left.push_back(box);
        layout.box = layout.box.union_with(box);
        y += step;
    }
    if (center_line && !center_line->empty()) {
        layout.center = text_box(font_medium_.get(), *center_line, COLORS.HEADER, width_ / 2,
                                 layout.panel.centery(), Anchor::center);
        layout.box = layout.box.union_with(*layout.center);
    }
    if (right_lines) {
        y = first_y;
        for (const std::string& line : *right_lines) {
            const Rect box = text_box(font_small_.get(), line, COLORS.BLACK,
                                      width_ - TOP_BAR_TEXT_INSET, y, Anchor::top_right);
            layout.right.push_back(box);
            layout.box = layout.box.union_with(box);
            y += step;
        }
    }
    return layout;
}

void UIRenderer::draw_top_bar(const Lines& left_lines,
                              const std::optional<std::string>& center_line,
                              const std::optional<Lines>& right_lines) {
    flush_clear();
    const TopBarLayout layout = top_bar_layout(left_lines, center_line, right_lines);
    draw_panel(screen_, layout.panel, COLORS.WHITE, COLORS.PANEL_BORDER, 18, 2);
    for (std::size_t i = 0; i < left_lines.size(); ++i) {
        draw_text(font_small_.get(), left_lines[i], COLORS.BLACK, layout.left[i].x,
                  layout.left[i].y, Anchor::top_left);
    }
    if (layout.center) {
        draw_text(font_medium_.get(), *center_line, COLORS.HEADER, layout.center->x,
                  layout.center->y, Anchor::top_left);
    }
    for (std::size_t i = 0; i < layout.right.size(); ++i) {
        draw_text(font_small_.get(), (*right_lines)[i], COLORS.BLACK, layout.right[i].x,
                  layout.right[i].y, Anchor::top_left);
    }
}

Rect UIRenderer::top_bar_box(const Lines& left_lines, const std::optional<std::string>& center_line,
                             const std::optional<Lines>& right_lines) {
    return top_bar_layout(left_lines, center_line, right_lines).box;
}

int UIRenderer::board_top() {
    return std::max(BOARD_TOP,
                    top_bar_layout({}, std::nullopt, std::nullopt).panel.bottom() + TOP_BAR_GAP);
}

namespace {

// The toast: its text centred this far above the foot of the screen, its
// panel this far around the text.
constexpr int TOAST_FROM_BOTTOM = 52;
constexpr int TOAST_PADDING_X = 18;
constexpr int TOAST_PADDING_Y = 10;

}  // namespace

void UIRenderer::draw_feedback(const std::string& text, Color color) {
    flush_clear();
    const Rect panel = feedback_box(text, color);
    draw_panel(screen_, panel, COLORS.WHITE, color, 14, 3);
    if (SDL_Surface* image = text_image(font_medium_.get(), text, color)) {
        SDL_Rect target{panel.x + TOAST_PADDING_X, panel.y + TOAST_PADDING_Y, image->w, image->h};
        SDL_BlitSurface(image, nullptr, screen_, &target);
    }
}

Rect UIRenderer::feedback_box(const std::string& text, Color color) {
    SDL_Surface* image = text_image(font_medium_.get(), text, color);
    const int w = image ? image->w : 0;
    const int h = image ? image->h : 0;
    return Rect{width_ / 2 - w / 2, height_ - TOAST_FROM_BOTTOM - h / 2, w, h}.inflate(
        2 * TOAST_PADDING_X, 2 * TOAST_PADDING_Y);
}

void UIRenderer::clear(Color color) { pending_clear_ = color; }

void UIRenderer::flush_clear() {
    if (const std::optional<Color> color = std::exchange(pending_clear_, std::nullopt)) {
        SDL_FillRect(screen_, nullptr, SDL_MapRGB(screen_->format, color->r, color->g, color->b));
    }
}

void UIRenderer::cover_with_white(int alpha) {
    if (const std::optional<Color> beneath = std::exchange(pending_clear_, std::nullopt)) {
        // One colour beneath: one colour above, filled once, without reading the screen back.
        const Color c = under_white_layer(*beneath, alpha);
        SDL_FillRect(screen_, nullptr, SDL_MapRGB(screen_->format, c.r, c.g, c.b));
        return;
    }
    blend_white_layer(screen_, alpha);
}

CompleteLayout UIRenderer::complete_layout(bool game_complete, std::size_t summary_lines) {
    const int cy = height_ / 2;
    // Where each text sits when there is room; a text moves down only as far
    // as it must to clear the one above.
    const int title_y = cy - (game_complete ? 70 : 80);
    const int summary_y = cy - (game_complete ? 10 : 20);
    const int footer_y = cy + (game_complete ? 115 : 110);
    constexpr int SUMMARY_STEP = 42;

    const int title_h = text_height(font_large_.get(), large_size_);
    const int summary_h = text_height(font_medium_.get(), medium_size_);
    const int footer_h = text_height(font_small_.get(), small_size_);
    CompleteLayout layout;
    layout.title_y = title_y;
    int y = std::max(summary_y, title_y + (title_h + 1) / 2 + summary_h / 2);
    for (std::size_t i = 0; i < summary_lines; ++i) {
        layout.summary_y.push_back(y);
        y += std::max(SUMMARY_STEP, line_step(font_medium_.get(), medium_size_));
    }
    const int above = layout.summary_y.empty() ? title_y + (title_h + 1) / 2
                                               : layout.summary_y.back() + (summary_h + 1) / 2;
    layout.footer_y = std::max(footer_y, above + footer_h / 2 + COMPLETE_FOOTER_GAP);
    return layout;
}

void UIRenderer::draw_level_complete(const Lines& summary_lines, bool is_last_level) {
    cover_with_white(215);
    const int cx = width_ / 2;
    const CompleteLayout layout = complete_layout(false, summary_lines.size());
    draw_text(font_large_.get(), lang_.get_text("complete"), COLORS.SUCCESS, cx, layout.title_y,
              Anchor::center);
    for (std::size_t i = 0; i < summary_lines.size(); ++i) {
        draw_text(font_medium_.get(), summary_lines[i], COLORS.BLACK, cx, layout.summary_y[i],
                  Anchor::center);
    }
    draw_text(font_small_.get(), lang_.get_text(is_last_level ? "press_space" : "next_level"),
              COLORS.DARK_GRAY, cx, layout.footer_y, Anchor::center);
}

void UIRenderer::draw_game_complete(const Lines& summary_lines) {
    cover_with_white(225);
    const int cx = width_ / 2;
    const CompleteLayout layout = complete_layout(true, summary_lines.size());
    draw_text(font_large_.get(), lang_.get_text("all_complete"), COLORS.SUCCESS, cx, layout.title_y,
              Anchor::center);
    for (std::size_t i = 0; i < summary_lines.size(); ++i) {
        draw_text(font_medium_.get(), summary_lines[i], COLORS.BLACK, cx, layout.summary_y[i],
                  Anchor::center);
    }
    draw_text(font_small_.get(), lang_.get_text("menu"), COLORS.DARK_GRAY, cx, layout.footer_y,
              Anchor::center);
}

// ---------------------------------------------------------------------------
// [SECTION] TITLE SCREEN
// ---------------------------------------------------------------------------

const MenuLayout& UIRenderer::menu_layout() {
    if (menu_layout_) return *menu_layout_;
    MenuLayout& layout = menu_layout_.emplace();
    layout.player_y = MENU_PLAYER_Y;
    // In the top corner, away from the middle of the screen, where a press
    // starts the game.
    layout.players_button = Rect{width_ - MENU_BUTTON_MARGIN - MENU_BUTTON_WIDTH,
                                 MENU_BUTTON_MARGIN, MENU_BUTTON_WIDTH, BIG_BUTTON_HEIGHT};
    // The week hangs under the name line, in the same place with no name, so
    // that choosing someone never moves it.
    const int medium_h = text_height(font_medium_.get(), medium_size_);
    const int small_h = text_height(font_small_.get(), small_size_);
    const int outline = TODAY_OUTLINE_GAP + TODAY_OUTLINE_WIDTH;
    layout.day_names_y = layout.player_y + (medium_h + 1) / 2 + MENU_WEEK_GAP + small_h / 2;
    const int stamps_top = layout.day_names_y + (small_h + 1) / 2 + outline + 2;
    const int row_width = 7 * STAMP_SIZE + 6 * STAMP_GAP;
    const int left = width_ / 2 - row_width / 2;
    for (int k = 0; k < 7; ++k) {
        layout.stamps[static_cast<std::size_t>(k)] =
            Rect{left + k * (STAMP_SIZE + STAMP_GAP), stamps_top, STAMP_SIZE, STAMP_SIZE};
    }
    layout.week_line_y = stamps_top + STAMP_SIZE + outline + MENU_WEEK_GAP + small_h / 2;
    const int names_top = layout.day_names_y - small_h / 2;
    layout.week_box = Rect{left - outline, names_top, row_width + 2 * outline,
                           stamps_top + STAMP_SIZE + outline - names_top};
    return layout;
}

void UIRenderer::draw_menu(const std::optional<std::string>& player, const PracticeWeek& week) {
    // Cleared, the screen is one colour: its texts and its button are laid on
    // it ahead of time, and copied.
    Ground ground{pending_clear_, {}};
    flush_clear();
    const int cx = width_ / 2;
    _draw_text_on(ground, font_large_.get(), lang_.get_title(), COLORS.BLACK, cx, 120,
                  Anchor::center);
    _draw_text_on(ground, font_medium_.get(), lang_.get_subtitle(), COLORS.DARK_GRAY, cx, 190,
                  Anchor::center);
    const MenuLayout layout = menu_layout();
    if (player) {
        _draw_text_on(ground, font_medium_.get(), player_greeting(*player), COLORS.BLACK, cx,
                      layout.player_y, Anchor::center);
    }
    _draw_week_on(ground, week);
    const std::string week_line = practice_week_line(week.days);
    if (!week_line.empty()) {
        _draw_text_on(ground, font_small_.get(), week_line, COLORS.BLACK, cx, layout.week_line_y,
                      Anchor::center);
    }
    _draw_button_on(ground, layout.players_button, lang_.get_text("change_player"));
    _draw_text_on(ground, font_medium_.get(), lang_.get_text("press_space"), COLORS.BLACK, cx,
                  height_ - 170, Anchor::center);
    _draw_text_on(ground, font_small_.get(), lang_.get_text("controls"), COLORS.DARK_GRAY, cx,
                  height_ - 120, Anchor::center);
    _draw_text_on(ground, font_small_.get(),
                  lang_.get_text("press_i") + "    " + lang_.get_text("press_p"), COLORS.DARK_GRAY,
                  cx, height_ - 85, Anchor::center);
}

Rect UIRenderer::_draw_button(const Rect& rect, const std::string& label, bool focused) {
    flush_clear();
    draw_panel(screen_, rect, COLORS.WHITE, COLORS.HEADER, 18, 3);
    const SDL_Rect text = draw_text(font_medium_.get(), label, COLORS.BLACK, rect.centerx(),
                                    rect.centery(), Anchor::center);
    Rect drawn = rect.union_with(Rect{text.x, text.y, text.w, text.h});
    if (focused) {
        draw_rect_focus(screen_, rect, COLORS.ACCENT);
        drawn = drawn.union_with(focus_ring(rect).rect);
    }
    return drawn;
}

void UIRenderer::_draw_button_on(Ground& ground, const Rect& rect, const std::string& label) {
    flush_clear();
    const bool on_ground =
        ground.color && std::none_of(ground.drawn.begin(), ground.drawn.end(),
                                     [&](const Rect& r) { return r.intersects(rect); });
    SDL_Surface* laid = on_ground ? _laid_button(rect, label, *ground.color) : nullptr;
    if (!laid) {
        ground.drawn.push_back(_draw_button(rect, label, false));
        return;
    }
    SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
    SDL_BlitSurface(laid, nullptr, screen_, &target);
    ground.drawn.push_back(rect);
}

SDL_Surface* UIRenderer::_laid_button(const Rect& rect, const std::string& label, Color ground) {
    const Rect size{0, 0, rect.width, rect.height};
    if (laid_button_ && laid_button_->size == size && laid_button_->label == label &&
        laid_button_->ground == ground) {
        return laid_button_->picture.get();
    }
    SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(
        0, size.width, size.height, screen_->format->BitsPerPixel, screen_->format->format));
    if (!picture) return nullptr;
    SDL_FillRect(picture.get(), nullptr, SDL_MapRGB(picture->format, ground.r, ground.g, ground.b));
    // _draw_button draws on `screen`: pointed at the picture for the while.
    // The panel's corners blend with the ground, as they would on the screen.
    SDL_Surface* const on_screen = std::exchange(screen_, picture.get());
    const Rect drawn = _draw_button(size, label, false);
    screen_ = on_screen;
    // A label wider than its button would be cut at the picture's edge.
    if (drawn != size) picture.reset();
    laid_button_ = LaidButton{size, label, ground, std::move(picture)};
    return laid_button_->picture.get();
}

void UIRenderer::draw_prompt(const Rect& panel, const std::string& text) {
    flush_clear();
    // One line, never wrapped, centred on the panel.
    draw_text(font_medium_.get(), text, COLORS.BLACK, panel.centerx(), panel.centery(),
              Anchor::center);
}

}  // namespace tirrow
