// players_file: players.tsv read and written as text, and a file far larger
// than any real one set aside unread.
#include "players_file.hpp"

#include <charconv>
#include <system_error>

#include "os_files.hpp"
#include "person_name.hpp"
#include "utf8_path.hpp"
#include "whole_file.hpp"

namespace tirrow {

// players.tsv, UTF-8, one line each, ended by LF (a CR before it is ignored):
//   tirrow players 1
//   chosen<TAB><name, or nothing for "이름 없이">
//   renaming<TAB><folder><TAB><new name>       only while a rename is under way
//   player<TAB><colour number><TAB><name>      most recently played first
// A line that cannot be read is passed over; a file that is missing or does
// not begin with its first line counts as empty. Either way the folders
// decide who the players are.

namespace {

constexpr std::string_view PLAYERS_MAGIC = "tirrow players 1";
// An editor that saves "UTF-8 with BOM" puts it before the first line.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

}  // namespace

PlayersFile parse_players_file(std::string_view text) {
    PlayersFile out;
    if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        at = end + 1;
    }
    if (lines.empty() || lines[0] != PLAYERS_MAGIC) return out;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        std::vector<std::string_view> fields;
        for (std::string_view rest = lines[k];;) {
            const std::size_t tab = rest.find('\t');
            fields.push_back(rest.substr(0, tab));
            if (tab == std::string_view::npos) break;
            rest.remove_prefix(tab + 1);
        }
        if (fields.size() == 2 && fields[0] == "chosen") {
            const std::string name = normalize_name(fields[1]);
            out.chosen = name.empty() ? std::nullopt : std::optional<std::string>(name);
        } else if (fields.size() == 3 && fields[0] == "renaming") {
            // The folder's name as the disk has it, not normalized: a rename
            // undone gives the folder back that very name.
            out.renaming = FolderRename{std::string(fields[1]), std::string(fields[2])};
        } else if (fields.size() == 3 && fields[0] == "player") {
            int color = -1;
            const auto [end, error] =
                std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), color);
            if (error != std::errc{} || end != fields[1].data() + fields[1].size()) color = -1;
            out.players.push_back({normalize_name(fields[2]), color});
        }
    }
    return out;
}

std::string players_file_text(const PlayersFile& file) {
    std::string text = std::string(PLAYERS_MAGIC) + "\n";
    text += "chosen\t" + file.chosen.value_or("") + "\n";
    if (file.renaming) text += "renaming\t" + file.renaming->from + "\t" + file.renaming->to + "\n";
    for (const Player& player : file.players)
        text += "player\t" + std::to_string(player.color) + "\t" + player.name + "\n";
    return text;
}
PlayersFile read_players_file(const std::filesystem::path& file,
                              std::optional<std::string>& set_aside) {
    const WholeFile read = read_whole_file(file, MAX_PLAYERS_FILE_SIZE);
    if (read.error == std::errc::file_too_large) {
        const std::uintmax_t size = read.size;
        std::error_code error;
        std::optional<std::filesystem::path> aside;
        for (int k = 1; k < 100 && !aside; ++k) {
            std::filesystem::path candidate = file;
            candidate += k == 1 ? ".too-large" : ".too-large-" + std::to_string(k);
            if (!std::filesystem::exists(candidate, error) && !error) aside = candidate;
        }
        std::string outcome = "there is no free name to set it aside under";
        if (aside) {
            error = os_files::rename_path(file, *aside);
            outcome = error ? "it could not be set aside: " + error.message()
                            : "set aside as " + utf8_text(aside->filename());
        }
        set_aside = utf8_text(file) + ": too large to be a players file (" + std::to_string(size) +
                    " bytes), not read; " + outcome;
        return {};
    }
    // Missing, or not a file that can be read: the folders say who plays.
    if (read.error) return {};
    return parse_players_file(read.bytes);
}

}  // namespace tirrow
