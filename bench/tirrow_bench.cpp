// tirrow_bench: how much processor time the game's frames, questions and
// start-up take, headless, with SDL's dummy video driver and no frame pacing.
//
//   build/tirrow_bench
//
// Prints a readable table, then the same figures as one JSON object on the
// last line. Every frame ratio divides by the bare frame measured in the same
// run, interleaved frame by frame with the frames it is compared to, so a busy
// machine moves both sides together.
//
//  [X] bare frame: fill the logical screen with BACKGROUND and present it
//  [X] frame cost of every screen at 1440x900 and 1100x740 (engine's own draw):
//      the frames that change as play changes them (a moved focus, a pick's
//      toast and score, a scrolled guide, a screen entered), drawn only where
//      they changed; and, for comparison, every screen drawn in full
//  [X] a waiting player: presents per second and processor use in the menu
//      and on a question, in real time with the game's own pacing
//  [X] first frame of a new question with cold picture caches, per level band
//  [X] start-up, program start to first presented frame, in a fresh process,
//      with a breakdown of its steps
//  [X] peak resident memory over a scripted game of 100 picks, in a fresh process
//  [X] the answer row written at a pick, and the same while the answers file
//      cannot be written (the answers kept on the disk instead)
//  [X] the days played counted from a sessions file of 10,000 games (at the
//      start and when the player changes), and again after a game
//
// The fresh processes are this program again, started with an internal mode
// argument (--startup, --startup-steps, --game, --idle).
//
// [SECTION] FRAME COST PER SCREEN
// [SECTION] ANSWER WRITES
// [SECTION] FIRST FRAME OF A NEW QUESTION
// [SECTION] FRESH PROCESSES: START-UP AND A WHOLE GAME
// [SECTION] A WAITING PLAYER
// [SECTION] DAYS PLAYED
// [SECTION] REPORT
#include <SDL.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game.hpp"
#include "practice_days.hpp"
#include "report.hpp"
#include "support/engine_test_access.hpp"
#include "platform_utils.hpp"

extern char** environ;

using namespace tirrow;

namespace {

using Clock = std::chrono::steady_clock;

// steady_clock is CLOCK_MONOTONIC here: one time line for every process, so a
// parent's reading and a child's can be subtracted.
long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Nearest-rank percentile of a copy of the samples.
double percentile(std::vector<double> samples, double q) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

double median(std::vector<double> samples) { return percentile(std::move(samples), 0.5); }

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string size_name(ScreenSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux gives kilobytes
}

// A memory figure of /proc/self/status ("VmRSS", "RssAnon", ...), in MB.
double status_mb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::atof(line.c_str() + field.size() + 1) / 1024.0;
    }
    return 0.0;
}

// Processor time of the calling thread, which stops while other work has the core.
long long thread_cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::filesystem::path scratch_log_dir() {
    return std::filesystem::temp_directory_path() /
           ("tirrow_bench_logs_" + std::to_string(getpid()));
}

std::unique_ptr<Game> make_game(ScreenSize size, unsigned seed) {
    EngineSeams seams;
    seams.random = LevelManager::Random{seed};
    return std::make_unique<Game>(Settings::for_screen(size), scratch_log_dir(), seams);
}

// The engine's clear and its present with nothing drawn between. SDL's fill
// streams its stores past the processor's caches, so the present's copy reads
// the screen back from memory.
void bare_frame(Game& game) {
    SDL_Surface* screen = game.screen();
    SDL_FillRect(
        screen, nullptr,
        SDL_MapRGB(screen->format, COLORS.BACKGROUND.r, COLORS.BACKGROUND.g, COLORS.BACKGROUND.b));
    game.present();
}

// ---------------------------------------------------------------------------
// [SECTION] FRAME COST PER SCREEN
// ---------------------------------------------------------------------------

constexpr int FRAMES_PER_SCREEN = 600;
constexpr int WARM_UP_FRAMES = 60;

struct ScreenCase {
    const char* state;
    int cells;  // 0 for the screens without a board
    std::function<void(Game&)> enter;
    // Before each timed frame, untimed: what the window shows just before the
    // change (nothing: the screen as entered).
    std::function<void(Game&)> before;
    // The change itself, timed with the frame that draws it.
    std::function<void(Game&)> change;
};

// A question of the band that shows `cells` cells, focus on cell 1.
void show_question(Game& game, int cells) {
    EngineTestAccess inside(game);
    inside.start_level(cells == 4 ? 0 : cells == 6 ? 7 : 14);
    inside.board().keyboard_focus_index = 1;
}

// A screen entered from a question, as play enters it.
ScreenCase entered_from_question(const char* state, std::function<void(Game&)> enter) {
    return {state, 0, enter,
            [](Game& game) {
                EngineTestAccess(game).set_state(GameState::playing);
                game.draw();
            },
            enter};
}

// This week as a player who came back sees it: today and the day before
// played (or today alone on a Monday), or today alone.
PracticeDays days_this_week(bool with_yesterday) {
    PracticeDays days;
    const LocalDateTime today = read_system_clock().wall;
    days.add_game(today, 10);
    if (with_yesterday && weekday(today.year, today.month, today.day) > 0) {
        LocalDateTime yesterday = today;
        yesterday.day -= 1;
        days.add_game(yesterday, 10);
    }
    return days;
}

std::vector<ScreenCase> screen_cases() {
    std::vector<ScreenCase> cases;
    cases.push_back(entered_from_question("menu", [](Game& game) {
        EngineTestAccess inside(game);
        inside.practice_days() = days_this_week(true);
        inside.set_state(GameState::menu);
    }));
    // The title entered just after a game that stamped a day: its week is not
    // the one last drawn, so its stamps are painted afresh.
    cases.push_back(entered_from_question("menu_new_day", [](Game& game) {
        EngineTestAccess inside(game);
        const bool with_yesterday = inside.practice_days().days().size() < 2;
        inside.practice_days() = days_this_week(with_yesterday);
        inside.set_state(GameState::menu);
    }));
    // The focus goes round the cells, one cell a frame, as the arrow keys move it.
    for (int cells : {4, 6, 9}) {
        cases.push_back({"playing", cells, [cells](Game& game) { show_question(game, cells); },
                         nullptr,
                         [cells](Game& game) {
                             int& focus = EngineTestAccess(game).board().keyboard_focus_index;
                             focus = (focus + 1) % cells;
                         }});
    }
    // A pick: its toast appears and the score changes. The question is shown
    // afresh before each, with the session set aside so that the pick writes
    // nothing to the disk.
    for (int cells : {4, 6, 9}) {
        auto fresh_question = [cells](Game& game) {
            show_question(game, cells);
            game.stop_game();  // before the timing: the pick then writes nothing
            game.draw();
        };
        cases.push_back({"feedback", cells, [cells](Game& game) { show_question(game, cells); },
                         fresh_question,
                         [](Game& game) {
                             game.apply({PlayerCommand::Kind::pick,
                                         game.levels().get_current_trial()->odd_index});
                         }});
    }
    cases.push_back(entered_from_question("level_complete", [](Game& game) {
        EngineTestAccess inside(game);
        inside.session().summary_lines = {"이번 단계에서 찾은 그림 4 / 5"};
        inside.set_state(GameState::level_complete);
    }));
    cases.push_back(entered_from_question("game_complete", [](Game& game) {
        EngineTestAccess inside(game);
        inside.session().total_found = 87;
        inside.set_state(GameState::game_complete);
    }));
    // The wheel scrolls the guide a line down and back up, in turn.
    cases.push_back({"license", 0,
                     [](Game& game) {
                         EngineTestAccess inside(game);
                         inside.guide().license_scroll_offset = 0;
                         inside.set_state(GameState::guide);
                     },
                     nullptr,
                     [](Game& game) {
                         int& offset = EngineTestAccess(game).guide().license_scroll_offset;
                         offset = 1 - offset;
                     }});
    return cases;
}

struct FrameResult {
    std::string state;
    int cells = 0;
    std::string size;
    double p50_us = 0;
    double p99_us = 0;
    double p50_ratio = 0;
    double p99_ratio = 0;
    double cpu_p50_us = 0;
    double cpu_p99_us = 0;
};

struct SizeResult {
    std::string size;
    double bare_p50_us = 0;
    double bare_p99_us = 0;
    double bare_cpu_p50_us = 0;
    double bare_cpu_p99_us = 0;
    int retaken = 0;                  // frames measured again after the scheduler interrupted them
    std::vector<FrameResult> frames;  // frames that changed, drawn where they changed
    std::vector<FrameResult> full_frames;  // each screen drawn in full
};

// Wall-clock and processor times of frames, in microseconds.
struct FrameTimes {
    std::vector<double> wall;
    std::vector<double> cpu;
    int retaken = 0;
};

long context_switches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// A frame is measured again, a few times at most, when the scheduler gave
// the processor to something else in the middle of it: on a shared machine
// that is another program's time, not the frame's.
constexpr int MAX_RETAKES = 5;

// Times one call; false when the scheduler switched away during it.
template <typename F>
bool time_once(F&& call, double& wall_us, double& cpu_us) {
    const long switches = context_switches();
    const long long cpu_start = thread_cpu_ns();
    const long long start = now_ns();
    call();
    const long long end = now_ns();
    const long long cpu_end = thread_cpu_ns();
    wall_us = static_cast<double>(end - start) / 1000.0;
    cpu_us = static_cast<double>(cpu_end - cpu_start) / 1000.0;
    return context_switches() == switches;
}

// Times a frame; `prepare`, untimed, comes before every attempt.
template <typename P, typename F>
void time_frame(P&& prepare, F&& frame, FrameTimes& times) {
    double wall = 0;
    double cpu = 0;
    for (int attempt = 0;; ++attempt) {
        prepare();
        if (time_once(frame, wall, cpu) || attempt == MAX_RETAKES) break;
        ++times.retaken;
    }
    times.wall.push_back(wall);
    times.cpu.push_back(cpu);
}

// Bare frames and the screen's frames take turns in blocks, so that both
// meet the same moments of a busy machine, while each block's frames follow
// their own kind, as they would in the game.
constexpr int BLOCK_FRAMES = 20;

FrameResult frame_result(const ScreenCase& screen_case, const SizeResult& size,
                         const FrameTimes& times) {
    FrameResult frame;
    frame.state = screen_case.state;
    frame.cells = screen_case.cells;
    frame.size = size.size;
    frame.p50_us = median(times.wall);
    frame.p99_us = percentile(times.wall, 0.99);
    frame.cpu_p50_us = median(times.cpu);
    frame.cpu_p99_us = percentile(times.cpu, 0.99);
    frame.p50_ratio = frame.p50_us / size.bare_p50_us;
    frame.p99_ratio = frame.p99_us / size.bare_p50_us;
    return frame;
}

SizeResult measure_frames(ScreenSize size) {
    auto game = make_game(size, 2024);
    SizeResult result;
    result.size = size_name(size);
    FrameTimes bare;
    std::vector<FrameTimes> changed_times;
    std::vector<FrameTimes> full_times;
    const std::vector<ScreenCase> cases = screen_cases();
    auto nothing = [] {};
    auto bare_one = [&] { bare_frame(*game); };
    // The screen's frames, taking turns with bare frames in blocks.
    auto in_turn_with_bare_frames = [&](auto&& prepare, auto&& frame) {
        FrameTimes times;
        for (int block = 0; block < FRAMES_PER_SCREEN / BLOCK_FRAMES; ++block) {
            for (int i = 0; i < BLOCK_FRAMES; ++i) time_frame(nothing, bare_one, bare);
            for (int i = 0; i < BLOCK_FRAMES; ++i) time_frame(prepare, frame, times);
        }
        return times;
    };
    show_question(*game, 9);  // the board the screens are entered from
    for (const ScreenCase& screen_case : cases) {
        // Frames that change as in play: only what changed is drawn.
        auto prepare = [&] {
            if (screen_case.before) screen_case.before(*game);
        };
        auto changed_frame = [&] {
            screen_case.change(*game);
            game->draw();
        };
        // The same screen drawn in full: the window's view is forgotten first.
        auto full_frame = [&] {
            game->invalidate_frame();
            game->draw();
        };
        screen_case.enter(*game);
        game->draw();
        for (int i = 0; i < WARM_UP_FRAMES; ++i) prepare(), changed_frame();
        changed_times.push_back(in_turn_with_bare_frames(prepare, changed_frame));

        screen_case.enter(*game);
        for (int i = 0; i < WARM_UP_FRAMES; ++i) full_frame();
        full_times.push_back(in_turn_with_bare_frames(nothing, full_frame));
    }
    result.bare_p50_us = median(bare.wall);
    result.bare_p99_us = percentile(bare.wall, 0.99);
    result.bare_cpu_p50_us = median(bare.cpu);
    result.bare_cpu_p99_us = percentile(bare.cpu, 0.99);
    result.retaken = bare.retaken;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        result.frames.push_back(frame_result(cases[i], result, changed_times[i]));
        result.full_frames.push_back(frame_result(cases[i], result, full_times[i]));
        result.retaken += changed_times[i].retaken + full_times[i].retaken;
    }
    game->shutdown_sdl();
    return result;
}

// ---------------------------------------------------------------------------
// [SECTION] ANSWER WRITES
// ---------------------------------------------------------------------------

struct AnswerWriteResult {
    double bare_p50_us = 0;
    double written_p50_us = 0;
    double written_p99_us = 0;
    double kept_p50_us = 0;
    double kept_p99_us = 0;
    double record_p50_us = 0;
    double record_p99_us = 0;
};

long involuntary_switches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

// A game's 100 picks, the write of each timed alone. Waiting for the disk is
// the write's own time; only a write that the scheduler took the processor
// from is taken again (with the next pick, which costs the same).
std::vector<double> time_picks(const std::function<void(const AnswerFacts&)>& write,
                               const std::function<void()>& bare_one) {
    AnswerFacts answer;
    answer.change = "tilted";
    answer.picture = "주전자";
    answer.cells = 6;
    answer.odd_cell = 4;
    answer.picked_cell = 4;
    answer.correct = true;
    answer.answer_ms = 2345;
    answer.input = "mouse";
    std::vector<double> times;
    for (int question = 1; static_cast<int>(times.size()) < 100; ++question) {
        // Bare frames between, as a question's frames come between picks.
        for (int i = 0; i < BLOCK_FRAMES / 4; ++i) bare_one();
        answer.level = 1 + (question - 1) / 5;
        answer.question = 1 + (question - 1) % 5;
        const long switches = involuntary_switches();
        const long long start = now_ns();
        try {
            write(answer);
        } catch (const SessionFileError&) {
        }
        const long long end = now_ns();
        if (involuntary_switches() == switches || question > 400)
            times.push_back(static_cast<double>(end - start) / 1000.0);
    }
    return times;
}

// The answer write of a pick (SessionLogger::add_answer) against the bare
// frame of the 1440x900 screen: six games of 100 answers appended as play
// appends them; six with a folder standing where the answers file should be,
// so that each answer is kept and the kept answers are put on the disk; and,
// beside them, the open game's record that every pick rewrites on the disk.
AnswerWriteResult measure_answer_writes() {
    auto game = make_game(ScreenSize{1440, 900}, 11);
    EngineTestAccess inside(*game);
    FrameTimes bare;
    auto nothing = [] {};
    auto bare_one = [&] {
        time_frame(
            nothing, [&] { bare_frame(*game); }, bare);
    };
    enum Kind { appended, kept, record };
    std::vector<double> times[3];
    for (int round = 0; round < 18; ++round) {
        const Kind kind = static_cast<Kind>(round / 6);
        inside.start_level(0);  // a new game
        SessionLogger& logger = inside.session().logger();
        if (kind == kept) {
            std::filesystem::remove(logger.answers_file_path());
            std::filesystem::create_directories(logger.answers_file_path());
        }
        const auto write = [&](const AnswerFacts& answer) {
            if (kind == record) {
                logger.save_open_game();
            } else {
                logger.add_answer(answer);
            }
        };
        const std::vector<double> picks = time_picks(write, bare_one);
        times[kind].insert(times[kind].end(), picks.begin(), picks.end());
        if (kind == kept) {
            std::filesystem::remove(logger.answers_file_path());
            logger.write_unsaved_answers();
        }
        game->stop_game();
    }
    game->shutdown_sdl();
    return {median(bare.wall),
            median(times[appended]),
            percentile(times[appended], 0.99),
            median(times[kept]),
            percentile(times[kept], 0.99),
            median(times[record]),
            percentile(times[record], 0.99)};
}

// ---------------------------------------------------------------------------
// [SECTION] FIRST FRAME OF A NEW QUESTION
// ---------------------------------------------------------------------------

constexpr int NEW_QUESTION_RUNS = 15;

struct BandResult {
    std::string name;
    double median_ms = 0;
    double max_ms = 0;
    double cpu_median_ms = 0;
    int retaken = 0;
};

// The frame in which the toast ends and the next question appears, with both
// picture caches emptied just before: it loads the picture file and scales it
// (and alters the odd copy) at the band's box size for the first time. Such a
// frame is about one scheduler time slice long, so on a busy machine it is
// often cut in two; those are played again from the start, as frames are.
std::vector<BandResult> measure_new_questions() {
    auto game = make_game(ScreenSize{1440, 900}, 7);
    EngineTestAccess inside(*game);
    std::vector<BandResult> results;
    const struct {
        const char* name;
        int level;
    } bands[] = {{"flip", 0}, {"rotate", 7}, {"shrink", 14}};
    for (const auto& band : bands) {
        FrameTimes times;
        for (int run = 0; run < NEW_QUESTION_RUNS; ++run) {
            for (int attempt = 0;; ++attempt) {
                inside.start_level(band.level);
                game->draw();
                game->apply({PlayerCommand::Kind::pick, 0});
                inside.toast().feedback_timer = 1;  // this frame's update ends the toast
                clear_picture_caches_for_tests();
                double wall = 0;
                double cpu = 0;
                if (time_once([&] { game->frame(); }, wall, cpu) || attempt == MAX_RETAKES) {
                    times.wall.push_back(wall);
                    times.cpu.push_back(cpu);
                    break;
                }
                ++times.retaken;
            }
        }
        results.push_back({band.name, median(times.wall) / 1000.0,
                           *std::max_element(times.wall.begin(), times.wall.end()) / 1000.0,
                           median(times.cpu) / 1000.0, times.retaken});
    }
    game->shutdown_sdl();
    return results;
}

// ---------------------------------------------------------------------------
// [SECTION] FRESH PROCESSES: START-UP AND A WHOLE GAME
// ---------------------------------------------------------------------------

// Runs this program again with the arguments; returns what it printed.
std::string run_child(const std::vector<std::string>& arguments) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> texts{"/proc/self/exe"};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    if (failed == 0) {
        char buffer[4096];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    return text;
}

// "key value" lines of a child's output, in their order.
using Figures = std::vector<std::pair<std::string, double>>;

Figures read_figures(const std::string& text) {
    Figures figures;
    std::istringstream lines(text);
    std::string key;
    double value = 0;
    while (lines >> key >> value) figures.emplace_back(key, value);
    return figures;
}

double figure(const Figures& figures, const std::string& key) {
    for (const auto& [name, value] : figures) {
        if (name == key) return value;
    }
    return 0.0;
}

constexpr int STARTUP_RUNS = 9;

struct StartupResult {
    double median_ms = 0;
    double max_ms = 0;
    double cpu_median_ms = 0;
    std::vector<std::pair<std::string, double>> steps;  // medians
};

StartupResult measure_startup() {
    StartupResult result;
    std::vector<double> totals;
    std::vector<double> cpu;
    for (int run = 0; run < STARTUP_RUNS; ++run) {
        const long long spawned = now_ns();
        const Figures figures = read_figures(run_child({"--startup", std::to_string(spawned)}));
        if (figure(figures, "startup_ms") > 0) totals.push_back(figure(figures, "startup_ms"));
        if (figure(figures, "startup_cpu_ms") > 0) cpu.push_back(figure(figures, "startup_cpu_ms"));
    }
    if (!totals.empty()) {
        result.median_ms = median(totals);
        result.max_ms = *std::max_element(totals.begin(), totals.end());
        result.cpu_median_ms = median(cpu);
    }
    std::map<std::string, std::vector<double>> steps;
    std::vector<std::string> order;
    for (int run = 0; run < STARTUP_RUNS; ++run) {
        const long long spawned = now_ns();
        std::istringstream lines(run_child({"--startup-steps", std::to_string(spawned)}));
        std::string key;
        double value = 0;
        while (lines >> key >> value) {
            if (!steps.count(key)) order.push_back(key);
            steps[key].push_back(value);
        }
    }
    for (const std::string& key : order) result.steps.emplace_back(key, median(steps[key]));
    return result;
}

// Child: the program's own start, timed from the parent's spawn to the first
// presented frame.
int startup_child(long long spawned_ns) {
    const Settings settings = Settings::for_screen(get_optimal_screen_size());
    EngineSeams seams;
    Game game(settings, scratch_log_dir(), seams);
    game.draw();
    std::printf("startup_ms %.3f\nstartup_cpu_ms %.3f\n",
                static_cast<double>(now_ns() - spawned_ns) / 1e6, cpu_ms());
    game.shutdown_sdl();
    return 0;
}

// Child: the same start, step by step.
int startup_steps_child(long long spawned_ns) {
    auto step = [last = spawned_ns](const char* name) mutable {
        const long long now = now_ns();
        std::printf("%s %.3f\n", name, static_cast<double>(now - last) / 1e6);
        last = now;
    };
    step("process_to_main");
    const Settings settings = Settings::for_screen(get_optimal_screen_size());
    step("settings");
    {
        // Window and surfaces alone, as the engine opens them.
        SDL_Window* window =
            SDL_CreateWindow("probe", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT, 0);
        if (window) SDL_GetWindowSurface(window);
        step("window");
        if (window) SDL_DestroyWindow(window);
    }
    step("window_closed");
    const std::optional<InstalledFace> face = find_installed_font(UI_FONT_FAMILY);
    step("font_lookup");
    FontPtr large = load_ui_font(settings.FONT_SIZE_LARGE);
    step("font_large");
    FontPtr medium = load_ui_font(settings.FONT_SIZE_MEDIUM);
    step("font_medium");
    FontPtr small = load_ui_font(settings.FONT_SIZE_SMALL);
    step("font_small");
    large.reset();
    medium.reset();
    small.reset();
    step("fonts_closed");
    EngineSeams seams;
    Game game(settings, scratch_log_dir(), seams);
    step("game_built");
    game.draw();
    step("first_frame");
    game.shutdown_sdl();
    (void)face;
    return 0;
}

// Child: a whole game of 100 picks through SDL's event queue, every frame
// drawn, three right picks and one wrong in turn; reports the peak memory.
int game_child() {
    auto game = make_game(ScreenSize{1440, 900}, 11);
    auto push_key = [](SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    };
    auto push_click = [](Rect cell) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = cell.centerx();
        e.button.y = cell.centery();
        SDL_PushEvent(&e);
    };
    const double at_start = status_mb("VmRSS");
    int picks = 0;
    long long frames = 0;
    push_key(SDLK_SPACE);
    while (game->state() != GameState::game_complete && frames < 100000) {
        if (game->state() == GameState::playing) {
            const Trial* trial = game->levels().get_current_trial();
            const int odd = trial->odd_index;
            const int cell =
                picks % 4 == 3 ? (odd + 1) % static_cast<int>(trial->cells.size()) : odd;
            push_click(game->board().cell_rects[static_cast<std::size_t>(cell)]);
            ++picks;
        } else if (game->state() == GameState::level_complete) {
            push_key(SDLK_SPACE);
        }
        game->frame();
        ++frames;
    }
    game->frame();
    const double peak = peak_rss_mb();

    // Where the memory goes, in MiB like the peak itself.
    const auto mib = [](double bytes) { return bytes / (1024.0 * 1024.0); };
    const auto [base_bytes, variant_bytes] = picture_cache_bytes();
    const auto [base_count, variant_count] = picture_cache_sizes();
    SDL_Surface* window_surface = SDL_GetWindowSurface(game->window());
    const double surfaces =
        static_cast<double>(game->screen()->pitch) * game->screen()->h +
        (window_surface ? static_cast<double>(window_surface->pitch) * window_surface->h : 0.0);
    // The three faces again, opened and closed after the peak was read: what
    // they take of the heap.
    const auto heap_in_use = [] {
        const struct mallinfo2 heap = mallinfo2();
        return static_cast<double>(heap.uordblks + heap.hblkhd);
    };
    const double heap_before = heap_in_use();
    double fonts = 0.0;
    {
        FontPtr large = load_ui_font(game->settings.FONT_SIZE_LARGE);
        FontPtr medium = load_ui_font(game->settings.FONT_SIZE_MEDIUM);
        FontPtr small = load_ui_font(game->settings.FONT_SIZE_SMALL);
        fonts = heap_in_use() - heap_before;
    }
    std::printf(
        "picks %d\nframes %lld\npeak_rss_mb %.2f\nrss_after_start_mb %.2f\nbase_pictures %zu\n"
        "base_pictures_mb %.2f\nvariants %zu\nvariants_mb %.2f\nscreen_surfaces_mb %.2f\n"
        "fonts_mb %.2f\ntext_images_mb %.2f\nmapped_files_mb %.2f\n",
        picks, frames, peak, at_start, base_count, mib(static_cast<double>(base_bytes)),
        variant_count, mib(static_cast<double>(variant_bytes)), mib(surfaces), mib(fonts),
        mib(static_cast<double>(EngineTestAccess(*game).renderer().text_cache_bytes())),
        status_mb("RssFile"));
    game->shutdown_sdl();
    std::filesystem::remove_all(scratch_log_dir());
    return 0;
}

// ---------------------------------------------------------------------------
// [SECTION] A WAITING PLAYER
// ---------------------------------------------------------------------------

constexpr double IDLE_SECONDS = 6.0;

struct IdleResult {
    double presents_per_s = 0;
    double cpu_pct = 0;  // of one core
};

// Child: the game's own loop, paced by its own clock, on a screen where the
// player does nothing: the menu, or a question waiting for a pick. The first
// second is left out, so the screen's first frame is not counted.
int idle_child(const std::string& state) {
    auto game = make_game(ScreenSize{1440, 900}, 5);
    EngineTestAccess inside(*game);
    if (state == "playing") inside.start_level(0);
    inside.practice_days() = days_this_week(true);  // the title shows its stamps
    auto run_for = [&](double seconds) {
        const long long end = now_ns() + static_cast<long long>(seconds * 1e9);
        while (now_ns() < end) {
            game->frame();
            inside.clock().tick(FPS);
        }
    };
    run_for(1.0);
    const std::uint64_t presents = game->frames_presented();
    const double cpu_start = cpu_ms();
    const long long start = now_ns();
    run_for(IDLE_SECONDS);
    const double seconds = static_cast<double>(now_ns() - start) / 1e9;
    std::printf("idle_presents_per_s %.3f\nidle_cpu_pct %.3f\n",
                static_cast<double>(game->frames_presented() - presents) / seconds,
                (cpu_ms() - cpu_start) / (seconds * 1000.0) * 100.0);
    game->shutdown_sdl();
    std::filesystem::remove_all(scratch_log_dir());
    return 0;
}

std::vector<std::pair<std::string, IdleResult>> measure_idle() {
    std::vector<std::pair<std::string, IdleResult>> results;
    for (const char* state : {"menu", "playing"}) {
        const Figures figures = read_figures(run_child({"--idle", state}));
        results.emplace_back(state, IdleResult{figure(figures, "idle_presents_per_s"),
                                               figure(figures, "idle_cpu_pct")});
    }
    return results;
}

// ---------------------------------------------------------------------------
// [SECTION] DAYS PLAYED
// ---------------------------------------------------------------------------

constexpr int PRACTICE_ROWS = 10000;
constexpr int PRACTICE_READS = 40;

struct PracticeResult {
    double read_median_ms = 0;  // the whole file read and counted: at the start, a new player
    double read_max_ms = 0;
    double after_game_us = 0;  // a game just finished added, the week and month counted again
};

// A sessions file of 10,000 games, four a day on the 1st to the 28th of each
// month from 2017 on, as years of play leave it.
std::filesystem::path write_practice_file(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = sessions_file_in(folder, "velno_45_visual_discrimination");
    std::ofstream out(file, std::ios::binary);
    out << "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
           "correct_actions,wrong_actions,hints_used,restarts,score\r\n";
    for (int k = 0; k < PRACTICE_ROWS; ++k) {
        const int day = k / 4;
        const int year = 2017 + day / (12 * 28);
        const int month = 1 + day / 28 % 12;
        const int date = 1 + day % 28;
        const int hour = 8 + k % 4;
        char row[160];
        std::snprintf(row, sizeof row,
                      "velno_45_visual_discrimination,completed,%04d-%02d-%02dT%02d:00:00,"
                      "%04d-%02d-%02dT%02d:20:00,1200,ko,20,88,12,0,0,88\r\n",
                      year, month, date, hour, year, month, date, hour);
        out << row;
    }
    return file;
}

PracticeResult measure_practice_days() {
    const std::filesystem::path file = write_practice_file(scratch_log_dir() / "practice");
    const LocalDateTime now = read_system_clock().wall;
    std::vector<double> reads;
    PracticeDays days;
    for (int i = 0; i < PRACTICE_READS; ++i) {
        const long long start = now_ns();
        days = PracticeDays::read(file, now);
        reads.push_back(static_cast<double>(now_ns() - start) / 1e6);
    }
    // After a game: the day added in memory, and the week and month counted from it.
    std::vector<double> after;
    for (int i = 0; i < 1000; ++i) {
        PracticeDays copy = days;
        const long long start = now_ns();
        copy.add_game(now, 10);
        const PracticeWeek week = practice_week(copy, now);
        const int month = practice_days_this_month(copy, now);
        after.push_back(static_cast<double>(now_ns() - start) / 1e3);
        if (week.days + month < 0) std::abort();  // keeps the counting from being optimised away
    }
    return {median(reads), *std::max_element(reads.begin(), reads.end()), median(after)};
}

// ---------------------------------------------------------------------------
// [SECTION] REPORT
// ---------------------------------------------------------------------------

std::string json_string(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

int main(int argc, char** argv) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--startup" && argc > 2) return startup_child(std::atoll(argv[2]));
    if (mode == "--startup-steps" && argc > 2) return startup_steps_child(std::atoll(argv[2]));
    if (mode == "--game") return game_child();
    if (mode == "--idle" && argc > 2) return idle_child(argv[2]);

    // --frames, --answers, --questions, --days and --waiting: one table alone, for a
    // quick look while working.
    if (mode == "--questions") {
        for (const BandResult& band : measure_new_questions()) {
            std::printf("%-8s median %6.2f ms  max %6.2f ms  cpu %6.2f ms  retaken %d\n",
                        band.name.c_str(), band.median_ms, band.max_ms, band.cpu_median_ms,
                        band.retaken);
        }
        return 0;
    }
    if (mode == "--answers") {
        const AnswerWriteResult answers = measure_answer_writes();
        std::printf(
            "bare frame %.0f us; answer appended p50 %.0f us p99 %.0f us; "
            "file blocked, kept p50 %.0f us p99 %.0f us; the record p50 %.0f us p99 %.0f us\n",
            answers.bare_p50_us, answers.written_p50_us, answers.written_p99_us,
            answers.kept_p50_us, answers.kept_p99_us, answers.record_p50_us, answers.record_p99_us);
        return 0;
    }
    if (mode == "--days") {
        const PracticeResult days = measure_practice_days();
        std::printf(
            "%d games read and counted: median %.2f ms, max %.2f ms; after a game %.2f us\n",
            PRACTICE_ROWS, days.read_median_ms, days.read_max_ms, days.after_game_us);
        std::filesystem::remove_all(scratch_log_dir());
        return 0;
    }
    if (mode == "--waiting") {
        for (const auto& [state, idle] : measure_idle()) {
            std::printf("%-8s %6.2f presents/s  %6.2f %% of one core\n", state.c_str(),
                        idle.presents_per_s, idle.cpu_pct);
        }
        return 0;
    }
    const bool frames_only = mode == "--frames";
    const StartupResult startup = frames_only ? StartupResult{} : measure_startup();
    const Figures game_figures = frames_only ? Figures{} : read_figures(run_child({"--game"}));
    std::vector<SizeResult> sizes;
    for (const ScreenSize size : {ScreenSize{1440, 900}, ScreenSize{1100, 740}}) {
        sizes.push_back(measure_frames(size));
    }
    const AnswerWriteResult answers = measure_answer_writes();
    const std::vector<BandResult> bands =
        frames_only ? std::vector<BandResult>{} : measure_new_questions();
    const auto idle =
        frames_only ? std::vector<std::pair<std::string, IdleResult>>{} : measure_idle();
    const PracticeResult days = frames_only ? PracticeResult{} : measure_practice_days();
    std::filesystem::remove_all(scratch_log_dir());

    const double rss = figure(game_figures, "peak_rss_mb");

    // --- table ---
    std::cout << "tirrow_bench: SDL video driver " << SDL_getenv("SDL_VIDEODRIVER") << ", "
              << FRAMES_PER_SCREEN << " frames per screen, wall clock; both ratios are to the\n"
              << "median bare frame of the same size; cpu: the drawing thread's processor time\n\n";
    for (const SizeResult& size : sizes) {
        std::printf("%-18s %9s %9s %7s %7s  %9s %9s\n", ("frames " + size.size).c_str(), "p50 us",
                    "p99 us", "p50 x", "p99 x", "cpu p50", "cpu p99");
        std::printf("%-18s %9.0f %9.0f %7s %7.2f  %9.0f %9.0f\n", "bare frame", size.bare_p50_us,
                    size.bare_p99_us, "1.00", size.bare_p99_us / size.bare_p50_us,
                    size.bare_cpu_p50_us, size.bare_cpu_p99_us);
        auto print_frames = [](const char* heading, const std::vector<FrameResult>& frames) {
            std::printf("%s\n", heading);
            for (const FrameResult& frame : frames) {
                const std::string name =
                    frame.cells ? std::string(frame.state) + " " + std::to_string(frame.cells)
                                : frame.state;
                std::printf("  %-16s %9.0f %9.0f %7.2f %7.2f  %9.0f %9.0f\n", name.c_str(),
                            frame.p50_us, frame.p99_us, frame.p50_ratio, frame.p99_ratio,
                            frame.cpu_p50_us, frame.cpu_p99_us);
            }
        };
        print_frames(
            "frames that change (the focus moves, a pick, the guide scrolls, a screen entered):",
            size.frames);
        print_frames("each screen drawn in full:", size.full_frames);
        std::printf("(%d frames measured again after the scheduler interrupted them)\n\n",
                    size.retaken);
    }
    std::printf("%-34s %9s %9s %7s %7s\n", "answer write at a pick (1440x900)", "p50 us", "p99 us",
                "p50 x", "p99 x");
    const auto print_answers = [&](const char* name, double p50, double p99) {
        std::printf("  %-32s %9.0f %9.0f %7.2f %7.2f\n", name, p50, p99, p50 / answers.bare_p50_us,
                    p99 / answers.bare_p50_us);
    };
    print_answers("appended", answers.written_p50_us, answers.written_p99_us);
    print_answers("file blocked, kept on the disk", answers.kept_p50_us, answers.kept_p99_us);
    print_answers("(the open game's record, saved)", answers.record_p50_us, answers.record_p99_us);
    std::printf("  (x: to the median bare frame, %.0f us, taken in turn with them)\n\n",
                answers.bare_p50_us);
    std::printf("%-22s %10s %10s %10s %8s\n", "new question (cold)", "median ms", "max ms",
                "cpu ms", "retaken");
    for (const BandResult& band : bands) {
        std::printf("%-22s %10.2f %10.2f %10.2f %8d\n", band.name.c_str(), band.median_ms,
                    band.max_ms, band.cpu_median_ms, band.retaken);
    }
    std::printf("\n%-22s %10s %10s\n", "start-up", "median ms", "max ms");
    std::printf("%-22s %10.1f %10.1f   (processor time %.1f ms)\n", "to first frame",
                startup.median_ms, startup.max_ms, startup.cpu_median_ms);
    for (const auto& [name, ms] : startup.steps) std::printf("  %-20s %10.2f\n", name.c_str(), ms);
    std::printf("\n%-22s %14s %14s\n", "waiting player", "presents / s", "% of one core");
    for (const auto& [state, result] : idle) {
        std::printf("%-22s %14.2f %14.2f\n", state.c_str(), result.presents_per_s, result.cpu_pct);
    }
    std::printf("\n%-34s %10s %10s\n", "days played, 10,000 games", "median", "max");
    std::printf("  %-32s %7.2f ms %7.2f ms\n", "read and counted", days.read_median_ms,
                days.read_max_ms);
    std::printf("  %-32s %7.2f us\n", "after a game", days.after_game_us);
    std::printf("\n%-22s %10.1f MiB, of which (MiB, counts):\n", "peak memory, game", rss);
    for (const auto& [name, value] : game_figures) {
        if (name != "peak_rss_mb") std::printf("  %-20s %10.2f\n", name.c_str(), value);
    }
    std::printf("\n");

    // --- JSON, last line ---
    std::ostringstream json;
    json << "{\"bare_frame_us_p50\":" << fixed(sizes[0].bare_p50_us, 1) << ",\"bare_frames\":[";
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        json << (i ? "," : "") << "{\"size\":" << json_string(sizes[i].size)
             << ",\"p50_us\":" << fixed(sizes[i].bare_p50_us, 1)
             << ",\"p99_us\":" << fixed(sizes[i].bare_p99_us, 1)
             << ",\"retaken_frames\":" << sizes[i].retaken << "}";
    }
    auto frames_json = [&](const char* key, auto frames_of) {
        json << "],\"" << key << "\":[";
        bool first = true;
        for (const SizeResult& size : sizes) {
            for (const FrameResult& frame : frames_of(size)) {
                json << (first ? "" : ",") << "{\"state\":" << json_string(frame.state);
                if (frame.cells) json << ",\"cells\":" << frame.cells;
                json << ",\"size\":" << json_string(frame.size)
                     << ",\"p50_us\":" << fixed(frame.p50_us, 1)
                     << ",\"p99_us\":" << fixed(frame.p99_us, 1)
                     << ",\"p50_ratio\":" << fixed(frame.p50_ratio, 3)
                     << ",\"p99_ratio\":" << fixed(frame.p99_ratio, 3)
                     << ",\"cpu_p50_us\":" << fixed(frame.cpu_p50_us, 1)
                     << ",\"cpu_p99_us\":" << fixed(frame.cpu_p99_us, 1) << "}";
                first = false;
            }
        }
    };
    frames_json("frames", [](const SizeResult& size) -> const std::vector<FrameResult>& {
        return size.frames;
    });
    frames_json("full_frames", [](const SizeResult& size) -> const std::vector<FrameResult>& {
        return size.full_frames;
    });
    json << "],\"answer_write_us\":{\"bare_p50\":" << fixed(answers.bare_p50_us, 1)
         << ",\"p50\":" << fixed(answers.written_p50_us, 1)
         << ",\"p99\":" << fixed(answers.written_p99_us, 1)
         << ",\"kept_p50\":" << fixed(answers.kept_p50_us, 1)
         << ",\"kept_p99\":" << fixed(answers.kept_p99_us, 1)
         << ",\"record_p50\":" << fixed(answers.record_p50_us, 1)
         << ",\"record_p99\":" << fixed(answers.record_p99_us, 1) << "}";
    json << ",\"new_question_ms\":{";
    for (std::size_t i = 0; i < bands.size(); ++i) {
        json << (i ? "," : "") << json_string(bands[i].name) << ":" << fixed(bands[i].median_ms, 3);
    }
    json << "},\"new_question_ms_max\":{";
    for (std::size_t i = 0; i < bands.size(); ++i) {
        json << (i ? "," : "") << json_string(bands[i].name) << ":" << fixed(bands[i].max_ms, 3);
    }
    json << "},\"new_question_cpu_ms\":{";
    for (std::size_t i = 0; i < bands.size(); ++i) {
        json << (i ? "," : "") << json_string(bands[i].name) << ":"
             << fixed(bands[i].cpu_median_ms, 3);
    }
    json << "},\"startup_ms\":" << fixed(startup.median_ms, 2)
         << ",\"startup_cpu_ms\":" << fixed(startup.cpu_median_ms, 2) << ",\"startup_steps_ms\":{";
    for (std::size_t i = 0; i < startup.steps.size(); ++i) {
        json << (i ? "," : "") << json_string(startup.steps[i].first) << ":"
             << fixed(startup.steps[i].second, 3);
    }
    json << "},\"idle_presents_per_s\":{";
    for (std::size_t i = 0; i < idle.size(); ++i) {
        json << (i ? "," : "") << json_string(idle[i].first) << ":"
             << fixed(idle[i].second.presents_per_s, 2);
    }
    json << "},\"idle_cpu_pct\":{";
    for (std::size_t i = 0; i < idle.size(); ++i) {
        json << (i ? "," : "") << json_string(idle[i].first) << ":"
             << fixed(idle[i].second.cpu_pct, 2);
    }
    json << "},\"practice_days\":{\"read_ms_p50\":" << fixed(days.read_median_ms, 3)
         << ",\"read_ms_max\":" << fixed(days.read_max_ms, 3)
         << ",\"after_game_us\":" << fixed(days.after_game_us, 2);
    json << "},\"peak_rss_mb\":" << fixed(rss, 2) << ",\"memory\":{";
    for (std::size_t i = 0; i < game_figures.size(); ++i) {
        json << (i ? "," : "") << json_string(game_figures[i].first) << ":"
             << fixed(game_figures[i].second, 2);
    }
    json << "}}";
    std::cout << json.str() << std::endl;
    return 0;
}
