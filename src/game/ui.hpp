// ui: the screens around the board, drawn into the logical screen surface.
//
//  [X] ScreenOps: the screen operations (the six screens' and the question's
//      prompt text); the engine and the game call only these, so the web build
//      can put a capturing implementation in their place
//  [X] UIRenderer: the drawing implementation (menu, top bar, toast,
//      level complete, game complete, guide) with its three fonts
//  [X] text images are kept while their text, font and colour stay the same,
//      up to a bound in bytes
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>

#include "constants.hpp"
#include "language.hpp"
#include "sdl_handles.hpp"
#include "senior_helpers.hpp"

namespace tirrow {

using Lines = std::vector<std::string>;

class ScreenOps {
public:
    virtual ~ScreenOps() = default;
    virtual void draw_menu() = 0;
    virtual void draw_top_bar(const Lines& left_lines, const std::optional<std::string>& center_line,
                              const std::optional<Lines>& right_lines) = 0;
    virtual void draw_feedback(const std::string& text, Color color) = 0;
    virtual void draw_level_complete(const Lines& summary_lines, bool is_last_level) = 0;
    virtual void draw_game_complete(const Lines& summary_lines) = 0;
    virtual void draw_license(int scroll_offset) = 0;
    // The question's prompt in its panel: drawn on the desktop, laid out by
    // the host page in the web build.
    virtual void draw_prompt(const Rect& panel, const std::string& text) = 0;
};

// Draws on a surface of the logical screen size; never presents.
class UIRenderer : public ScreenOps {
public:
    UIRenderer(SDL_Surface* screen, const LanguageManager& language_manager, const Settings& settings);

    SDL_Surface* screen;
    const LanguageManager& lang;
    FontPtr font_large;
    FontPtr font_medium;
    FontPtr font_small;

    void draw_menu() override;
    void draw_top_bar(const Lines& left_lines, const std::optional<std::string>& center_line,
                      const std::optional<Lines>& right_lines) override;
    void draw_feedback(const std::string& text, Color color) override;
    void draw_level_complete(const Lines& summary_lines, bool is_last_level) override;
    void draw_game_complete(const Lines& summary_lines) override;
    void draw_license(int scroll_offset) override;
    void draw_prompt(const Rect& panel, const std::string& text) override;

    // The antialiased image of text in font and color (transparent background).
    // Kept for later frames, until later texts push it out (the pointer is good
    // until the next call); nothing when the text is empty or cannot be rendered.
    SDL_Surface* text_image(TTF_Font* font, const std::string& text, Color color);

    // Bytes of the text images kept (each counted as it is kept, encoded as
    // runs), and how many may be kept; the least recently used go first. The
    // texts of any one screen fit, the guide's sixteen lines included, so a
    // screen drawn again renders no text again.
    std::size_t text_cache_bytes() const;
    static constexpr std::size_t TEXT_CACHE_BYTES = 1536 * 1024;

    enum class Anchor { center, top_left, top_right };
    // Draws text with the given point of its box at (x, y); returns the box.
    SDL_Rect draw_text(TTF_Font* font, const std::string& text, Color color, int x, int y,
                       Anchor anchor);

private:
    int width_;
    int height_;
    struct KeptText {
        SurfacePtr image;
        std::size_t bytes = 0;
        std::uint64_t last_use = 0;
    };
    std::map<std::tuple<TTF_Font*, std::string, std::uint32_t>, KeptText> text_cache_;
    std::size_t text_cache_bytes_ = 0;
    std::uint64_t text_uses_ = 0;
};

// Covers the whole surface with (255, 255, 255) at alpha/255, source over destination.
void blend_white_layer(SDL_Surface* surface, int alpha);

}  // namespace tirrow
