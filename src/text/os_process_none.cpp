// os_process_none: no process table to ask (the browser's one page, and any
// system not named in CMakeLists.txt): the lock alone tells whether a program
// still runs.
#include "os_files.hpp"

namespace tirrow::os_files {

std::optional<unsigned long long> process_started(long long) { return std::nullopt; }

}  // namespace tirrow::os_files
