// kept_answers: answer rows that could not be written, kept on the disk beside
// the records and written from there, each once.
#include <algorithm>
#include <optional>
#include <string>

#include "append_protocol.hpp"
#include "open_game_record.hpp"
#include "shared_session_logger.hpp"

namespace tirrow {

using namespace record_files;

// ---------------------------------------------------------------------------
// [SECTION] KEPT ANSWERS
// ---------------------------------------------------------------------------
//
// Answers that cannot be written go beside the records, hidden, into a file
// of the program that keeps them, named by its id as its records are:
//   .<game>.answers-<id>.kept   a first line that names the format, a state
//                               line ("open", or "written from <size>" once
//                               their writing began), then the rows, each
//                               ended by CR LF
// Rewritten whole (temporary file, flushed, renamed) whenever an answer is
// kept, and removed once they are all in the answers file. Its name is not a
// record's: a copy of the game from before the answers file passes it over,
// and leaves it to a later one.

namespace {

constexpr std::string_view KEPT_ANSWERS_MAGIC = "tirrow kept answers 1\r\n";

// An answers row as the logger writes it: the game's start, then its fields.
// Answers never hold a line end (a picture's name is a file's name).
bool is_answer_row(std::string_view row) {
    return row.size() > 20 && parse_iso(row.substr(0, 19)) && row[19] == ',';
}

}  // namespace

std::optional<KeptAnswers> parse_kept_answers(std::string_view text) {
    KeptAnswers kept;
    const auto rows = after_head(text, KEPT_ANSWERS_MAGIC, kept.written_from);
    if (!rows) {
        return std::nullopt;
    }
    text = *rows;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        if (end == std::string_view::npos || !is_answer_row(text.substr(0, end))) {
            return std::nullopt;
        }
        kept.rows.emplace_back(text.substr(0, end + 2));
        text.remove_prefix(end + 2);
    }
    return kept;
}

std::string kept_answers_text(const KeptAnswers& kept) {
    std::string text = std::string(KEPT_ANSWERS_MAGIC) + state_line(kept.written_from);
    for (const std::string& row : kept.rows) {
        text += row;
    }
    return text;
}

std::string SessionLogger::kept_answers_prefix() const { return "." + game_key + ".answers-"; }

std::filesystem::path SessionLogger::kept_answers_file() const {
    return log_dir_ / (kept_answers_prefix() + instance_id_ + std::string(KEPT_ANSWERS_SUFFIX));
}

void SessionLogger::keep_unsaved_answers() {
    try {
        take_instance_lock();
        replace_whole(kept_answers_file(), kept_answers_text({unsaved_answers_, std::nullopt}));
        answers_kept_ = true;
        answers_written_from_.reset();
    } catch (const SessionFileError&) {
        // Not even beside the records: kept in memory alone, for this run.
    }
}

std::size_t SessionLogger::write_kept_answers(const std::filesystem::path& kept_file,
                                              KeptAnswers& kept) {
    const std::filesystem::path file = answers_file_path();
    // A write that began before (this program's, or one killed part way) put
    // in some of them, the first ones, each whole.
    if (kept.written_from) {
        mend_torn_tail(file, answers_header(), kept.rows);
        const std::string text = read_file_text(file);
        std::erase_if(kept.rows, [&](const std::string& row) {
            return line_since(text, row, *kept.written_from);
        });
    }
    const std::size_t written = kept.rows.size();
    if (written > 0) {
        // Where the file ends is on the disk before the first row goes in, so
        // that a program killed in between writes none of them twice.
        const KeptAnswers marked{kept.rows, sessions_file_size(file)};
        replace_whole(kept_file, kept_answers_text(marked));
        kept.written_from = marked.written_from;
        append_rows_one_by_one(file, answers_header(), kept.rows);
        kept.rows.clear();
    }
    remove_record(kept_file);
    return written;
}

}  // namespace tirrow
