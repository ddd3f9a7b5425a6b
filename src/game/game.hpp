// game: the odd-one-out game on the selection engine.
//
//  [X] Game: its class settings, the answer rule and the board drawing
//  [X] picture variants: the object's picture fitted into its cell, and for the
//      odd cell mirrored, tilted or shrunk; two caches that live for the run
//  [X] picture operations: area-average down-scaling, horizontal mirror,
//      rotation without filtering into a grown transparent box
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "multi_select_engine.hpp"

namespace tirrow {

class Game : public MultiSelectGame {
public:
    static ClassSettings class_settings_of_game();

    // Its records go to sessions_folder; a host page, if any, plugs in here
    // (the web build's overlay).
    Game(const Settings& settings, const std::filesystem::path& sessions_folder,
         EngineSeams seams = {}, std::unique_ptr<PagePlug> page = nullptr);
    Game(const Settings& settings, const std::filesystem::path& sessions_folder, EngineSeams seams,
         std::unique_ptr<PagePlug> page, OpenInSteps);

private:
    void _handle_cell(int cell_index) override;
    BoardView _board_view() const override;
    void _draw_board(const BoardView& board) override;
    void _prepare_board(const BoardView& board) override;
};

// The game's sessions file in a sessions folder: where it writes the rows of
// "이름 없이" and where the report and the page look for them.
std::filesystem::path game_sessions_file(const std::filesystem::path& sessions_folder);

// The answers file beside it: one row per pick.
std::filesystem::path game_answers_file(const std::filesystem::path& sessions_folder);

// ---------------------------------------------------------------------------
// Picture variants
// ---------------------------------------------------------------------------

// The base picture for a file in assets/icons, or nullptr when it cannot be
// loaded; a failure is remembered for the rest of the run. ARGB8888, with
// every fully transparent pixel 0.
SDL_Surface* _load_base(const std::string& file_name);

// The picture one cell shows; nullptr when the base picture is missing.
SDL_Surface* _make_variant(const std::string& file_name, int box, Variation variation,
                           double amount, bool is_odd);

// How many entries the two caches hold (base pictures, variants).
std::pair<std::size_t, std::size_t> picture_cache_sizes();

// Pixel bytes that the two caches hold (base pictures, variants), counted as
// plain pixels: the variants are kept encoded as runs and take less. A plain
// picture at its file's own size is its base's pixels and counts once.
std::pair<std::size_t, std::size_t> picture_cache_bytes();

// Empties both caches. Only tests and the bench use it, to load pictures anew.
void clear_picture_caches_for_tests();

// Picture operations on ARGB8888 surfaces; each returns a new surface.
SurfacePtr scale_area_average(SDL_Surface* source, int width, int height);
SurfacePtr mirror_horizontally(SDL_Surface* source);
SurfacePtr rotate_counterclockwise(SDL_Surface* source, double degrees);

}  // namespace tirrow
