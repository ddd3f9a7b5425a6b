// Fuzz target: players' names and the players file.
//
// Any typed text normalizes to NFC that normalizes to itself; a name the game
// accepts is a folder name that Windows and Linux both can hold, has a
// character that can be seen, holds none of the refused invisible characters,
// and looks like no player's; the same name with a character that draws
// nothing slipped in, or its space widened, is refused as taken. A players
// file built of lines the game writes, with any garbage lines, line ends and
// a byte-order mark between them, reads back with every one of its lines, and
// any bytes at all read without a fault.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "players.hpp"

using namespace tirrow;

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "player_names_fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

const std::vector<Player> PLAYERS = {{"김영희", 0}, {"Kim", 1}, {"봄 꽃", 2}};

// ---------------------------------------------------------------------------
// What a folder name must be, told apart from the game's own checks.

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool windows_folder_name(std::string_view name) {
    const std::u32string text = decode_utf8(name);
    if (text.empty() || name == "." || name == "..") return false;
    std::size_t units = 0;  // UTF-16
    for (const char32_t cp : text) {
        if (cp < 0x20 || std::u32string_view(U"<>:\"/\\|?*").find(cp) != std::u32string_view::npos)
            return false;
        units += cp > 0xFFFF ? 2 : 1;
    }
    if (units > 255 || text.back() == U' ' || text.back() == U'.') return false;
    std::string base = ascii_upper(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (base == device) return false;
    }
    if (base.size() >= 4 && (base.starts_with("COM") || base.starts_with("LPT"))) {
        const std::string number = base.substr(3);
        if ((number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
            number == "\xC2\xB2" || number == "\xC2\xB3")
            return false;
    }
    return true;
}

bool linux_folder_name(std::string_view name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool seen(char32_t cp) {
    return cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F) && !is_white_space(cp) && !is_mark(cp) &&
           !is_default_ignorable(cp) && cp != 0x2800;
}

// The invisible characters no name may hold, and line ends.
constexpr std::u32string_view REFUSED_INVISIBLE =
    U"\u061C\u200B\u200E\u200F\u2028\u2029\u202A\u202B\u202C\u202D\u202E\u2060\u2066\u2067"
    U"\u2068\u2069\uFEFF\uFFFD";

// Characters that draw nothing, which a name may hold but which tell it from no other.
constexpr std::u32string_view DRAW_NOTHING =
    U"\u00AD\u034F\u115F\u1160\u180B\u200C\u200D\u2800\u3164\uFE00\uFE0F\uFFA0\U000E0020"
    U"\U000E007F";

// ---------------------------------------------------------------------------

void typed_name(FuzzedDataProvider& in) {
    const std::string typed = in.ConsumeRandomLengthString(160);
    const std::string name = normalize_name(typed);
    if (normalize_name(name) != name) fail("normalizing twice changes the name", typed);
    if (to_nfc(name) != name) fail("a normalized name is not NFC", typed);
    if (encode_utf8(decode_utf8(name)) != name) fail("a normalized name is not UTF-8", typed);
    if (name_key(typed) != name_key(name)) fail("the key depends on normalizing first", typed);
    if (name_key(name_key(name)) != name_key(name)) fail("a key is not its own key", typed);

    if (name_problem(name, PLAYERS)) return;
    const std::u32string text = decode_utf8(name);
    if (!windows_folder_name(name)) fail("an accepted name Windows cannot hold", name);
    if (!linux_folder_name(name)) fail("an accepted name Linux cannot hold", name);
    if (text.size() > MAX_NAME_LENGTH) fail("an accepted name too long", name);
    bool shows = false;
    for (const char32_t cp : text) {
        if (REFUSED_INVISIBLE.find(cp) != std::u32string_view::npos)
            fail("an accepted name with a refused invisible character", name);
        shows = shows || seen(cp);
    }
    if (!shows) fail("an accepted name with nothing to see", name);
    if (name_key(name).empty()) fail("an accepted name with an empty key", name);
    for (const Player& player : PLAYERS) {
        if (same_name(player.name, name)) fail("an accepted name like a player's", name);
    }

    // A look-alike of the accepted name is taken once the name is a player's.
    std::u32string alike = text;
    const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, alike.size());
    if (in.ConsumeBool()) {
        alike.insert(
            at, 1,
            DRAW_NOTHING[in.ConsumeIntegralInRange<std::size_t>(0, DRAW_NOTHING.size() - 1)]);
    } else {
        const std::size_t space = alike.find(U' ');
        if (space == std::u32string::npos) return;
        alike.replace(space, 1, in.ConsumeBool() ? U"\u00A0 " : U"\u3000");
    }
    const std::string look_alike = encode_utf8(alike);
    if (!same_name(name, look_alike)) fail("a look-alike with another key", look_alike);
    if (!name_problem(normalize_name(look_alike), {{name, 0}}))
        fail("a look-alike of a player's name accepted", look_alike);
}

// ---------------------------------------------------------------------------

void players_file(FuzzedDataProvider& in) {
    std::string text = in.ConsumeBool() ? "\xEF\xBB\xBF" : "";
    const bool damaged_start = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    text += damaged_start ? "tirrow players 2" : "tirrow players 1";
    PlayersFile expected;
    const auto line_end = [&] { text += in.ConsumeBool() ? "\r\n" : "\n"; };
    line_end();
    const int lines = in.ConsumeIntegralInRange<int>(0, 12);
    for (int k = 0; k < lines; ++k) {
        const int kind = in.ConsumeIntegralInRange<int>(0, 2);
        std::string field = in.ConsumeRandomLengthString(48);
        // Within one line; a name's own tab would make it another line.
        std::erase(field, '\n');
        if (kind == 0) {
            std::erase(field, '\t');
            const int color = in.ConsumeIntegral<int>();
            text += "player\t" + std::to_string(color) + "\t" + field;
            expected.players.push_back({normalize_name(field), color});
        } else if (kind == 1) {
            std::erase(field, '\t');
            text += "chosen\t" + field;
            const std::string name = normalize_name(field);
            expected.chosen = name.empty() ? std::nullopt : std::optional<std::string>(name);
        } else {
            // Anything else is passed over: it must not pass for a line of the file.
            if (field.starts_with("player\t") || field.starts_with("chosen\t"))
                field.insert(0, "#");
            text += field;
        }
        if (k + 1 < lines || in.ConsumeBool()) line_end();
    }
    const PlayersFile read = parse_players_file(text);
    if (damaged_start) {
        if (!read.players.empty() || read.chosen) fail("a file of another kind was read", text);
        return;
    }
    if (read.chosen != expected.chosen) fail("the chosen player read wrong", text);
    if (read.players != expected.players) fail("a player's line lost or read wrong", text);

    // What the game writes reads back as it was: the players it could have
    // (their names are folders), the chosen one among them.
    PlayersFile written;
    for (const Player& player : read.players) {
        if (!name_problem(player.name, {})) written.players.push_back(player);
    }
    if (read.chosen && !name_problem(*read.chosen, {})) written.chosen = read.chosen;
    const PlayersFile again = parse_players_file(players_file_text(written));
    if (again.chosen != written.chosen || again.players != written.players)
        fail("a players file written does not read back", players_file_text(written));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Any bytes at all are read without a fault.
    parse_players_file(std::string_view(reinterpret_cast<const char*>(data), size));
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange<int>(0, 1)) {
        case 0: typed_name(in); break;
        default: players_file(in); break;
    }
    return 0;
}
