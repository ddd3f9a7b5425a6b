// ui: the screens around the board, drawn into the logical screen surface.
//
//  [X] ScreenOps: the nine screen operations (the eight screens' and parts'
//      around the board, and the question's prompt text); the engine and the game call only these,
//      so the web build can put a capturing implementation in their place
//  [X] UIRenderer: the drawing implementation (menu, top bar, toast,
//      level complete, game complete, guide) with its three fonts
//  [X] text images kept while their text, font and colour stay the same
//      (TextImages, in text_images)
//  [X] where the parts of a screen lie (the top bar, the toast, the guide's
//      lines, the complete screens): the drawing and the changed-area
//      rectangles both come from these layouts
//  [X] every line one line height of its font apart, inside its panel; the
//      guide wraps a line too long for the screen and scrolls by whole lines
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "constants.hpp"
#include "language.hpp"
#include "practice_days.hpp"
#include "sdl_handles.hpp"
#include "senior_helpers.hpp"
#include "text_images.hpp"

namespace tirrow {

using Lines = std::vector<std::string>;

// ---------------------------------------------------------------------------
// What the screens around the players show
// ---------------------------------------------------------------------------

// One player's button: the name, and the first syllable in a circle of the
// player's own colour (the name is always written: never colour alone).
struct PlayerButtonView {
    std::string name;
    std::string initial;
    Color color;
    friend bool operator==(const PlayerButtonView&, const PlayerButtonView&) = default;
};

// The screen of players. The focus runs over the players' buttons, then
// "새 사람 추가", "이름 없이 하기" and "돌아가기"; `rename_focus` puts it on
// the focused player's "이름 고치기".
struct PlayersView {
    std::vector<PlayerButtonView> players;
    int first_row = 0;  // the first player shown, when the list is scrolled
    int focus = 0;
    bool rename_focus = false;
    friend bool operator==(const PlayersView&, const PlayersView&) = default;
};

// The name being typed: what is written, the syllable the input method is
// composing, and why the last name given was refused.
struct NameEntryView {
    bool renaming = false;
    std::string text;
    std::string composing;
    std::string problem;
    int focus = 0;  // 0: the field and 확인, 1: 취소
    friend bool operator==(const NameEntryView&, const NameEntryView&) = default;
};

class ScreenOps {
public:
    virtual ~ScreenOps() = default;
    // The title screen; `player` names who plays, nothing for no name, and
    // `week` the days of this week they played.
    virtual void draw_menu(const std::optional<std::string>& player, const PracticeWeek& week) = 0;
    virtual void draw_players(const PlayersView& view) = 0;
    virtual void draw_name_entry(const NameEntryView& view) = 0;
    virtual void draw_top_bar(const Lines& left_lines,
                              const std::optional<std::string>& center_line,
                              const std::optional<Lines>& right_lines) = 0;
    virtual void draw_feedback(const std::string& text, Color color) = 0;
    virtual void draw_level_complete(const Lines& summary_lines, bool is_last_level) = 0;
    virtual void draw_game_complete(const Lines& summary_lines) = 0;
    virtual void draw_license(int scroll_offset) = 0;
    // The question's prompt in its panel: drawn on the desktop, laid out by
    // the host page in the web build.
    virtual void draw_prompt(const Rect& panel, const std::string& text) = 0;
};

// Where the top bar's parts lie: its panel, grown to hold its lines one line
// height apart, and each text's box.
struct TopBarLayout {
    Rect panel;
    std::vector<Rect> left;  // one box a left line
    std::optional<Rect> center;
    std::vector<Rect> right;  // one box a right line
    Rect box;                 // everything above together
};

// The guide's lines as the screen shows them: the text wrapped to the width
// of the screen, one line height of the small font apart, and only whole
// lines between the title and the key hint at the foot.
struct GuideLayout {
    Lines lines;           // wrapped; an empty line is a space
    int title_y = 0;       // the title's centre
    int first_line_y = 0;  // the top of the first line shown
    int line_step = 0;     // one line height of the small font
    int visible = 0;       // whole lines that fit above the key hint
    int footer_y = 0;      // the key hint's centre
    int footer_top = 0;    // the key hint's box starts on this row
    int max_scroll() const { return std::max(0, static_cast<int>(lines.size()) - visible); }
    // The rows the lines are drawn in: [lines_top, lines_bottom).
    int lines_top() const { return first_line_y; }
    int lines_bottom() const { return first_line_y + visible * line_step; }
};

// The level-complete and game-complete screens: the title, the summary lines
// and the key hint at the foot, stacked so that no two touch.
struct CompleteLayout {
    int title_y = 0;  // centres
    std::vector<int> summary_y;
    int footer_y = 0;
};

// Where the title screen's control for choosing who plays lies, and the
// week of stamps under the "<이름> 님" line.
struct MenuLayout {
    int player_y = 0;  // the centre of the "<이름> 님" line
    Rect players_button;
    int day_names_y = 0;         // the centre of the days' names, over their stamps
    std::array<Rect, 7> stamps;  // Monday to Sunday
    int week_line_y = 0;         // the centre of "이번 주 N일 연습했습니다."
    Rect week_box;               // round the names' row and the stamps with today's outline
};

// A day's stamp: its size, and how far today's outline reaches round it.
constexpr int STAMP_SIZE = 64;
constexpr int STAMP_GAP = 24;
constexpr int TODAY_OUTLINE_GAP = 5;
constexpr int TODAY_OUTLINE_WIDTH = 4;

// The players screen: rows of one player each, scrolled; three buttons of one
// size always in view below them.
struct PlayersLayout {
    static constexpr int ROW_GAP = 12;
    Rect list;              // where the rows go
    int row_step = 0;       // one row's height with the gap below it
    int visible_rows = 0;   // whole rows that fit the list
    Rect add_button;        // "새 사람 추가"
    Rect anonymous_button;  // "이름 없이 하기"
    Rect back_button;       // "돌아가기": the title screen, nobody chosen
    // A player's row when it is shown at place `slot` (0 at the top of the
    // list), its coloured circle and its "이름 고치기" button.
    Rect row(int slot) const {
        return Rect{list.x, list.y + slot * row_step, list.width, row_step - ROW_GAP};
    }
    Rect circle(int slot) const;
    Rect rename_button(int slot) const;
};

// The name field's screen.
struct NameEntryLayout {
    int prompt_y = 0;
    Rect field;
    int problem_y = 0;
    Rect ok_button;
    Rect cancel_button;
};

// The first line of the guide starts on this row when the guide is at its top.
constexpr int GUIDE_FIRST_LINE_Y = 110;
// Left and right of the guide's lines.
constexpr int GUIDE_TEXT_INSET = 42;
// Beside the players' list when more players are above or below it.
inline constexpr std::string_view MORE_PLAYERS_ABOVE = "▲";
inline constexpr std::string_view MORE_PLAYERS_BELOW = "▼";

// Draws on a surface of the logical screen size; never presents.
class UIRenderer : public ScreenOps {
public:
    UIRenderer(SDL_Surface* screen, const LanguageManager& language_manager,
               const Settings& settings);

    // The texts it draws and its three fonts (nothing where a font is missing).
    const LanguageManager& language() const { return lang_; }
    TTF_Font* large_font() const { return font_large_.get(); }
    TTF_Font* medium_font() const { return font_medium_.get(); }
    TTF_Font* small_font() const { return font_small_.get(); }

    void draw_menu(const std::optional<std::string>& player, const PracticeWeek& week) override;
    void draw_players(const PlayersView& view) override;
    void draw_name_entry(const NameEntryView& view) override;
    void draw_top_bar(const Lines& left_lines, const std::optional<std::string>& center_line,
                      const std::optional<Lines>& right_lines) override;
    void draw_feedback(const std::string& text, Color color) override;
    void draw_level_complete(const Lines& summary_lines, bool is_last_level) override;
    void draw_game_complete(const Lines& summary_lines) override;
    void draw_license(int scroll_offset) override;
    void draw_prompt(const Rect& panel, const std::string& text) override;

    // Fills the screen's clip rectangle with one colour: the start of every
    // frame. The fill waits for whatever is drawn next, so that a white layer
    // drawn over it is filled once, in its own colour; flush_clear does it now
    // (before drawing on the screen by other means, and before presenting).
    void clear(Color color);
    void flush_clear();

    // The antialiased image of text in font and color (transparent background).
    // Kept for later frames, until later texts push it out (the pointer is good
    // until the next call); nothing when the text is empty or cannot be rendered.
    SDL_Surface* text_image(TTF_Font* font, const std::string& text, Color color);
    // The same text laid on the plain colour `ground`: the pixels draw_text
    // leaves over that colour, with the colour itself as the image's colour
    // key. Drawing it copies the glyphs' pixels and blends nothing, so it shows
    // the text only where the screen is that colour. Kept with the text images.
    SDL_Surface* laid_text_image(TTF_Font* font, const std::string& text, Color color,
                                 Color ground);

    // Bytes of the text images kept (each counted as it is kept, encoded as
    // runs), and how many may be kept; the least recently used go first. The
    // texts of any one screen fit, the guide's sixteen lines included, so a
    // screen drawn again renders no text again.
    std::size_t text_cache_bytes() const { return texts_.bytes(); }
    static constexpr std::size_t TEXT_CACHE_BYTES = TextImages::MAX_BYTES;

    enum class Anchor { center, top_left, top_right, center_left };
    // Draws text with the given point of its box at (x, y); returns the box.
    SDL_Rect draw_text(TTF_Font* font, const std::string& text, Color color, int x, int y,
                       Anchor anchor);
    // The box draw_text would draw the text in (empty for no text).
    Rect text_box(TTF_Font* font, const std::string& text, Color color, int x, int y,
                  Anchor anchor);

    // Where draw_top_bar puts its panel and these lines.
    TopBarLayout top_bar_layout(const Lines& left_lines,
                                const std::optional<std::string>& center_line,
                                const std::optional<Lines>& right_lines);
    // Everything draw_top_bar covers with these lines: its panel and its texts.
    Rect top_bar_box(const Lines& left_lines, const std::optional<std::string>& center_line,
                     const std::optional<Lines>& right_lines);
    // The first row of the board: below the top bar, however tall its lines make it.
    int board_top();
    // The toast's panel for this text.
    Rect feedback_box(const std::string& text, Color color);
    // Where the guide's parts lie; the same for the whole run.
    const GuideLayout& guide_layout();
    // The guide's offset held to its lines: from the top to the last screenful.
    int clamp_guide_scroll(long long scroll_offset);
    // Where the title screen's, the players' screen's and the name field's
    // parts lie: worked out once, as the screen's size and fonts stay for the run.
    const MenuLayout& menu_layout();
    const PlayersLayout& players_layout();
    const NameEntryLayout& name_entry_layout();
    // Where the complete screens' texts go, for this many summary lines.
    CompleteLayout complete_layout(bool game_complete, std::size_t summary_lines);

private:
    SDL_Surface* screen_;  // drawn into; for a moment a picture of one part instead
    const LanguageManager& lang_;
    FontPtr font_large_;
    FontPtr font_medium_;
    FontPtr font_small_;
    int width_;
    int height_;
    int large_size_;  // the fonts' sizes, for spacing should a font be missing
    int medium_size_;
    int small_size_;
    TextImages texts_;
    std::optional<GuideLayout> guide_layout_;
    std::optional<MenuLayout> menu_layout_;
    std::optional<PlayersLayout> players_layout_;
    std::optional<NameEntryLayout> name_entry_layout_;
    std::optional<Color> pending_clear_;  // the fill clear asked for, not yet made
    // What a screen being drawn shows beneath what is still to come: the
    // clear's colour alone (when known), but inside the boxes drawn on it since.
    struct Ground {
        std::optional<Color> color;
        std::vector<Rect> drawn;
    };
    // draw_text, with the text laid on the ground's colour when the part it
    // changes meets nothing drawn yet; that part (else its box) joins what is drawn.
    void _draw_text_on(Ground& ground, TTF_Font* font, const std::string& text, Color color, int x,
                       int y, Anchor anchor);
    // A large button with its label; ringed when it has the keyboard's focus.
    // Returns the box round all it drew.
    Rect _draw_button(const Rect& rect, const std::string& label, bool focused);
    // An unfocused button, copied from a picture of it laid on the ground's
    // colour when it meets nothing drawn yet; its box joins what is drawn.
    void _draw_button_on(Ground& ground, const Rect& rect, const std::string& label);
    // The title screen's button drawn once on its own picture over a plain
    // colour: for its size, label and that colour. No picture when the label
    // reaches past the button.
    struct LaidButton {
        Rect size;
        std::string label;
        Color ground;
        SurfacePtr picture;
    };
    std::optional<LaidButton> laid_button_;
    SDL_Surface* _laid_button(const Rect& rect, const std::string& label, Color ground);
    // The week of stamps, each copied from a picture of its kind laid on the
    // ground's colour when the week meets nothing drawn yet; its box joins
    // what is drawn.
    void _draw_week_on(Ground& ground, const PracticeWeek& week);
    // A stamp of one kind (played or not, today or not) painted once on a
    // plain colour, so that a new week costs copies, never painting.
    struct LaidStamp {
        bool played = false;
        bool today = false;
        Color ground;
        SurfacePtr picture;
    };
    std::vector<LaidStamp> laid_stamps_;
    SDL_Surface* _laid_stamp(bool played, bool today, Color ground);
    // Covers the clip rectangle with the white layer over what lies beneath.
    void cover_with_white(int alpha);
};

// Text cut into lines no wider than max_width in font: at spaces where it can,
// inside a word only when one word is wider than the line. A line that begins
// with "- " goes on under its first word, and an indented line keeps its indent.
Lines wrap_text(TTF_Font* font, const std::string& text, int max_width);

// The guide's text, a line an element, as written (an empty line stays empty).
const Lines& guide_text_lines();

// Paints one day's stamp into `stamp` (a square) of the surface, inside its
// clip rectangle, blended over what is there: a day played is a filled disc
// with a check in it, a day not played an empty ring, so the two differ
// without colour; today gets an outline round it.
void paint_stamp(SDL_Surface* surface, const Rect& stamp, bool played, bool today);

}  // namespace tirrow
