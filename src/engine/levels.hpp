// levels: the questions of a level and the progress through it.
//
// A question names a picture and its odd cell; it alters nothing itself.
#pragma once

#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "constants.hpp"
#include "language.hpp"

namespace tirrow {

inline constexpr std::array<std::string_view, 22> ICONS = {
    "주전자", "빗자루", "다리미", "우산",   "안경",   "손목시계", "가위",   "숟가락",
    "부채",   "신발",   "모자",   "열쇠",   "컵",     "책",       "전화기", "냄비",
    "지팡이", "돋보기", "라디오", "청소기", "선풍기", "의자"};

struct TrialCell {
    std::string image;
    bool odd = false;
};

struct Trial {
    Trial(std::string icon, int odd_index, int cell_count, Variation variation, double amount);

    std::string icon;
    int odd_index = 0;
    Variation variation = Variation::flip;
    double amount = 1.0;
    std::vector<TrialCell> cells;
    std::string prompt;
};

struct LevelInfo {
    int level = 1;
    int question = 1;
    int total_questions = 0;
    int score = 0;
    int found = 0;
    int targets = 0;
    int misses = 0;
};

class LevelManager {
public:
    using Random = std::mt19937;

    // Seeds its random engine from the system's random source.
    LevelManager();
    // Tests pass an engine of their own to fix the draws.
    explicit LevelManager(Random random);

    int current_level = 0;
    int current_trial_index = 0;
    int score = 0;
    std::vector<Trial> trials;
    std::optional<Trial> current_trial;

    void start_level(int level_index);
    const Trial* get_current_trial() const;
    bool check_answer(int cell_index);
    bool next_trial();
    bool is_last_level() const;
    void next_level();
    LevelInfo get_level_info() const;

private:
    Random random_;
};

}  // namespace tirrow
