// Fuzz target: the progress report's reading of a sessions file, and of the
// same bytes as an answers file.
//
// Any bytes give a report: every line is a row, blank or counted as skipped
// with its reason; the rows read back with sane values, none started before
// 2000 or after the report is made; the charts stay within their caps; the
// answers' times are none or within their bound, and so are the medians made
// of them; and the JSON the page reads holds no raw <, > or &, only ASCII, so
// nothing from the file can become markup.
#include <array>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "report.hpp"
#include "report_answers.hpp"

using namespace tirrow;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "sessions_report_fuzzer: %s\n", what);
    std::abort();
}

std::size_t line_count(std::string_view text) {
    std::size_t lines = text.empty() ? 0 : 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++lines;
    }
    return lines;
}

// The report of one reading of the text, checked whole.
void check(std::string_view text, const LocalDateTime& now) {
    const ParsedSessions parsed = parse_sessions_csv(text, now);

    if (parsed.rows.size() + parsed.skipped > line_count(text) + 1)
        fail("more rows and skipped lines than lines");
    if (parsed.skipped_lines.size() > REPORT_NAMED_SKIPPED_LINES)
        fail("too many skipped lines named");
    for (const SkippedLine& skipped : parsed.skipped_lines) {
        if (skipped.reason.empty()) fail("a skipped line without its reason");
    }
    const LocalDateTime latest = {now.year,   now.month, now.day + 1, now.hour, now.minute,
                                  now.second, 0};
    std::size_t last_line = 0;
    for (const SessionRow& row : parsed.rows) {
        if (row.line <= last_line && last_line != 0) fail("rows out of line order");
        last_line = row.line;
        if (row.correct < 0 || row.wrong < 0 || row.duration_seconds < 0) fail("a negative count");
        const LocalDateTime& t = row.started_at;
        if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 ||
            t.minute > 59 || t.second > 59) {
            fail("an impossible date");
        }
        if (t.year < REPORT_FIRST_YEAR) fail("a game before 2000");
        const auto key = [](const LocalDateTime& d) {
            return std::array<int, 6>{d.year, d.month, d.day, d.hour, d.minute, d.second};
        };
        if (key(t) > key(latest)) fail("a game after the report is made");
    }

    const ParsedAnswers answers = parse_answers_csv(text);
    if (answers.rows.size() + answers.skipped > line_count(text) + 1)
        fail("more answers and skipped lines than lines");
    if (answers.skipped_lines.size() > REPORT_NAMED_SKIPPED_LINES)
        fail("too many skipped answers lines named");
    for (const AnswerRow& answer : answers.rows) {
        if (answer.answer_ms && (*answer.answer_ms < 0 || *answer.answer_ms > REPORT_MAX_ANSWER_MS))
            fail("an answer time out of bounds");
    }

    const ReportSection section = summarize(std::string(text.substr(0, 40)), parsed, answers);
    if (section.games != parsed.rows.size() || section.completed > section.games)
        fail("the counts disagree");
    const auto bounded = [](const std::optional<long long>& ms) {
        return !ms || (*ms >= 0 && *ms <= REPORT_MAX_ANSWER_MS);
    };
    if (section.timed_games > section.games) fail("more timed games than games");
    for (const SessionRow& game : section.newest_first) {
        if (!bounded(game.median_ms)) fail("a game's median out of bounds");
    }
    for (const ChartPoint& point : section.points) {
        if (!bounded(point.median_ms)) fail("a point's median out of bounds");
    }
    for (const auto* kinds : {&section.first_kinds, &section.last_kinds}) {
        for (const KindFigures& kind : *kinds) {
            if (kind.correct > kind.answers || !bounded(kind.median_ms))
                fail("a kind's figures disagree");
        }
    }
    if (section.points.size() > REPORT_MAX_CHART_POINTS ||
        section.bars.size() > REPORT_MAX_TIME_BARS) {
        fail("too many chart marks");
    }

    const std::string json = report_json({section}, now);
    for (char c : json) {
        if (c == '<' || c == '>' || c == '&') fail("markup characters in the JSON");
        if (static_cast<unsigned char>(c) >= 0x80) fail("a byte beyond ASCII in the JSON");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A report made on an ordinary day, and one made at the end of the years a
    // date can hold, which keeps every readable date: the charts' caps must
    // hold for starts thousands of years apart as well.
    check(text, {2026, 12, 14, 10, 0, 0, 0});
    check(text, {9999, 12, 30, 0, 0, 0, 0});
    return 0;
}
