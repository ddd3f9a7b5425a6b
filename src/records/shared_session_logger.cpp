// shared_session_logger: one CSV row per play session, written so that none is lost.
//
// [SECTION] FILE CALLS
// [SECTION] CLOCK
// [SECTION] SESSIONS FILE
// [SECTION] SESSION LOGGER
// [SECTION] THE OPEN GAME'S RECORD
// [SECTION] KEPT ANSWERS
#include "shared_session_logger.hpp"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <system_error>
#include <utility>

#include "os_files.hpp"
#include "utf8_path.hpp"
#include "whole_file.hpp"

namespace tirrow {

namespace {

std::string error_text(int error) { return std::generic_category().message(error); }

// The number the whole text spells in decimal digits, or nothing.
template <typename Number>
std::optional<Number> whole_number(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// ---------------------------------------------------------------------------
// [SECTION] FILE CALLS
// ---------------------------------------------------------------------------
// The calls themselves are os_files', one file per system; here, the
// protocol over them: one whole write under the file's lock, cut back when it
// fails part way, flushed (os_files::append_whole).

using os_files::close_file;
using os_files::FileHandle;
using os_files::open_for_append;
using os_files::open_lock_file;
using os_files::process_id;
using os_files::process_started;
using os_files::release_lock_file;
using os_files::sync_folder;
using os_files::try_lock_file;

class OpenFile {
public:
    explicit OpenFile(FileHandle handle) : handle_(handle) {}
    ~OpenFile() { close_file(handle_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    FileHandle get() const { return handle_; }

private:
    FileHandle handle_;
};

// Appends text at the end of an open file, whole or not at all. The writers of
// every game take the file's lock for their write, so no two rows ever
// interleave, and the file never ends inside a row.
void append_whole(FileHandle handle, const std::filesystem::path& file, std::string_view text,
                  os_files::Flush flush = os_files::Flush::to_disk) {
    if (const std::error_code error = os_files::append_whole(handle, text, flush)) {
        throw SessionFileError(file, error.message());
    }
}

// Writes a file whole and durably (whole_file), or throws.
void replace_whole(const std::filesystem::path& file, std::string_view text) {
    if (const std::error_code error = replace_file_durably(file, text)) {
        throw SessionFileError(file, error.message());
    }
}

template <std::size_t N>
std::string header_row(const std::array<std::string_view, N>& columns) {
    return csv_row(std::vector<std::string>(columns.begin(), columns.end()));
}

// Creates the sessions file holding the header and the rows, unless it exists
// by then. The file is written whole under a temporary name and linked into
// place, which fails when the name is taken: no other writer can ever see the
// file without its header, and an existing file is never replaced. True when
// this call created the file.
bool create_with_rows(const std::filesystem::path& file, std::string_view header,
                      std::string_view rows) {
    // Joined as paths, not as narrow text, so a folder named in Korean keeps
    // its name on Windows too.
    std::filesystem::path name(".");
    name += file.filename();
    name += ".";
    name += std::to_string(process_id());
    name += ".new";
    const std::filesystem::path temporary = file.parent_path() / name;
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);  // left by a program that was killed
    const FileHandle handle = open_for_append(temporary, true);
    if (handle < 0) {
        throw SessionFileError(file, error_text(errno));
    }
    const std::string text = std::string(header) + std::string(rows);
    try {
        const OpenFile open_file(handle);
        append_whole(open_file.get(), file, text);
    } catch (...) {
        std::filesystem::remove(temporary, ignored);
        throw;
    }

    std::error_code linked;
    std::filesystem::create_hard_link(temporary, file, linked);
    std::filesystem::remove(temporary, ignored);
    if (!linked) {
        return true;
    }
    if (linked == std::errc::file_exists) {
        return false;
    }

    // No hard links on this file system (the browser's, some removable drives):
    // create the file exclusively and write header and rows in one go.
    const FileHandle created = open_for_append(file, true);
    if (created < 0 && errno == EEXIST) {
        return false;
    }
    if (created < 0) {
        throw SessionFileError(file, error_text(errno));
    }
    const OpenFile open_file(created);
    append_whole(open_file.get(), file, text);
    return true;
}

constexpr std::string_view RECORD_MAGIC = "tirrow open game 1\r\n";
constexpr std::string_view RECORD_SUFFIX = ".game";
constexpr std::string_view LOCK_SUFFIX = ".lock";
constexpr std::string_view KEPT_ANSWERS_SUFFIX = ".kept";

// The bytes of a regular file; "" for anything else or on any failure.
std::string read_file_text(const std::filesystem::path& file) {
    return read_whole_file(file).bytes;
}

long long sessions_file_size(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : static_cast<long long>(size);
}

// Whether the row stands in the text at or after the offset, as a whole line.
bool line_since(std::string_view text, std::string_view row, long long offset) {
    if (offset > static_cast<long long>(text.size())) {
        return false;
    }
    for (std::size_t at = text.find(row, static_cast<std::size_t>(offset));
         at != std::string_view::npos; at = text.find(row, at + 1)) {
        if (at == 0 || text[at - 1] == '\n') {
            return true;
        }
    }
    return false;
}

bool row_written_since(const std::filesystem::path& file, std::string_view row, long long offset) {
    return line_since(read_file_text(file), row, offset);
}

// This program's id: its process id, when that process started (where the
// system says) and a random number, so that no two programs ever share one.
std::string make_instance_id() {
    std::random_device device;
    const auto random = static_cast<unsigned>(device());
    char text[64];
    if (const auto started = process_started(process_id())) {
        std::snprintf(text, sizeof text, "%dx%llux%08x", process_id(), *started, random);
    } else {
        std::snprintf(text, sizeof text, "%dx%08x", process_id(), random);
    }
    return text;
}

// Whether the program that named its records with this id still runs: a
// process with its id is running and started when the id says. An id without
// a start time says nothing, and neither does this program's own process
// (another logger in it may have ended): there the lock alone tells.
bool owner_still_runs(std::string_view id) {
    const std::size_t first = id.find('x');
    if (first == std::string_view::npos) {
        return false;
    }
    const std::size_t second = id.find('x', first + 1);
    if (second == std::string_view::npos) {
        return false;
    }
    const auto pid = whole_number<long long>(id.substr(0, first));
    const auto started = whole_number<unsigned long long>(id.substr(first + 1, second - first - 1));
    return pid && started && *pid != process_id() && process_started(*pid) == *started;
}

}  // namespace

class InstanceLock {
public:
    // The lock of the file, or nothing while another running program holds it.
    static std::unique_ptr<InstanceLock> try_take(const std::filesystem::path& file) {
        const FileHandle handle = open_lock_file(file);
        if (handle < 0) {
            return nullptr;
        }
        if (!try_lock_file(handle)) {
            close_file(handle);
            return nullptr;
        }
        return std::unique_ptr<InstanceLock>(new InstanceLock(handle, file));
    }
    ~InstanceLock() { release_lock_file(handle_, file_); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // Its folder was renamed; the open file stays open and locked.
    void folder_renamed(const std::filesystem::path& dir) { file_ = dir / file_.filename(); }

private:
    InstanceLock(FileHandle handle, std::filesystem::path file)
        : handle_(handle), file_(std::move(file)) {}
    FileHandle handle_;
    std::filesystem::path file_;
};

// ---------------------------------------------------------------------------
// [SECTION] CLOCK
// ---------------------------------------------------------------------------

ClockReading read_system_clock() {
    const auto now = std::chrono::system_clock::now();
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
    reading.monotonic = std::chrono::steady_clock::now().time_since_epoch();
    return reading;
}

// ---------------------------------------------------------------------------
// [SECTION] SESSIONS FILE
// ---------------------------------------------------------------------------

SessionFileError::SessionFileError(const std::filesystem::path& path, const std::string& reason)
    : std::runtime_error(utf8_text(path) + ": " + reason), path(path), reason(reason) {}

namespace {

// Rows appended whole after the header, which only the file's creation writes.
void append_rows(const std::filesystem::path& file, std::string_view header, std::string_view rows,
                 os_files::Flush flush) {
    FileHandle handle = open_for_append(file, false);
    if (handle < 0 && errno == ENOENT) {
        if (create_with_rows(file, header, rows)) {
            return;
        }
        handle = open_for_append(file, false);  // another writer created it first
    }
    if (handle < 0) {
        throw SessionFileError(file, error_text(errno));
    }
    const OpenFile open_file(handle);
    append_whole(open_file.get(), file, rows, flush);
}

// Rows appended each with a write (and a lock: Windows takes a file's lock
// once a handle) of its own, then put on the disk: a program killed part way
// leaves whole rows, the first ones.
void append_rows_one_by_one(const std::filesystem::path& file, std::string_view header,
                            const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
        append_rows(file, header, row, os_files::Flush::to_system);
    }
    const FileHandle handle = open_for_append(file, false);
    if (handle >= 0) {
        const OpenFile open_file(handle);
        os_files::flush_to_disk(open_file.get());
    }
}

}  // namespace

void append_session_rows(const std::filesystem::path& file, std::string_view rows) {
    append_rows(file, header_row(SESSION_COLUMNS), rows, os_files::Flush::to_disk);
}

void append_answer_rows(const std::filesystem::path& file, std::string_view rows) {
    // Left to the system, not waited for: a pick's frame must not wait on the
    // disk. The file is created whole and flushed once, with its header.
    append_rows(file, header_row(ANSWER_COLUMNS), rows, os_files::Flush::to_system);
}

// ---------------------------------------------------------------------------
// [SECTION] SESSION LOGGER
// ---------------------------------------------------------------------------

SessionLogger::SessionLogger(std::string game_key, const std::filesystem::path& log_dir,
                             SessionClock clock)
    : game_key(std::move(game_key)), log_dir_(resolved_folder(log_dir)), clock_(std::move(clock)) {}

SessionLogger::~SessionLogger() = default;

std::filesystem::path SessionLogger::file_path() const {
    return sessions_file_in(log_dir_, game_key);
}

void SessionLogger::start(const std::string& language) {
    if (active() && record_saved_) {
        remove_record(open_game_record());
    }
    close();
    ++session_number_;
    const ClockReading now = clock_();
    language_ = language;
    started_at_ = now.wall;
    started_monotonic_ = now.monotonic;

    std::error_code error;
    std::filesystem::create_directories(log_dir_, error);
    if (error) {
        throw SessionFileError(log_dir_, error.message());
    }
}

void SessionLogger::finish(std::string_view status) {
    if (active()) {
        std::string row = build_row(status);
        seal_record(row, sessions_file_size(file_path()));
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
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw SessionFileError(folder, error.message());
    }
    return rows;
}

}  // namespace

void SessionLogger::write_unsaved_rows() {
    if (unsaved_rows_.empty()) {
        return;
    }
    append_session_rows(file_path(), joined_for(log_dir_, unsaved_rows_));
    unsaved_rows_.clear();
    for (const auto& record : unsaved_records_) {
        remove_record(record);
    }
    unsaved_records_.clear();
}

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
    if (answers_kept_) {
        // On the disk beside the records as well: written from there, each once.
        KeptAnswers kept{unsaved_answers_, answers_written_from_};
        try {
            write_kept_answers(kept_answers_file(), kept);
        } catch (const SessionFileError&) {
            unsaved_answers_ = std::move(kept.rows);
            answers_written_from_ = kept.written_from;
            throw;
        }
        answers_kept_ = false;
        answers_written_from_.reset();
        unsaved_answers_.clear();
        return;
    }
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
    for (auto& record : unsaved_records_) {
        record = log_dir_ / record.filename();
    }
    if (instance_lock_) {
        instance_lock_->folder_renamed(log_dir_);
    }
}

void SessionLogger::close() {
    record_saved_ = false;
    started_at_.reset();
    counts = {};
}

// ---------------------------------------------------------------------------
// [SECTION] THE OPEN GAME'S RECORD
// ---------------------------------------------------------------------------
//
// Beside the sessions file, hidden, for each program that has saved one:
//   .<game>.open-<id>.lock        held locked while that program runs
//   .<game>.open-<id>-<n>.game    its n-th session's record: a first line that
//                                 names the format, then the row, ended by CR LF
// The id is the program's process id, when that process started (where the
// system says) and a random number. A record belongs to a program that is
// gone once that program's lock can be taken and no running process has the
// id's process id and start time.

namespace {

bool is_digits(std::string_view text, std::size_t least, std::size_t most) {
    return text.size() >= least && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_count(std::string_view text) {
    if (text.starts_with('-')) {
        text.remove_prefix(1);
    }
    return is_digits(text, 1, 18);
}

// YYYY-MM-DDTHH:MM:SS
bool is_time(std::string_view text) {
    constexpr std::string_view shape = "0000-00-00T00:00:00";
    if (text.size() != shape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '0' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

bool is_word(std::string_view text, std::string_view extra) {
    return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || c == '_' || extra.find(c) != std::string_view::npos;
    });
}

// Exactly the twelve fields this logger writes for the game, each in the form
// it writes it, and one CR LF.
bool is_logger_row(std::string_view row, std::string_view game_key) {
    if (!row.ends_with("\r\n")) {
        return false;
    }
    row.remove_suffix(2);
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
        const std::size_t comma = row.find(',', at);
        fields.push_back(row.substr(at, comma == std::string_view::npos ? comma : comma - at));
        if (comma == std::string_view::npos) {
            break;
        }
        at = comma + 1;
    }
    if (fields.size() != SESSION_COLUMNS.size() || fields[0] != game_key ||
        !is_word(fields[1], "") || !is_time(fields[2]) || !is_time(fields[3]) ||
        !is_count(fields[4]) || !is_word(fields[5], "ABCDEFGHIJKLMNOPQRSTUVWXYZ-")) {
        return false;
    }
    return std::all_of(fields.begin() + 6, fields.end(), is_count);
}

// The second line of a record or of kept answers: "open", or "written from
// <size>" once the row or the rows are being written.
bool read_state_line(std::string_view state, std::optional<long long>& written_from) {
    constexpr std::string_view written = "written from ";
    if (state.starts_with(written) && is_digits(state.substr(written.size()), 1, 18)) {
        written_from = std::stoll(std::string(state.substr(written.size())));
        return true;
    }
    written_from.reset();
    return state == "open";
}

std::string state_line(const std::optional<long long>& written_from) {
    return (written_from ? "written from " + std::to_string(*written_from) : "open") + "\r\n";
}

}  // namespace

std::optional<OpenGameRecord> parse_open_game_record(std::string_view text,
                                                     std::string_view game_key) {
    if (!text.starts_with(RECORD_MAGIC)) {
        return std::nullopt;
    }
    text.remove_prefix(RECORD_MAGIC.size());
    const std::size_t line_end = text.find("\r\n");
    if (line_end == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view row = text.substr(line_end + 2);

    OpenGameRecord record;
    if (!read_state_line(text.substr(0, line_end), record.written_from)) {
        return std::nullopt;
    }
    if (game_key.empty() || !is_logger_row(row, game_key)) {
        return std::nullopt;
    }
    record.row = std::string(row);
    return record;
}

std::string open_game_record_text(const OpenGameRecord& record) {
    return std::string(RECORD_MAGIC) + state_line(record.written_from) + record.row;
}

std::string SessionLogger::record_prefix() const { return "." + game_key + ".open-"; }

std::filesystem::path SessionLogger::open_game_record() const {
    return log_dir_ / (record_prefix() + instance_id_ + "-" + std::to_string(session_number_) +
                       std::string(RECORD_SUFFIX));
}

void SessionLogger::take_instance_lock() {
    if (instance_id_.empty()) {
        instance_id_ = make_instance_id();
    }
    // Taken before the first file named by the id exists, so no other program
    // ever sees a record or kept answers of this one without its lock held.
    if (!instance_lock_) {
        std::error_code ignored;
        std::filesystem::create_directories(log_dir_, ignored);
        instance_lock_ = InstanceLock::try_take(
            log_dir_ / (record_prefix() + instance_id_ + std::string(LOCK_SUFFIX)));
        if (!instance_lock_) {
            throw SessionFileError(log_dir_, "the open game's lock could not be taken");
        }
    }
}

void SessionLogger::save_open_game() {
    if (!active()) {
        return;
    }
    take_instance_lock();
    replace_whole(open_game_record(), open_game_record_text({build_row("stopped"), {}}));
    record_saved_ = true;
}

void SessionLogger::seal_record(const std::string& row, long long written_from) {
    if (!record_saved_) {
        return;
    }
    try {
        replace_whole(open_game_record(), open_game_record_text({row, written_from}));
    } catch (const SessionFileError&) {
        // A record that cannot say its row is being written must not outlive
        // the row: without it a crash can lose the game, never write it twice.
        remove_record(open_game_record());
        record_saved_ = false;
    }
}

void SessionLogger::remove_record(const std::filesystem::path& record) {
    std::error_code ignored;
    std::filesystem::remove(record, ignored);
    sync_folder(log_dir_);
}

int SessionLogger::recover_open_games() {
    std::error_code error;
    if (!std::filesystem::is_directory(log_dir_, error)) {
        return 0;
    }
    // Every program that left something behind, by its id: records, and kept
    // answers, which go first.
    const std::string prefix = record_prefix();
    const std::string answers_prefix = kept_answers_prefix();
    std::map<std::string, std::vector<std::filesystem::path>> left;
    for (auto entry = std::filesystem::directory_iterator(log_dir_, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string name = utf8_text(entry->path().filename());
        const std::size_t prefix_size = name.starts_with(prefix)           ? prefix.size()
                                        : name.starts_with(answers_prefix) ? answers_prefix.size()
                                                                           : 0;
        if (prefix_size == 0) {
            continue;
        }
        const std::string rest = name.substr(prefix_size);
        const std::string id = rest.substr(0, rest.find_first_of("-."));
        if (id.empty() || id == instance_id_) {
            continue;
        }
        left[id].push_back(entry->path());
    }

    int appended = 0;
    std::optional<SessionFileError> answers_failure;
    for (auto& [id, files] : left) {
        // Two witnesses must agree that the program is gone: its lock is free
        // and no running process is the one that saved the records. A lock file
        // can be taken away (by hand, a cleaning or a syncing tool) while its
        // program plays on, and that program still writes its own row.
        if (owner_still_runs(id)) {
            continue;
        }
        const auto lock =
            InstanceLock::try_take(log_dir_ / (prefix + id + std::string(LOCK_SUFFIX)));
        if (!lock) {
            continue;  // that program is still running
        }
        // In the order its sessions opened; a session number may have many digits.
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            const std::string x = utf8_text(a.filename()), y = utf8_text(b.filename());
            return x.size() != y.size() ? x.size() < y.size() : x < y;
        });
        std::stable_partition(files.begin(), files.end(), [&](const auto& file) {
            return utf8_text(file.filename()).starts_with(answers_prefix);
        });
        for (const auto& file : files) {
            const std::string name = utf8_text(file.filename());
            if (name.ends_with(LOCK_SUFFIX)) {
                continue;
            }
            if (name.starts_with(answers_prefix) && name.ends_with(KEPT_ANSWERS_SUFFIX)) {
                if (auto kept = parse_kept_answers(read_file_text(file))) {
                    try {
                        appended += static_cast<int>(write_kept_answers(file, *kept));
                    } catch (const SessionFileError& failure) {
                        // Kept for the next start; the games' rows still go in.
                        if (!answers_failure) {
                            answers_failure = failure;
                        }
                    }
                    continue;
                }
            } else if (name.ends_with(RECORD_SUFFIX)) {
                const auto record = parse_open_game_record(read_file_text(file), game_key);
                // A program killed after writing the row but before removing the
                // record has the row in the file already, after where it noted.
                if (record && !(record->written_from && row_written_since(file_path(), record->row,
                                                                          *record->written_from))) {
                    append_session_rows(file_path(), record->row);
                    ++appended;
                }
            }
            // A record made whole into a row, one that was never whole, kept
            // answers that were not whole either, and a temporary file a
            // write left: all done with.
            remove_record(file);
        }
    }
    if (answers_failure) {
        throw *answers_failure;
    }
    return appended;
}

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
    return row.size() > 20 && is_time(row.substr(0, 19)) && row[19] == ',';
}

}  // namespace

std::optional<KeptAnswers> parse_kept_answers(std::string_view text) {
    if (!text.starts_with(KEPT_ANSWERS_MAGIC)) {
        return std::nullopt;
    }
    text.remove_prefix(KEPT_ANSWERS_MAGIC.size());
    const std::size_t line_end = text.find("\r\n");
    if (line_end == std::string_view::npos) {
        return std::nullopt;
    }
    KeptAnswers kept;
    if (!read_state_line(text.substr(0, line_end), kept.written_from)) {
        return std::nullopt;
    }
    text.remove_prefix(line_end + 2);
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
        append_rows_one_by_one(file, header_row(ANSWER_COLUMNS), kept.rows);
        kept.rows.clear();
    }
    remove_record(kept_file);
    return written;
}

}  // namespace tirrow
