// os_process_linux: when a process started, as Linux's process files say.
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "os_files.hpp"

namespace tirrow::os_files {

// In clock ticks since the machine booted: the 22nd field of its stat file.
std::optional<unsigned long long> process_started(long long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text)) {
        return std::nullopt;
    }
    // The second field is the program's name in parentheses, which may hold
    // spaces and parentheses of its own; the fields after it are plain.
    const std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(text.substr(name_end + 1));
    std::string state, field;
    fields >> state;
    for (int number = 4; number <= 22 && fields >> field; ++number) {
    }
    // A process that ended but was not yet collected by its parent is gone too.
    if (!fields || state == "Z" || state == "X") {
        return std::nullopt;
    }
    unsigned long long started = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), started);
    if (field.empty() || error != std::errc{} || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return started;
}

}  // namespace tirrow::os_files
