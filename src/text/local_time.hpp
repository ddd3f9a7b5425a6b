// local_time: a reading of the local wall clock, as the sessions file writes it.
//
//  [X] LocalDateTime: date and time of day, without time zone
//  [X] format_iso: YYYY-MM-DDTHH:MM:SS
//
// Plain C++ with no SDL: the game and the report both use it.
#pragma once

#include <string>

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

}  // namespace tirrow
