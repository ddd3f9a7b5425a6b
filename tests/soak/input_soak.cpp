// input_soak: random input against the real engine, with the game's rules
// checked after every frame.
//
//   input_soak [--seed N] [--events N] [--verbose]
//
// A seeded generator pushes SDL events onto SDL's own queue in random batches:
// every key of the key table and many that are not in it, repeats, releases,
// presses of any mouse button anywhere (outside the window too), finger
// presses with coordinates outside 0..1 (and NaN), the wheel both ways with
// amounts up to the extremes, window and user events, and quit requests. Each
// batch is followed by a random number of frames, some long enough for the
// toast to run out. A quit request ends the run the way the program ends
// (the shutdown's close, SDL shut down) and a new run starts with a new game,
// at one of the two extreme screen sizes.
//
// After every frame:
//   - the state is one of the six;
//   - in `playing` there are cells and the focus is one of them;
//   - a session is open exactly in playing, feedback and level_complete, and
//     the logger agrees with the engine;
//   - every session that closed has its row in the sessions file, nothing is
//     kept back, and every session opened ends with exactly one row;
//   - every row is well formed, has score == correct_actions, carries the
//     game's own counts of right and wrong picks and of levels finished at the
//     moment it closed, and
//     is "completed" exactly when the game was complete, with
//     correct + wrong == 100.
//
// The seed is printed first and again with any failure, including a
// sanitizer's report or a crash; `--seed` replays it.
//
// [SECTION] REPORTING THE SEED ON ANY WAY OUT
// [SECTION] THE SESSIONS FILE, READ AS IT GROWS
// [SECTION] RANDOM INPUT
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TIRROW_HAVE_SANITIZER_INTERFACE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIRROW_HAVE_SANITIZER_INTERFACE 1
#endif
#endif
#ifdef TIRROW_HAVE_SANITIZER_INTERFACE
#include <sanitizer/common_interface_defs.h>
#endif

#include "game.hpp"
#include "platform_utils.hpp"
#include "shared_session_logger.hpp"

namespace fs = std::filesystem;
using namespace tirrow;

namespace {

// ---------------------------------------------------------------------------
// [SECTION] REPORTING THE SEED ON ANY WAY OUT
// ---------------------------------------------------------------------------

char g_seed_line[96] = "input_soak: failed\n";

void write_seed_line() {
    const ssize_t ignored = ::write(STDERR_FILENO, g_seed_line, std::strlen(g_seed_line));
    (void)ignored;
}

extern "C" void on_fatal_signal(int signal_number) {
    write_seed_line();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void install_seed_reporters(std::uint64_t seed) {
    std::snprintf(g_seed_line, sizeof g_seed_line, "input_soak: failed with --seed %llu\n",
                  static_cast<unsigned long long>(seed));
#ifdef TIRROW_HAVE_SANITIZER_INTERFACE
    __sanitizer_set_death_callback(write_seed_line);
#endif
    for (int s : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS}) std::signal(s, on_fatal_signal);
}

[[noreturn]] void fail(const std::string& what) {
    std::cerr << "input_soak: " << what << '\n';
    write_seed_line();
    std::exit(1);
}

// ---------------------------------------------------------------------------
// [SECTION] THE SESSIONS FILE, READ AS IT GROWS
// ---------------------------------------------------------------------------

constexpr std::string_view HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
    "correct_actions,wrong_actions,hints_used,restarts,score";

// What the game had counted when a session closed.
struct ClosedSession {
    long long right = 0;
    long long wrong = 0;
    bool complete = false;
    long long levels_cleared = 0;
};

// Every sessions file of the folder: the one of no name, and one in each
// player's folder (the soak types names, so players come and go).
class SessionsFile {
public:
    explicit SessionsFile(fs::path file) : folder_(file.parent_path()), name_(file.filename()) {}

    // Reads the rows added since the last call and checks each against the
    // session whose close produced it.
    void read_new_rows(std::deque<ClosedSession>& closed) {
        std::vector<fs::path> files{folder_ / name_};
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder_, error)) {
            if (entry.is_directory(error)) files.push_back(entry.path() / name_);
        }
        for (const fs::path& file : files) read_new_rows_of(file, closed);
    }

    long long rows() const { return rows_; }

private:
    struct Reading {
        std::uintmax_t read = 0;
        bool header_seen = false;
    };

    void read_new_rows_of(const fs::path& file, std::deque<ClosedSession>& closed) {
        // A file is known by its inode: a renamed player's folder takes the
        // file, and what was read of it, along.
        struct stat about {};
        if (::stat(file.c_str(), &about) != 0) return;
        Reading& reading = readings_[about.st_ino];
        std::error_code error;
        const auto size = fs::exists(file, error) ? fs::file_size(file, error) : 0;
        if (error) fail("cannot read the sessions file: " + error.message());
        if (size < reading.read) fail("the sessions file shrank");
        if (size == reading.read) return;

        std::ifstream in(file, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(reading.read));
        std::string text(size - reading.read, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        if (!text.ends_with("\r\n")) fail("the sessions file ends inside a row");
        reading.read = size;

        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            const std::string line = text.substr(start, end - start);
            start = end + 2;
            if (line.find_first_of("\r\n\"") != std::string::npos)
                fail("stray characters: " + line);
            if (!reading.header_seen) {
                if (line != HEADER) fail("the file does not start with the header: " + line);
                reading.header_seen = true;
                continue;
            }
            if (closed.empty()) fail("a row no closed session accounts for: " + line);
            // Sessions closed in one frame may have gone to different players'
            // files: a row answers to the first of them it matches.
            std::size_t match = 0;
            while (match + 1 < closed.size() && !row_problem(line, closed[match]).empty()) ++match;
            if (const std::string problem = row_problem(line, closed[match]); !problem.empty())
                fail(problem);
            closed.erase(closed.begin() + static_cast<std::ptrdiff_t>(match));
            ++rows_;
        }
    }

    static std::string row_problem(const std::string& line, const ClosedSession& session) {
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        if (line.ends_with(",")) fields.emplace_back();
        if (fields.size() != 12) return "a row without twelve fields: " + line;
        const auto number = [&](std::size_t i) {
            const std::string& f = fields[i];
            if (f.empty() || f.find_first_not_of("-0123456789") != std::string::npos) {
                fail("field " + std::to_string(i + 1) + " is not a number: " + line);
            }
            return std::stoll(f);
        };
        const long long right = number(7), wrong = number(8);
        for (std::size_t i : {4u, 9u, 10u, 11u}) number(i);
        if (fields[0] != "velno_45_visual_discrimination") return "wrong game key: " + line;
        if (fields[5] != "ko") return "wrong language: " + line;
        if (number(11) != right) return "score differs from correct_actions: " + line;
        if (number(6) != session.levels_cleared) {
            return "the row's levels_cleared differs from the levels the game finished (" +
                   std::to_string(session.levels_cleared) + "): " + line;
        }
        if (right != session.right || wrong != session.wrong) {
            return "the row's counts differ from the game's (" + std::to_string(session.right) +
                   " right, " + std::to_string(session.wrong) + " wrong): " + line;
        }
        if (session.complete) {
            if (fields[1] != "completed")
                return "a finished game closed as " + fields[1] + ": " + line;
            if (right + wrong != 100) return "a completed row without 100 picks: " + line;
        } else if (fields[1] != "stopped") {
            return "an unfinished game closed as " + fields[1] + ": " + line;
        }
        if (right + wrong > 100) return "more than 100 picks in one session: " + line;
        return {};
    }

    fs::path folder_;
    fs::path name_;
    std::map<ino_t, Reading> readings_;
    long long rows_ = 0;
};

// ---------------------------------------------------------------------------
// [SECTION] RANDOM INPUT
// ---------------------------------------------------------------------------

// Escape first: the steady player draws the others only, from index 1.
constexpr SDL_Keycode TABLE_KEYS[] = {SDLK_ESCAPE, SDLK_i,     SDLK_LEFT,   SDLK_RIGHT, SDLK_UP,
                                      SDLK_DOWN,   SDLK_SPACE, SDLK_RETURN, SDLK_p};
constexpr SDL_Keycode OTHER_KEYS[] = {SDLK_KP_ENTER, SDLK_a,      SDLK_LSHIFT,   SDLK_RCTRL,
                                      SDLK_LALT,     SDLK_F1,     SDLK_TAB,      SDLK_BACKSPACE,
                                      SDLK_q,        SDLK_KP_4,   SDLK_UNKNOWN,  SDLK_AC_BACK,
                                      SDLK_MENU,     SDLK_DELETE, SDLK_PAGEDOWN, SDLK_0};

// How one run's player behaves: a restless one presses anything, a steady one
// mostly answers, so that some games reach the end.
struct Profile {
    const char* name;
    double table_key, other_key, key_up, press, other_button, finger, wheel, motion, window, quit;
    double escape_share;     // of the table keys
    double waits_out_toast;  // chance that the player waits for the toast to end
    int batch_mean;          // events in a usual batch
    double share;            // of the runs
};

constexpr Profile PROFILES[] = {
    {"restless", 30, 10, 6, 20, 6, 10, 6, 4, 4, 0.15, 1.0 / 8, 0.05, 4, 0.95},
    {"steady", 40, 2, 2, 40, 1, 10, 1, 2, 1, 0.0125, 1.0 / 12000, 0.7, 16, 0.05},
};

class Soak {
public:
    Soak(std::uint64_t seed, long long events, bool verbose)
        : rng_(seed), events_wanted_(events), verbose_(verbose) {
        dir_ = fs::temp_directory_path() / ("tirrow_soak_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    ~Soak() {
        if (game_) game_->shutdown_sdl();
        game_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    void run() {
        while (events_sent_ < events_wanted_) {
            start_run();
            while (events_sent_ < events_wanted_ && play_batch()) {
            }
            end_run();
        }
        std::cout << "input_soak: " << events_sent_ << " events, " << frames_ << " frames, "
                  << runs_ << " runs, " << sessions_->rows() << " sessions (" << completed_
                  << " completed), all rules held\n";
    }

private:
    template <typename T>
    T uniform(T low, T high) {
        if constexpr (std::is_floating_point_v<T>) {
            return std::uniform_real_distribution<T>(low, high)(rng_);
        } else {
            return std::uniform_int_distribution<T>(low, high)(rng_);
        }
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    // --- runs -------------------------------------------------------------

    void start_run() {
        ++runs_;
        profile_ = &PROFILES[chance(PROFILES[1].share) ? 1 : 0];
        const ScreenSize size = chance(0.5) ? ScreenSize{1440, 900} : ScreenSize{1100, 740};
        EngineSeams seams;
        seams.random = LevelManager::Random{static_cast<std::uint32_t>(rng_())};
        // The clock is read once when a session opens (the logger still closed),
        // while it is open each time the open game's record is saved, and once
        // when it closes: the soak counts sessions by it and notes what the game
        // had counted at each close. A reading while open is a close only when
        // the logger is closed by the next reading or the end of the frame; one
        // while closed is an opening only when the logger is open by then (the
        // title's days played read the clock too).
        seams.clock = [this] {
            if (game_ && game_->logger().active()) {
                settle_reading();
                const bool complete = game_->state() == GameState::game_complete;
                // A level counts as cleared once its summary is shown.
                const bool level_shown = complete || game_->state() == GameState::level_complete;
                reading_while_open_ =
                    ClosedSession{game_->total_found(), game_->total_misses(), complete,
                                  game_->levels().current_level + (level_shown ? 1 : 0)};
            } else {
                settle_reading();
                reading_while_closed_ = true;
            }
            return read_system_clock();
        };
        game_ = std::make_unique<Game>(Settings::for_screen(size), dir_, seams);
        if (!sessions_) sessions_.emplace(game_->logger().file_path());
        if (verbose_) {
            std::cout << "run " << runs_ << ": " << profile_->name << " player, " << size.width
                      << "x" << size.height << '\n';
        }
    }

    // The last reading taken while a session was open was its close if the
    // logger is closed now; otherwise it saved the open game's record.
    void settle_reading() {
        if (reading_while_closed_ && game_->logger().active()) ++opened_;
        reading_while_closed_ = false;
        if (!reading_while_open_) return;
        if (!game_->logger().active()) {
            closed_.push_back(*reading_while_open_);
            ++closed_count_;
            completed_ += reading_while_open_->complete;
        }
        reading_while_open_.reset();
    }

    // The shutdown steps of the program after its loop ended.
    void end_run() {
        game_->stop_game();
        check("after shutdown", /*running=*/false);
        game_->shutdown_sdl();
        game_.reset();
        if (opened_ != sessions_->rows()) {
            fail(std::to_string(opened_) + " sessions opened but " +
                 std::to_string(sessions_->rows()) + " rows written");
        }
    }

    // Pushes one batch and runs its frames; false once a quit request was met.
    bool play_batch() {
        const int mean = profile_->batch_mean;
        const int batch = chance(0.15)  ? 0
                          : chance(0.8) ? uniform(1, 2 * mean - 1)
                                        : uniform(2 * mean, 16 * mean);
        for (int i = 0; i < batch; ++i) push_random_event();
        if (chance(0.01)) resize_window();
        if (chance(0.05)) restore_window();

        // One frame for the batch; then perhaps more: a player who waits for the
        // toast to run out, or a few quiet frames.
        if (!frame()) return false;
        int more = chance(0.15) ? uniform(1, 3) : 0;
        if (game_->state() == GameState::feedback && chance(profile_->waits_out_toast)) {
            more = game_->toast().feedback_timer + uniform(0, 2);
        }
        for (int f = 0; f < more; ++f) {
            if (!frame()) return false;
        }
        return true;
    }

    bool frame() {
        const bool keep_running = game_->frame();
        ++frames_;
        check("after a frame", keep_running);
        return keep_running;
    }

    void restore_window() {
        SDL_SetWindowSize(game_->window(), game_->settings.SCREEN_WIDTH,
                          game_->settings.SCREEN_HEIGHT);
    }

    void resize_window() {
        const int w = chance(0.2) ? uniform(1, 40) : uniform(300, 2600);
        const int h = chance(0.2) ? uniform(1, 40) : uniform(200, 1700);
        SDL_SetWindowSize(game_->window(), w, h);
    }

    // --- events -----------------------------------------------------------

    int coordinate(int size) {
        switch (uniform(0, 9)) {
            case 0: return uniform(-5000, -1);
            case 1: return uniform(size, size + 5000);
            case 2:
                return chance(0.5) ? std::numeric_limits<int>::min()
                                   : std::numeric_limits<int>::max();
            default: return uniform(0, size - 1);
        }
    }

    float fraction() {
        switch (uniform(0, 11)) {
            case 0: return uniform(-3.0f, 0.0f);
            case 1: return uniform(1.0f, 4.0f);
            case 2: return std::numeric_limits<float>::quiet_NaN();
            case 3: return chance(0.5) ? std::numeric_limits<float>::infinity() : -1e30f;
            default: return uniform(0.0f, 1.0f);
        }
    }

    // A point inside a cell, when there are cells, so steady players make progress.
    SDL_Point aimed_point() {
        if (!game_->board().cell_rects.empty() && chance(0.8)) {
            const Rect& r =
                game_->board()
                    .cell_rects[uniform<std::size_t>(0, game_->board().cell_rects.size() - 1)];
            return {r.x + uniform(0, std::max(0, r.width - 1)),
                    r.y + uniform(0, std::max(0, r.height - 1))};
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(game_->window(), &w, &h);
        return {coordinate(std::max(w, 1)), coordinate(std::max(h, 1))};
    }

    void push(SDL_Event& event) {
        event.common.timestamp = SDL_GetTicks();
        if (SDL_PushEvent(&event) < 0) fail(std::string("SDL_PushEvent: ") + SDL_GetError());
        ++events_sent_;
    }

    void key_event(SDL_Event& e, SDL_Keycode key) {
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = chance(0.2) ? static_cast<Uint16>(uniform(0, 0xFFFF)) : Uint16{0};
        e.key.repeat = chance(0.1) ? 1 : 0;
    }

    void push_random_event() {
        const Profile& p = *profile_;
        const double weights[] = {p.table_key, p.other_key, p.key_up, p.press,  p.other_button,
                                  p.finger,    p.wheel,     p.motion, p.window, p.quit};
        SDL_Event e{};
        switch (std::discrete_distribution<int>(std::begin(weights), std::end(weights))(rng_)) {
            case 0:  // a key of the key table, Escape as often as the player wants
                key_event(e, chance(p.escape_share) ? SDLK_ESCAPE : TABLE_KEYS[uniform(1, 8)]);
                break;
            case 1:  // any other key, or any key code at all
                key_event(
                    e, chance(0.8) ? OTHER_KEYS[uniform(0, 15)] : static_cast<SDL_Keycode>(rng_()));
                break;
            case 2:  // a release
                key_event(e, chance(0.8) ? TABLE_KEYS[uniform(0, 7)] : OTHER_KEYS[uniform(0, 15)]);
                e.type = SDL_KEYUP;
                e.key.state = SDL_RELEASED;
                break;
            case 3: {  // a primary-button press, mostly aimed
                e.type = SDL_MOUSEBUTTONDOWN;
                e.button.button = SDL_BUTTON_LEFT;
                const SDL_Point point = aimed_point();
                e.button.x = point.x;
                e.button.y = point.y;
                e.button.clicks = static_cast<Uint8>(uniform(1, 3));
                e.button.which = chance(0.1) ? SDL_TOUCH_MOUSEID : 0;
                e.button.state = SDL_PRESSED;
                break;
            }
            case 4: {  // right, middle or any other button, pressed or released
                e.type = chance(0.7) ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                const Uint8 buttons[] = {
                    SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2, 0, 255,
                    SDL_BUTTON_LEFT};
                e.button.button = buttons[uniform(0, 6)];
                if (e.button.button == SDL_BUTTON_LEFT) e.type = SDL_MOUSEBUTTONUP;
                const SDL_Point point = aimed_point();
                e.button.x = point.x;
                e.button.y = point.y;
                break;
            }
            case 5: {  // a finger, pressed, moved or lifted
                const Uint32 types[] = {SDL_FINGERDOWN, SDL_FINGERDOWN, SDL_FINGERDOWN,
                                        SDL_FINGERMOTION, SDL_FINGERUP};
                e.type = types[uniform(0, 4)];
                if (!game_->board().cell_rects.empty() && chance(0.6)) {
                    const Rect& r = game_->board().cell_rects[uniform<std::size_t>(
                        0, game_->board().cell_rects.size() - 1)];
                    e.tfinger.x = static_cast<float>(r.centerx()) /
                                  static_cast<float>(game_->settings.SCREEN_WIDTH);
                    e.tfinger.y = static_cast<float>(r.centery()) /
                                  static_cast<float>(game_->settings.SCREEN_HEIGHT);
                } else {
                    e.tfinger.x = fraction();
                    e.tfinger.y = fraction();
                }
                e.tfinger.dx = fraction();
                e.tfinger.dy = fraction();
                e.tfinger.pressure = fraction();
                e.tfinger.touchId = static_cast<SDL_TouchID>(rng_());
                e.tfinger.fingerId = static_cast<SDL_FingerID>(rng_());
                break;
            }
            case 6: {  // the wheel, either way, up to the extremes
                e.type = SDL_MOUSEWHEEL;
                const Sint32 extremes[] = {std::numeric_limits<Sint32>::min(),
                                           std::numeric_limits<Sint32>::max(), -1000000, 1000000};
                e.wheel.y = chance(0.1) ? extremes[uniform(0, 3)] : uniform(-5, 5);
                e.wheel.x = uniform(-3, 3);
                e.wheel.preciseY = static_cast<float>(e.wheel.y);
                e.wheel.direction = chance(0.3) ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
                break;
            }
            case 7: {  // motion and text
                if (chance(0.7)) {
                    e.type = SDL_MOUSEMOTION;
                    const SDL_Point point = aimed_point();
                    e.motion.x = point.x;
                    e.motion.y = point.y;
                    e.motion.xrel = uniform(-100, 100);
                    e.motion.yrel = uniform(-100, 100);
                } else {
                    e.type = SDL_TEXTINPUT;
                    std::snprintf(e.text.text, sizeof e.text.text, "%s",
                                  chance(0.5) ? "i" : "\xed\x95\x9c");
                }
                break;
            }
            case 8: {  // window and user events the game has no use for
                if (chance(0.6)) {
                    e.type = SDL_WINDOWEVENT;
                    e.window.event = static_cast<Uint8>(uniform(0, 16));
                    e.window.windowID = SDL_GetWindowID(game_->window());
                    e.window.data1 = uniform(-10, 3000);
                    e.window.data2 = uniform(-10, 3000);
                } else {
                    e.type = SDL_USEREVENT + static_cast<Uint32>(uniform(0, 100));
                    e.user.code = static_cast<Sint32>(rng_());
                }
                break;
            }
            default: e.type = SDL_QUIT; break;
        }
        push(e);
    }

    // --- the rules --------------------------------------------------------

    void check(const char* when, bool running) {
        settle_reading();
        const Game& g = *game_;
        const auto at = [&](const std::string& what) {
            std::ostringstream text;
            text << what << " (" << when << ", run " << runs_ << ", frame " << frames_ << ", event "
                 << events_sent_ << ", state " << static_cast<int>(g.state()) << ")";
            return text.str();
        };
        const int state = static_cast<int>(g.state());
        if (state < static_cast<int>(GameState::menu) ||
            state > static_cast<int>(GameState::name_entry)) {
            fail(at("a state outside the eight"));
        }
        if (g.state() == GameState::playing) {
            const Trial* trial = g.levels().get_current_trial();
            if (g.board().cell_rects.empty() || !trial) fail(at("playing without cells"));
            if (trial->cells.size() != g.board().cell_rects.size())
                fail(at("cells and question disagree"));
            if (g.board().keyboard_focus_index < 0 ||
                g.board().keyboard_focus_index >= static_cast<int>(g.board().cell_rects.size())) {
                fail(at("focus " + std::to_string(g.board().keyboard_focus_index) + " is no cell"));
            }
        }
        // After a quit request the loop has ended and the state stays where it
        // was, with its session closed.
        const bool open_by_state =
            running && (g.state() == GameState::playing || g.state() == GameState::feedback ||
                        g.state() == GameState::level_complete);
        if (g.session_active() != open_by_state)
            fail(at("a session open outside a game, or closed in one"));
        if (g.logger().active() != g.session_active())
            fail(at("the logger and the engine disagree"));
        if (opened_ - closed_count_ != (g.session_active() ? 1 : 0))
            fail(at("sessions opened and closed do not pair"));
        if (!g.unsaved_rows().empty()) fail(at("a row was kept back"));
        sessions_->read_new_rows(closed_);
        if (!closed_.empty()) fail(at("a closed session has no row"));
        if (sessions_->rows() != closed_count_) fail(at("rows and closed sessions differ"));
    }

    std::mt19937_64 rng_;
    long long events_wanted_;
    bool verbose_;
    fs::path dir_;
    std::unique_ptr<Game> game_;
    const Profile* profile_ = &PROFILES[0];
    std::optional<SessionsFile> sessions_;
    std::deque<ClosedSession> closed_;
    std::optional<ClosedSession> reading_while_open_;
    bool reading_while_closed_ = false;
    long long events_sent_ = 0, frames_ = 0, runs_ = 0;
    long long opened_ = 0, closed_count_ = 0, completed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed =
        std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32);
    long long events = 100000;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--seed" || arg == "--events") && i + 1 < argc) {
            const std::string value = argv[++i];
            char* end = nullptr;
            errno = 0;
            const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
            if (errno || end == value.c_str() || *end) {
                std::cerr << "input_soak: not a number: " << value << '\n';
                return 2;
            }
            if (arg == "--seed")
                seed = n;
            else
                events = static_cast<long long>(n);
        } else if (arg == "--verbose") {
            verbose = true;
        } else {
            std::cerr << "usage: input_soak [--seed N] [--events N] [--verbose]\n";
            return 2;
        }
    }
    std::cout << "input_soak: --seed " << seed << " --events " << events << std::endl;
    install_seed_reporters(seed);

    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The real pictures, so every variant is drawn.
    set_resource_base_dir(fs::path(TIRROW_SOURCE_DIR));
    try {
        Soak soak(seed, events, verbose);
        soak.run();
    } catch (const std::exception& error) {
        fail(std::string("an exception escaped: ") + error.what());
    }
    return 0;
}
