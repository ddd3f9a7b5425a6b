// report_answers: the answers joined to their games: the median answer time
// of each game, of each chart point, and of each kind of question among the
// first and the last games.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "report_parts.hpp"

namespace tirrow {

using report_parts::wall_seconds;

namespace report_parts {

namespace {

constexpr std::uint32_t NO_GAME = UINT32_MAX;
constexpr std::size_t KINDS = 3;              // 4, 6 and 9 pictures
constexpr std::uint8_t ANY_KIND = KINDS + 1;  // any kind, and none of them

// 0, 1 or 2 for 4, 6 or 9 pictures; KINDS for any other count.
std::uint8_t kind_of(int cells) {
    return cells == 4 ? 0 : cells == 6 ? 1 : cells == 9 ? 2 : static_cast<std::uint8_t>(KINDS);
}

// The median of the times, none under REPORT_MIN_TIMED_PICKS of them; the
// times are reordered.
std::optional<long long> median_of(std::vector<std::int32_t>& times) {
    if (times.size() < REPORT_MIN_TIMED_PICKS) return std::nullopt;
    const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    const long long upper = *middle;
    if (times.size() % 2 == 1) return upper;
    const long long lower = *std::max_element(times.begin(), middle);
    return (lower + upper + 1) / 2;
}

// What each game's answers (each once) give the figures: the times of its
// right picks, timed[begin[k] .. begin[k + 1]), and its answers and right
// ones of each kind.
struct JoinedAnswers {
    struct Timed {
        std::int32_t ms;
        std::uint8_t kind;
    };
    std::vector<Timed> timed;
    std::vector<std::size_t> begin;
    std::vector<std::array<std::uint32_t, KINDS>> answers, correct;

    // Adds the times of game k's right picks (of one kind, when given) to `times`.
    void right_times(std::size_t k, std::vector<std::int32_t>& times,
                     std::uint8_t kind = ANY_KIND) const {
        for (std::size_t t = begin[k]; t < begin[k + 1]; ++t) {
            if (kind == ANY_KIND || timed[t].kind == kind) times.push_back(timed[t].ms);
        }
    }
};

// The runs of rows of one game, as the files hold them: a file keeps a game's
// answers together, so runs are about as many as games and files.
struct Run {
    std::uint32_t game;
    std::size_t from, to;
};

// The answers' runs, each tied to the game of its start and in the games'
// order; a start that two games share joins neither.
std::vector<Run> runs_of_games(const std::vector<SessionRow>& in_order,
                               const ParsedAnswers& answers) {
    const std::size_t games = in_order.size();
    std::unordered_map<long long, std::uint32_t> game_at;
    game_at.reserve(games);
    for (std::size_t k = 0; k < games; ++k) {
        const auto [at, added] = game_at.try_emplace(wall_seconds(in_order[k].started_at),
                                                     static_cast<std::uint32_t>(k));
        if (!added) at->second = NO_GAME;
    }

    std::vector<Run> runs;
    const auto same_time = [](const LocalDateTime& a, const LocalDateTime& b) {
        return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day &&
               a.month == b.month && a.year == b.year;
    };
    const LocalDateTime* last_start = nullptr;
    std::uint32_t game = NO_GAME;
    for (std::size_t r = 0; r < answers.rows.size(); ++r) {
        const LocalDateTime& start = answers.rows[r].started_at;
        if (!last_start || !same_time(start, *last_start)) {
            const auto found = game_at.find(wall_seconds(start));
            game = found != game_at.end() ? found->second : NO_GAME;
            last_start = &start;
            if (game != NO_GAME) runs.push_back({game, r, r});
        }
        if (game != NO_GAME) runs.back().to = r + 1;
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& a, const Run& b) { return a.game < b.game; });
    return runs;
}

JoinedAnswers join(const std::vector<SessionRow>& in_order, const ParsedAnswers& answers) {
    const std::size_t games = in_order.size();
    const std::vector<Run> runs = runs_of_games(in_order, answers);

    JoinedAnswers joined;
    joined.begin.assign(games + 1, 0);
    joined.answers.assign(games, {});
    joined.correct.assign(games, {});
    // A row read twice (another device, a conflict copy) counts once: each
    // game's identities go into a small open table.
    std::vector<std::uint64_t> seen;
    std::vector<const AnswerRow*> kept;
    std::size_t run = 0;
    for (std::size_t k = 0; k < games; ++k) {
        const std::size_t first_run = run;
        std::size_t rows = 0;
        for (; run < runs.size() && runs[run].game == k; ++run)
            rows += runs[run].to - runs[run].from;
        kept.clear();
        std::size_t slots = 16;
        while (slots < 2 * rows) slots *= 2;
        if (rows > 0) seen.assign(slots, 0);
        for (std::size_t g = first_run; g < run; ++g) {
            for (std::size_t r = runs[g].from; r < runs[g].to; ++r) {
                const std::uint64_t identity = answers.rows[r].identity | 1;  // 0: a free slot
                std::size_t slot = static_cast<std::size_t>(identity >> 7) & (slots - 1);
                while (seen[slot] != 0 && seen[slot] != identity) slot = (slot + 1) & (slots - 1);
                if (seen[slot] == identity) continue;
                seen[slot] = identity;
                kept.push_back(&answers.rows[r]);
            }
        }
        // More answers than the game had picks are not all its own; one more
        // is the last pick of a game cut off before its count was kept.
        if (static_cast<long long>(kept.size()) > in_order[k].picks() + 1) kept.clear();
        for (const AnswerRow* row : kept) {
            const std::uint8_t kind = kind_of(row->cells);
            if (kind < KINDS) {
                ++joined.answers[k][kind];
                if (row->correct) ++joined.correct[k][kind];
            }
            if (row->correct && row->answer_ms)
                joined.timed.push_back({static_cast<std::int32_t>(*row->answer_ms), kind});
        }
        joined.begin[k + 1] = joined.timed.size();
    }
    return joined;
}

// The figures of each kind of question over some games.
void kind_figures(const JoinedAnswers& joined, const std::vector<std::size_t>& games,
                  std::array<KindFigures, 3>& kinds, std::vector<std::int32_t>& times) {
    for (std::uint8_t kind = 0; kind < KINDS; ++kind) {
        KindFigures& figures = kinds[kind];
        times.clear();
        for (const std::size_t k : games) {
            figures.answers += joined.answers[k][kind];
            figures.correct += joined.correct[k][kind];
            joined.right_times(k, times, kind);
        }
        figures.median_ms = median_of(times);
    }
}

}  // namespace

void add_answer_figures(ReportSection& section, std::vector<SessionRow>& in_order,
                        const ParsedAnswers& answers) {
    if (in_order.empty() || answers.rows.empty()) return;
    const JoinedAnswers joined = join(in_order, answers);
    const std::size_t games = in_order.size();
    std::vector<std::int32_t> times;

    for (std::size_t k = 0; k < games; ++k) {
        times.clear();
        joined.right_times(k, times);
        in_order[k].median_ms = median_of(times);
        if (in_order[k].median_ms) ++section.timed_games;
    }
    // The table's copy is newest first.
    for (std::size_t k = 0; k < section.newest_first.size() && k < games; ++k)
        section.newest_first[k].median_ms = in_order[games - 1 - k].median_ms;

    // A point's games follow each other in time order.
    std::size_t next = 0;
    for (ChartPoint& point : section.points) {
        times.clear();
        for (std::size_t k = next; k < next + point.games && k < games; ++k)
            joined.right_times(k, times);
        point.median_ms = median_of(times);
        next += point.games;
    }

    // The first and the last games with picks, as summarize chose them.
    std::vector<std::size_t> with_picks;
    for (std::size_t k = 0; k < games; ++k) {
        if (in_order[k].picks() > 0) with_picks.push_back(k);
    }
    const std::size_t side = section.first_games.size();
    if (side == 0 || with_picks.size() < 2 * side) return;
    std::vector<std::size_t> first(with_picks.begin(), with_picks.begin() + side);
    std::vector<std::size_t> last(with_picks.end() - side, with_picks.end());
    for (std::size_t j = 0; j < side; ++j) {
        section.first_games[j].median_ms = in_order[first[j]].median_ms;
        section.last_games[j].median_ms = in_order[last[j]].median_ms;
    }
    kind_figures(joined, first, section.first_kinds, times);
    kind_figures(joined, last, section.last_kinds, times);
}

}  // namespace report_parts

ReportSection summarize(std::string name, const ParsedSessions& parsed,
                        const ParsedAnswers& answers, const ReportPeriod& period,
                        const std::optional<LocalDateTime>& today) {
    std::vector<SessionRow> in_order;
    ReportSection section =
        report_parts::summarize_rows(std::move(name), parsed, period, today, in_order);
    report_parts::add_answer_figures(section, in_order, answers);
    return section;
}

}  // namespace tirrow
