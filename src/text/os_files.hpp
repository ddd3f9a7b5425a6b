// os_files: the operating system's own calls for files, locks, processes and
// the local calendar, the only code of the records that differs by system.
//
//  [X] open, write, cut back, flush to the disk and close a file by its handle
//  [X] a file's lock, waited for or only tried, and a lock file that goes with it
//  [X] a folder's renames put on the disk
//  [X] folders made, names linked, renamed and removed (os_folders.cpp, the
//      same on every system), so every change to a folder passes here
//  [X] this process's id, and when a process with some id started
//  [X] the local calendar of a moment
//  [X] append_whole: text appended whole or not at all, over those calls, the
//      same on every system (os_files.cpp)
//
// One file per system, which CMake picks: os_files_posix.cpp (Linux, macOS
// and the browser) or os_files_windows.cpp, and for when a process started
// os_process_linux.cpp, os_process_macos.cpp or os_process_none.cpp (the
// browser's one page, and any other system). Internal to the records: the
// session logger and the durable write of whole_file use it.
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tirrow::os_files {

// A file opened by one of the calls below; negative when it could not be,
// with errno saying why.
using FileHandle = int;

// For appending (and reading), and created (only when it is not there) with create_new.
FileHandle open_for_append(const std::filesystem::path& file, bool create_new);
// Created or emptied, for writing from its start.
FileHandle open_for_rewrite(const std::filesystem::path& file);
// Created when needed, for a lock only.
FileHandle open_lock_file(const std::filesystem::path& file);

// Some of the bytes, as many as the system took; negative with errno set.
long long write_some(FileHandle handle, const char* data, std::size_t size);
// Up to `size` bytes from the offset, as many as were there; negative with errno set.
long long read_at(FileHandle handle, long long offset, char* data, std::size_t size);
// Closing also releases the file's lock.
void close_file(FileHandle handle);
// The file's size, or -1.
long long file_size(FileHandle handle);
void cut_back_to(FileHandle handle, long long size);
// The bytes written are on the disk when it returns, as far as the system says.
void flush_to_disk(FileHandle handle);

// The whole file's lock, for this handle: waited for, or only tried. A file
// system without locks (the browser's) always gives it.
bool lock_file(FileHandle handle);
bool try_lock_file(FileHandle handle);
// Closes a lock file and removes it, so nobody can take the lock of a file
// that is about to go.
void release_lock_file(FileHandle handle, const std::filesystem::path& file);

// A rename in the folder is on the disk only once the folder is; nothing
// where the system keeps renames with the file's own flush.
void sync_folder(const std::filesystem::path& dir);

// A folder with any missing parents; one already there is fine.
std::error_code make_folders(const std::filesystem::path& dir);
// One folder, whose parent is there; one already there is fine.
std::error_code make_folder(const std::filesystem::path& dir);
// A second name for a file: fails (std::errc::file_exists) when the name is
// taken, so it creates a file under a name only if nobody else did.
std::error_code link_file(const std::filesystem::path& existing, const std::filesystem::path& name);
// A file or a folder renamed; a file renamed over another replaces it.
std::error_code rename_path(const std::filesystem::path& from, const std::filesystem::path& to);
// A file, or an empty folder, removed; one that is not there is no failure.
std::error_code remove_path(const std::filesystem::path& path);

int process_id();
// When the process with this id started, in a count of the system's own;
// nothing when no such process runs or the system does not say.
std::optional<unsigned long long> process_started(long long pid);

// The local calendar's date and time of a moment.
std::tm local_calendar(std::time_t moment);

// Whether an append waits for its bytes to be on the disk, or leaves them to
// the system (which writes them out within seconds, and keeps them through
// any end of the program, but not through a power cut).
enum class Flush { to_disk, to_system };

// Appends text at the end of an open file, whole or not at all, and puts it on
// the disk (unless told to_system). The writer takes the file's lock for the
// write, so a write that the system splits (a signal, a disk that fills) is never joined by another
// writer's; a write that fails part way is cut back off, so the file never
// ends inside the text. A file system without locks still gets one appended
// write. What went wrong, or nothing.
//
// The mender, when given, runs under that lock before the write, with the
// file's size: it may cut the file back, and gives the text that goes in
// before `text` in the same write (a line end the file lacked, a header).
using TailMender = std::function<std::string(FileHandle handle, long long size)>;
std::error_code append_whole(FileHandle handle, std::string_view text, Flush flush = Flush::to_disk,
                             const TailMender& mend = {});

}  // namespace tirrow::os_files
