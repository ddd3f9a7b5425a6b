// os_files_posix: the file calls of Linux, macOS and the browser's file system
// (Emscripten's, whose files follow the same calls).
//
//  [X] files: open, read, write, cut back, fsync, close, retried when a signal cuts in
//  [X] locks: flock, whole files; none in the browser (TIRROW_FILE_LOCKS=0)
//  [X] a folder's fsync after a rename
//  [X] the process id and the local calendar
//  [ ] when a process started: os_process_linux.cpp, os_process_macos.cpp or
//      os_process_none.cpp
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "os_files.hpp"

namespace tirrow::os_files {

namespace {

// The browser's file system has no locks: one page plays at a time, and it is
// the file's only writer, so whatever an earlier page left is its own.
constexpr bool FILE_LOCKS = TIRROW_FILE_LOCKS != 0;

FileHandle open_retrying(const std::filesystem::path& file, int flags) {
    int handle;
    do {
        handle = ::open(file.c_str(), flags, 0666);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

bool flock_retrying(FileHandle handle, int operation) {
    if constexpr (!FILE_LOCKS) {
        return true;
    } else {
        int result;
        do {
            result = ::flock(handle, operation);
        } while (result != 0 && errno == EINTR);
        return result == 0;
    }
}

}  // namespace

FileHandle open_for_append(const std::filesystem::path& file, bool create_new) {
    int flags = O_RDWR | O_APPEND | O_CLOEXEC;
    if (create_new) {
        flags |= O_CREAT | O_EXCL;
    }
    return open_retrying(file, flags);
}

FileHandle open_for_rewrite(const std::filesystem::path& file) {
    return open_retrying(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
}

FileHandle open_lock_file(const std::filesystem::path& file) {
    return open_retrying(file, O_RDWR | O_CREAT | O_CLOEXEC);
}

long long write_some(FileHandle handle, const char* data, std::size_t size) {
    return ::write(handle, data, size);
}

long long read_at(FileHandle handle, long long offset, char* data, std::size_t size) {
    ssize_t result;
    do {
        result = ::pread(handle, data, size, static_cast<off_t>(offset));
    } while (result < 0 && errno == EINTR);
    return result;
}

// The bytes are already with the system; a close error cannot be retried without
// risking the row twice, so it is not reported. Closing also releases the lock.
void close_file(FileHandle handle) { ::close(handle); }

long long file_size(FileHandle handle) {
    struct stat status {};
    return ::fstat(handle, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

void cut_back_to(FileHandle handle, long long size) {
    const int ignored = ::ftruncate(handle, static_cast<off_t>(size));
    (void)ignored;
}

void flush_to_disk(FileHandle handle) {
    const int ignored = ::fsync(handle);
    (void)ignored;
}

bool lock_file(FileHandle handle) { return flock_retrying(handle, LOCK_EX); }

bool try_lock_file(FileHandle handle) { return flock_retrying(handle, LOCK_EX | LOCK_NB); }

// Removed while still locked, so nobody can take the lock of a file that is about to go.
void release_lock_file(FileHandle handle, const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    ::close(handle);
}

void sync_folder(const std::filesystem::path& dir) {
    const int handle = ::open(dir.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle >= 0) {
        const int ignored = ::fsync(handle);
        (void)ignored;
        ::close(handle);
    }
}

int process_id() { return static_cast<int>(::getpid()); }

std::tm local_calendar(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

}  // namespace tirrow::os_files
