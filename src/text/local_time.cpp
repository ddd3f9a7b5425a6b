// local_time: the sessions file's form of a wall-clock reading.
#include "local_time.hpp"

#include <cstdio>

namespace tirrow {

// Converts a wall-clock reading to fixed-width text and back. Microseconds are not in the text, so
// a parsed reading has 0 there; a year past 9999 prints wider than parse_iso accepts.
std::string format_iso(const LocalDateTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

std::optional<LocalDateTime> parse_iso(std::string_view text) {
    // Each '0' stands for any digit; other characters must match exactly.
    constexpr std::string_view shape = "0000-00-00T00:00:00";
    if (text.size() != shape.size()) return std::nullopt;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '0' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != shape[i])
            return std::nullopt;
    }
    // The shape check has already ensured digits, so "03" at 5 gives 0, then 0 * 10 + 3 = 3.
    const auto number = [&](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    LocalDateTime time;
    time.year = number(0, 4);
    time.month = number(5, 2);
    time.day = number(8, 2);
    time.hour = number(11, 2);
    time.minute = number(14, 2);
    time.second = number(17, 2);
    return time;
}

}  // namespace tirrow
