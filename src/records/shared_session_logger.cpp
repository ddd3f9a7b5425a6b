// shared_session_logger: one CSV row per play session, written so that none is lost.
//
// The append protocol and the instance lock are append_protocol's, the open
// game's record and its recovery open_game_record's, the answers that could
// not be written kept_answers'.
#include "shared_session_logger.hpp"

#include <ctime>
#include <system_error>
#include <utility>

#include "append_protocol.hpp"
#include "os_files.hpp"

namespace tirrow {

// ---------------------------------------------------------------------------
// [SECTION] CLOCK
// ---------------------------------------------------------------------------

ClockReading read_system_clock() {
    const auto now = std::chrono::system_clock::now();
    // Rounded down, so the microseconds below come out between 0 and 999999 and belong to the same
    // second as the calendar fields: 5.999999 s past the minute gives second 5 and microsecond
    // 999999, not second 6.
    const auto whole_seconds = std::chrono::floor<std::chrono::seconds>(now);
    const std::time_t since_epoch = std::chrono::system_clock::to_time_t(whole_seconds);
    const std::tm local = os_files::local_calendar(since_epoch);
    ClockReading reading;
    reading.wall.year = local.tm_year + 1900;
    reading.wall.month = local.tm_mon + 1;
    reading.wall.day = local.tm_mday;
    reading.wall.hour = local.tm_hour;
    reading.wall.minute = local.tm_min;
    reading.wall.second = local.tm_sec;
    reading.wall.microsecond = static_cast<int>(
        std::chrono::duration_cast<std::chrono::microseconds>(now - whole_seconds).count());
    // Counted from an arbitrary point, so it has meaning only as a difference: build_row subtracts
    // the value that start kept.
    reading.monotonic = std::chrono::steady_clock::now().time_since_epoch();
    return reading;
}

// ---------------------------------------------------------------------------
// [SECTION] SESSION LOGGER
// ---------------------------------------------------------------------------

SessionLogger::SessionLogger(std::string game_key, const std::filesystem::path& log_dir,
                             SessionClock clock)
    : game_key(std::move(game_key)), log_dir_(resolved_folder(log_dir)), clock_(std::move(clock)) {}

SessionLogger::~SessionLogger() = default;

// Worked out at each call, so the path follows log_dir_ when follow_renamed_folder changes it.
std::filesystem::path SessionLogger::file_path() const {
    return sessions_file_in(log_dir_, game_key);
}

void SessionLogger::start(const std::string& language) {
    find_moved_folder();
    // A game still open gets no row here: its record is removed and its counts are dropped. This
    // must come before close(), which clears record_saved_.
    if (active() && record_saved_) {
        remove_record(open_game_record());
    }
    close();
    ++session_number_;
    const ClockReading now = clock_();
    language_ = language;
    started_at_ = now.wall;
    started_monotonic_ = now.monotonic;

    // The start times are already set if this throws; joined_for tries to make the folder again
    // before rows are appended.
    if (const std::error_code error = os_files::make_folders(log_dir_)) {
        throw SessionFileError(log_dir_, error.message());
    }
}

// Queues the row of the open game, then appends everything queued. With no game open it only
// retries rows that an earlier failure left.
void SessionLogger::finish(std::string_view status) {
    find_moved_folder();
    if (active()) {
        std::string row = build_row(status);
        // The size is read before this row is appended, and the row is sealed before the move
        // below empties it.
        seal_record(row, record_files::sessions_file_size(file_path()));
        if (record_saved_) {
            unsaved_records_.push_back(open_game_record());
        }
        unsaved_rows_.push_back(std::move(row));
        close();
    }
    write_unsaved_rows();
}

namespace {

// Kept rows joined, for one append into `folder`, made first if need be.
std::string joined_for(const std::filesystem::path& folder, const std::vector<std::string>& kept) {
    std::string rows;
    for (const std::string& row : kept) {
        rows += row;
    }
    // Repeated before each append, since the folder may have gone since start made it.
    if (const std::error_code error = os_files::make_folders(folder)) {
        throw SessionFileError(folder, error.message());
    }
    return rows;
}

}  // namespace

// Appends the queued rows in one go. If that throws, rows and records both stay for the next call;
// a record is removed only once its row has been appended.
void SessionLogger::write_unsaved_rows() {
    if (unsaved_rows_.empty()) {
        return;
    }
    find_moved_folder();
    append_session_rows(file_path(), joined_for(log_dir_, unsaved_rows_));
    unsaved_rows_.clear();
    for (const auto& record : unsaved_records_) {
        remove_record(record);
    }
    unsaved_records_.clear();
}

// The fields follow the order of ANSWER_COLUMNS. An answer without a time leaves answer_ms empty,
// which keeps it apart from 0 ms.
std::string answer_row(const std::string& started_at, const AnswerFacts& answer) {
    return csv_row({
        started_at,
        std::to_string(answer.level),
        std::to_string(answer.question),
        answer.change,
        answer.picture,
        std::to_string(answer.cells),
        std::to_string(answer.odd_cell),
        std::to_string(answer.picked_cell),
        answer.correct ? "1" : "0",
        answer.answer_ms ? std::to_string(*answer.answer_ms) : std::string(),
        answer.input,
    });
}

// The row is queued before it is written, so a failed write leaves it for the next try.
void SessionLogger::add_answer(const AnswerFacts& answer) {
    if (!active()) {
        return;
    }
    unsaved_answers_.push_back(answer_row(format_iso(*started_at_), answer));
    write_unsaved_answers();
}

void SessionLogger::write_unsaved_answers() {
    if (unsaved_answers_.empty()) {
        return;
    }
    find_moved_folder();
    if (answers_kept_) {
        // On the disk beside the records as well: written from there, each once.
        KeptAnswers kept{unsaved_answers_, answers_written_from_};
        try {
            write_kept_answers(kept_answers_file(), kept);
        } catch (const SessionFileError&) {
            // Take back what the attempt left in `kept`, so the next try goes on from there rather
            // than from the rows as they were before it.
            unsaved_answers_ = std::move(kept.rows);
            answers_written_from_ = kept.written_from;
            throw;
        }
        answers_kept_ = false;
        answers_written_from_.reset();
        unsaved_answers_.clear();
        return;
    }
    // joined_for is inside the try as well, so a folder that cannot be made also leads to the
    // answers being kept.
    try {
        append_answer_rows(answers_file_path(), joined_for(log_dir_, unsaved_answers_));
    } catch (const SessionFileError&) {
        keep_unsaved_answers();
        throw;
    }
    unsaved_answers_.clear();
}

std::filesystem::path SessionLogger::answers_file_path() const {
    return answers_file_in(log_dir_, game_key);
}

// Needs an open game, as it reads started_at_; finish therefore calls it before close(). The
// fields follow SESSION_COLUMNS, and the duration drops part seconds: 59.9 s is written as 59.
std::string SessionLogger::build_row(std::string_view status) const {
    const ClockReading end = clock_();
    // The monotonic clock, not the wall clock: a clock set back while playing
    // must not give a negative duration.
    const auto duration =
        std::chrono::duration_cast<std::chrono::seconds>(end.monotonic - started_monotonic_);
    return csv_row({
        game_key,
        std::string(status),
        format_iso(*started_at_),
        format_iso(end.wall),
        std::to_string(duration.count()),
        language_,
        std::to_string(counts.levels_cleared),
        std::to_string(counts.correct_actions),
        std::to_string(counts.wrong_actions),
        std::to_string(counts.hints_used),
        std::to_string(counts.restarts),
        std::to_string(counts.score),
    });
}

void SessionLogger::follow_renamed_folder(const std::filesystem::path& renamed) {
    log_dir_ = resolved_folder(renamed);
    // These paths were built with the old folder; only the file name carries over, so that
    // write_unsaved_rows removes the records where they now lie.
    for (auto& record : unsaved_records_) {
        record = log_dir_ / record.filename();
    }
    if (instance_lock_) {
        instance_lock_->folder_renamed(log_dir_);
    }
}

// Forgets the open game only. Queued rows, records and answers stay, which lets finish close the
// game before its row is written.
void SessionLogger::close() {
    record_saved_ = false;
    started_at_.reset();
    counts = {};
}

}  // namespace tirrow
