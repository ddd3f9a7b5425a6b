// Fuzz target: the names of the records' files.
//
// Every name the game or the web page writes reads back as its player and
// device, whether the name arrives composed (NFC) or decomposed (NFD, as a Mac
// keeps file names), and with any of the copy names a browser or a sync
// service gives it: the page's "<player>_<device>_기록.csv" and "_답변.csv",
// its older "<player>_기록.csv", and the game's own files inside a player's
// folder. The answers file paired with a sessions file is the page's answers
// file of the same player and device. Any bytes at all read without a fault.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "players.hpp"
#include "record_names.hpp"
#include "report.hpp"
#include "sessions_file.hpp"
#include "unicode_text.hpp"
#include "utf8_path.hpp"

using namespace tirrow;

namespace {

constexpr std::string_view SESSIONS = "velno_45_visual_discrimination_sessions.csv";

[[noreturn]] void fail(const char* what, const std::string& name, const std::string& detail) {
    std::fprintf(stderr, "record_names_fuzzer: %s\nname: %s\n%s\n", what, name.c_str(),
                 detail.c_str());
    std::abort();
}

std::string decomposed(std::string_view text) { return encode_utf8(nfd(decode_utf8(text))); }

// What browsers and sync services make of a file's name when they keep a copy.
constexpr std::string_view COPIES[] = {
    "",
    " (1)",
    "(2)",
    "-2",
    " 2",
    " (conflicted copy 2026-12-14 093000)",
    " (태블릿1's conflicted copy 2026-12-14)",
    ".sync-conflict-20261214-093000-ABCD",
};

std::string with_copy(const std::string& name, std::string_view copy) {
    return name.substr(0, name.size() - 4) + std::string(copy) + name.substr(name.size() - 4);
}

void expect_read(const std::string& name, RecordKind kind, const std::string& player,
                 const std::string& device) {
    for (const std::string& form : {name, decomposed(name)}) {
        const RecordName read = read_record_name(form, SESSIONS);
        if (read.kind != kind || !read.handed_over)
            fail("a handed-over file is not read as one of its kind", form, "");
        if (read.player != player) fail("the player reads otherwise", form, read.player);
        if (read.device != device) fail("the device reads otherwise", form, read.device);
        const std::filesystem::path folder = utf8_path("올린 기록");
        const TreeTie tie = tie_tree_file(folder / utf8_path(form), SESSIONS);
        const std::filesystem::path place = device.empty() ? folder : folder / utf8_path(device);
        if (tie.player != player || tie.device != place)
            fail("a folder tree ties the file otherwise", form, tie.player);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool unnamed = input.ConsumeBool();
    const std::string typed_player = input.ConsumeRandomLengthString(64);
    const std::string typed_device = input.ConsumeRandomLengthString(48);
    const std::string rest = input.ConsumeRemainingBytesAsString();

    // Any bytes read as a name without a fault.
    (void)read_record_name(rest, SESSIONS);
    (void)paired_answers_name(rest);

    const std::string player = unnamed ? std::string(NO_NAME_LABEL) : normalize_name(typed_player);
    if (!unnamed && name_problem(player, {})) return 0;
    const std::string device = tidy_device_name(typed_device);
    if (device_name_problem(device)) return 0;

    // The page's files, and their copies.
    for (const RecordKind kind : {RecordKind::sessions, RecordKind::answers}) {
        const std::string name = handed_over_name(player, device, kind);
        for (const std::string_view copy : COPIES)
            expect_read(with_copy(name, copy), kind, player, device);
    }
    const std::string sessions = handed_over_name(player, device, RecordKind::sessions);
    const std::string answers = handed_over_name(player, device, RecordKind::answers);
    if (paired_answers_name(sessions) != answers)
        fail("the answers file paired is another's", sessions, paired_answers_name(sessions));
    if (paired_answers_name(decomposed(sessions)) != decomposed(answers))
        fail("the answers file paired with a decomposed name is another's", sessions, "");
    // From a page older than device names: whole, when the name holds no "_".
    if (player.find('_') == std::string::npos) {
        for (const RecordKind kind : {RecordKind::sessions, RecordKind::answers})
            expect_read(handed_over_name(player, {}, kind), kind, player, {});
    }

    // The game's own file in the player's folder, on the device's folder.
    if (!unnamed) {
        for (const bool nfd_form : {false, true}) {
            const std::string folder = nfd_form ? decomposed(player) : player;
            const std::filesystem::path on_device =
                utf8_path(nfd_form ? decomposed(device) : device);
            const std::filesystem::path file = on_device / std::string(SESSIONS_FOLDER) /
                                               utf8_path(folder) / std::string(SESSIONS);
            const TreeTie tie = tie_tree_file(file, SESSIONS);
            if (tie.player != player || tie.device != on_device)
                fail("the player's folder is tied otherwise", folder, tie.player);
            if (read_record_name(std::string(SESSIONS), SESSIONS).kind != RecordKind::sessions)
                fail("the game's own file is not read", folder, "");
        }
    }
    return 0;
}
