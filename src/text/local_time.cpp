// local_time: the sessions file's form of a wall-clock reading.
#include "local_time.hpp"

#include <cstdio>

namespace tirrow {

std::string format_iso(const LocalDateTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

}  // namespace tirrow
