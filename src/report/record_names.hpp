// record_names: the one grammar of the records' file names, read the same by
// every reader: the game's own sessions and answers files and the copies a
// sync service sets beside them, and the files the web page hands over,
// "<player>_<device>_기록.csv" and "<player>_<device>_답변.csv", with whatever a
// browser or a cloud app adds to a copy's name. Names are read in NFC, so a
// name a Mac wrote decomposed reads as the same name.
//
//  [X] read_record_name: which of the game's files a name is, and for a
//      handed-over one whose player and device
//  [X] handed_over_name: the name the page gives a file (the inverse)
//  [X] paired_answers_name: the answers file's name beside a sessions file's
//  [X] device_name_problem: the rule for a device's name, the same as the
//      page's, so that every name the page writes reads back
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tirrow {

// "_기록" and "_답변": what ends the name of a file the page hands over.
inline constexpr std::string_view HANDED_OVER_SESSIONS_MARK = "_\xEA\xB8\xB0\xEB\xA1\x9D";
inline constexpr std::string_view HANDED_OVER_ANSWERS_MARK = "_\xEB\x8B\xB5\xEB\xB3\x80";

enum class RecordKind { other, sessions, answers };

struct RecordName {
    RecordKind kind = RecordKind::other;
    // Named as the page names the files it hands over; else as the game names
    // its own (or a copy of one).
    bool handed_over = false;
    std::string player;  // handed over: the player, in NFC (never empty)
    std::string device;  // handed over with a device: the device, in NFC
};

// What a browser, a cloud app or a sync service puts after a copy's name and
// before ".csv": nothing, or text that begins with a space, "(", "-", ".",
// "~" or a digit (" (1)", "(2)", "-2", " 2", ".sync-conflict-...",
// " (conflicted copy ...)"), never a letter: "_기록실" is a device's name, not
// a copy of "_기록".
bool is_copy_suffix(std::string_view text);

// Which of the game's files `file_name` names, judged against the game's own
// sessions file's name (`sessions_name`, "<key>_sessions.csv"): that name or
// its answers file's ("<key>_answers.csv"), each followed by anything a copy
// adds; or "<player>_<device>_기록.csv" / "<player>_기록.csv" and the same with
// "_답변", the mark the last one that a copy suffix follows and the device
// what follows the last "_" before it (a player's name may hold "_", a
// device's never).
RecordName read_record_name(std::string_view file_name, std::string_view sessions_name);

// "<player>_<device>_기록.csv" (or "_답변.csv"), as the page names it.
std::string handed_over_name(std::string_view player, std::string_view device, RecordKind kind);

// The answers file's name beside a sessions file of this name, in the same
// Unicode form as the name given (so that it is found on a disk that keeps
// names as they were written); empty when the name is no sessions file's.
std::string paired_answers_name(std::string_view sessions_file_name);

// Why a device's name (as the page tidies it: spaces made one, trimmed, in
// NFC) cannot be one, or nothing when it can.
enum class DeviceNameProblem { empty, too_long, forbidden_character, invisible_character, dot };
inline constexpr std::size_t DEVICE_NAME_MAX = 20;
std::string tidy_device_name(std::string_view typed);
std::optional<DeviceNameProblem> device_name_problem(std::string_view tidy);

}  // namespace tirrow
