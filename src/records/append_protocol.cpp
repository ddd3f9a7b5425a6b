// append_protocol: the one way rows reach the sessions and answers files, and
// the lock that tells other programs this one runs.
//
// [SECTION] FILE CALLS
// [SECTION] TORN TAILS
// [SECTION] APPENDING ROWS
// [SECTION] RECORD FILES
// [SECTION] INSTANCE LOCK
#include "append_protocol.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include "csv.hpp"
#include "open_game_record.hpp"
#include "sessions_file.hpp"
#include "shared_session_logger.hpp"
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
                  os_files::Flush flush = os_files::Flush::to_disk,
                  const os_files::TailMender& mend = {}) {
    if (const std::error_code error = os_files::append_whole(handle, text, flush, mend)) {
        throw SessionFileError(file, error.message());
    }
}

// A file's creation goes through ".<its name>.<process id>.new" beside it.
constexpr std::string_view CREATION_SUFFIX = ".new";
std::string creation_prefix(const std::filesystem::path& file) {
    // Built by appending: GCC 12 for Windows warns falsely on "." + text.
    std::string prefix(".");
    prefix += utf8_text(file.filename());
    prefix += '.';
    return prefix;
}

// Creates the sessions file holding the header and the rows, unless it exists
// by then. The file is written whole under a temporary name and linked into
// place, which fails when the name is taken: no other writer can ever see the
// file without its header, and an existing file is never replaced. True when
// this call created the file.
bool create_with_rows(const std::filesystem::path& file, std::string_view header,
                      std::string_view rows) {
    // Joined as paths, the name through UTF-8, never narrow text, so a folder
    // named in Korean keeps its name on Windows too.
    const std::filesystem::path temporary =
        file.parent_path() / utf8_path(creation_prefix(file) + std::to_string(process_id()) +
                                       std::string(CREATION_SUFFIX));
    os_files::remove_path(temporary);  // left by a program that was killed
    const FileHandle handle = open_for_append(temporary, true);
    if (handle < 0) {
        throw SessionFileError(file, error_text(errno));
    }
    const std::string text = std::string(header) + std::string(rows);
    try {
        const OpenFile open_file(handle);
        append_whole(open_file.get(), file, text);
    } catch (...) {
        os_files::remove_path(temporary);
        throw;
    }

    const std::error_code linked = os_files::link_file(temporary, file);
    os_files::remove_path(temporary);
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

// ---------------------------------------------------------------------------
// [SECTION] TORN TAILS
// ---------------------------------------------------------------------------
// A file can end inside a row: a write cut off by a kill (Linux stops a large
// one between pages) or a power cut, or a file saved back by an editor
// without its last line end. Before anything goes after it, under the file's
// lock, its last line is mended: a whole row gets its line end, a torn part
// of a row (whose row is still kept elsewhere, to be written again) is cut
// off. Only the tail is read: one byte when the file ends as it should.

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr long long TAIL_BLOCK = 4096;

// How many cells a CSV line holds; 0 when it ends inside a quoted cell.
std::size_t cells_in(std::string_view line) {
    std::size_t cells = 1;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            ++cells;
        }
    }
    return quoted ? 0 : cells;
}

std::string_view without_line_end(std::string_view row) {
    while (row.ends_with('\n') || row.ends_with('\r')) {
        row.remove_suffix(1);
    }
    return row;
}

// How many cells the file's first line holds, when the line at `line_start`
// is not that line; none when it cannot be read. A carer's spreadsheet may
// have added a column, or taken one away, and a whole row of that file has
// as many cells as its header.
std::size_t first_line_cells(FileHandle handle, long long line_start) {
    if (line_start <= 0) {
        return 0;
    }
    std::string head(static_cast<std::size_t>(std::min(line_start, TAIL_BLOCK)), '\0');
    const long long read = os_files::read_at(handle, 0, head.data(), head.size());
    const std::size_t line_end = read > 0 ? head.find('\n') : std::string::npos;
    if (line_end == std::string::npos || line_end >= static_cast<std::size_t>(read)) {
        return 0;
    }
    std::string_view first(head.data(), line_end);
    if (first.starts_with(BYTE_ORDER_MARK)) {
        first.remove_prefix(BYTE_ORDER_MARK.size());
    }
    return cells_in(without_line_end(first));
}

// What goes in before the next rows: a line end after a whole last row,
// nothing once a torn part is cut off, the header once a torn first line (a
// creation cut off) is. Rows whose writing into the file began (the records'
// and kept answers' beside it, and `also`) may be there torn: a last line
// that begins one of them is a torn part, whatever it looks like.
std::string mend_tail(FileHandle handle, long long size, std::string_view header,
                      const std::filesystem::path& file, const std::vector<std::string>& also) {
    if (size <= 0) {
        return {};  // an empty file was made by someone else: rows only, as always
    }
    char last = 0;
    if (os_files::read_at(handle, size - 1, &last, 1) != 1 || last == '\n') {
        return {};
    }
    // The last line, read back a block at a time until its start.
    std::string tail;
    long long line_start = size;
    while (line_start > 0) {
        const long long from = std::max(0LL, line_start - TAIL_BLOCK);
        std::string block(static_cast<std::size_t>(line_start - from), '\0');
        if (os_files::read_at(handle, from, block.data(), block.size()) !=
            static_cast<long long>(block.size())) {
            return {};  // unreadable: left as it is
        }
        tail.insert(0, block);
        line_start = from;
        const std::size_t line_end = block.rfind('\n');
        if (line_end != std::string::npos) {
            tail.erase(0, line_end + 1);
            line_start = from + static_cast<long long>(line_end) + 1;
            break;
        }
    }
    std::string_view line = tail;
    if (line_start == 0 && line.starts_with(BYTE_ORDER_MARK)) {
        line.remove_prefix(BYTE_ORDER_MARK.size());
    }
    const bool ends_in_cr = line.ends_with('\r');
    if (ends_in_cr) {
        line.remove_suffix(1);
    }
    std::vector<std::string> pending = record_files::rows_being_written(file);
    pending.insert(pending.end(), also.begin(), also.end());
    bool pending_whole = false;
    bool pending_torn = false;
    for (const std::string& row : pending) {
        const std::string_view body = without_line_end(row);
        pending_whole = pending_whole || body == line;
        pending_torn = pending_torn || body.starts_with(line);
    }
    // A row cut inside its last cell has all its cells: only `pending` tells it.
    const std::size_t ours = cells_in(without_line_end(header));
    const std::size_t its = first_line_cells(handle, line_start);
    const bool whole = pending_whole ||
                       (!pending_torn && cells_in(line) >= (its > 0 ? std::min(ours, its) : ours));
    if (whole) {
        return ends_in_cr ? "\n" : "\r\n";
    }
    os_files::cut_back_to(handle, line_start);
    return line_start == 0 ? std::string(header) : std::string();
}

// ---------------------------------------------------------------------------
// [SECTION] APPENDING ROWS
// ---------------------------------------------------------------------------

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
    append_whole(open_file.get(), file, rows, flush, [&](FileHandle locked, long long size) {
        return mend_tail(locked, size, header, file, {});
    });
}

}  // namespace

SessionFileError::SessionFileError(const std::filesystem::path& path, const std::string& reason)
    : std::runtime_error(utf8_text(path) + ": " + reason), path(path), reason(reason) {}

void append_session_rows(const std::filesystem::path& file, std::string_view rows) {
    append_rows(file, record_files::sessions_header(), rows, os_files::Flush::to_disk);
}

void append_answer_rows(const std::filesystem::path& file, std::string_view rows) {
    // Left to the system, not waited for: a pick's frame must not wait on the
    // disk. The file is created whole and flushed once, with its header.
    append_rows(file, record_files::answers_header(), rows, os_files::Flush::to_system);
}

// ---------------------------------------------------------------------------
// [SECTION] RECORD FILES
// ---------------------------------------------------------------------------

namespace record_files {

namespace {

template <std::size_t N>
std::string header_row(const std::array<std::string_view, N>& columns) {
    return csv_row(std::vector<std::string>(columns.begin(), columns.end()));
}

}  // namespace

std::string sessions_header() { return header_row(SESSION_COLUMNS); }

std::string answers_header() { return std::string(BYTE_ORDER_MARK) + header_row(ANSWER_COLUMNS); }

void mend_torn_tail(const std::filesystem::path& file, std::string_view header,
                    const std::vector<std::string>& pending) {
    const FileHandle handle = open_for_append(file, false);
    if (handle < 0) {
        return;  // nothing there to mend, or the append that follows says why
    }
    const OpenFile open_file(handle);
    append_whole(open_file.get(), file, {}, os_files::Flush::to_disk,
                 [&](FileHandle locked, long long size) {
                     return mend_tail(locked, size, header, file, pending);
                 });
}

void replace_whole(const std::filesystem::path& file, std::string_view text) {
    if (const std::error_code error = replace_file_durably(file, text)) {
        throw SessionFileError(file, error.message());
    }
}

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

void tidy_after_cut_off_writes(const std::filesystem::path& file, std::string_view header) {
    const std::string left = creation_prefix(file);
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(file.parent_path(), error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string file_name = utf8_text(entry->path().filename());
        std::string_view name = file_name;
        if (!name.starts_with(left) || !name.ends_with(CREATION_SUFFIX)) {
            continue;
        }
        name.remove_prefix(left.size());
        name.remove_suffix(CREATION_SUFFIX.size());
        const auto pid = whole_number<long long>(name);
        // A creation under way holds its program's id; one whose program is
        // gone was cut off, and the file it would have made is there or not.
        if (pid && *pid != process_id() && !process_started(*pid)) {
            os_files::remove_path(entry->path());
        }
    }
    try {
        mend_torn_tail(file, header, {});
    } catch (const SessionFileError&) {
        // Mended before the next append instead.
    }
}

bool rewrite_in_place(const std::filesystem::path& file, std::string_view text) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return false;
    }
    const FileHandle handle = os_files::open_for_rewrite(file);
    if (handle < 0) {
        return false;
    }
    const OpenFile open_file(handle);
    return !os_files::append_whole(open_file.get(), text);
}

std::string read_file_text(const std::filesystem::path& file) {
    return read_whole_file(file).bytes;
}

long long sessions_file_size(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : static_cast<long long>(size);
}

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

}  // namespace record_files

// ---------------------------------------------------------------------------
// [SECTION] INSTANCE LOCK
// ---------------------------------------------------------------------------

std::unique_ptr<InstanceLock> InstanceLock::try_take(const std::filesystem::path& file) {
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

InstanceLock::~InstanceLock() { release_lock_file(handle_, file_); }

}  // namespace tirrow
