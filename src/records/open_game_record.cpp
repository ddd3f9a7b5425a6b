// open_game_record: the open game's record, saved, sealed and removed, and the
// recovery of the records a program left behind when it died.
#include "open_game_record.hpp"

#include <algorithm>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "append_protocol.hpp"
#include "os_files.hpp"
#include "shared_session_logger.hpp"
#include "utf8_path.hpp"

namespace tirrow {

using namespace record_files;
using os_files::sync_folder;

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
        !is_word(fields[1], "") || !parse_iso(fields[2]) || !parse_iso(fields[3]) ||
        !is_count(fields[4]) || !is_word(fields[5], "ABCDEFGHIJKLMNOPQRSTUVWXYZ-")) {
        return false;
    }
    return std::all_of(fields.begin() + 6, fields.end(), is_count);
}

// Every other program that left something in the folder, by its id: its
// records and kept answers (prefixed so), and its lock.
std::map<std::string, std::vector<std::filesystem::path>> left_behind(
    const std::filesystem::path& folder, const std::string& prefix,
    const std::string& answers_prefix, const std::string& own_id) {
    std::map<std::string, std::vector<std::filesystem::path>> left;
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(folder, error);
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
        if (id.empty() || id == own_id) {
            continue;
        }
        left[id].push_back(entry->path());
    }
    return left;
}

// One program's files in the order its sessions opened (a session number may
// have many digits), its kept answers first.
void order_for_recovery(std::vector<std::filesystem::path>& files,
                        const std::string& answers_prefix) {
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        const std::string x = utf8_text(a.filename()), y = utf8_text(b.filename());
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    std::stable_partition(files.begin(), files.end(), [&](const auto& file) {
        return utf8_text(file.filename()).starts_with(answers_prefix);
    });
}

}  // namespace

namespace record_files {

std::optional<std::string_view> after_head(std::string_view text, std::string_view magic,
                                           std::optional<long long>& written_from) {
    if (!text.starts_with(magic)) return std::nullopt;
    text.remove_prefix(magic.size());
    const std::size_t line_end = text.find("\r\n");
    if (line_end == std::string_view::npos) return std::nullopt;
    const std::string_view state = text.substr(0, line_end);
    constexpr std::string_view written = "written from ";
    written_from.reset();
    if (state.starts_with(written) && is_digits(state.substr(written.size()), 1, 18)) {
        written_from = std::stoll(std::string(state.substr(written.size())));
    } else if (state != "open") {
        return std::nullopt;
    }
    return text.substr(line_end + 2);
}

std::string state_line(const std::optional<long long>& written_from) {
    return (written_from ? "written from " + std::to_string(*written_from) : "open") + "\r\n";
}
std::vector<std::string> rows_being_written(const std::filesystem::path& file) {
    const std::string name = utf8_text(file.filename());
    const bool answers = name.ends_with(ANSWERS_FILE_SUFFIX);
    if (!answers && !name.ends_with(SESSIONS_FILE_SUFFIX)) {
        return {};
    }
    const std::string game =
        name.substr(0, name.size() - (answers ? ANSWERS_FILE_SUFFIX : SESSIONS_FILE_SUFFIX).size());
    const std::string prefix = "." + game + (answers ? ".answers-" : ".open-");
    const std::string_view suffix = answers ? KEPT_ANSWERS_SUFFIX : RECORD_SUFFIX;
    std::vector<std::string> rows;
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(file.parent_path(), error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string left = utf8_text(entry->path().filename());
        if (!left.starts_with(prefix) || !left.ends_with(suffix)) {
            continue;
        }
        const std::string text = read_file_text(entry->path());
        if (answers) {
            if (const auto kept = parse_kept_answers(text); kept && kept->written_from) {
                rows.insert(rows.end(), kept->rows.begin(), kept->rows.end());
            }
        } else if (const auto record = parse_open_game_record(text, game);
                   record && record->written_from) {
            rows.push_back(record->row);
        }
    }
    return rows;
}

}  // namespace record_files

std::optional<OpenGameRecord> parse_open_game_record(std::string_view text,
                                                     std::string_view game_key) {
    OpenGameRecord record;
    const auto row = after_head(text, RECORD_MAGIC, record.written_from);
    if (!row) {
        return std::nullopt;
    }
    if (game_key.empty() || !is_logger_row(*row, game_key)) {
        return std::nullopt;
    }
    record.row = std::string(*row);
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
        os_files::make_folders(log_dir_);
        instance_lock_ = InstanceLock::try_take(
            log_dir_ / (record_prefix() + instance_id_ + std::string(LOCK_SUFFIX)));
        if (!instance_lock_) {
            throw SessionFileError(log_dir_, "the open game's lock could not be taken");
        }
    }
}

void SessionLogger::find_moved_folder() {
    std::error_code error;
    if (!instance_lock_ || std::filesystem::is_directory(log_dir_, error)) {
        return;
    }
    // Another copy renamed the player while this one plays: the folder went
    // under the new name, and this program's lock file with it. Followed by
    // that file, rather than the old folder made again beside it, which
    // would split the player's game, answers and records over two folders.
    const std::filesystem::path lock =
        utf8_path(record_prefix() + instance_id_ + std::string(LOCK_SUFFIX));
    for (auto entry = std::filesystem::directory_iterator(log_dir_.parent_path(), error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::error_code ignored;
        if (entry->is_directory(ignored) &&
            std::filesystem::is_regular_file(entry->path() / lock, ignored)) {
            follow_renamed_folder(entry->path());
            return;
        }
    }
}

void SessionLogger::save_open_game() {
    if (!active()) {
        return;
    }
    find_moved_folder();
    take_instance_lock();
    save_record(open_game_record(), open_game_record_text({build_row("stopped"), {}}));
    record_saved_ = true;
}

void SessionLogger::save_record(const std::filesystem::path& record, const std::string& text) {
    try {
        replace_whole(record, text);
    } catch (const SessionFileError&) {
        // A folder turned read-only takes no new name, and the record could
        // then neither change nor go: left as it was, it would be a second
        // game at the next start. Its file may still be written where it is.
        if (!rewrite_in_place(record, text)) {
            throw;
        }
    }
}

void SessionLogger::seal_record(const std::string& row, long long written_from) {
    if (!record_saved_) {
        return;
    }
    try {
        save_record(open_game_record(), open_game_record_text({row, written_from}));
    } catch (const SessionFileError&) {
        // A record that cannot say its row is being written must not outlive
        // the row: without it a crash can lose the game, never write it twice.
        remove_record(open_game_record());
        record_saved_ = false;
    }
}

void SessionLogger::remove_record(const std::filesystem::path& record) {
    os_files::remove_path(record);
    sync_folder(log_dir_);
}

bool SessionLogger::recover_record(const std::filesystem::path& file) {
    const auto record = parse_open_game_record(read_file_text(file), game_key);
    if (record && record->written_from) {
        mend_torn_tail(file_path(), sessions_header(), {record->row});
    }
    // A program killed after writing the row but before removing the record
    // has the row in the file already, after where it noted.
    if (!record || (record->written_from &&
                    row_written_since(file_path(), record->row, *record->written_from))) {
        return false;
    }
    // Sealed first, as a game's own end seals it: a start killed next, or a
    // record that cannot go (a folder turned read-only), never gives the game
    // twice.
    if (!record->written_from) {
        try {
            save_record(file,
                        open_game_record_text({record->row, sessions_file_size(file_path())}));
        } catch (const SessionFileError&) {
            // Removed right after its row, as before.
        }
    }
    append_session_rows(file_path(), record->row);
    return true;
}

int SessionLogger::recover_open_games() {
    std::error_code error;
    if (!std::filesystem::is_directory(log_dir_, error)) {
        return 0;
    }
    const std::string prefix = record_prefix();
    const std::string answers_prefix = kept_answers_prefix();
    int appended = 0;
    std::optional<SessionFileError> answers_failure;
    for (auto& [id, files] : left_behind(log_dir_, prefix, answers_prefix, instance_id_)) {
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
        order_for_recovery(files, answers_prefix);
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
            } else if (name.ends_with(RECORD_SUFFIX) && recover_record(file)) {
                ++appended;
            }
            // A record made whole into a row, one that was never whole, kept
            // answers that were not whole either, and a temporary file a
            // write left: all done with.
            remove_record(file);
        }
    }
    // Whatever a write cut off by a kill or a power cut left of the two files,
    // mended even when nothing more goes into them now, so a report made
    // before the next game reads whole rows.
    tidy_after_cut_off_writes(file_path(), sessions_header());
    tidy_after_cut_off_writes(answers_file_path(), answers_header());
    if (answers_failure) {
        throw *answers_failure;
    }
    return appended;
}

}  // namespace tirrow
