// shared_session_logger: one CSV row per play session, appended to a sessions file.
//
//  [X] start / counts / save_open_game / finish: the one way a session is
//      recorded, for the game and for its tests alike
//  [X] rows built whole in memory and appended with one write under the file's
//      lock, so programs appending at once never interleave, and a write that
//      fails part way (a full disk) is cut back off instead of leaving half a row
//  [X] the header only in the file's creation: written whole under a temporary
//      name and linked into place, so no row can ever come before it
//  [X] a file that ends inside a row (a write cut off, a file saved without its
//      last line end) mended under its lock before the next append and at
//      every start: a whole last row gets its line end, a torn part is cut off
//  [X] a new answers file begins with a UTF-8 byte-order mark; the sessions
//      file stays ASCII without one; files as people save them back are
//      appended to as they are
//  [X] a row that cannot be written is kept and written before the next one
//  [X] duration from a monotonic clock, so a wall clock set back never makes it negative
//  [X] the open game's record: the row the game would get if it stopped now,
//      rewritten whole (temporary file, flushed, renamed) at its start and after
//      each pick, removed once its row is in the sessions file; a record left by
//      a program that died (crash, kill, power cut) becomes its row at the next
//      start, and never while that program still runs, even if its lock file
//      was taken away; in a folder turned read-only it is written over in place
//  [X] a folder renamed by another copy while this one plays is followed, found
//      by this program's lock file, never made again under the old name
//  [X] the answers file beside the sessions file: one row per pick, appended
//      as the pick happens (left to the system, not waited for), so a game cut
//      off keeps the answers of its picks; rows that cannot be written are
//      kept, in memory and on the disk beside the records, and tried again
//      with the next answer or row; those of a program that ended first are
//      written at the next start, each once, before the games' rows
//  [ ] no reporting of its own: folder and file errors are thrown to the caller
//
// The system's own file, lock and process calls are os_files' (src/text, one
// file per system, which CMake picks); the file's name is sessions_file's.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "csv.hpp"
#include "local_time.hpp"
#include "sessions_file.hpp"

namespace tirrow {

// One reading of both clocks: the wall clock for the printed times, the
// monotonic one for the duration.
struct ClockReading {
    LocalDateTime wall;
    std::chrono::steady_clock::duration monotonic{};
};
using SessionClock = std::function<ClockReading()>;
ClockReading read_system_clock();

// Thrown when the sessions folder cannot be made or the file cannot be written.
class SessionFileError : public std::runtime_error {
public:
    SessionFileError(const std::filesystem::path& path, const std::string& reason);
    std::filesystem::path path;
    std::string reason;
};

// Appends rows (CSV text, each ended by CR LF) to the sessions file in one write,
// putting the header first when this call creates the file, and mending first
// a file that ends inside a row. The rows are on the disk when it returns.
void append_session_rows(const std::filesystem::path& file, std::string_view rows);

// Appends answer rows to an answers file as append_session_rows does rows
// (whole, the header only in its creation, after a byte-order mark), but
// leaves them to the system instead of waiting for the disk.
void append_answer_rows(const std::filesystem::path& file, std::string_view rows);

// One pick, as its answers row tells it. Cells are counted from 1, row by row.
struct AnswerFacts {
    int level = 1;
    int question = 1;
    std::string change;   // mirrored, tilted, smaller
    std::string picture;  // the picture's name
    int cells = 0;
    int odd_cell = 1;
    int picked_cell = 1;
    bool correct = false;
    std::optional<long long> answer_ms;  // nothing: the question was not timed
    std::string input;                   // touch, mouse, keys
};

// An answers row: the game's start time, as its sessions row writes it, then
// the pick's facts in ANSWER_COLUMNS' order.
std::string answer_row(const std::string& started_at, const AnswerFacts& answer);

// What an open game's record holds: the game's row, and, once the row is being
// written, the size the sessions file had before it (the row can only be found
// from there on, so an equal row of another game earlier in the file is no match).
struct OpenGameRecord {
    std::string row;
    std::optional<long long> written_from;
};
// The record in a record file's text, or nothing when the text is not a whole,
// well-formed record of that game (cut short, garbage, another game's).
std::optional<OpenGameRecord> parse_open_game_record(std::string_view text,
                                                     std::string_view game_key);
std::string open_game_record_text(const OpenGameRecord& record);

// Answer rows that could not be written, as a program keeps them on the disk
// beside its records, and, once their writing began, the size the answers
// file had before it (only from there on can they be found written).
struct KeptAnswers {
    std::vector<std::string> rows;  // each ended by CR LF
    std::optional<long long> written_from;
    friend bool operator==(const KeptAnswers&, const KeptAnswers&) = default;
};
// The kept answers in a kept-answers file's text, or nothing when the text is
// not whole and well-formed.
std::optional<KeptAnswers> parse_kept_answers(std::string_view text);
std::string kept_answers_text(const KeptAnswers& kept);

// What a session counts, one field per count column of its row, in the
// columns' order.
struct SessionCounts {
    long long levels_cleared = 0;
    long long correct_actions = 0;
    long long wrong_actions = 0;
    long long hints_used = 0;
    long long restarts = 0;
    long long score = 0;
    friend bool operator==(const SessionCounts&, const SessionCounts&) = default;
};

// Holds the lock that tells other programs this one is alive; released when the
// program ends in any way. Owned by the logger once it has saved a record.
class InstanceLock;

class SessionLogger {
public:
    SessionLogger(std::string game_key, const std::filesystem::path& log_dir,
                  SessionClock clock = read_system_clock);
    ~SessionLogger();
    SessionLogger(const SessionLogger&) = delete;
    SessionLogger& operator=(const SessionLogger&) = delete;

    const std::string game_key;
    const std::filesystem::path& log_dir() const { return log_dir_; }  // absolute, links resolved

    // The open session's counts. Opening and closing a session set them to
    // zero, so whatever is counted while none is open never reaches a row.
    SessionCounts counts;

    bool active() const { return started_at_.has_value(); }
    // When the open session started, as its row will say.
    const std::optional<LocalDateTime>& started_at() const { return started_at_; }
    std::filesystem::path file_path() const;

    // Opens a session, dropping one still open. The session is open even when
    // this throws because the folder cannot be made: it keeps counting, and its
    // row is written, or kept, when it is finished.
    void start(const std::string& language = "ko");

    // Closes the open session and appends its row, after any rows kept from
    // earlier writes that failed. A row that cannot be written is kept (and its
    // record says so, for the next start should this program end first) and
    // the failure is thrown; the session is closed either way. With no session
    // open only the kept rows are tried, and with none kept nothing is touched.
    void finish(std::string_view status);
    // Rows whose write failed, oldest first.
    const std::vector<std::string>& unsaved_rows() const { return unsaved_rows_; }
    // Tries the kept rows again; throws SessionFileError while they cannot be written.
    void write_unsaved_rows();

    // --- the answers file ---
    // Appends a pick of the open session to the answers file, after any kept
    // ones. An answer that cannot be written is kept, in memory and in a
    // hidden file beside the records (where a later start finds it should this
    // program end first), and the failure thrown. Nothing is written while no
    // session is open.
    void add_answer(const AnswerFacts& answer);
    // Answer rows whose write failed, oldest first.
    const std::vector<std::string>& unsaved_answers() const { return unsaved_answers_; }
    // Tries the kept answers again; throws SessionFileError while they cannot be written.
    void write_unsaved_answers();
    std::filesystem::path answers_file_path() const;
    // Where this program keeps its answers that could not be written, in this folder.
    std::filesystem::path kept_answers_file() const;

    // --- the open game's record ---
    // Rewrites the open session's record with the row it would get if it stopped
    // now ("stopped", ended now). Throws SessionFileError when it cannot.
    void save_open_game();
    // Appends the rows of records left by programs that are no longer running
    // (and not already in the sessions file), then removes those records. A
    // record that is not whole is removed without a row. The answers such a
    // program kept go first, each into the answers file once. Returns the rows
    // appended to the two files; throws SessionFileError when the sessions file
    // or the answers file cannot be written, leaving what was not written for
    // the next start.
    int recover_open_games();
    // Where the open session's record is, or would be.
    std::filesystem::path open_game_record() const;

    // The folder was renamed (its player was): the rows still waiting, the
    // records and the lock are now under its new name, and so is every write
    // from here on. A rename by another copy is found by the logger itself,
    // once it has a game's record: its lock file moved with the folder.
    void follow_renamed_folder(const std::filesystem::path& renamed);

private:
    std::string build_row(std::string_view status) const;
    void close();
    // Puts the final row in the record, when the session has one, before the
    // row is written, so a program killed in between never writes the game twice.
    void seal_record(const std::string& row, long long written_from);
    // Writes a record whole, or, in a folder that takes no new name, over the
    // one there; throws SessionFileError when neither can be done.
    void save_record(const std::filesystem::path& record, const std::string& text);
    void remove_record(const std::filesystem::path& record);
    // Gives an earlier program's open game its row, unless the record was
    // never whole or its row is in the file already; true when a row went in.
    bool recover_record(const std::filesystem::path& record);
    std::string record_prefix() const;
    std::string kept_answers_prefix() const;
    // When the folder is gone, the folder that holds this program's lock file
    // now (another copy renamed the player) becomes this logger's.
    void find_moved_folder();
    // This program's id and the lock that says it runs, taken before the first
    // file named by the id is written.
    void take_instance_lock();
    // Puts the unsaved answers on the disk, when they are not there yet.
    void keep_unsaved_answers();
    // Writes kept answers not yet in the answers file, each once, and removes
    // their kept file; returns how many it wrote. Throws SessionFileError,
    // `kept` and the file then saying what is left.
    std::size_t write_kept_answers(const std::filesystem::path& kept_file, KeptAnswers& kept);

    std::filesystem::path log_dir_;
    SessionClock clock_;
    std::optional<LocalDateTime> started_at_;
    std::chrono::steady_clock::duration started_monotonic_{};
    std::string language_;

    std::vector<std::string> unsaved_rows_;
    std::vector<std::string> unsaved_answers_;
    // The unsaved answers are in the kept-answers file too, and since when
    // their writing began.
    bool answers_kept_ = false;
    std::optional<long long> answers_written_from_;
    std::vector<std::filesystem::path> unsaved_records_;

    // This program's records are named by an id of its own and numbered per session.
    std::string instance_id_;
    int session_number_ = 0;
    bool record_saved_ = false;
    std::unique_ptr<InstanceLock> instance_lock_;
};

}  // namespace tirrow
