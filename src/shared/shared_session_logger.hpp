// shared_session_logger: one CSV row per play session, appended to a sessions file.
//
//  [X] start / increment / set_metric / set_metadata / finish
//  [X] rows built whole in memory and appended with one write under the file's
//      lock, so programs appending at once never interleave, and a write that
//      fails part way (a full disk) is cut back off instead of leaving half a row
//  [X] the header only in the file's creation: written whole under a temporary
//      name and linked into place, so no row can ever come before it
//  [X] duration from a monotonic clock, so a wall clock set back never makes it negative
//  [X] the open game's record: the row the game would get if it stopped now,
//      rewritten whole (temporary file, flushed, renamed) at its start and after
//      each pick, removed once its row is in the sessions file; a record left by
//      a program that died (crash, kill, power cut) becomes its row at the next start
//  [ ] no failure handling of its own: folder and file errors go to the caller
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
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
// putting the header first when this call creates the file. The rows are on the
// disk when it returns.
void append_session_rows(const std::filesystem::path& file, std::string_view rows);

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

// Holds the lock that tells other programs this one is alive; released when the
// program ends in any way. Owned by the logger once it has saved a record.
class InstanceLock;

class SessionLogger {
public:
    // log_dir defaults to "session_logs" beside the running program.
    explicit SessionLogger(std::string game_key, std::optional<std::filesystem::path> log_dir = {},
                           SessionClock clock = read_system_clock);
    ~SessionLogger();
    SessionLogger(const SessionLogger&) = delete;
    SessionLogger& operator=(const SessionLogger&) = delete;

    std::string game_key;
    std::filesystem::path log_dir;
    bool active = false;
    std::optional<LocalDateTime> started_at;
    std::map<std::string, long long> metrics;
    std::map<std::string, std::string> metadata;

    std::filesystem::path file_path() const;

    void start(const std::string& language = "ko");
    // Opens a session in memory without touching the disk, for a caller that
    // could not create the folder but keeps counting; the row is written later.
    void open(const std::string& language = "ko");
    void increment(const std::string& key, long long amount = 1);
    void set_metric(const std::string& key, long long value);
    void set_metadata(const std::string& key, const std::string& value);

    // Appends the open session's row and closes it. On a failure the session stays open.
    void finish(std::string_view status);

    // Closes the open session and returns its row without writing it, for a caller
    // that wants to keep the row when the write fails. Nothing when no session is open.
    // A record the session saved keeps the row until rows_written().
    std::optional<std::string> take_row(std::string_view status);
    // The caller has written every row it took: their records go.
    void rows_written();

    // --- the open game's record ---
    // Rewrites the open session's record with the row it would get if it stopped
    // now ("stopped", ended now). Throws SessionFileError when it cannot.
    void save_open_game();
    // Appends the rows of records left by programs that are no longer running
    // (and not already in the sessions file), then removes those records. A
    // record that is not whole is removed without a row. Returns the rows
    // appended; throws SessionFileError when the sessions file cannot be written,
    // leaving the records for the next start.
    int recover_open_games();
    // Where the open session's record is, or would be.
    std::filesystem::path open_game_record() const;

private:
    std::string build_row(std::string_view status) const;
    void close();
    // Puts the final row in the record, when the session has one, before the
    // row is written, so a program killed in between never writes the game twice.
    void seal_record(const std::string& row, long long written_from);
    void remove_record(const std::filesystem::path& record);
    std::string record_prefix() const;

    SessionClock clock_;
    std::chrono::steady_clock::duration started_monotonic_{};

    // This program's records are named by an id of its own and numbered per session.
    std::string instance_id_;
    int session_number_ = 0;
    bool record_saved_ = false;
    std::vector<std::filesystem::path> unwritten_records_;
    std::unique_ptr<InstanceLock> instance_lock_;
};

}  // namespace tirrow
