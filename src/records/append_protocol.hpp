// append_protocol: rows appended whole under a file's lock, the header only in
// the file's creation, and the lock that tells other programs this one runs.
//
// Shared by the session logger's files; not for use outside src/records.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os_files.hpp"

namespace tirrow {

namespace record_files {

// Writes a file whole and durably (whole_file), or throws SessionFileError.
void replace_whole(const std::filesystem::path& file, std::string_view text);

// The first line of each file, written only when the file is made. The
// sessions file's is ASCII, as it always was; a new answers file's begins with
// a UTF-8 byte-order mark, without which Excel on a Korean Windows reads it
// in the system's code page and garbles the Korean picture names.
std::string sessions_header();
std::string answers_header();

// Rows appended each with a write (and a lock: Windows takes a file's lock
// once a handle) of its own, then put on the disk: a program killed part way
// leaves whole rows, the first ones.
void append_rows_one_by_one(const std::filesystem::path& file, std::string_view header,
                            const std::vector<std::string>& rows);

// Mends the file's tail, under its lock, before rows that a cut-off write may
// have left torn there are looked for: a last line that is one of `pending`
// gets its line end, one that begins one of them is cut off (as any last line
// without a line end that is not a whole row). A missing file is left so.
void mend_torn_tail(const std::filesystem::path& file, std::string_view header,
                    const std::vector<std::string>& pending);

// After a start finds what programs that are gone left: the file's torn tail
// mended (as mend_torn_tail, with nothing pending), and the temporary file of
// a creation of it that was cut off removed. Never throws: what cannot be
// mended now is mended before the next append.
void tidy_after_cut_off_writes(const std::filesystem::path& file, std::string_view header);

// Writes an existing file over where it is, never making one: for a folder
// that takes no new name. Not whole at every moment (a crash part way leaves
// it cut short), so only for files whose readers drop one that is not whole.
// True when the text is on the disk.
bool rewrite_in_place(const std::filesystem::path& file, std::string_view text);

// The bytes of a regular file; "" for anything else or on any failure.
std::string read_file_text(const std::filesystem::path& file);

long long sessions_file_size(const std::filesystem::path& file);

// Whether the row stands in the text at or after the offset, as a whole line.
bool line_since(std::string_view text, std::string_view row, long long offset);
bool row_written_since(const std::filesystem::path& file, std::string_view row, long long offset);

// This program's id: its process id, when that process started (where the
// system says) and a random number, so that no two programs ever share one.
std::string make_instance_id();

// Whether the program that named its records with this id still runs: a
// process with its id is running and started when the id says. An id without
// a start time says nothing, and neither does this program's own process
// (another logger in it may have ended): there the lock alone tells.
bool owner_still_runs(std::string_view id);

}  // namespace record_files

class InstanceLock {
public:
    // The lock of the file, or nothing while another running program holds it.
    static std::unique_ptr<InstanceLock> try_take(const std::filesystem::path& file);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // Its folder was renamed; the open file stays open and locked.
    void folder_renamed(const std::filesystem::path& dir) { file_ = dir / file_.filename(); }

private:
    InstanceLock(os_files::FileHandle handle, std::filesystem::path file)
        : handle_(handle), file_(std::move(file)) {}
    os_files::FileHandle handle_;
    std::filesystem::path file_;
};

}  // namespace tirrow
