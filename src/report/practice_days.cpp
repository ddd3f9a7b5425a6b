// practice_days: the days one player trained, from their sessions file.
#include "practice_days.hpp"

#include <algorithm>

#include "report.hpp"
#include "whole_file.hpp"

namespace tirrow {

namespace {

// Ten thousand games take about a megabyte.
constexpr std::uintmax_t MAX_SESSIONS_FILE_BYTES = 64ull * 1024 * 1024;

}  // namespace

PracticeDays PracticeDays::from_csv(std::string_view text, const LocalDateTime& now) {
    PracticeDays days;
    const ParsedSessions parsed = parse_sessions_csv(text, now);
    // Most files are in order of play: their days come sorted already.
    days.days_.reserve(parsed.rows.size());
    for (const SessionRow& row : parsed.rows) {
        // A game opened and left without an answer is not practice, so its row adds no day.
        if (row.picks() <= 0) continue;
        const LocalDateTime& t = row.started_at;
        days.days_.push_back(days_from_civil(t.year, t.month, t.day));
    }
    // std::unique only drops equal neighbours, and the binary searches elsewhere in the class need
    // ascending order, so a file whose rows are out of order must be sorted before the next step.
    if (!std::is_sorted(days.days_.begin(), days.days_.end()))
        std::sort(days.days_.begin(), days.days_.end());
    // Two games on one day leave that day number twice in a row; one copy stays.
    days.days_.erase(std::unique(days.days_.begin(), days.days_.end()), days.days_.end());
    return days;
}

PracticeDays PracticeDays::read(const std::filesystem::path& sessions_file,
                                const LocalDateTime& now) {
    // Read in one go; a file this large is none the game wrote, and gives no day.
    const WholeFile file = read_whole_file(sessions_file, MAX_SESSIONS_FILE_BYTES);
    if (file.error) return {};
    return from_csv(file.bytes, now);
}

void PracticeDays::add_game(const LocalDateTime& started, long long picks) {
    if (picks > 0) add_day(days_from_civil(started.year, started.month, started.day));
}

void PracticeDays::add_days(const PracticeDays& other) {
    for (const long long day : other.days_) add_day(day);
}

void PracticeDays::add_day(long long day) {
    // Keeps days_ ascending and free of repeats: the day goes in front of the first one not
    // smaller than it, unless that one is the same day. With 10 and 14 held, 12 lands between them
    // and a second 14 changes nothing.
    const auto at = std::lower_bound(days_.begin(), days_.end(), day);
    if (at == days_.end() || *at != day) days_.insert(at, day);
}

bool PracticeDays::played_on(long long day) const {
    return std::binary_search(days_.begin(), days_.end(), day);
}

PracticeWeek practice_week(const PracticeDays& days, const LocalDateTime& today) {
    PracticeWeek week;
    week.today = weekday(today.year, today.month, today.day);
    // Day numbers run on across months and years, so a week that spans two months needs no special
    // case. On a Thursday week.today is 3, and Monday is three days back.
    const long long monday = days_from_civil(today.year, today.month, today.day) - week.today;
    for (int k = 0; k < 7; ++k) {
        week.played[static_cast<std::size_t>(k)] = days.played_on(monday + k);
        week.days += week.played[static_cast<std::size_t>(k)];
    }
    return week;
}

int practice_days_this_month(const PracticeDays& days, const LocalDateTime& today) {
    const long long first = days_from_civil(today.year, today.month, 1);
    const long long now = days_from_civil(today.year, today.month, today.day);
    const auto& all = days.days();
    // Since the days are sorted and unique, the distance between the two bounds is the number of
    // days played from the 1st through today; days after today stay out.
    const auto from = std::lower_bound(all.begin(), all.end(), first);
    const auto to = std::upper_bound(all.begin(), all.end(), now);
    const auto count = static_cast<int>(to - from);
    // Today is added only when the range did not hold it already. With games on the 1st and 3rd
    // and today the 5th, count is 2 and the result 3; once a game of the 5th is in, count is 3 and
    // nothing is added.
    return count + (days.played_on(now) ? 0 : 1);
}

}  // namespace tirrow
