// The way in to the engine's internals for the tests, the bench and the
// snapshot tool: a screen set up directly (a state, a level, a toast's frames,
// the guide scrolled) where playing up to it would take long or leave it to
// chance. The game itself plays only through commands.
#pragma once

#include "multi_select_engine.hpp"

namespace tirrow {

// Declared a friend by MultiSelectGame; the engine never uses it.
struct EngineTestAccess {
    explicit EngineTestAccess(MultiSelectGame& game) : game(game) {}

    // Shows the screen of a state at once, without what its transition does.
    void set_state(GameState state) { game.state_ = state; }
    // The first question of a level (0-based), opening a game if none is open.
    void start_level(int level_index) { game.start_level(level_index); }
    // Lays out the question the levels now hold, as after a pick.
    void prepare_trial() { game._prepare_trial(); }

    MultiSelectGame::Board& board() { return game.board_; }
    MultiSelectGame::Toast& toast() { return game.toast_; }
    MultiSelectGame::Guide& guide() { return game.guide_; }
    MultiSelectGame::Session& session() { return game.session_; }
    WhoPlays& who_plays() { return game.who_plays_; }
    LevelManager& levels() { return game.level_manager; }
    PracticeDays& practice_days() { return game.practice_days_; }
    UIRenderer& renderer() { return *game.ui_renderer_; }
    // The screens' operations the engine draws with: the renderer, or the host page's.
    ScreenOps* screen_ops() { return game.screen_ops_; }
    FrameClock& clock() { return game.clock_; }
    FrameChange frame_change(const FrameView& shown, const FrameView& next) {
        return game._frame_change(shown, next);
    }

    MultiSelectGame& game;
};

}  // namespace tirrow
