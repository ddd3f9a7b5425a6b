// Fuzz target: the progress report's reading of a sessions file.
//
// Any bytes give a report: every line is a row, blank or counted as skipped;
// the rows read back with sane values; and the JSON the page reads holds no
// raw <, > or &, only ASCII, so nothing from the file can become markup.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "report.hpp"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParsedSessions parsed = parse_sessions_csv(text);

    if (parsed.rows.size() + parsed.skipped > line_count(text) + 1)
        fail("more rows and skipped lines than lines");
    if (parsed.skipped_lines.size() > REPORT_NAMED_SKIPPED_LINES)
        fail("too many skipped lines named");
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
    }

    const ReportSection section = summarize(std::string(text.substr(0, 40)), parsed);
    if (section.games != parsed.rows.size() || section.completed > section.games)
        fail("the counts disagree");
    if (section.points.size() > REPORT_MAX_CHART_POINTS ||
        section.bars.size() > REPORT_MAX_TIME_BARS) {
        fail("too many chart marks");
    }

    const std::string json = report_json({section}, {2026, 12, 14, 10, 0, 0, 0});
    for (char c : json) {
        if (c == '<' || c == '>' || c == '&') fail("markup characters in the JSON");
        if (static_cast<unsigned char>(c) >= 0x80) fail("a byte beyond ASCII in the JSON");
    }
    return 0;
}
