// platform_fonts: the face the game writes with, which is always had.
//
//  [X] the shipped font files, looked for beside the program in a fixed order
//  [X] the installed family (looked up once per run by the platform's file)
//  [X] the face compiled into the program, the last fallback
//  [X] a face is taken only when it shows the game's Hangul, digits and slash
#include "platform_utils.hpp"

#include <array>
#include <stdexcept>

#include "utf8_path.hpp"

namespace tirrow {

extern const unsigned char EMBEDDED_FONT_DATA[];
extern const std::size_t EMBEDDED_FONT_SIZE;

namespace {

bool& installed_fonts_enabled() {
    static bool enabled = true;
    return enabled;
}

// Looking the family up means starting fontconfig and reading its cache, so it is
// done once per run; the fonts themselves are opened afresh on every call.
const std::optional<InstalledFace>& installed_ui_face() {
    static const std::optional<InstalledFace> face = find_installed_font(UI_FONT_FAMILY);
    return face;
}

FontPtr open_embedded_font(int size) {
    const auto data = embedded_font_data();
    SDL_RWops* stream = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (stream == nullptr) {
        throw std::runtime_error(std::string("cannot read the embedded font: ") + SDL_GetError());
    }
    FontPtr font(TTF_OpenFontRW(stream, 1, size));
    if (!font) {
        throw std::runtime_error(std::string("cannot open the embedded font: ") + TTF_GetError());
    }
    return font;
}

}  // namespace

std::optional<std::string> get_font_path() {
    constexpr std::array<std::string_view, 3> candidates = {"assets/fonts/malgun.ttf", "malgun.ttf",
                                                            "NotoSansKR-VF.ttf"};
    for (const auto candidate : candidates) {
        std::string path = get_resource_path(candidate);
        if (file_exists(utf8_path(path))) {
            return path;
        }
    }
    return std::nullopt;
}

void set_installed_fonts_enabled(bool enabled) { installed_fonts_enabled() = enabled; }

std::span<const unsigned char> embedded_font_data() {
    return {EMBEDDED_FONT_DATA, EMBEDDED_FONT_SIZE};
}

bool shows_ui_text(TTF_Font* font) {
    // A sample of what every screen shows: Hangul, digits, the slash. A font
    // file cut short can open and then have no character map (every letter a
    // box) or no outlines for some letters; a face without Hangul opens too.
    constexpr std::u32string_view sample = U"다른하나를찾아주세요단계문항점수0123456789/";
    for (const char32_t c : sample) {
        int min_x, max_x, min_y, max_y, advance;
        if (!TTF_GlyphIsProvided32(font, c) ||
            TTF_GlyphMetrics32(font, c, &min_x, &max_x, &min_y, &max_y, &advance) != 0) {
            return false;
        }
    }
    return true;
}

FontPtr load_ui_font(int size) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    }
    if (const auto path = get_font_path()) {
        FontPtr font{TTF_OpenFont(path->c_str(), size)};
        if (font && shows_ui_text(font.get())) {
            return font;
        }
    }
    if (installed_fonts_enabled()) {
        if (const auto& face = installed_ui_face()) {
            FontPtr font{TTF_OpenFontIndex(face->file.c_str(), size, face->index)};
            if (font && shows_ui_text(font.get())) {
                return font;
            }
        }
    }
    return open_embedded_font(size);
}

}  // namespace tirrow
