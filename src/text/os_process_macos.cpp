// os_process_macos: when a process started, as the kernel's process table says.
#include <sys/proc.h>
#include <sys/sysctl.h>
#include <sys/types.h>

#include "os_files.hpp"

namespace tirrow::os_files {

// In microseconds since 1970.
std::optional<unsigned long long> process_started(long long pid) {
    int query[] = {CTL_KERN, KERN_PROC, KERN_PROC_PID, static_cast<int>(pid)};
    struct kinfo_proc info {};
    std::size_t size = sizeof info;
    // No such process: the call succeeds and fills nothing.
    if (::sysctl(query, 4, &info, &size, nullptr, 0) != 0 || size == 0) {
        return std::nullopt;
    }
    // A process that ended but was not yet collected by its parent is gone too.
    if (info.kp_proc.p_stat == SZOMB) {
        return std::nullopt;
    }
    const struct timeval started = info.kp_proc.p_starttime;
    return static_cast<unsigned long long>(started.tv_sec) * 1000000ULL +
           static_cast<unsigned long long>(started.tv_usec);
}

}  // namespace tirrow::os_files
