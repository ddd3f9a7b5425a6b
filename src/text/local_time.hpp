// local_time: a reading of the local wall clock, as the sessions file writes it.
//
//  [X] LocalDateTime: date and time of day, without time zone
//  [X] format_iso: YYYY-MM-DDTHH:MM:SS, and parse_iso reading that form back
//
// Plain C++ with no SDL: the game and the report both use it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tirrow {

// A reading of the local wall clock, without time zone.
struct LocalDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
};

// YYYY-MM-DDTHH:MM:SS, the fraction of a second dropped.
std::string format_iso(const LocalDateTime& time);

// The reading in exactly the form format_iso writes, digits where it writes
// digits; the numbers are not checked against the calendar. Nothing for any
// other text.
std::optional<LocalDateTime> parse_iso(std::string_view text);

}  // namespace tirrow
