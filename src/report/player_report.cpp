// player_report: the players of this copy handed to the report as named files.
#include "player_report.hpp"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "sessions_file.hpp"
#include "utf8_path.hpp"

namespace tirrow {

namespace {

bool means_unnamed(std::string_view name) {
    return name == NO_NAME_LABEL || name == NO_NAME_LABEL_UNSPACED;
}

// The games played without a name, titled as their file is named.
ReportSource own_file_source(const PlayerBook& book) {
    return {sessions_file_name(book.game_key()), book.sessions_file_of(std::nullopt)};
}

// "이름 없이" beside players; alone, it is the file it always was.
ReportSource unnamed_source(const PlayerBook& book) {
    ReportSource source = own_file_source(book);
    if (book.players().empty()) return source;
    return {std::string(NO_NAME_LABEL), source.file, false, true};
}

// All of the player's folders: their names differ only in what does not tell
// names apart, and the game takes them as one player.
ReportSource player_source(const PlayerBook& book, const Player& player) {
    std::vector<std::filesystem::path> files = book.sessions_files_of(player.name);
    if (files.empty()) files.push_back(book.sessions_file_of(player.name));
    ReportSource source{player.name, files.front(), true};
    source.also.assign(files.begin() + 1, files.end());
    return source;
}

// Every player, most recently played first, then "이름 없이" when it has games.
std::vector<ReportSource> everyone(const PlayerBook& book) {
    std::vector<ReportSource> sources;
    for (const Player& player : book.players()) sources.push_back(player_source(book, player));
    sources.push_back(unnamed_source(book));
    return sources;
}

// The player a name typed on the command line means: the same name after
// normalizing, else the one player whose name has the same key.
const Player* player_named(const PlayerBook& book, std::string_view typed) {
    const std::string name = normalize_name(typed);
    if (const Player* exact = book.find(name)) return exact;
    const Player* found = nullptr;
    for (const Player& player : book.players()) {
        if (!same_name(player.name, name)) continue;
        if (found) return nullptr;
        found = &player;
    }
    return found;
}

// Files and folders named: a folder among them, or a player looked for among
// them, makes them a folder tree; else each file is read as it was named.
std::variant<NamedFiles, FolderTree, NamedSources> named_read(
    const std::vector<std::filesystem::path>& files, const std::optional<std::string>& player,
    const std::filesystem::path& own_file) {
    const bool folder = std::any_of(files.begin(), files.end(), [](const auto& entry) {
        std::error_code error;
        return std::filesystem::is_directory(entry, error);
    });
    if (!player && !folder) return NamedFiles{files};
    return FolderTree{files, utf8_text(own_file.filename()), player};
}

// A section that never throws: a file that cannot be read shows no games.
ReportSection section_or_empty(const ReportSource& source, const LocalDateTime& made_at,
                               const ReportPeriod& period) {
    try {
        return source_section(source, made_at, period);
    } catch (const std::exception&) {
        ReportSection section = summarize(source.name, ParsedSessions{});
        section.player = source.player;
        return section;
    }
}

}  // namespace

std::variant<ReportRequest, UnknownPlayer> report_request_for(
    const PlayerBook& book, const std::vector<std::filesystem::path>& files,
    const std::optional<std::string>& player, const std::optional<std::filesystem::path>& output,
    const std::filesystem::path& assets_dir, const ReportPeriod& period) {
    ReportRequest request{{}, output, assets_dir, period};
    const std::filesystem::path own_file = book.sessions_file_of(std::nullopt);
    if (!files.empty()) {
        request.read = named_read(files, player, own_file);
        return request;
    }

    if (!player) {
        request.read = NamedSources{everyone(book), own_file};
        return request;
    }
    if (means_unnamed(normalize_name(*player))) {
        request.read = NamedSources{{own_file_source(book)}, own_file};
        return request;
    }
    const Player* named = player_named(book, *player);
    if (!named) {
        return UnknownPlayer{"no player is named \"" + *player + "\" in " +
                             utf8_text(book.sessions_dir()) +
                             " (each player is a folder there; \"" + std::string(NO_NAME_LABEL) +
                             "\" is the file beside them)"};
    }
    // The report of one player goes into that player's folder.
    request.read = NamedSources{{player_source(book, *named)}, book.sessions_file_of(named->name)};
    return request;
}

std::string player_report_json(const PlayerBook& book, std::optional<std::string_view> current,
                               const LocalDateTime& made_at, const ReportPeriod& period) {
    const Player* player = current ? book.find(*current) : nullptr;
    const ReportSource shown = player ? player_source(book, *player) : unnamed_source(book);

    std::vector<OverviewRow> overview;
    if (!book.players().empty()) {
        for (const ReportSource& source : everyone(book)) {
            const ReportSection section = section_or_empty(source, made_at, period);
            if (source.only_if_games && section.games == 0) continue;
            overview.push_back(overview_row(section, made_at));
        }
        if (overview.size() < 2) overview.clear();
    }
    return report_json({section_or_empty(shown, made_at, period)}, made_at, overview, {}, period);
}

}  // namespace tirrow
