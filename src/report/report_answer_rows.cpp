// report_answer_rows: the rows of an answers file read from any text, and the
// answers files found beside the sessions files.
//
// [SECTION] READING
// [SECTION] FILES
//
// A centre's tree holds some sixty answers rows for every game, so reading
// them is most of a report's work: one buffer serves every file, a line
// without a quote is cut into fields in place, a run of rows of one game reads
// its start once, a row's identity is a hash rather than a text, and the rows
// of games outside the report are passed over as soon as their start is read.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "csv.hpp"
#include "readable_text.hpp"
#include "record_names.hpp"
#include "report_parts.hpp"
#include "sessions_file.hpp"
#include "utf8_path.hpp"

namespace tirrow {

using report_parts::MAX_LINES_PER_RECORD;
using report_parts::parse_count;
using report_parts::parse_date_time;
using report_parts::trimmed_view;
using report_parts::wall_seconds;

// ---------------------------------------------------------------------------
// [SECTION] READING
// ---------------------------------------------------------------------------

namespace {

constexpr std::size_t ABSENT = static_cast<std::size_t>(-1);

constexpr std::size_t answer_column(std::string_view name) {
    for (std::size_t k = 0; k < ANSWER_COLUMNS.size(); ++k) {
        if (ANSWER_COLUMNS[k] == name) return k;
    }
    return ANSWER_COLUMNS.size();
}

constexpr std::size_t STARTED_AT = answer_column("started_at");
constexpr std::size_t CELLS = answer_column("cells");
constexpr std::size_t CORRECT = answer_column("correct");
constexpr std::size_t ANSWER_MS = answer_column("answer_ms");
static_assert(STARTED_AT < ANSWER_COLUMNS.size() && CELLS < ANSWER_COLUMNS.size() &&
                  CORRECT < ANSWER_COLUMNS.size() && ANSWER_MS < ANSWER_COLUMNS.size(),
              "a column the report reads is missing");

// Where each of the game's columns sits in a row: the header's order when
// there is one, else the game's own. A column the header lacks is ABSENT.
using AnswerColumns = std::array<std::size_t, ANSWER_COLUMNS.size()>;

constexpr AnswerColumns game_order() {
    AnswerColumns at{};
    for (std::size_t k = 0; k < at.size(); ++k) at[k] = k;
    return at;
}

bool same_name(std::string_view field, std::string_view name) {
    const std::string_view text = trimmed_view(field);
    if (text.size() != name.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != name[k]) return false;
    }
    return true;
}

// A header names `started_at` and `correct`; a sessions file's names the
// first but not the second, so it is never taken for one.
std::optional<AnswerColumns> header_columns(const std::vector<std::string_view>& fields) {
    // Most lines are rows: no column's name begins with a digit, as a start does.
    const std::string_view first = trimmed_view(fields.front());
    if (!first.empty() && first[0] >= '0' && first[0] <= '9') return std::nullopt;
    if (std::none_of(fields.begin(), fields.end(),
                     [](std::string_view field) { return same_name(field, "started_at"); })) {
        return std::nullopt;
    }
    AnswerColumns at;
    at.fill(ABSENT);
    for (std::size_t k = 0; k < fields.size(); ++k) {
        for (std::size_t column = 0; column < ANSWER_COLUMNS.size(); ++column) {
            if (at[column] == ABSENT && same_name(fields[k], ANSWER_COLUMNS[column])) {
                at[column] = k;
                break;
            }
        }
    }
    if (at[CORRECT] == ABSENT) return std::nullopt;
    return at;
}

// A line without a quote, its fields cut in place.
struct PlainLine {
    std::size_t content_end = 0;  // where its line end (or the text) begins
    std::size_t next = 0;         // where the next line begins
    bool spaced = false;          // some field may need trimming
};

// The line at text[start] cut into fields, or nothing when it holds a quote,
// which the CSV reader then reads. A line ends at LF, CR LF or a lone CR.
// `known` is the length of a first field already seen to be plain, and
// followed by a comma; 0 for none.
std::optional<PlainLine> plain_line(std::string_view text, std::size_t start, std::size_t known,
                                    std::vector<std::string_view>& fields) {
    fields.clear();
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    bool spaced = false;
    std::size_t field_start = start;
    std::size_t i = start;
    if (known > 0) {
        fields.push_back(text.substr(start, known));
        field_start = i = start + known + 1;
    }
    while (true) {
        // Digits, letters and every byte of a Korean letter come after ','.
        while (i < size && bytes[i] > ',') ++i;
        if (i == size) break;
        const unsigned char c = bytes[i];
        if (c == ',') {
            fields.push_back(text.substr(field_start, i - field_start));
            field_start = ++i;
        } else if (c == '\n' || c == '\r') {
            break;
        } else if (c == '"') {
            return std::nullopt;
        } else {
            spaced = spaced || c <= ' ';
            ++i;
        }
    }
    fields.push_back(text.substr(field_start, i - field_start));
    PlainLine line;
    line.spaced = spaced;
    line.content_end = i;
    if (i < size) i += bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n' ? 2 : 1;
    line.next = i;
    return line;
}

// A whole number as the game writes it ("4", "2300") read at once, any other
// form as parse_count reads it; false for none within [0, limit].
bool number(std::string_view text, long long limit, long long& value) {
    if (!text.empty() && text.size() <= 9) {
        value = 0;
        std::size_t k = 0;
        for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k)
            value = value * 10 + (text[k] - '0');
        if (k == text.size()) return value <= limit;
    }
    const auto read = parse_count(text, limit);
    if (!read || *read < 0) return false;
    value = *read;
    return true;
}

bool is_blank(const std::vector<std::string_view>& fields) {
    return std::all_of(fields.begin(), fields.end(),
                       [](std::string_view field) { return trimmed_view(field).empty(); });
}

// The row's identity: a hash of its fields in the game's column order,
// trimmed and joined by commas, a missing one written as "\x1e". The rows of
// one game are told apart by it, and a game has a few hundred rows at most.
// Taken eight bytes at a time; each step maps its word one to one, so two
// texts of one length that differ in a single word never meet.
std::uint64_t text_hash(std::string_view text) {
    constexpr std::uint64_t K = 0x9E3779B97F4A7C15ULL;
    std::uint64_t hash = text.size() * K;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        hash = (std::rotl(hash, 5) ^ word) * K;
    }
    std::uint64_t tail = 0;
    if (i < text.size()) std::memcpy(&tail, text.data() + i, text.size() - i);
    hash = (std::rotl(hash, 5) ^ tail) * K;
    return hash ^ (hash >> 29);
}

// What reading one answers file keeps between its rows.
struct Reading {
    AnswerColumns columns = game_order();
    bool in_game_order = true;  // the columns are where the game writes them
    std::string canonical;      // a row's identity text, when its line is not it already
    // The start read last, and whether its rows are kept: a game's rows follow
    // each other.
    std::string start_text;
    bool start_plain = false;  // no byte of it needs a second look
    std::optional<LocalDateTime> start;
    bool start_kept = false;
    bool start_read = false;
};

// Adds the row the fields hold (when its game's start is among `starts`, if
// given), or says why they hold none. `line` is the row's own text when it
// was cut in place and no field needs trimming; empty otherwise.
std::string_view read_row(const std::vector<std::string_view>& fields, std::string_view line,
                          Reading& reading, const std::vector<long long>* starts,
                          std::vector<AnswerRow>& rows) {
    const AnswerColumns& columns = reading.columns;
    const auto has = [&](std::size_t column) { return columns[column] < fields.size(); };
    const auto value = [&](std::size_t column) {
        const std::string_view field = fields[columns[column]];
        return !line.empty() ? field : trimmed_view(field);
    };
    if (!has(STARTED_AT) || !has(CORRECT)) return skip_reason::MISSING_COLUMNS;
    const std::string_view started = value(STARTED_AT);
    if (!reading.start_read || reading.start_text != started) {
        reading.start_text.assign(started);
        reading.start_plain = std::all_of(started.begin(), started.end(), [](char c) {
            return static_cast<unsigned char>(c) > ',';
        });
        reading.start = parse_date_time(started);
        reading.start_kept =
            reading.start && (!starts || std::binary_search(starts->begin(), starts->end(),
                                                            wall_seconds(*reading.start)));
        reading.start_read = true;
    }
    if (!reading.start) return skip_reason::UNREADABLE_START;
    long long right = 0;
    if (!number(value(CORRECT), 1, right)) return skip_reason::UNREADABLE_CORRECT;
    if (!reading.start_kept) return {};

    AnswerRow& row = rows.emplace_back();
    row.started_at = *reading.start;
    row.correct = right == 1;
    long long read = 0;
    if (has(CELLS) && number(value(CELLS), 100, read) && read > 0)
        row.cells = static_cast<int>(read);
    if (has(ANSWER_MS) && !value(ANSWER_MS).empty() &&
        number(value(ANSWER_MS), REPORT_MAX_ANSWER_MS, read)) {
        row.answer_ms = read;
    }
    // A line as the game writes it is its own identity text.
    if (!line.empty() && reading.in_game_order && fields.size() == columns.size()) {
        row.identity = text_hash(line);
        return {};
    }
    std::string& text = reading.canonical;
    text.clear();
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (column > 0) text += ',';
        if (has(column))
            text += value(column);
        else
            text += '\x1e';
    }
    row.identity = text_hash(text);
    return {};
}

// Reads the rows of any text into `into`, as parse_answers_csv does; with
// `starts`, only the rows of the games that started then are kept.
void read_answers(std::string_view file_text, ParsedAnswers& into,
                  const std::vector<long long>* starts) {
    // Saved back by a spreadsheet on Korean Windows, a line may be in CP949:
    // read as UTF-8, it is the same answer as the line the game wrote.
    std::string decoded;
    const std::string_view text = as_utf8_lines(file_text, decoded);
    std::size_t i = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    // A row as the game writes it takes some fifty bytes.
    const std::size_t room = into.rows.size() + text.size() / 48;
    if (into.rows.capacity() < room) into.rows.reserve(std::max(room, 2 * into.rows.capacity()));

    // Line numbers are found by counting line ends up to each record's start.
    report_parts::LineCounter lines(text);

    Reading reading;
    std::vector<std::string_view> fields;
    CsvRecord record;
    while (i < text.size()) {
        const std::size_t start = i;
        const std::size_t start_line = lines.at(start);
        std::size_t end = 0;
        std::size_t first_line_end = 0;
        std::string_view own_text;  // the line, when it is its own identity text
        std::string_view reason;
        // A row that begins with the start of the row before it (most do,
        // in the game's order) need not have that start looked at again.
        std::size_t known = 0;
        const std::string& previous = reading.start_text;
        if (reading.in_game_order && reading.start_plain && text.size() - start > previous.size() &&
            text[start + previous.size()] == ',' &&
            text.compare(start, previous.size(), previous) == 0) {
            known = previous.size();
        }
        if (const auto plain = plain_line(text, start, known, fields)) {
            end = first_line_end = plain->next;
            if (!plain->spaced) own_text = text.substr(start, plain->content_end - start);
            // The line is read: its end is counted here rather than scanned again.
            lines.read_one_line(end, plain->next > plain->content_end);
        } else {
            record = read_csv_record(text, start, MAX_LINES_PER_RECORD);
            end = record.end;
            first_line_end = record.first_line_end;
            fields.assign(record.fields.begin(), record.fields.end());
            if (!record.well_formed()) {
                reason = record.fault == CsvRecord::Fault::unclosed_quote
                             ? skip_reason::UNCLOSED_QUOTE
                             : skip_reason::TEXT_AFTER_QUOTE;
            }
        }
        if (reason.empty()) {
            if (is_blank(fields)) {
                i = end;
                continue;
            }
            if (const auto header = header_columns(fields)) {
                reading.columns = *header;
                reading.in_game_order = *header == game_order();
                i = end;
                continue;
            }
            reason = read_row(fields, own_text, reading, starts, into.rows);
            if (reason.empty()) {
                i = end;
                continue;
            }
        }
        ++into.skipped;
        if (into.skipped_lines.size() < REPORT_NAMED_SKIPPED_LINES)
            into.skipped_lines.push_back({start_line, std::string(reason)});
        // As in a sessions file, a bad record gives up only its first line.
        i = first_line_end > start ? first_line_end : text.size();
    }
}

}  // namespace

ParsedAnswers parse_answers_csv(std::string_view text) {
    ParsedAnswers parsed;
    read_answers(text, parsed, nullptr);
    return parsed;
}

namespace report_parts {

// ---------------------------------------------------------------------------
// [SECTION] FILES
// ---------------------------------------------------------------------------

bool is_text(std::string_view bytes) { return bytes.find('\0') == std::string_view::npos; }

AnswersFileReader::Outcome AnswersFileReader::add(ParsedAnswers& into,
                                                  const std::filesystem::path& file,
                                                  const std::vector<long long>* starts) {
    // An answers file missing or unreadable leaves its games without times,
    // never the report without its games.
    std::error_code error;
    if (!std::filesystem::exists(file, error) && !error) return Outcome::absent;
    if (!std::filesystem::is_regular_file(file, error)) return Outcome::unreadable;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return Outcome::unreadable;
    std::ifstream in(file, std::ios::binary);
    if (!in) return Outcome::unreadable;
    // Read to its end, though it grow meanwhile: a game may be adding to it.
    std::size_t read = 0;
    auto wanted = static_cast<std::size_t>(size) + 1;
    while (in) {
        if (buffer_.size() < read + wanted) buffer_.resize(read + wanted);
        in.read(buffer_.data() + read, static_cast<std::streamsize>(wanted));
        read += static_cast<std::size_t>(in.gcount());
        wanted = 65536;
    }
    if (in.bad()) return Outcome::unreadable;
    const std::string_view text(buffer_.data(), read);
    if (!is_text(text)) return Outcome::not_text;
    read_answers(text, into, starts);
    return Outcome::read;
}

}  // namespace report_parts

std::filesystem::path answers_file_beside(const std::filesystem::path& sessions_file) {
    const std::string paired = paired_answers_name(utf8_text(sessions_file.filename()));
    if (paired.empty()) return {};
    return sessions_file.parent_path() / utf8_path(paired);
}

}  // namespace tirrow
