#include "ui.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform_utils.hpp"
#include "surface_pixels.hpp"

namespace tirrow {

namespace {

std::uint32_t packed(Color c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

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
    SurfacePtr image(TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255}));
    if (!image) return nullptr;
    SDL_SetSurfaceBlendMode(image.get(), SDL_BLENDMODE_BLEND);
    // A text image is mostly transparent: encoded as runs, it is blitted faster.
    SDL_SetSurfaceRLE(image.get(), 1);
    const std::size_t bytes = encoded_bytes(image.get());
    while (!text_cache_.empty() && text_cache_bytes_ + bytes > TEXT_CACHE_BYTES) {
        auto oldest = std::min_element(text_cache_.begin(), text_cache_.end(), [](const auto& a, const auto& b) {
            return a.second.last_use < b.second.last_use;
        });
        text_cache_bytes_ -= oldest->second.bytes;
        text_cache_.erase(oldest);
    }
    SDL_Surface* result = image.get();
    text_cache_bytes_ += bytes;
    text_cache_.emplace(std::move(key), KeptText{std::move(image), bytes, ++text_uses_});
    return result;
}

std::size_t UIRenderer::text_cache_bytes() const { return text_cache_bytes_; }

SDL_Rect UIRenderer::draw_text(TTF_Font* font, const std::string& text, Color color, int x, int y,
                               Anchor anchor) {
    SDL_Surface* image = text_image(font, text, color);
    if (!image) return SDL_Rect{x, y, 0, 0};
    SDL_Rect box{x, y, image->w, image->h};
    if (anchor == Anchor::center) {
        box.x = x - image->w / 2;
        box.y = y - image->h / 2;
    } else if (anchor == Anchor::top_right) {
        box.x = x - image->w;
    }
    SDL_Rect target = box;  // SDL_BlitSurface clips the rectangle it is given
    SDL_BlitSurface(image, nullptr, screen, &target);
    return box;
}

// ---------------------------------------------------------------------------
// Screens
// ---------------------------------------------------------------------------

void UIRenderer::draw_menu() {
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

void UIRenderer::draw_top_bar(const Lines& left_lines, const std::optional<std::string>& center_line,
                              const std::optional<Lines>& right_lines) {
    draw_panel(screen, Rect{20, 16, width_ - 40, 96}, COLORS.WHITE, COLORS.PANEL_BORDER, 18, 2);
    int y = 30;
    for (const std::string& line : left_lines) {
        draw_text(font_small.get(), line, COLORS.BLACK, 40, y, Anchor::top_left);
        y += 30;
    }
    if (center_line && !center_line->empty()) {
        draw_text(font_medium.get(), *center_line, COLORS.HEADER, width_ / 2, 54, Anchor::center);
    }
    if (right_lines) {
        y = 30;
        for (const std::string& line : *right_lines) {
            draw_text(font_small.get(), line, COLORS.BLACK, width_ - 40, y, Anchor::top_right);
            y += 30;
        }
    }
}

void UIRenderer::draw_feedback(const std::string& text, Color color) {
    SDL_Surface* image = text_image(font_medium.get(), text, color);
    const int w = image ? image->w : 0;
    const int h = image ? image->h : 0;
    const Rect box{width_ / 2 - w / 2, height_ - 52 - h / 2, w, h};
    draw_panel(screen, box.inflate(36, 20), COLORS.WHITE, color, 14, 3);
    if (image) {
        SDL_Rect target{box.x, box.y, w, h};
        SDL_BlitSurface(image, nullptr, screen, &target);
    }
}

void UIRenderer::draw_level_complete(const Lines& summary_lines, bool is_last_level) {
    blend_white_layer(screen, 215);
    const int cx = width_ / 2;
    const int cy = height_ / 2;
    draw_text(font_large.get(), lang.get_text("complete"), COLORS.SUCCESS, cx, cy - 80, Anchor::center);
    int y = cy - 20;
    for (const std::string& line : summary_lines) {
        draw_text(font_medium.get(), line, COLORS.BLACK, cx, y, Anchor::center);
        y += 42;
    }
    draw_text(font_small.get(), lang.get_text(is_last_level ? "press_space" : "next_level"),
              COLORS.DARK_GRAY, cx, cy + 110, Anchor::center);
}

void UIRenderer::draw_game_complete(const Lines& summary_lines) {
    blend_white_layer(screen, 225);
    const int cx = width_ / 2;
    const int cy = height_ / 2;
    draw_text(font_large.get(), lang.get_text("all_complete"), COLORS.SUCCESS, cx, cy - 70,
              Anchor::center);
    int y = cy - 10;
    for (const std::string& line : summary_lines) {
        draw_text(font_medium.get(), line, COLORS.BLACK, cx, y, Anchor::center);
        y += 42;
    }
    draw_text(font_small.get(), lang.get_text("menu"), COLORS.DARK_GRAY, cx, cy + 115, Anchor::center);
}

void UIRenderer::draw_license(int scroll_offset) {
    draw_text(font_large.get(), lang.get_text("license_title"), COLORS.BLACK, width_ / 2, 54,
              Anchor::center);
    static const Lines guide_lines = split_lines(LICENSE_TEXT);
    // 64-bit: the offset grows without limit as the wheel turns toward the player.
    long long y = 110 - static_cast<long long>(scroll_offset) * 24;
    for (const std::string& line : guide_lines) {
        if (y >= 80 && y <= height_ - 60) {
            draw_text(font_small.get(), line.empty() ? std::string(" ") : line, COLORS.BLACK, 42,
                      static_cast<int>(y), Anchor::top_left);
        }
        y += 24;
    }
    draw_text(font_small.get(), lang.get_text("press_esc"), COLORS.DARK_GRAY, width_ / 2, height_ - 26,
              Anchor::center);
}

void UIRenderer::draw_prompt(const Rect& panel, const std::string& text) {
    // One line, never wrapped, centred on the panel.
    draw_text(font_medium.get(), text, COLORS.BLACK, panel.centerx(), panel.centery(), Anchor::center);
}

// ---------------------------------------------------------------------------
// White layer
// ---------------------------------------------------------------------------

void blend_white_layer(SDL_Surface* surface, int alpha) {
    if (!surface || surface->format->BytesPerPixel != 4 || surface->w <= 0) return;
    alpha = std::max(0, std::min(255, alpha));
    // out = (255 * a + c * (255 - a)) / 255 per channel, as a table over c.
    std::uint8_t table[256];
    for (int c = 0; c < 256; ++c) table[c] = static_cast<std::uint8_t>((255 * alpha + c * (255 - alpha) + 127) / 255);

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
    const auto width = static_cast<std::size_t>(surface->w);
    std::vector<std::uint32_t> flat;  // a row of one colour, to compare rows with
    for (int row = 0; row < surface->h; ++row) {
        std::uint32_t* pixel = pixel_row(surface, row);
        // A row of one colour (behind the complete screens, every row) is
        // found with memcmp and filled with SDL's fill, both far faster than
        // a pixel at a time.
        if (flat.empty() || flat[0] != pixel[0]) flat.assign(width, pixel[0]);
        if (std::memcmp(pixel, flat.data(), width * sizeof(std::uint32_t)) == 0) {
            SDL_Rect line{0, row, surface->w, 1};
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
