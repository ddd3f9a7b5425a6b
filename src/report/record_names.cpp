// record_names: the records' file names read, and written as the page writes them.
#include "record_names.hpp"

#include <algorithm>

#include "person_name.hpp"
#include "unicode_text.hpp"

namespace tirrow {

namespace {

constexpr std::string_view CSV = ".csv";

// Only the letters A to Z are folded, and only on the name's side, so CSV itself has to stay lower
// case. "A.CSV" passes as "a.csv" does.
bool ends_with_csv(std::string_view name) {
    if (name.size() < CSV.size()) return false;
    const std::string_view end = name.substr(name.size() - CSV.size());
    return std::equal(end.begin(), end.end(), CSV.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

// "<key>_sessions" and "<key>_answers" from "<key>_sessions.csv".
std::string_view own_stem(std::string_view sessions_name) {
    // Without a dot rfind gives npos, and substr then returns the whole name.
    return sessions_name.substr(0, sessions_name.rfind('.'));
}

std::string own_answers_stem(std::string_view sessions_name) {
    constexpr std::string_view SESSIONS = "_sessions";
    const std::string_view stem = own_stem(sessions_name);
    // An empty result means there is no answers name to compare with; is_own turns it down.
    if (!stem.ends_with(SESSIONS)) return {};
    return std::string(stem.substr(0, stem.size() - SESSIONS.size())) + "_answers";
}

// The game's own name, or a copy of it: its stem followed by anything.
bool is_own(std::string_view stem, std::string_view own) {
    // Every stem starts with an empty string, so without the first test an empty own name would
    // claim any file.
    return !own.empty() && stem.starts_with(own);
}

// Where the handed-over mark of a stem lies, and which it is: the last one
// that a copy suffix follows, with a player before it.
struct Mark {
    std::size_t at = std::string_view::npos;
    RecordKind kind = RecordKind::other;
};

Mark handed_over_mark(std::string_view stem) {
    constexpr std::size_t LENGTH = HANDED_OVER_SESSIONS_MARK.size();
    // Equal lengths let one window be compared with both marks, and let the callers step over
    // either mark by the same size.
    static_assert(HANDED_OVER_ANSWERS_MARK.size() == LENGTH);
    // Runs from the last place a mark fits down to 1, never 0, so at least one byte is left before
    // the mark for the player. For a stem of 10 bytes and a mark of 4, at goes from 6 to 1. A stem
    // shorter than the mark skips the loop.
    for (std::size_t at = stem.size() >= LENGTH ? stem.size() - LENGTH + 1 : 0; at-- > 1;) {
        const std::string_view mark = stem.substr(at, LENGTH);
        const RecordKind kind = mark == HANDED_OVER_SESSIONS_MARK  ? RecordKind::sessions
                                : mark == HANDED_OVER_ANSWERS_MARK ? RecordKind::answers
                                                                   : RecordKind::other;
        // A mark followed by other text, such as a letter, is part of a name, and the search goes
        // on to the left.
        if (kind != RecordKind::other && is_copy_suffix(stem.substr(at + LENGTH)))
            return {at, kind};
    }
    return {};
}

// JavaScript's \s, as the page's tidying takes it.
bool is_script_space(char32_t cp) {
    return cp == U'\t' || cp == U'\n' || cp == U'\v' || cp == U'\f' || cp == U'\r' || cp == U' ' ||
           cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
           cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

// Characters that would hide what a device's name is: controls, the line and
// paragraph separators, zero-width spaces and joiners, the marks of text
// direction, the soft hyphen, the byte-order mark.
bool is_hiding(char32_t cp) {
    return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD || cp == 0x61C ||
           (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF;
}

}  // namespace

bool is_copy_suffix(std::string_view text) {
    // Only the first character decides: " (1)", "-copy" and "2" all count, and so does no suffix
    // at all.
    if (text.empty()) return true;
    const char c = text.front();
    return c == ' ' || c == '(' || c == '-' || c == '.' || c == '~' || (c >= '0' && c <= '9');
}

RecordName read_record_name(std::string_view file_name, std::string_view sessions_name) {
    // Some systems hand over names in decomposed form; composing first makes them match the marks
    // byte for byte.
    const std::string name = to_nfc(file_name);
    if (!ends_with_csv(name)) return {};
    const std::string_view stem = std::string_view(name).substr(0, name.size() - CSV.size());
    // Tried before the game's own names, so a stem that fits both is read as handed over.
    if (const Mark mark = handed_over_mark(stem); mark.kind != RecordKind::other) {
        const std::string_view named = stem.substr(0, mark.at);
        // The last underscore divides player from device, as device_name_problem lets no device
        // name hold one while a player's may: "a_b_c" before the mark gives player "a_b" and
        // device "c".
        const auto split = named.rfind('_');
        if (split == std::string_view::npos) return {mark.kind, true, std::string(named), {}};
        // With nothing on one side of the underscore the name is not taken as handed over and
        // falls through to the checks of the game's own names.
        if (split > 0 && split + 1 < named.size()) {
            return {mark.kind, true, std::string(named.substr(0, split)),
                    std::string(named.substr(split + 1))};
        }
    }
    if (is_own(stem, own_stem(sessions_name))) return {RecordKind::sessions, false, {}, {}};
    if (is_own(stem, own_answers_stem(sessions_name))) return {RecordKind::answers, false, {}, {}};
    return {};
}

std::string handed_over_name(std::string_view player, std::string_view device, RecordKind kind) {
    std::string name(player);
    // Without a device the underscore is left out too, since read_record_name would take it for
    // the divider.
    if (!device.empty()) {
        name += '_';
        name += device;
    }
    name += kind == RecordKind::answers ? HANDED_OVER_ANSWERS_MARK : HANDED_OVER_SESSIONS_MARK;
    name += CSV;
    return name;
}

std::string paired_answers_name(std::string_view sessions_file_name) {
    if (!ends_with_csv(sessions_file_name)) return {};
    // Kept as typed, so a file ending in ".CSV" is paired with one ending in ".CSV".
    const std::string_view extension =
        sessions_file_name.substr(sessions_file_name.size() - CSV.size());
    const std::string_view raw_stem =
        sessions_file_name.substr(0, sessions_file_name.size() - CSV.size());
    constexpr std::string_view OWN = "_sessions";
    // The game's own file matches only without a copy suffix: "k_sessions.csv" gives
    // "k_answers.csv", while "k_sessions (1).csv" goes on to the search for a mark.
    if (raw_stem.size() > OWN.size() && raw_stem.ends_with(OWN))
        return std::string(raw_stem.substr(0, raw_stem.size() - OWN.size())) + "_answers" +
               std::string(extension);
    const std::string name = to_nfc(raw_stem);
    const std::string_view stem = name;
    const Mark mark = handed_over_mark(stem);
    if (mark.kind != RecordKind::sessions) return {};
    // Only the mark is exchanged; the player, the device and a copy suffix such as " (1)" are
    // carried over, so a numbered copy is paired with the answers copy of the same number.
    std::string paired = std::string(stem.substr(0, mark.at)) +
                         std::string(HANDED_OVER_ANSWERS_MARK) +
                         std::string(stem.substr(mark.at + HANDED_OVER_SESSIONS_MARK.size())) +
                         std::string(extension);
    // A name kept decomposed has its answers file beside it kept so too.
    if (name != raw_stem) return encode_utf8(nfd(decode_utf8(paired)));
    return paired;
}

std::string tidy_device_name(std::string_view typed) {
    return encode_utf8(single_spaced(nfc(decode_utf8(typed)), is_script_space));
}

std::optional<DeviceNameProblem> device_name_problem(std::string_view tidy) {
    using P = DeviceNameProblem;
    const std::u32string text = decode_utf8(tidy);
    if (text.empty()) return P::empty;
    // Counted in code points, not bytes, so a Hangul syllable in composed form counts as one. The
    // checks run in order and the first problem found is the one returned.
    if (text.size() > DEVICE_NAME_MAX) return P::too_long;
    // The underscore would move the split in read_record_name; the others are characters that
    // Windows file names or paths reserve.
    if (text.find_first_of(U"_/\\:*?\"<>|") != std::u32string::npos) return P::forbidden_character;
    if (std::any_of(text.begin(), text.end(), is_hiding)) return P::invisible_character;
    // front and back need a character to look at, which the test for empty text above ensures.
    if (text.front() == U'.' || text.back() == U'.') return P::dot;
    return std::nullopt;
}

}  // namespace tirrow
