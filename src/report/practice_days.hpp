// practice_days: the days one player trained, read from their sessions file
// as the progress report reads it, and the week and month the title screen
// and the end of a game show from them.
//
//  [X] a game belongs to the local day it started; one with no pick is no
//      day of practice; only the rows of the player's own file count
//  [X] the file read once (at the start, when the player changes); a game
//      just finished is added in memory, never by reading the file again
//  [X] the week from Monday to Sunday, and the days of a month up to today
//
// Plain C++ with no SDL.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "local_time.hpp"

namespace tirrow {

// The days on which games with at least one pick started, as days since
// 1970-01-01, in order and each once.
class PracticeDays {
public:
    PracticeDays() = default;
    // From a sessions file's text, the rows read as the report reads them:
    // `now` is the local wall clock (a row that starts too far after it is
    // none of this player's).
    static PracticeDays from_csv(std::string_view text, const LocalDateTime& now);
    // From a sessions file; a file that is missing or cannot be read gives no day.
    static PracticeDays read(const std::filesystem::path& sessions_file, const LocalDateTime& now);

    // A game that started at `started` and had `picks` answers.
    void add_game(const LocalDateTime& started, long long picks);
    // Every day of `other` (rows of the same player read elsewhere).
    void add_days(const PracticeDays& other);
    bool played_on(long long day) const;
    const std::vector<long long>& days() const { return days_; }

private:
    void add_day(long long day);
    std::vector<long long> days_;
};

// The week that holds `today`, Monday first.
struct PracticeWeek {
    std::array<bool, 7> played{};  // Monday to Sunday
    int today = 0;                 // 0 for Monday up to 6 for Sunday
    int days = 0;                  // days of the week with a game
    friend bool operator==(const PracticeWeek&, const PracticeWeek&) = default;
};
PracticeWeek practice_week(const PracticeDays& days, const LocalDateTime& today);

// The days of today's month with a game, up to today, today counted whether
// or not a game of it is written yet (the game that just ended is today's).
int practice_days_this_month(const PracticeDays& days, const LocalDateTime& today);

}  // namespace tirrow
