#include "ui.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform_utils.hpp"
#include "surface_pixels.hpp"

namespace tirrow {

namespace {

std::uint32_t packed(Color c) {
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// About what a text image takes once encoded as runs: its pixels that are
// not fully transparent, and a header for each row. The glyphs cover a small
// share of a text's box, so this is a fraction of its plain size.
std::size_t encoded_bytes(SDL_Surface* image) {
    SurfaceAccess access(image);
    std::size_t visible = 0;
    if (access.ok() && image->format->BytesPerPixel == 4) {
        const std::uint32_t alpha_mask = image->format->Amask;
        for (int y = 0; y < image->h; ++y) {
            const std::uint32_t* row = pixel_row(image, y);
            for (int x = 0; x < image->w; ++x) visible += (row[x] & alpha_mask) != 0;
        }
    } else {
        visible = static_cast<std::size_t>(image->w) * static_cast<std::size_t>(image->h);
    }
    return visible * 4 + static_cast<std::size_t>(image->h) * 8;
}

Lines split_lines(std::string_view text) {
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

UIRenderer::UIRenderer(SDL_Surface* target, const LanguageManager& language_manager,
                       const Settings& settings)
    : screen(target),
      lang(language_manager),
      font_large(load_ui_font(settings.FONT_SIZE_LARGE)),
      font_medium(load_ui_font(settings.FONT_SIZE_MEDIUM)),
      font_small(load_ui_font(settings.FONT_SIZE_SMALL)),
      width_(settings.SCREEN_WIDTH),
      height_(settings.SCREEN_HEIGHT) {}

SDL_Surface* UIRenderer::text_image(TTF_Font* font, const std::string& text, Color color) {
    if (!font || text.empty()) return nullptr;
    auto key = std::make_tuple(font, text, packed(color));
    if (auto found = text_cache_.find(key); found != text_cache_.end()) {
        found->second.last_use = ++text_uses_;
        return found->second.image.get();
    }
    SurfacePtr image(
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255}));
    if (!image) return nullptr;
    SDL_SetSurfaceBlendMode(image.get(), SDL_BLENDMODE_BLEND);
    // A text image is mostly transparent: encoded as runs, it is blitted faster.
    SDL_SetSurfaceRLE(image.get(), 1);
    const std::size_t bytes = encoded_bytes(image.get());
    while (!text_cache_.empty() && text_cache_bytes_ + bytes > TEXT_CACHE_BYTES) {
        auto oldest = std::min_element(
            text_cache_.begin(), text_cache_.end(),
            [](const auto& a, const auto& b) { return a.second.last_use < b.second.last_use; });
        text_cache_bytes_ -= oldest->second.bytes;
        text_cache_.erase(oldest);
    }
    SDL_Surface* result = image.get();
    text_cache_bytes_ += bytes;
    text_cache_.emplace(std::move(key), KeptText{std::move(image), bytes, ++text_uses_});
    return result;
}

std::size_t UIRenderer::text_cache_bytes() const { return text_cache_bytes_; }

namespace {

// Where an image of w x h goes when the anchor point is (x, y).
SDL_Rect anchored_box(int w, int h, int x, int y, UIRenderer::Anchor anchor) {
    SDL_Rect box{x, y, w, h};
    if (anchor == UIRenderer::Anchor::center) {
        box.x = x - w / 2;
        box.y = y - h / 2;
    } else if (anchor == UIRenderer::Anchor::top_right) {
        box.x = x - w;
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
    SDL_BlitSurface(image, nullptr, screen, &target);
    return box;
}

Rect UIRenderer::text_box(TTF_Font* font, const std::string& text, Color color, int x, int y,
                          Anchor anchor) {
    SDL_Surface* image = text_image(font, text, color);
    if (!image) return Rect{x, y, 0, 0};
    const SDL_Rect box = anchored_box(image->w, image->h, x, y, anchor);
    return Rect{box.x, box.y, box.w, box.h};
}

// ---------------------------------------------------------------------------
// Screens
// ---------------------------------------------------------------------------

void UIRenderer::draw_menu() {
    flush_clear();
    const int cx = width_ / 2;
    draw_text(font_large.get(), lang.get_title(), COLORS.BLACK, cx, 120, Anchor::center);
    draw_text(font_medium.get(), lang.get_subtitle(), COLORS.DARK_GRAY, cx, 190, Anchor::center);
    draw_text(font_medium.get(), lang.get_text("press_space"), COLORS.BLACK, cx, height_ - 170,
              Anchor::center);
    draw_text(font_small.get(), lang.get_text("controls"), COLORS.DARK_GRAY, cx, height_ - 120,
              Anchor::center);
    draw_text(font_small.get(), lang.get_text("press_i"), COLORS.DARK_GRAY, cx, height_ - 85,
              Anchor::center);
}

namespace {

Rect top_bar_panel(int width) { return Rect{20, 16, width - 40, 96}; }
constexpr int TOP_BAR_FIRST_LINE_Y = 30;
constexpr int TOP_BAR_LINE_STEP = 30;
constexpr int TOP_BAR_CENTER_Y = 54;
constexpr int TOP_BAR_TEXT_INSET = 40;

}  // namespace

void UIRenderer::draw_top_bar(const Lines& left_lines,
                              const std::optional<std::string>& center_line,
                              const std::optional<Lines>& right_lines) {
    flush_clear();
    draw_panel(screen, top_bar_panel(width_), COLORS.WHITE, COLORS.PANEL_BORDER, 18, 2);
    int y = TOP_BAR_FIRST_LINE_Y;
    for (const std::string& line : left_lines) {
        draw_text(font_small.get(), line, COLORS.BLACK, TOP_BAR_TEXT_INSET, y, Anchor::top_left);
        y += TOP_BAR_LINE_STEP;
    }
    if (center_line && !center_line->empty()) {
        draw_text(font_medium.get(), *center_line, COLORS.HEADER, width_ / 2, TOP_BAR_CENTER_Y,
                  Anchor::center);
    }
    if (right_lines) {
        y = TOP_BAR_FIRST_LINE_Y;
        for (const std::string& line : *right_lines) {
            draw_text(font_small.get(), line, COLORS.BLACK, width_ - TOP_BAR_TEXT_INSET, y,
                      Anchor::top_right);
            y += TOP_BAR_LINE_STEP;
        }
    }
}

Rect UIRenderer::top_bar_box(const Lines& left_lines, const std::optional<std::string>& center_line,
                             const std::optional<Lines>& right_lines) {
    Rect box = top_bar_panel(width_);
    int y = TOP_BAR_FIRST_LINE_Y;
    for (const std::string& line : left_lines) {
        box = box.union_with(text_box(font_small.get(), line, COLORS.BLACK, TOP_BAR_TEXT_INSET, y,
                                      Anchor::top_left));
        y += TOP_BAR_LINE_STEP;
    }
    if (center_line && !center_line->empty()) {
        box = box.union_with(text_box(font_medium.get(), *center_line, COLORS.HEADER, width_ / 2,
                                      TOP_BAR_CENTER_Y, Anchor::center));
    }
    if (right_lines) {
        y = TOP_BAR_FIRST_LINE_Y;
        for (const std::string& line : *right_lines) {
            box = box.union_with(text_box(font_small.get(), line, COLORS.BLACK,
                                          width_ - TOP_BAR_TEXT_INSET, y, Anchor::top_right));
            y += TOP_BAR_LINE_STEP;
        }
    }
    return box;
}

void UIRenderer::draw_feedback(const std::string& text, Color color) {
    flush_clear();
    const Rect panel = feedback_box(text, color);
    draw_panel(screen, panel, COLORS.WHITE, color, 14, 3);
    if (SDL_Surface* image = text_image(font_medium.get(), text, color)) {
        SDL_Rect target{panel.x + 18, panel.y + 10, image->w, image->h};
        SDL_BlitSurface(image, nullptr, screen, &target);
    }
}

Rect UIRenderer::feedback_box(const std::string& text, Color color) {
    SDL_Surface* image = text_image(font_medium.get(), text, color);
    const int w = image ? image->w : 0;
    const int h = image ? image->h : 0;
    return Rect{width_ / 2 - w / 2, height_ - 52 - h / 2, w, h}.inflate(36, 20);
}

void UIRenderer::clear(Color color) { pending_clear_ = color; }

void UIRenderer::flush_clear() {
    if (const std::optional<Color> color = std::exchange(pending_clear_, std::nullopt)) {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, color->r, color->g, color->b));
    }
}

void UIRenderer::cover_with_white(int alpha) {
    if (const std::optional<Color> beneath = std::exchange(pending_clear_, std::nullopt)) {
        // One colour beneath: one colour above, filled once, without reading the screen back.
        const Color c = under_white_layer(*beneath, alpha);
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, c.r, c.g, c.b));
        return;
    }
    blend_white_layer(screen, alpha);
}

void UIRenderer::draw_level_complete(const Lines& summary_lines, bool is_last_level) {
    cover_with_white(215);
    const int cx = width_ / 2;
    const int cy = height_ / 2;
    draw_text(font_large.get(), lang.get_text("complete"), COLORS.SUCCESS, cx, cy - 80,
              Anchor::center);
    int y = cy - 20;
    for (const std::string& line : summary_lines) {
        draw_text(font_medium.get(), line, COLORS.BLACK, cx, y, Anchor::center);
        y += 42;
    }
    draw_text(font_small.get(), lang.get_text(is_last_level ? "press_space" : "next_level"),
              COLORS.DARK_GRAY, cx, cy + 110, Anchor::center);
}

void UIRenderer::draw_game_complete(const Lines& summary_lines) {
    cover_with_white(225);
    const int cx = width_ / 2;
    const int cy = height_ / 2;
    draw_text(font_large.get(), lang.get_text("all_complete"), COLORS.SUCCESS, cx, cy - 70,
              Anchor::center);
    int y = cy - 10;
    for (const std::string& line : summary_lines) {
        draw_text(font_medium.get(), line, COLORS.BLACK, cx, y, Anchor::center);
        y += 42;
    }
    draw_text(font_small.get(), lang.get_text("menu"), COLORS.DARK_GRAY, cx, cy + 115,
              Anchor::center);
}

namespace {

const Lines& guide_lines() {
    static const Lines lines = [] {
        Lines shown;
        // An empty line is drawn as a space, so that it has a height like the others.
        for (std::string& line : split_lines(LICENSE_TEXT))
            shown.push_back(line.empty() ? std::string(" ") : line);
        return shown;
    }();
    return lines;
}

}  // namespace

void UIRenderer::draw_license(int scroll_offset) {
    flush_clear();
    draw_text(font_large.get(), lang.get_text("license_title"), COLORS.BLACK, width_ / 2, 54,
              Anchor::center);
    // 64-bit: the offset grows without limit as the wheel turns toward the player.
    long long y = GUIDE_FIRST_LINE_Y - static_cast<long long>(scroll_offset) * GUIDE_LINE_STEP;
    for (const std::string& line : guide_lines()) {
        if (y >= GUIDE_LINES_TOP && y <= height_ - GUIDE_LINES_BOTTOM_MARGIN) {
            draw_text(font_small.get(), line, COLORS.BLACK, 42, static_cast<int>(y),
                      Anchor::top_left);
        }
        y += GUIDE_LINE_STEP;
    }
    draw_text(font_small.get(), lang.get_text("press_esc"), COLORS.DARK_GRAY, width_ / 2,
              height_ - 26, Anchor::center);
}

GuideRows UIRenderer::guide_rows() {
    if (!guide_rows_) {
        GuideRows rows;
        rows.lines_top = GUIDE_LINES_TOP;
        rows.lines_last = height_ - GUIDE_LINES_BOTTOM_MARGIN;
        for (const std::string& line : guide_lines()) {
            int w = 0;
            int h = 0;
            if (font_small && TTF_SizeUTF8(font_small.get(), line.c_str(), &w, &h) == 0) {
                rows.line_height = std::max(rows.line_height, h);
            }
        }
        rows.title_bottom = text_box(font_large.get(), lang.get_text("license_title"), COLORS.BLACK,
                                     width_ / 2, 54, Anchor::center)
                                .bottom();
        rows.footer_top = text_box(font_small.get(), lang.get_text("press_esc"), COLORS.DARK_GRAY,
                                   width_ / 2, height_ - 26, Anchor::center)
                              .y;
        guide_rows_ = rows;
    }
    return *guide_rows_;
}

void UIRenderer::draw_prompt(const Rect& panel, const std::string& text) {
    flush_clear();
    // One line, never wrapped, centred on the panel.
    draw_text(font_medium.get(), text, COLORS.BLACK, panel.centerx(), panel.centery(),
              Anchor::center);
}

// ---------------------------------------------------------------------------
// White layer
// ---------------------------------------------------------------------------

namespace {

std::uint8_t under_white(int channel, int alpha) {
    return static_cast<std::uint8_t>((255 * alpha + channel * (255 - alpha) + 127) / 255);
}

}  // namespace

Color under_white_layer(Color color, int alpha) {
    alpha = std::max(0, std::min(255, alpha));
    return Color{under_white(color.r, alpha), under_white(color.g, alpha),
                 under_white(color.b, alpha)};
}

void blend_white_layer(SDL_Surface* surface, int alpha) {
    if (!surface || surface->format->BytesPerPixel != 4 || surface->w <= 0) return;
    alpha = std::max(0, std::min(255, alpha));
    // out = (255 * a + c * (255 - a)) / 255 per channel, as a table over c.
    std::uint8_t table[256];
    for (int c = 0; c < 256; ++c) table[c] = under_white(c, alpha);

    const SDL_PixelFormat* f = surface->format;
    const std::uint32_t colour_mask = f->Rmask | f->Gmask | f->Bmask;
    SurfaceAccess access(surface);
    if (!access.ok()) return;
    auto blend = [&](std::uint32_t in) {
        const std::uint32_t r = table[(in & f->Rmask) >> f->Rshift];
        const std::uint32_t g = table[(in & f->Gmask) >> f->Gshift];
        const std::uint32_t b = table[(in & f->Bmask) >> f->Bshift];
        return (in & ~colour_mask) | (r << f->Rshift) | (g << f->Gshift) | (b << f->Bshift);
    };
    // Only the clip rectangle, like SDL's own drawing.
    const SDL_Rect& clip = surface->clip_rect;
    if (clip.w <= 0 || clip.h <= 0) return;
    const auto width = static_cast<std::size_t>(clip.w);
    std::vector<std::uint32_t> flat;  // a row of one colour, to compare rows with
    for (int row = clip.y; row < clip.y + clip.h; ++row) {
        std::uint32_t* pixel = pixel_row(surface, row) + clip.x;
        // A row of one colour (behind the complete screens, every row) is
        // found with memcmp and filled with SDL's fill, both far faster than
        // a pixel at a time.
        if (flat.empty() || flat[0] != pixel[0]) flat.assign(width, pixel[0]);
        if (std::memcmp(pixel, flat.data(), width * sizeof(std::uint32_t)) == 0) {
            SDL_Rect line{clip.x, row, clip.w, 1};
            SDL_FillRect(surface, &line, blend(pixel[0]));
            continue;
        }
        // Otherwise mostly long runs of one colour: blend each run once.
        std::uint32_t last_in = ~pixel[0];
        std::uint32_t last_out = 0;
        for (std::size_t col = 0; col < width; ++col) {
            const std::uint32_t in = pixel[col];
            if (in != last_in) {
                last_in = in;
                last_out = blend(in);
            }
            pixel[col] = last_out;
        }
    }
}

}  // namespace tirrow
