// frame_view: what a frame shows, as a value.
//
//  [X] FrameView (with BoardView, CellView, CellPicture, ToastView): everything
//      one frame shows and nothing else, compared with a defaulted ==
//  [X] FrameChange: the rows moved and the rectangles drawn again and presented
//      to turn the frame on screen into the next one
//  [X] describe_view: a frame's texts handed to screen operations, for a host page
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "constants.hpp"
#include "senior_helpers.hpp"
#include "ui.hpp"

namespace tirrow {

// The picture one cell shows, named by what it is made from: the picture
// file, the box it is fitted into and the alteration of the odd cell.
struct CellPicture {
    std::string file_name;
    int box = 0;
    Variation variation = Variation::flip;
    double amount = 0.0;
    bool is_odd = false;
    friend bool operator==(const CellPicture&, const CellPicture&) = default;
};

struct CellView {
    Rect rect;
    std::optional<CellPicture> picture;  // nothing: an empty panel
    friend bool operator==(const CellView&, const CellView&) = default;
};

// One question's board: the top bar, the prompt panel with its text, the
// cells and the focus ring.
struct BoardView {
    Lines left_lines;
    std::string center_line;
    Lines right_lines;
    Rect prompt_rect;
    std::string prompt;  // empty: the panel alone
    std::vector<CellView> cells;
    std::optional<Rect> focus;  // the rectangle the focus ring goes round
    friend bool operator==(const BoardView&, const BoardView&) = default;
};

struct ToastView {
    std::string text;
    Color color;
    friend bool operator==(const ToastView&, const ToastView&) = default;
};

// Everything one frame shows and nothing else. A frame is drawn from its view
// alone, so two frames with equal views look the same, and a frame whose view
// equals the one on screen need not be drawn at all.
struct FrameView {
    GameState state = GameState::menu;
    std::optional<BoardView> board;      // playing, feedback
    std::optional<ToastView> toast;      // over the board while the feedback timer runs
    Lines lines;                         // level complete: the summary; game complete: the total
    int scroll_offset = 0;               // the guide
    std::optional<std::string> player;   // the title screen: who plays
    PracticeWeek week;                   // the title screen: the days played this week
    std::optional<PlayersView> players;  // the screen of players
    std::optional<NameEntryView> name_entry;  // the name field
    friend bool operator==(const FrameView&, const FrameView&) = default;
};

// How to turn the frame on screen into the next one: rows moved first (the
// guide's lines when it scrolls), then every rectangle of `redraw` drawn again
// from the next view, clipped to that rectangle. The window is given the
// rectangles of `changed`.
struct FrameChange {
    int moved_top = 0;     // rows [moved_top, moved_bottom) take the rows moved_by below them
    int moved_bottom = 0;  // (above them for a negative moved_by); equal: nothing moves
    int moved_by = 0;
    std::vector<Rect> redraw;
    std::vector<Rect> changed;
    // Everything drawn again and presented.
    static FrameChange whole(int width, int height);
    friend bool operator==(const FrameChange&, const FrameChange&) = default;
};

// Hands `ops` the texts of a frame of `view`, the ones a host page shows
// (screens, top bar, prompt, toast), and none of the board's pictures.
void describe_view(const FrameView& view, ScreenOps& ops);

}  // namespace tirrow
