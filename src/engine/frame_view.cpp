// frame_view: what a frame shows as a value, what changed between two frames,
// and drawing only what changed.
#include "multi_select_engine.hpp"

#include <algorithm>
#include <cstring>

#include "keyboard_nav.hpp"
#include "surface_pixels.hpp"

namespace tirrow {

FrameView MultiSelectGame::frame_view() const {
    FrameView view;
    view.state = state_;
    switch (state_) {
        case GameState::menu:
            view.player = who_plays_.current();
            view.week = practice_week(practice_days_, session_clock_().wall);
            break;
        case GameState::players: view.players = who_plays_.players_view(); break;
        case GameState::name_entry: view.name_entry = who_plays_.name_entry_view(); break;
        case GameState::playing:
        case GameState::feedback:
            view.board = _board_view();
            if (toast_.feedback_timer > 0)
                view.toast = ToastView{toast_.feedback_text, toast_.feedback_color};
            break;
        case GameState::level_complete: view.lines = session_.summary_lines; break;
        case GameState::game_complete:
            view.lines = {game_total_line(session_.total_found),
                          practice_month_line(
                              practice_days_this_month(practice_days_, session_clock_().wall))};
            break;
        case GameState::guide: view.scroll_offset = guide_.license_scroll_offset; break;
    }
    return view;
}

FrameChange FrameChange::whole(int width, int height) {
    const Rect screen{0, 0, width, height};
    return FrameChange{0, 0, 0, {screen}, {screen}};
}

namespace {

// Rectangles that overlap become their bounding box, so that no pixel is
// drawn twice; what lies outside the screen is dropped.
std::vector<Rect> merged(std::vector<Rect> rects, const Rect& screen) {
    std::vector<Rect> result;
    for (Rect& r : rects) {
        r = r.clipped_to(screen);
        if (!r.empty()) result.push_back(r);
    }
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < result.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < result.size(); ++j) {
                if (result[i].intersects(result[j])) {
                    result[i] = result[i].union_with(result[j]);
                    result.erase(result.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                    break;
                }
            }
        }
    }
    return result;
}

// Where a focus ring's pixels lie: four bands along its edges, deep enough to
// hold its rounded corners, that do not overlap one another.
std::vector<Rect> ring_edges(const FocusRing& ring) {
    const Rect& r = ring.rect;
    const int depth = std::max(ring.radius, FOCUS_RING_WIDTH) + 1;
    if (2 * depth >= r.width || 2 * depth >= r.height) return {r};
    return {Rect{r.x, r.y, r.width, depth}, Rect{r.x, r.bottom() - depth, r.width, depth},
            Rect{r.x, r.y + depth, depth, r.height - 2 * depth},
            Rect{r.right() - depth, r.y + depth, depth, r.height - 2 * depth}};
}

// Past this share of the screen, one whole frame costs less than its parts.
constexpr long long WHOLE_FRAME_SHARE_PERCENT = 60;

}  // namespace

FrameChange MultiSelectGame::_frame_change(const FrameView& shown, const FrameView& next) {
    const int W = screen_->w;
    const int H = screen_->h;
    const Rect whole_screen{0, 0, W, H};
    const FrameChange whole = FrameChange::whole(W, H);
    const bool boards = shown.board && next.board;
    if (shown.state != next.state && !boards) return whole;

    if (next.state == GameState::guide && shown.state == GameState::guide) {
        if (shown.lines != next.lines) return whole;
        // The lines move by whole slots of one line height: the slots whose
        // line is still shown move as one block, and only the slots where
        // lines come in are drawn again.
        const GuideLayout& layout = ui_renderer_->guide_layout();
        const int top = layout.lines_top();
        const int bottom = layout.lines_bottom();
        const int lines = ui_renderer_->clamp_guide_scroll(next.scroll_offset) -
                          ui_renderer_->clamp_guide_scroll(shown.scroll_offset);
        FrameChange change;
        if (lines == 0) return change;
        change.changed = {Rect{0, top, W, bottom - top}};
        const int distance = lines < 0 ? -lines : lines;
        if (distance >= layout.visible) {
            change.redraw = change.changed;
            return change;
        }
        const int kept = (layout.visible - distance) * layout.line_step;
        change.moved_by = lines * layout.line_step;
        if (lines > 0) {
            change.moved_top = top;
            change.moved_bottom = top + kept;
            change.redraw = {Rect{0, change.moved_bottom, W, bottom - change.moved_bottom}};
        } else {
            change.moved_top = bottom - kept;
            change.moved_bottom = bottom;
            change.redraw = {Rect{0, top, W, change.moved_top - top}};
        }
        return change;
    }
    if (!boards) return whole;

    const BoardView& a = *shown.board;
    const BoardView& b = *next.board;
    // Another question: drawn whole, so that the game makes all its pictures
    // before it draws any (the odd one is made from the plain one).
    if (a.prompt_rect != b.prompt_rect || a.prompt != b.prompt || a.cells != b.cells) return whole;
    std::vector<Rect> parts;
    if (a.left_lines != b.left_lines || a.center_line != b.center_line ||
        a.right_lines != b.right_lines) {
        parts.push_back(ui_renderer_->top_bar_box(a.left_lines, a.center_line, a.right_lines));
        parts.push_back(ui_renderer_->top_bar_box(b.left_lines, b.center_line, b.right_lines));
    }
    if (a.focus != b.focus) {
        for (const std::optional<Rect>& focus : {a.focus, b.focus}) {
            if (!focus) continue;
            const std::vector<Rect> edges = ring_edges(focus_ring(*focus));
            parts.insert(parts.end(), edges.begin(), edges.end());
        }
    }
    if (shown.toast != next.toast) {
        if (shown.toast)
            parts.push_back(ui_renderer_->feedback_box(shown.toast->text, shown.toast->color));
        if (next.toast)
            parts.push_back(ui_renderer_->feedback_box(next.toast->text, next.toast->color));
    }
    FrameChange change;
    change.redraw = merged(std::move(parts), whole_screen);
    long long area = 0;
    for (const Rect& r : change.redraw) area += r.area();
    if (area * 100 > whole_screen.area() * WHOLE_FRAME_SHARE_PERCENT) return whole;
    change.changed = change.redraw;
    return change;
}

void describe_view(const FrameView& view, ScreenOps& ops) {
    switch (view.state) {
        case GameState::menu: ops.draw_menu(view.player, view.week); break;
        case GameState::playing:
        case GameState::feedback:
            if (view.board) {
                const BoardView& board = *view.board;
                ops.draw_top_bar(board.left_lines, board.center_line, board.right_lines);
                if (!board.prompt.empty()) ops.draw_prompt(board.prompt_rect, board.prompt);
            }
            if (view.toast) ops.draw_feedback(view.toast->text, view.toast->color);
            break;
        case GameState::level_complete: ops.draw_level_complete(view.lines, false); break;
        case GameState::game_complete: ops.draw_game_complete(view.lines); break;
        case GameState::guide: ops.draw_license(view.scroll_offset); break;
        case GameState::players:
            if (view.players) ops.draw_players(*view.players);
            break;
        case GameState::name_entry:
            if (view.name_entry) ops.draw_name_entry(*view.name_entry);
            break;
    }
}

void MultiSelectGame::_draw_view(const FrameView& view, const FrameChange& change) {
    SDL_Surface* target = screen_.get();
    if (change.moved_bottom > change.moved_top) {
        // One move of the rows as a block: memmove copes with the overlap.
        SurfaceAccess access(target);
        if (access.ok()) {
            std::memmove(pixel_row(target, change.moved_top),
                         pixel_row(target, change.moved_top + change.moved_by),
                         static_cast<std::size_t>(change.moved_bottom - change.moved_top) *
                             static_cast<std::size_t>(target->pitch));
        }
    }
    for (const Rect& part : change.redraw) {
        const SDL_Rect clip{part.x, part.y, part.width, part.height};
        SDL_SetClipRect(target, &clip);
        // Every part draws the whole frame, clipped.
        ui_renderer_->clear(COLORS.BACKGROUND);
        switch (view.state) {
            case GameState::menu: screen_ops_->draw_menu(view.player, view.week); break;
            case GameState::playing:
            case GameState::feedback:
                // The game draws the board on the screen itself.
                ui_renderer_->flush_clear();
                if (view.board) _draw_board(*view.board);
                if (view.toast) screen_ops_->draw_feedback(view.toast->text, view.toast->color);
                break;
            // The level-complete screen never follows the last level.
            case GameState::level_complete:
                screen_ops_->draw_level_complete(view.lines, false);
                break;
            case GameState::game_complete: screen_ops_->draw_game_complete(view.lines); break;
            case GameState::guide: screen_ops_->draw_license(view.scroll_offset); break;
            case GameState::players:
                if (view.players) screen_ops_->draw_players(*view.players);
                break;
            case GameState::name_entry:
                if (view.name_entry) screen_ops_->draw_name_entry(*view.name_entry);
                break;
        }
        // The page's own screen ops draw nothing: the background is filled all the same.
        ui_renderer_->flush_clear();
    }
    SDL_SetClipRect(target, nullptr);
}

void MultiSelectGame::draw() {
    draw_picture();
    show_picture();
}

void MultiSelectGame::draw_picture() {
    // Until the page has taken a record, every frame is drawn to make one.
    if (page_ && page_->wants_every_frame()) invalidate_frame();
    FrameView view = frame_view();
    frame_drawn_ = !shown_view_ || *shown_view_ != view;
    if (!frame_drawn_) return;
    const FrameChange change = shown_view_ ? _frame_change(*shown_view_, view)
                                           : FrameChange::whole(screen_->w, screen_->h);
    // Forgotten first: should drawing fail, the next frame draws again.
    shown_view_.reset();
    _draw_view(view, change);
    shown_view_ = std::move(view);
    // A picture drawn twice before it is shown shows both changes.
    if (!picture_unshown_) unshown_parts_.clear();
    unshown_parts_.insert(unshown_parts_.end(), change.changed.begin(), change.changed.end());
    picture_unshown_ = true;
}

void MultiSelectGame::present_waiting() {
    if (present_pending_) present();
}

void MultiSelectGame::show_picture() {
    if (!picture_unshown_) {
        if (present_pending_) present();
        _note_question_shown();
        return;
    }
    picture_unshown_ = false;
    if (page_ && frames_presented_ == 0 && !first_present_put_off_) {
        // A host page shows its own title while the game opens, and on a slow
        // tablet the first whole picture and the page's first record together
        // would keep a tap waiting: the picture goes to the window next frame.
        first_present_put_off_ = true;
        present_pending_ = true;
    } else if (present_pending_) {
        present();
    } else {
        present(unshown_parts_);
    }
    // A frame that was not drawn shows what the last one showed, and the page
    // already has that frame's record.
    if (page_) page_->frame_shown(*shown_view_);
    _note_question_shown();
}

}  // namespace tirrow
