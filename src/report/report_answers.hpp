// report_answers: the answers files beside the sessions files, as the
// progress report reads them: a row per pick, joined to its game by the
// game's start as the sessions row writes it.
//
//  [X] parse_answers_csv: any text in, as parse_sessions_csv reads it; a
//      missing, empty, negative or absurd time is no time
//  [X] summarize with answers: each answer given to its game once however
//      many files hold it; the median time of the right picks of each game,
//      each chart point and each kind of question (4, 6 or 9 pictures) among
//      the first and the last games, none under REPORT_MIN_TIMED_PICKS
//  [X] answers_file_beside: the answers file paired by name with a sessions
//      file (report.hpp's files and folder trees read them)
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report.hpp"

namespace tirrow {

// One pick, as the report reads it from an answers file.
struct AnswerRow {
    LocalDateTime started_at;  // its game's start, the key that joins it to the game
    int cells = 0;             // pictures on the question: 4, 6 or 9 (0: unreadable)
    bool correct = false;
    // None when the question was not timed, and for a time that cannot be one
    // (negative, past REPORT_MAX_ANSWER_MS, not a whole number).
    std::optional<long long> answer_ms;
    // A hash of the row's fields as written, in the game's column order: two
    // rows of one game with the same identity are one pick read twice.
    std::uint64_t identity = 0;
};

namespace skip_reason {
inline constexpr std::string_view UNREADABLE_CORRECT = "맞았는지를 읽을 수 없습니다";
}  // namespace skip_reason

struct ParsedAnswers {
    std::vector<AnswerRow> rows;  // in file order
    std::size_t skipped = 0;      // lines that held no usable row (blank lines not counted)
    std::vector<SkippedLine> skipped_lines;  // the first few of them
};

// No answer takes this long: the window was left open on a question.
inline constexpr long long REPORT_MAX_ANSWER_MS = 10LL * 60 * 1000;

// Any text in, as parse_sessions_csv reads it: the header found by its column
// names (`started_at` and `correct`), else the game's own order; a row needs a
// readable start and a 1 or 0 for `correct`. A file without `answer_ms` has no
// times.
ParsedAnswers parse_answers_csv(std::string_view text);

// summarize (report.hpp) with the answers of the section's games, from any
// number of files in any order: each answer goes to the game that started when its
// row says, and a row read twice counts once. Answers of no game of the
// period are left out; so are all of a game's when it has more of them than
// one beyond its picks (the last answer of a game cut off may have been
// written before its count), or when two games share its start: they cannot
// be its own. The median of an even count is the mean of the middle two,
// rounded to the millisecond.
ReportSection summarize(std::string name, const ParsedSessions& parsed,
                        const ParsedAnswers& answers, const ReportPeriod& period = {},
                        const std::optional<LocalDateTime>& today = std::nullopt);

// The answers file that goes with a sessions file, beside it and named after
// it: "<key>_sessions.csv" with "<key>_answers.csv", "<player>_<device>_기록.csv"
// with "<player>_<device>_답변.csv"; empty for a name that pairs with none.
std::filesystem::path answers_file_beside(const std::filesystem::path& sessions_file);

}  // namespace tirrow
