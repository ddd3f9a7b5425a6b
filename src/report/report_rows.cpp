// report_rows: the rows of a sessions file read from any text, and the lines
// that held none, each with its reason.
#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "csv.hpp"
#include "readable_text.hpp"
#include "report_parts.hpp"
#include "sessions_file.hpp"

namespace tirrow {

namespace report_parts {

// Reads the text of a sessions file into rows and keeps count of the records that gave none, with
// a reason for each one it names. parse_sessions_csv walks the text record by record: blank ones
// are passed over, a header sets which field holds which column, and session_row checks the others
// field by field. The current Columns value is the state carried from record to record, and it
// starts as the game's own order so that text without a header reads too. A record that fails
// costs only its first line, after which reading resumes on the next one. The number, date and
// text helpers at the top are shared with the report's other stages.
std::string trimmed(std::string_view text) { return std::string(trimmed_view(text)); }

std::string lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The month indexes the table directly, so callers must check it first. Centuries are leap years
// only when divisible by 400: February has 28 days in 1900 and 29 in 2000.
int days_in_month(int year, int month) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

namespace {

// Reads a run of 1 to max_digits digits.
bool read_number(std::string_view text, std::size_t& i, int max_digits, int& value) {
    // Stops at max_digits without failing; a longer run shows up when the caller finds a digit
    // where it expects a separator or the end. On failure i has not moved.
    int digits = 0;
    value = 0;
    while (i < text.size() && digits < max_digits &&
           std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        ++i;
        ++digits;
    }
    return digits > 0;
}

}  // namespace

// Nothing is cut or rounded to fit: text that is not a whole number within the limit gives no
// value.
std::optional<long long> parse_count(std::string_view raw, long long limit) {
    const std::string_view text = trimmed_view(raw);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after every digit, so a long run of digits is refused before the value can
        // overflow.
        if (value > limit) return std::nullopt;
    }
    if (i < text.size() && text[i] == '.') {
        // Only zeros may follow the point: "92.0" reads as 92, while "92.5" stops at the 5 and is
        // refused below.
        for (++i; i < text.size() && text[i] == '0'; ++i) {
        }
    }
    if (i != text.size()) return std::nullopt;
    return negative ? -value : value;
}

namespace {

// The game's own form, or what a spreadsheet made of it.
std::optional<LocalDateTime> read_date_time(std::string_view text) {
    if (auto written = parse_iso(text)) return written;
    LocalDateTime t;
    std::size_t i = 0;
    if (!read_number(text, i, 4, t.year) || i != 4) return std::nullopt;
    if (i >= text.size() || (text[i] != '-' && text[i] != '/' && text[i] != '.'))
        return std::nullopt;
    const char separator = text[i++];
    if (!read_number(text, i, 2, t.month) || i >= text.size() || text[i++] != separator) {
        return std::nullopt;
    }
    if (!read_number(text, i, 2, t.day)) return std::nullopt;
    if (i < text.size()) {
        if (text[i] != 'T' && text[i] != ' ') return std::nullopt;
        ++i;
        if (!read_number(text, i, 2, t.hour) || i >= text.size() || text[i++] != ':') {
            return std::nullopt;
        }
        if (!read_number(text, i, 2, t.minute)) return std::nullopt;
        if (i < text.size() && text[i] == ':') {
            ++i;
            if (!read_number(text, i, 2, t.second)) return std::nullopt;
            if (i < text.size() && text[i] == '.') {
                int fraction = 0;
                ++i;
                if (!read_number(text, i, 9, fraction)) return std::nullopt;
            }
        }
        if (i != text.size()) return std::nullopt;
    }
    return t;
}

}  // namespace

std::optional<LocalDateTime> parse_date_time(std::string_view raw) {
    const std::optional<LocalDateTime> read = read_date_time(trimmed_view(raw));
    if (!read) return std::nullopt;
    LocalDateTime t = *read;
    // Any four-digit year reads; whether it can be a game's is the caller's question.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 60) {
        return std::nullopt;
    }
    t.second = std::min(t.second, 59);  // a leap second
    return t;
}

// No time zone enters into it, so it serves only to compare wall-clock readings. 1970-01-02
// 00:01:05 gives 86400 + 65 = 86465.
long long wall_seconds(const LocalDateTime& t) {
    return days_from_civil(t.year, t.month, t.day) * 86400LL + t.hour * 3600LL + t.minute * 60LL +
           t.second;
}

}  // namespace report_parts

using report_parts::days_in_month;
using report_parts::lower;
using report_parts::MAX_LINES_PER_RECORD;
using report_parts::parse_count;
using report_parts::parse_date_time;
using report_parts::trimmed;
using report_parts::wall_seconds;

namespace {

constexpr long long MAX_COUNT = 1000000;
// Ten years of 365 days, in seconds. The limit also bounds the digits parse_count takes in.
constexpr long long MAX_DURATION = 10LL * 365 * 24 * 3600;

// An empty line, or a line of empty fields as a spreadsheet saves an empty row.
bool is_blank(const CsvRecord& record) {
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const std::string& field) { return trimmed(field).empty(); });
}

// Where each column sits: the header's order when there is one, else the game's
// own. A column the header lacks is absent from its rows.
constexpr std::size_t ABSENT = static_cast<std::size_t>(-1);

// The columns that tell one game from another, by position in the game's own order.
constexpr std::array<std::size_t, 10> IDENTITY_COLUMNS = {
    session_column("game"),           session_column("status"),
    session_column("started_at"),     session_column("ended_at"),
    session_column("levels_cleared"), session_column("correct_actions"),
    session_column("wrong_actions"),  session_column("hints_used"),
    session_column("restarts"),       session_column("score")};

// Maps each column to its own position, which is the layout assumed until a header says otherwise.
constexpr std::array<std::size_t, SESSION_COLUMNS.size()> game_order() {
    std::array<std::size_t, SESSION_COLUMNS.size()> at{};
    for (std::size_t k = 0; k < at.size(); ++k) at[k] = k;
    return at;
}

struct Columns {
    std::size_t status = session_column("status");
    std::size_t started_at = session_column("started_at");
    std::size_t duration = session_column("duration_seconds");
    std::size_t correct = session_column("correct_actions");
    std::size_t wrong = session_column("wrong_actions");
    std::array<std::size_t, SESSION_COLUMNS.size()> at = game_order();  // every column
};
static_assert(Columns{}.wrong < SESSION_COLUMNS.size(), "a column the report reads is missing");

// A field that reads as `name` (lower case), in any case and with spaces around it.
bool names_column(std::string_view field, std::string_view name) {
    field = report_parts::trimmed_view(field);
    return field.size() == name.size() &&
           std::equal(field.begin(), field.end(), name.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

std::optional<Columns> header_columns(const CsvRecord& record) {
    // Asked of every record: a row of a game is told from a header without
    // copying its fields.
    const auto is_name = [&](std::string_view name) {
        return std::any_of(record.fields.begin(), record.fields.end(),
                           [&](const std::string& field) { return names_column(field, name); });
    };
    if (!is_name("game") || !is_name("started_at")) return std::nullopt;
    const Columns game;  // where the game writes them
    Columns columns{ABSENT, ABSENT, ABSENT, ABSENT, ABSENT, {}};
    columns.at.fill(ABSENT);
    for (std::size_t k = 0; k < record.fields.size(); ++k) {
        const std::size_t at = session_column(lower(trimmed(record.fields[k])));
        if (at < columns.at.size() && columns.at[at] == ABSENT) columns.at[at] = k;
        std::size_t* slot = at == game.status       ? &columns.status
                            : at == game.started_at ? &columns.started_at
                            : at == game.duration   ? &columns.duration
                            : at == game.correct    ? &columns.correct
                            : at == game.wrong      ? &columns.wrong
                                                    : nullptr;
        if (slot && *slot == ABSENT) *slot = k;
    }
    return columns;
}

// A row, or the reason the record holds none.
struct RowReading {
    std::optional<SessionRow> row;
    std::string_view reason;
};

RowReading session_row(const CsvRecord& record, const Columns& columns, const LocalDateTime& now) {
    const auto& f = record.fields;
    const auto field = [&](std::size_t k) -> std::optional<std::string_view> {
        if (k < f.size()) return std::string_view(f[k]);
        return std::nullopt;
    };
    const auto started = field(columns.started_at);
    const auto correct = field(columns.correct);
    const auto wrong = field(columns.wrong);
    if (!started || !correct || !wrong) return {std::nullopt, skip_reason::MISSING_COLUMNS};

    SessionRow row;
    const auto when = parse_date_time(*started);
    if (!when) return {std::nullopt, skip_reason::UNREADABLE_START};
    if (when->year < REPORT_FIRST_YEAR) return {std::nullopt, skip_reason::START_BEFORE_2000};
    if (wall_seconds(*when) > wall_seconds(now) + REPORT_CLOCK_SLACK_SECONDS)
        return {std::nullopt, skip_reason::START_IN_FUTURE};
    const auto right = parse_count(*correct, MAX_COUNT);
    const auto missed = parse_count(*wrong, MAX_COUNT);
    if (!right || !missed || *right < 0 || *missed < 0)
        return {std::nullopt, skip_reason::UNREADABLE_COUNTS};
    row.started_at = *when;
    row.correct = *right;
    row.wrong = *missed;

    if (const auto duration = field(columns.duration);
        duration && !report_parts::trimmed_view(*duration).empty()) {
        const auto seconds = parse_count(*duration, MAX_DURATION);
        if (!seconds) return {std::nullopt, skip_reason::UNREADABLE_DURATION};
        row.duration_seconds = std::max(0LL, *seconds);
    }
    if (const auto status = field(columns.status)) row.status = trimmed(*status);
    row.identity.reserve(160);  // about a row's length, grown once
    for (const std::size_t column : IDENTITY_COLUMNS) {
        // A separator no field holds unquoted, and a mark for a missing field.
        if (const auto value = field(columns.at[column]))
            row.identity += report_parts::trimmed_view(*value);
        else
            row.identity += '\x1e';
        row.identity += '\x1f';
    }
    return {std::move(row), {}};
}

}  // namespace

ParsedSessions parse_sessions_csv(std::string_view file_text, const LocalDateTime& now) {
    ParsedSessions parsed;
    // Saved back by a spreadsheet on Korean Windows, a line may be in CP949.
    std::string decoded;
    const std::string_view text = as_utf8_lines(file_text, decoded);
    std::size_t i = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;

    // Line numbers are found by counting line ends up to each record's start.
    report_parts::LineCounter lines(text);
    const auto skip = [&](std::size_t at, std::string_view reason) {
        ++parsed.skipped;
        if (parsed.skipped_lines.size() < REPORT_NAMED_SKIPPED_LINES)
            parsed.skipped_lines.push_back({at, std::string(reason)});
    };

    // A game's row takes about a hundred bytes.
    parsed.rows.reserve(text.size() / 100);
    Columns columns;
    while (i < text.size()) {
        const std::size_t start = i;
        const CsvRecord record = read_csv_record(text, start, MAX_LINES_PER_RECORD);
        const std::size_t start_line = lines.at(start);
        if (record.well_formed() && is_blank(record)) {
            i = record.end;
            continue;
        }
        std::string_view reason = record.fault == CsvRecord::Fault::unclosed_quote
                                      ? skip_reason::UNCLOSED_QUOTE
                                      : skip_reason::TEXT_AFTER_QUOTE;
        if (record.well_formed()) {
            if (const auto header = header_columns(record)) {
                columns = *header;
                i = record.end;
                continue;
            }
            RowReading reading = session_row(record, columns, now);
            if (reading.row) {
                reading.row->line = start_line;
                parsed.rows.push_back(std::move(*reading.row));
                i = record.end;
                continue;
            }
            reason = reading.reason;
        }
        // A bad record gives up only its first line: the lines after it are
        // read again on their own, so no good row hides inside a broken quote.
        skip(start_line, reason);
        i = record.first_line_end > start ? record.first_line_end : text.size();
    }
    return parsed;
}

}  // namespace tirrow
