// game: the odd-one-out game on the selection engine and its files; its
// pictures are in pictures.cpp.
//
// [SECTION] GAME
// [SECTION] ITS FILES
#include "game.hpp"

#include <algorithm>

#include "keyboard_nav.hpp"
#include "platform_utils.hpp"

namespace tirrow {

// ---------------------------------------------------------------------------
// [SECTION] GAME
// ---------------------------------------------------------------------------

ClassSettings Game::class_settings_of_game() {
    // The two file functions at the end take SESSION_NAME from here as well, so changing it also
    // changes which files they look for.
    return ClassSettings{"Tirrow", "velno_45_visual_discrimination", 3};
}

// The class settings come from a static method, so they can be had before any part of the object
// is built.
Game::Game(const Settings& screen_settings, const std::filesystem::path& sessions_folder,
           EngineSeams seams, std::unique_ptr<PagePlug> page)
    : MultiSelectGame(class_settings_of_game(), screen_settings, sessions_folder, std::move(seams),
                      std::move(page)) {}

Game::Game(const Settings& screen_settings, const std::filesystem::path& sessions_folder,
           EngineSeams seams, std::unique_ptr<PagePlug> page, OpenInSteps)
    : MultiSelectGame(class_settings_of_game(), screen_settings, sessions_folder, std::move(seams),
                      std::move(page), OpenInSteps{}) {}

// Both checks come before check_answer, so that a pick outside play or off the board neither
// reaches the level nor gets recorded. With 9 cells the valid indices are 0 to 8.
void Game::_handle_cell(int cell_index) {
    if (state() != GameState::playing) return;
    if (cell_index < 0 || cell_index >= static_cast<int>(board().cell_rects.size())) return;
    _record_pick(cell_index, level_manager.check_answer(cell_index));
}

// Gathers all that the board shows into one value, which _prepare_board and _draw_board then read
// without asking the level again.
BoardView Game::_board_view() const {
    // May be null; the view then has its cells and score but no prompt text and no pictures.
    const Trial* trial = level_manager.get_current_trial();
    const std::vector<Rect>& cell_rects = board().cell_rects;
    const LevelInfo info = level_manager.get_level_info();
    BoardView view;
    view.left_lines = {language_manager.get_text("level") + " " + std::to_string(info.level),
                       language_manager.get_text("question") + " " + std::to_string(info.question) +
                           " / " + std::to_string(info.total_questions)};
    view.center_line = language_manager.get_text("find_all");
    view.right_lines = {language_manager.get_text("score") + " " + std::to_string(info.found)};
    view.prompt_rect = board().prompt_rect;
    if (trial) view.prompt = trial->prompt;
    view.cells.reserve(cell_rects.size());
    for (std::size_t i = 0; i < cell_rects.size(); ++i) {
        const Rect& r = cell_rects[i];
        CellView cell{r, std::nullopt};
        // The board may have more rectangles than the trial has cells; those left over become
        // empty cells.
        if (trial && i < trial->cells.size()) {
            const TrialCell& record = trial->cells[i];
            // The picture's box is the cell's shorter side less 24: a cell of 200 by 160 gives
            // 136, which leaves at least 12 on each side.
            cell.picture = CellPicture{record.image, std::min(r.width, r.height) - 24,
                                       trial->variation, trial->amount, record.odd};
        }
        view.cells.push_back(std::move(cell));
    }
    // With no cells the upper bound of the clamp would be -1, which std::clamp does not allow, and
    // there would be nothing to focus.
    if (!cell_rects.empty()) {
        // An index left over from a larger board is brought back to the last cell: 12 on a board
        // of 9 becomes 8.
        const int focus =
            std::clamp(board().keyboard_focus_index, 0, static_cast<int>(cell_rects.size()) - 1);
        view.focus = cell_rects[static_cast<std::size_t>(focus)];
    }
    return view;
}

namespace {

// Null for a cell without a picture, so callers must check. The surface is borrowed: nothing here
// frees it.
SDL_Surface* picture_of(const CellView& cell) {
    const std::optional<CellPicture>& p = cell.picture;
    return p ? _make_variant(p->file_name, p->box, p->variation, p->amount, p->is_odd) : nullptr;
}

}  // namespace

// The same pictures in the same order as drawing makes them.
void Game::_prepare_board(const BoardView& view) {
    // The returned surfaces are not used here; the calls are made for the work _make_variant does.
    // Going through picture_of, as drawing does, keeps the arguments the same for both.
    for (const CellView& cell : view.cells) picture_of(cell);
}

// Goes from back to front: the bar, the prompt, then each cell's panel with its picture over it.
void Game::_draw_board(const BoardView& view) {
    SDL_Surface* target = screen();
    screen_ops().draw_top_bar(view.left_lines, view.center_line, view.right_lines);
    draw_panel(target, view.prompt_rect, COLORS.SOFT_BLUE, COLORS.PANEL_BORDER, 18);
    if (!view.prompt.empty()) screen_ops().draw_prompt(view.prompt_rect, view.prompt);

    // Only the cells that meet the part of the screen being drawn.
    const SDL_Rect& clip = target->clip_rect;
    // The clip rectangle as a Rect, to test cells against. When only a part of the screen is
    // redrawn, cells outside it cost neither a picture nor a panel.
    const Rect drawn{clip.x, clip.y, clip.w, clip.h};
    // Every cell's picture is made before any is drawn: a picture is encoded
    // as runs when first drawn, and the odd one is made from the plain one
    // more cheaply while that is still plain.
    std::vector<SDL_Surface*> pictures;
    pictures.reserve(view.cells.size());
    for (const CellView& cell : view.cells) {
        // A cell outside the clip still gets an entry, a null one, so that pictures and view.cells
        // keep the same indices in the loop below.
        pictures.push_back(cell.rect.intersects(drawn) ? picture_of(cell) : nullptr);
    }
    for (std::size_t i = 0; i < view.cells.size(); ++i) {
        const Rect& r = view.cells[i].rect;
        if (!r.intersects(drawn)) continue;
        draw_panel(target, r, COLORS.WHITE, COLORS.PANEL_BORDER, 16, 3);
        // Without a picture the cell is left as a bare panel.
        if (SDL_Surface* picture = pictures[i]) {
            // Centred by the picture's own size, which need not fill its box: 136 wide in a cell
            // centred at 300 starts at 232.
            SDL_Rect place{r.centerx() - picture->w / 2, r.centery() - picture->h / 2, picture->w,
                           picture->h};
            SDL_BlitSurface(picture, nullptr, target, &place);
        }
    }

    // Comes after all the cells, so that no panel covers the outline.
    if (view.focus) draw_rect_focus(target, *view.focus, COLORS.ACCENT);
}

// ---------------------------------------------------------------------------
// [SECTION] ITS FILES
// ---------------------------------------------------------------------------

std::filesystem::path game_sessions_file(const std::filesystem::path& sessions_folder) {
    // Needs no running game: the name comes from the static settings, so the file can be found
    // before a Game exists.
    return sessions_file_in(sessions_folder, Game::class_settings_of_game().SESSION_NAME);
}

// Uses the same name as the sessions file, which keeps the two files of a folder together.
std::filesystem::path game_answers_file(const std::filesystem::path& sessions_folder) {
    return answers_file_in(sessions_folder, Game::class_settings_of_game().SESSION_NAME);
}

}  // namespace tirrow
