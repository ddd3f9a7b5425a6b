// levels: the questions of a level drawn from the pictures, the answer
// checked, and the progress through the levels.
#include "levels.hpp"

#include <algorithm>
#include <utility>

namespace tirrow {

Trial::Trial(std::string icon_name, int odd, int cell_count, Variation variation_kind,
             double strength)
    : icon(std::move(icon_name)),
      odd_index(odd),
      variation(variation_kind),
      amount(strength),
      prompt(TRIAL_PROMPT) {
    cells.reserve(static_cast<std::size_t>(std::max(0, cell_count)));
    for (int i = 0; i < cell_count; ++i) cells.push_back({icon + ".png", i == odd_index});
}

LevelManager::LevelManager() : LevelManager(Random{std::random_device{}()}) {}

LevelManager::LevelManager(Random random) : random_(random) {}

void LevelManager::start_level(int level_index) {
    current_level = level_index;
    current_trial_index = 0;
    score = 0;
    const LevelConfig config = get_level_config(level_index);

    // Five distinct pictures, uniformly without repetition, in the order drawn:
    // a partial Fisher-Yates shuffle.
    std::array<std::string_view, ICONS.size()> names = ICONS;
    const std::size_t picks = std::min<std::size_t>(TRIALS_PER_LEVEL, names.size());
    for (std::size_t i = 0; i < picks; ++i) {
        std::uniform_int_distribution<std::size_t> pick(i, names.size() - 1);
        std::swap(names[i], names[pick(random_)]);
    }

    trials.clear();
    std::uniform_int_distribution<int> odd(0, config.cell_count - 1);
    for (std::size_t i = 0; i < picks; ++i) {
        trials.emplace_back(std::string(names[i]), odd(random_), config.cell_count,
                            config.variation, config.amount);
    }
    current_trial = trials.front();
}

const Trial* LevelManager::get_current_trial() const {
    return current_trial ? &*current_trial : nullptr;
}

bool LevelManager::check_answer(int cell_index) {
    if (!current_trial || cell_index != current_trial->odd_index) return false;
    ++score;
    return true;
}

bool LevelManager::next_trial() {
    ++current_trial_index;
    if (current_trial_index < static_cast<int>(trials.size())) {
        current_trial = trials[static_cast<std::size_t>(current_trial_index)];
        return true;
    }
    current_trial_index = static_cast<int>(trials.size());
    return false;
}

bool LevelManager::is_last_level() const { return current_level >= TOTAL_LEVELS - 1; }

void LevelManager::next_level() { ++current_level; }

LevelInfo LevelManager::get_level_info() const {
    const int count = static_cast<int>(trials.size());
    return {current_level + 1,          current_trial_index + 1, count, score, score, count,
            current_trial_index - score};
}

}  // namespace tirrow
