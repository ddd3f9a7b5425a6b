// os_files_windows: the file and process calls of Windows, through the C
// runtime's descriptors where it has them.
//
//  [X] files: _wopen (wide names, so Korean folder names keep theirs),
//      _read and _write in chunks, _chsize_s, _commit, _close
//  [X] locks: LockFileEx on the whole file, waited for or only tried
//  [X] a folder's renames: kept with the file's own flush, nothing more to do
//  [X] the process id, and when a process started (GetProcessTimes)
//  [X] the local calendar (localtime_s)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <system_error>

#include "os_files.hpp"
#include "utf8_path.hpp"

namespace tirrow::os_files {

FileHandle open_for_append(const std::filesystem::path& file, bool create_new) {
    int flags = _O_RDWR | _O_APPEND | _O_BINARY;
    if (create_new) {
        flags |= _O_CREAT | _O_EXCL;
    }
    return _wopen(wide_text(file).c_str(), flags, _S_IREAD | _S_IWRITE);
}

FileHandle open_for_rewrite(const std::filesystem::path& file) {
    return _wopen(wide_text(file).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
}

FileHandle open_lock_file(const std::filesystem::path& file) {
    return _wopen(wide_text(file).c_str(), _O_RDWR | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
}

long long write_some(FileHandle handle, const char* data, std::size_t size) {
    const unsigned int chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned int>(size);
    return _write(handle, data, chunk);
}

// Appends go to the end whatever the position, so moving it to read is safe.
long long read_at(FileHandle handle, long long offset, char* data, std::size_t size) {
    if (_lseeki64(handle, offset, SEEK_SET) < 0) {
        return -1;
    }
    const unsigned int chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned int>(size);
    return _read(handle, data, chunk);
}

void close_file(FileHandle handle) { _close(handle); }

long long file_size(FileHandle handle) { return _filelengthi64(handle); }

void cut_back_to(FileHandle handle, long long size) { _chsize_s(handle, size); }

void flush_to_disk(FileHandle handle) { _commit(handle); }

bool lock_file(FileHandle handle) {
    OVERLAPPED whole{};
    return LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(handle)), LOCKFILE_EXCLUSIVE_LOCK, 0,
                      MAXDWORD, MAXDWORD, &whole) != 0;
}

bool try_lock_file(FileHandle handle) {
    OVERLAPPED whole{};
    return LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(handle)),
                      LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                      &whole) != 0;
}

// An open file cannot be removed here: close first.
void release_lock_file(FileHandle handle, const std::filesystem::path& file) {
    _close(handle);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

// Windows keeps a rename durable with the file's own flush.
void sync_folder(const std::filesystem::path&) {}

int process_id() { return _getpid(); }

// In the system's own count (100 ns since 1601).
std::optional<unsigned long long> process_started(long long pid) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        return std::nullopt;
    }
    DWORD exit_code = 0;
    FILETIME created{}, exited{}, kernel{}, user{};
    // A process that ended lives on as long as someone holds a handle to it.
    const bool running = GetExitCodeProcess(process, &exit_code) && exit_code == STILL_ACTIVE;
    const bool timed = GetProcessTimes(process, &created, &exited, &kernel, &user);
    CloseHandle(process);
    if (!running || !timed) {
        return std::nullopt;
    }
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::tm local_calendar(std::time_t moment) {
    std::tm local{};
    localtime_s(&local, &moment);
    return local;
}

}  // namespace tirrow::os_files
