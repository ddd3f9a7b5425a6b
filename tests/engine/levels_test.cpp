/*
 * Checks how LevelManager draws a level's questions, judges picks, keeps count and moves on. A
 * level runs in a fixed order: start_level draws its questions, check_answer and next_trial take
 * them one by one, and next_level comes before the next start_level. Levels count from 0 in these
 * calls but from 1 in LevelInfo.
 */
#include <gtest/gtest.h>

#include <set>

#include "levels.hpp"

using namespace tirrow;

namespace {
// A fixed seed repeats the same draws on each run, so a failure can be reproduced.
LevelManager seeded(unsigned seed) { return LevelManager(LevelManager::Random{seed}); }
}  // namespace

TEST(LevelManager, NoQuestionBeforeTheFirstLevel) {
    const LevelManager manager = seeded(1);
    // Null until start_level has run; the tests below dereference the result only after that call.
    EXPECT_EQ(manager.get_current_trial(), nullptr);
}

TEST(LevelManager, EveryLevelHasFiveDistinctPicturesAndOneOddCellInRange) {
    LevelManager manager = seeded(7);
    // Fifty rounds of five questions give 250 draws for each level, all from one manager, so state
    // left by an earlier level would show too.
    for (int round = 0; round < 50; ++round) {
        for (int level = 0; level < TOTAL_LEVELS; ++level) {
            manager.start_level(level);
            const LevelConfig config = get_level_config(level);
            ASSERT_EQ(manager.trials.size(), 5u);
            std::set<std::string> icons;
            for (const Trial& trial : manager.trials) {
                icons.insert(trial.icon);
                EXPECT_NE(std::find(ICONS.begin(), ICONS.end(), trial.icon), ICONS.end());
                // Fatal, because the loop below indexes cells up to cell_count.
                ASSERT_EQ(static_cast<int>(trial.cells.size()), config.cell_count);
                EXPECT_GE(trial.odd_index, 0);
                EXPECT_LT(trial.odd_index, config.cell_count);
                EXPECT_EQ(trial.variation, config.variation);
                EXPECT_EQ(trial.prompt, "다른 하나를 찾아 주세요.");
                int odd_cells = 0;
                for (int i = 0; i < config.cell_count; ++i) {
                    const TrialCell& cell = trial.cells[static_cast<std::size_t>(i)];
                    EXPECT_EQ(cell.image, trial.icon + ".png");
                    EXPECT_EQ(cell.odd, i == trial.odd_index);
                    odd_cells += cell.odd;
                }
                EXPECT_EQ(odd_cells, 1);
            }
            // A picture drawn twice in one level would leave fewer than five names in the set.
            EXPECT_EQ(icons.size(), 5u);
        }
    }
}

TEST(LevelManager, DrawsReachEveryPictureAndEveryCell) {
    // A biased draw (say, never the last picture or the last cell) shows up here.
    LevelManager manager = seeded(3);
    std::set<std::string> icons;
    std::set<int> odd_cells;
    // 400 levels of five make 2000 questions, so a fair draw puts the odd one in each of the nine
    // cells about 222 times, and missing a cell by chance is out of the question.
    for (int i = 0; i < 400; ++i) {
        manager.start_level(14);
        for (const Trial& trial : manager.trials) {
            icons.insert(trial.icon);
            odd_cells.insert(trial.odd_index);
        }
    }
    EXPECT_EQ(icons.size(), ICONS.size());
    EXPECT_EQ(odd_cells.size(), 9u);
}

TEST(LevelManager, LevelInfoAfterThreeRightAndTwoWrong) {
    LevelManager manager = seeded(11);
    manager.start_level(2);
    const bool right[] = {true, false, true, true, false};
    for (int q = 0; q < 5; ++q) {
        const Trial& trial = *manager.get_current_trial();
        // A wrong pick is the cell after the odd one, wrapped within the four cells of this level:
        // odd cell 3 gives pick 0.
        const int pick = right[q] ? trial.odd_index : (trial.odd_index + 1) % 4;
        EXPECT_EQ(manager.check_answer(pick), right[q]);
        // True while another question follows, so only the call after the fifth answer returns
        // false.
        EXPECT_EQ(manager.next_trial(), q < 4);
    }
    const LevelInfo info = manager.get_level_info();
    EXPECT_EQ(info.level, 3);
    // The index has moved past the last question, to 5, and the number shown is one more than the
    // index.
    EXPECT_EQ(info.question, 6);
    EXPECT_EQ(info.total_questions, 5);
    EXPECT_EQ(info.found, 3);
    EXPECT_EQ(info.score, 3);
    EXPECT_EQ(info.targets, 5);
    EXPECT_EQ(info.misses, 2);
}

TEST(LevelManager, NextTrialPastTheEndKeepsTheLastQuestion) {
    LevelManager manager = seeded(5);
    manager.start_level(0);
    for (int q = 0; q < 4; ++q) EXPECT_TRUE(manager.next_trial());
    // A copy, so that the comparison below does not depend on what later calls do to the manager.
    const Trial last = *manager.get_current_trial();
    EXPECT_FALSE(manager.next_trial());
    EXPECT_FALSE(manager.next_trial());
    // Four moves reach index 4 and the fifth makes it 5; the sixth must leave it there.
    EXPECT_EQ(manager.current_trial_index, 5);
    EXPECT_EQ(manager.get_current_trial()->icon, last.icon);
    EXPECT_EQ(manager.get_current_trial()->icon, manager.trials.back().icon);
}

TEST(LevelManager, StartLevelResetsProgress) {
    LevelManager manager = seeded(9);
    manager.start_level(0);
    manager.check_answer(manager.get_current_trial()->odd_index);
    manager.next_trial();
    manager.next_level();
    // next_level has moved current_level from 0 to 1, reported as level 2; the question number and
    // the found count must start over.
    manager.start_level(manager.current_level);
    const LevelInfo info = manager.get_level_info();
    EXPECT_EQ(info.level, 2);
    EXPECT_EQ(info.question, 1);
    EXPECT_EQ(info.found, 0);
}

TEST(LevelManager, LastLevelIsTheTwentieth) {
    LevelManager manager = seeded(2);
    for (int level = 0; level < 25; ++level) {
        manager.current_level = level;
        // Index 19 is the twentieth level, and any index beyond it counts as last too.
        EXPECT_EQ(manager.is_last_level(), level >= 19) << level;
    }
}
