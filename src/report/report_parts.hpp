// report_parts: what the report's stages share inside the library; report.hpp
// stays its face.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "local_time.hpp"
#include "report.hpp"
#include "report_answers.hpp"

namespace tirrow::report_parts {

// Text as a spreadsheet may leave it: white space around it (ASCII's,
// whatever the locale says of other bytes) and letters in capitals.
inline std::string_view trimmed_view(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && space(text[begin])) ++begin;
    while (end > begin && space(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}
// (report_rows.cpp)
std::string trimmed(std::string_view text);
std::string lower(std::string text);
// Days in a month of the civil calendar (month 1 to 12).
int days_in_month(int year, int month);

// A quoted field may hold line breaks, but no real row needs more than a few;
// beyond this a record is judged garbage, which keeps a stray quote from
// swallowing the rows after it.
inline constexpr std::size_t MAX_LINES_PER_RECORD = 8;

// A whole number within [-limit, limit]; a spreadsheet's "92.0" reads as 92.
std::optional<long long> parse_count(std::string_view raw, long long limit);
// YYYY-MM-DDTHH:MM:SS as the game writes it, and what a spreadsheet makes of
// it: a space for the T, slashes or dots in the date, no seconds, a fraction.
std::optional<LocalDateTime> parse_date_time(std::string_view raw);
// Seconds since 1970-01-01 of a wall-clock reading, for comparing two of them.
long long wall_seconds(const LocalDateTime& t);

// Orders two readings by date and time.
inline std::array<int, 6> time_key(const LocalDateTime& t) {
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// Percent of picks that were right; 0 without picks.
inline double accuracy(long long correct, long long picks) {
    return picks > 0 ? 100.0 * static_cast<double>(correct) / static_cast<double>(picks) : 0.0;
}

// The line a position of a text lies on, counted from 1 as its line ends
// pass (LF, CR LF or a CR alone). Asked for positions in increasing order,
// it looks at each byte once.
class LineCounter {
public:
    explicit LineCounter(std::string_view text) : text_(text) {}

    std::size_t at(std::size_t position) {
        for (; counted_to_ < position; ++counted_to_) {
            const char c = text_[counted_to_];
            if (c == '\n' || (c == '\r' && (counted_to_ + 1 >= text_.size() ||
                                            text_[counted_to_ + 1] != '\n'))) {
                ++line_;
            }
        }
        return line_;
    }

    // A reader that has just read the one line from the last position asked
    // up to `next` (past its line end, when it had one) says so instead of
    // having it scanned again.
    void read_one_line(std::size_t next, bool had_line_end) {
        if (had_line_end) ++line_;
        counted_to_ = next;
    }

private:
    std::string_view text_;
    std::size_t line_ = 1;
    std::size_t counted_to_ = 0;
};

// A file's bytes; std::runtime_error naming it when it cannot be read
// (report_files.cpp).
std::string read_file(const std::filesystem::path& file);

// A folder's own name, without the separator a path may end with.
std::filesystem::path without_trailing_separator(std::filesystem::path folder);

// The section of the period's rows, which are left in `in_order` in time
// order, for the answers to be joined to them (report_summary.cpp).
ReportSection summarize_rows(std::string name, const ParsedSessions& parsed,
                             const ReportPeriod& period, const std::optional<LocalDateTime>& today,
                             std::vector<SessionRow>& in_order);

// The answers of the games in `in_order` (the section's, in time order) put
// into the section: each game's median in `in_order` and in the section's
// copies of it, each point's, and each kind's at both ends (report_answers.cpp).
void add_answer_figures(ReportSection& section, std::vector<SessionRow>& in_order,
                        const ParsedAnswers& answers);

// Reads answers files one after another, with one buffer for all: a centre
// has hundreds of them, of megabytes each.
// Whether a file's bytes are text at all: one with a NUL byte is a
// spreadsheet's own file, a zip or text in UTF-16, never a records file.
bool is_text(std::string_view bytes);

class AnswersFileReader {
public:
    // Adds the rows of one answers file to those already read for a section,
    // keeping only those whose start is among `starts` (wall_seconds of each
    // game, sorted) when it is given. A file that is not there or cannot be
    // read adds nothing.
    enum class Outcome { read, absent, unreadable, not_text };
    Outcome add(ParsedAnswers& into, const std::filesystem::path& file,
                const std::vector<long long>* starts = nullptr);

private:
    std::string buffer_;
};

}  // namespace tirrow::report_parts
