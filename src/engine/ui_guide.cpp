// ui_guide: the guide drawn by the renderer: its text wrapped to the screen's
// width, whole lines between the title and the key hint, scrolled by lines.
#include <algorithm>
#include <string_view>
#include <utility>

#include "ui.hpp"
#include "ui_parts.hpp"

namespace tirrow {

using namespace ui_parts;

namespace {

// Between the guide's lines and the title above them or the key hint below.
constexpr int GUIDE_GAP = 4;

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

// The length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC2 && lead < 0xE0) return 2;
    return 1;
}

int text_width(TTF_Font* font, const std::string& text) {
    int w = 0;
    int h = 0;
    if (!font || text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

}  // namespace

const Lines& guide_text_lines() {
    static const Lines lines = split_lines(LICENSE_TEXT);
    return lines;
}

Lines wrap_text(TTF_Font* font, const std::string& text, int max_width) {
    if (text.empty() || text_width(font, text) <= max_width) return {text};
    std::size_t indent = text.find_first_not_of(' ');
    if (indent == std::string::npos) return {text};
    // A list item goes on under its first word.
    if (text.compare(indent, 2, "- ") == 0) indent += 2;
    const std::string hang(indent, ' ');

    Lines lines;
    std::string line = text.substr(0, indent);
    std::size_t line_start = line.size();  // where the line's own words begin
    std::size_t at = indent;
    while (at < text.size()) {
        // The next word, with the spaces that lead into it.
        const std::size_t word_start = text.find_first_not_of(' ', at);
        if (word_start == std::string::npos) break;  // trailing spaces
        std::size_t word_end = text.find(' ', word_start);
        if (word_end == std::string::npos) word_end = text.size();
        const std::string piece = text.substr(at, word_end - at);
        if (text_width(font, line + piece) <= max_width) {
            line += piece;
            at = word_end;
            continue;
        }
        if (line.size() > line_start) {
            // The word starts the next line, without the spaces before it.
            lines.push_back(line);
            line = hang;
            line_start = line.size();
            at = word_start;
            continue;
        }
        // One word wider than a whole line: cut it where it runs out of room,
        // keeping at least one character a line so that the cutting ends.
        at = word_start;
        std::size_t cut = at;
        while (cut < word_end) {
            const std::size_t next =
                std::min(word_end, cut + utf8_length(static_cast<unsigned char>(text[cut])));
            if (cut > at && text_width(font, line + text.substr(at, next - at)) > max_width) break;
            cut = next;
        }
        line += text.substr(at, cut - at);
        at = cut;
        if (at < word_end) {
            lines.push_back(line);
            line = hang;
            line_start = line.size();
        }
    }
    if (line.size() > line_start) lines.push_back(line);
    return lines;
}

const GuideLayout& UIRenderer::guide_layout() {
    if (!guide_layout_) {
        GuideLayout layout;
        layout.title_y = GUIDE_TITLE_Y;
        layout.footer_y = height_ - GUIDE_FOOTER_FROM_BOTTOM;
        layout.line_step = line_step(font_small_.get(), small_size_);
        layout.footer_top = layout.footer_y - text_height(font_small_.get(), small_size_) / 2;
        const int title_bottom =
            layout.title_y + (text_height(font_large_.get(), large_size_) + 1) / 2;
        layout.first_line_y = std::max(GUIDE_FIRST_LINE_Y, title_bottom + GUIDE_GAP);
        const int room = layout.footer_top - GUIDE_GAP - layout.first_line_y;
        layout.visible = std::max(1, room / layout.line_step);
        for (const std::string& line : guide_text_lines()) {
            // An empty line is drawn as a space, so that it has a height like the others.
            if (line.empty()) {
                layout.lines.emplace_back(" ");
                continue;
            }
            for (std::string& part :
                 wrap_text(font_small_.get(), line, width_ - 2 * GUIDE_TEXT_INSET))
                layout.lines.push_back(std::move(part));
        }
        guide_layout_ = std::move(layout);
    }
    return *guide_layout_;
}

int UIRenderer::clamp_guide_scroll(long long scroll_offset) {
    return static_cast<int>(std::clamp<long long>(scroll_offset, 0, guide_layout().max_scroll()));
}

void UIRenderer::draw_license(int scroll_offset) {
    flush_clear();
    const GuideLayout& layout = guide_layout();
    draw_text(font_large_.get(), lang_.get_text("license_title"), COLORS.BLACK, width_ / 2,
              layout.title_y, Anchor::center);
    // Only whole lines, so that none runs under the key hint at the foot.
    const int first = clamp_guide_scroll(scroll_offset);
    const int last = std::min(static_cast<int>(layout.lines.size()), first + layout.visible);
    for (int i = first; i < last; ++i) {
        draw_text(font_small_.get(), layout.lines[static_cast<std::size_t>(i)], COLORS.BLACK,
                  GUIDE_TEXT_INSET, layout.first_line_y + (i - first) * layout.line_step,
                  Anchor::top_left);
    }
    draw_text(font_small_.get(), lang_.get_text("press_esc"), COLORS.DARK_GRAY, width_ / 2,
              layout.footer_y, Anchor::center);
}

}  // namespace tirrow
