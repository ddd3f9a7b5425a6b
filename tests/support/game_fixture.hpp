// A headless game for tests: SDL's dummy video driver, real surfaces, a fixed
// random engine and a sessions folder of its own; frames are stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine_test_access.hpp"
#include "game.hpp"
#include "surface_pixels.hpp"

namespace tirrow::testing {

// The rows of a surface, without whatever pads them; a surface kept encoded
// as runs is decoded for the reading.
inline std::vector<std::uint8_t> pixels_of(SDL_Surface* s) {
    SurfaceAccess access(s);
    if (!access.ok()) return {};
    const std::size_t row_bytes = static_cast<std::size_t>(s->w) * s->format->BytesPerPixel;
    std::vector<std::uint8_t> bytes(row_bytes * static_cast<std::size_t>(s->h));
    for (int y = 0; y < s->h; ++y) {
        std::memcpy(&bytes[row_bytes * static_cast<std::size_t>(y)], pixel_row(s, y), row_bytes);
    }
    return bytes;
}

inline std::filesystem::path fresh_temp_dir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tirrow_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Rows of the sessions file without the header, each split into its fields.
inline std::vector<std::vector<std::string>> session_rows(const std::filesystem::path& file) {
    std::vector<std::vector<std::string>> rows;
    std::stringstream lines(read_file(file));
    std::string line;
    bool header = true;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        log_dir = fresh_temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        game = make_game(ScreenSize{1440, 900});
    }

    void TearDown() override {
        game.reset();
        SDL_Quit();
        std::filesystem::remove_all(log_dir);
    }

    // A host page, if given, plugs in as the web build's does.
    std::unique_ptr<Game> make_game(ScreenSize size, unsigned seed = 42,
                                    std::unique_ptr<PagePlug> page = nullptr) {
        EngineSeams seams;
        seams.random = LevelManager::Random{seed};
        seams.clock = clock;
        return std::make_unique<Game>(Settings::for_screen(size), log_dir, seams, std::move(page));
    }

    std::filesystem::path sessions_file() const { return game->logger().file_path(); }

    // The games' clock: the system's unless set before make_game.
    SessionClock clock;
    // A wall clock that stands at `wall`; the durations still run.
    static SessionClock wall_clock_at(LocalDateTime wall) {
        return [wall] {
            return ClockReading{wall, std::chrono::steady_clock::now().time_since_epoch()};
        };
    }

    // --- events, pushed onto SDL's real queue ---
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void key(SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        push(e);
    }
    static void click(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    static void finger(float x, float y) {
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    static void wheel(int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        push(e);
    }
    static void quit() {
        SDL_Event e{};
        e.type = SDL_QUIT;
        push(e);
    }

    // The engine's internals, to set a screen up directly.
    EngineTestAccess inside() { return EngineTestAccess(*game); }

    // One frame without pacing; returns the keep-running flag.
    bool step() { return game->frame(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }

    const Trial& trial() const { return *game->levels().get_current_trial(); }
    int odd() const { return trial().odd_index; }
    int wrong_cell() const { return odd() == 0 ? 1 : 0; }

    // Picks by keyboard: moves the focus to `cell` with the arrows, then Space.
    void pick_by_keys(int cell);

    std::filesystem::path log_dir;
    std::unique_ptr<Game> game;
};

inline void GameTest::pick_by_keys(int cell) {
    // The grid is 3 wide: Down moves a row, Right a column, starting from cell 0.
    for (int r = 0; r < cell / 3; ++r) key(SDLK_DOWN);
    for (int c = 0; c < cell % 3; ++c) key(SDLK_RIGHT);
    key(SDLK_SPACE);
    step();
}

}  // namespace tirrow::testing
