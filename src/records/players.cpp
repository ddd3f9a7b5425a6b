// players: the players of a sessions folder and their folders, renamed and
// chosen, and the games an earlier run left open in any of them.
//
// [SECTION] PLAYER BOOK
// [SECTION] OPEN GAMES
#include "players.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <system_error>
#include <utility>

#include "os_files.hpp"
#include "shared_session_logger.hpp"
#include "unicode_text.hpp"
#include "utf8_path.hpp"
#include "whole_file.hpp"

namespace tirrow {

namespace {

std::string failure_text(const std::filesystem::path& path, const std::string& reason) {
    return utf8_text(path) + ": " + reason;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] PLAYER BOOK
// ---------------------------------------------------------------------------

namespace {

// When the player in a folder last played: its sessions file's last change,
// else the folder's own.
std::filesystem::file_time_type last_played(const std::filesystem::path& folder,
                                            const std::filesystem::path& sessions_file) {
    std::error_code error;
    auto time = std::filesystem::last_write_time(sessions_file, error);
    if (!error) return time;
    time = std::filesystem::last_write_time(folder, error);
    return error ? std::filesystem::file_time_type::min() : time;
}

int smallest_free_color(const std::vector<Player>& players) {
    std::set<int> used;
    for (const Player& player : players) used.insert(player.color);
    int color = 0;
    while (used.count(color)) ++color;
    return color;
}

// A folder that holds a player's records.
struct PlayerFolder {
    std::string disk;  // its name on the disk
    std::string name;  // normalized
    std::filesystem::file_time_type played;
};

// Of one player's folders, the one new games go to comes first: the one
// spelt as the players file lists the player, else the latest played; then
// the one spelt in the name's own form; then by the bytes of its name, so the
// choice is the same at every start.
void put_chosen_first(std::vector<PlayerFolder>& folders, std::optional<std::string_view> listed) {
    const auto rank = [&](const PlayerFolder& f) { return listed && f.disk == *listed ? 0 : 1; };
    std::sort(folders.begin(), folders.end(), [&](const PlayerFolder& a, const PlayerFolder& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        if (listed && (a.name == *listed) != (b.name == *listed)) return a.name == *listed;
        if (a.played != b.played) return a.played > b.played;
        if ((a.disk == a.name) != (b.disk == b.name)) return a.disk == a.name;
        return a.disk < b.disk;
    });
}

// Every folder whose name can be a player's, gathered by the key of its name:
// a name on the disk in another form (a folder from a Mac), in other capitals
// or with characters that draw nothing is still the same player.
std::map<std::string, std::vector<PlayerFolder>> player_folders(
    const std::filesystem::path& sessions_dir, const std::string& game_key) {
    std::map<std::string, std::vector<PlayerFolder>> by_key;
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(sessions_dir, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::error_code kind_error;
        if (!entry->is_directory(kind_error)) continue;
        const std::string disk = utf8_text(entry->path().filename());
        const std::string name = normalize_name(disk);
        if (name_problem(name, {})) continue;
        by_key[name_key(name)].push_back(
            {disk, name, last_played(entry->path(), entry->path() / sessions_file_name(game_key))});
    }
    return by_key;
}

// The folder moved but the file still lists the old name: the lines that name
// it are the player's under the new one, colour and place.
void follow_noted_rename(PlayersFile& file, const std::filesystem::path& sessions_dir) {
    if (!file.renaming) return;
    const FolderRename& moved = *file.renaming;
    std::error_code error;
    if (std::filesystem::is_directory(sessions_dir / utf8_path(moved.to), error) &&
        !std::filesystem::exists(sessions_dir / utf8_path(moved.from), error) && !error) {
        const std::string from = normalize_name(moved.from), to = normalize_name(moved.to);
        for (Player& listed : file.players) {
            if (listed.name == from) listed.name = to;
        }
        if (file.chosen == from) file.chosen = to;
    }
}

// `name` with " (2)", " (3)", ... after it, cut so that it stays a name
// MAX_NAME_LENGTH characters long at most.
std::string numbered_name(std::string_view name, int number) {
    const std::string suffix = " (" + std::to_string(number) + ")";
    std::u32string text = decode_utf8(normalize_name(name));
    text.resize(std::min(text.size(), MAX_NAME_LENGTH - suffix.size()));
    return normalize_name(encode_utf8(text) + suffix);
}

}  // namespace

// A rename that passes through a hidden folder (.renaming-<new name>) and
// was cut short between its two steps leaves the player in that folder,
// which no one looks into. It is finished when nothing holds the new name or
// one that looks like it; otherwise the folder goes back to the name the
// players file noted, or, when that is not known or is taken, to a numbered
// name beside it. True when a folder was moved.
bool PlayerBook::finish_cut_short_renames(const std::optional<FolderRename>& renaming) {
    std::vector<std::filesystem::path> between;
    std::set<std::string> keys;  // of the names every other entry has
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(sessions_dir_, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string disk = utf8_text(entry->path().filename());
        std::error_code kind_error;
        if (disk.starts_with(RENAMING_PREFIX) && entry->is_directory(kind_error)) {
            between.push_back(entry->path());
        } else if (!disk.starts_with('.')) {
            keys.insert(name_key(normalize_name(disk)));
        }
    }

    bool moved = false;
    for (const auto& folder : between) {
        const std::string to = utf8_text(folder.filename()).substr(RENAMING_PREFIX.size());
        const bool noted = renaming && renaming->to == to;
        std::vector<std::string> names;
        if (!keys.count(name_key(normalize_name(to)))) {
            names.push_back(to);
        } else {
            if (noted) names.push_back(renaming->from);
            for (int number = 2; number < 100; ++number)
                names.push_back(numbered_name(noted ? renaming->from : to, number));
        }
        for (const std::string& name : names) {
            const std::string key = name_key(normalize_name(name));
            // The old name may look like a folder still there: it was so before the rename.
            const bool old_name = noted && name == renaming->from;
            if (name_problem(normalize_name(name), {}) || (!old_name && keys.count(key))) continue;
            const std::filesystem::path target = sessions_dir_ / utf8_path(name);
            std::error_code taken;
            if (std::filesystem::exists(target, taken) || taken) continue;
            const std::error_code failed = os_files::rename_path(folder, target);
            if (failed) {
                read_problems_.push_back(failure_text(folder, failed.message()));
                break;
            }
            keys.insert(key);
            moved = true;
            break;
        }
    }
    return moved;
}

PlayerBook::PlayerBook(std::filesystem::path sessions_dir, std::string game_key)
    : sessions_dir_(std::move(sessions_dir)), game_key_(std::move(game_key)) {
    reload();
}

const std::vector<std::string>& PlayerBook::reload() {
    players_.clear();
    folders_.clear();
    last_chosen_.reset();
    set_aside_.reset();
    read_problems_.clear();

    PlayersFile file = read_players_file(sessions_dir_ / utf8_path(PLAYERS_FILE), set_aside_);
    if (set_aside_) read_problems_.push_back(*set_aside_);
    const bool repaired = finish_cut_short_renames(file.renaming);
    follow_noted_rename(file, sessions_dir_);
    std::map<std::string, std::vector<PlayerFolder>> by_key =
        player_folders(sessions_dir_, game_key_);

    std::set<int> colors;
    const auto take = [&](std::vector<PlayerFolder>& folders,
                          std::optional<std::string_view> listed, int color) {
        put_chosen_first(folders, listed);
        const bool free = color >= 0 && !colors.count(color);
        if (free) colors.insert(color);
        players_.push_back({folders.front().name, free ? color : -1});
        std::vector<std::string> disks;
        for (const PlayerFolder& folder : folders) disks.push_back(folder.disk);
        folders_.push_back(std::move(disks));
        folders.clear();  // taken
    };
    for (const Player& listed : file.players) {
        const auto found = by_key.find(name_key(listed.name));
        if (found != by_key.end() && !found->second.empty())
            take(found->second, listed.name, listed.color);
    }

    // Players the file does not list (copied in by hand, or a file lost):
    // after the listed players, the latest played first.
    std::vector<std::vector<PlayerFolder>*> unlisted;
    for (auto& [key, folders] : by_key) {
        if (folders.empty()) continue;
        put_chosen_first(folders, std::nullopt);
        unlisted.push_back(&folders);
    }
    std::stable_sort(unlisted.begin(), unlisted.end(), [](const auto* a, const auto* b) {
        return a->front().played > b->front().played;
    });
    for (auto* folders : unlisted) take(*folders, std::nullopt, -1);

    for (Player& player : players_) {
        if (player.color < 0) player.color = smallest_free_color(players_);
    }
    if (file.chosen) {
        for (const Player& player : players_) {
            if (same_name(player.name, *file.chosen)) last_chosen_ = player.name;
        }
    }
    // The players file names the player as the folder now does, and no
    // longer speaks of a rename.
    if (repaired || file.renaming) save();
    return read_problems_;
}

const Player* PlayerBook::find(std::string_view name) const {
    for (const Player& player : players_) {
        if (player.name == name) return &player;
    }
    return nullptr;
}

std::vector<std::filesystem::path> PlayerBook::folders_of(std::string_view name) const {
    std::vector<std::filesystem::path> out;
    for (std::size_t k = 0; k < players_.size(); ++k) {
        if (players_[k].name != name) continue;
        for (const std::string& disk : folders_[k]) out.push_back(sessions_dir_ / utf8_path(disk));
    }
    return out;
}

std::filesystem::path PlayerBook::sessions_dir_of(std::optional<std::string_view> name) const {
    if (name) {
        const auto folders = folders_of(*name);
        if (!folders.empty()) return folders.front();
    }
    return sessions_dir_;
}

std::filesystem::path PlayerBook::sessions_file_of(std::optional<std::string_view> name) const {
    return sessions_file_in(sessions_dir_of(name), game_key_);
}

std::vector<std::filesystem::path> PlayerBook::sessions_files_of(std::string_view name) const {
    std::vector<std::filesystem::path> files;
    for (const auto& folder : folders_of(name))
        files.push_back(sessions_file_in(folder, game_key_));
    return files;
}

PlayerChange PlayerBook::add(std::string_view typed) {
    write_failure_.reset();
    PlayerChange change;
    change.name = normalize_name(typed);
    change.problem = name_problem(change.name, players_);
    if (change.problem) return change;

    const std::filesystem::path folder = sessions_dir_ / utf8_path(change.name);
    std::error_code error;
    // Something of that name already there (a file, or a folder spelt with
    // other capitals on a system that tells them apart) is taken as well.
    if (std::filesystem::exists(folder, error) || error) {
        change.problem = NameRefusal{NameProblem::folder_taken};
        return change;
    }
    error = os_files::make_folders(sessions_dir_);
    if (!error) error = os_files::make_folder(folder);
    if (error) {
        write_failure_ = failure_text(folder, error.message());
        change.problem = NameRefusal{NameProblem::folder_not_made};
        return change;
    }
    const int color = smallest_free_color(players_);
    players_.insert(players_.begin(), Player{change.name, color});
    folders_.insert(folders_.begin(), {change.name});
    save();
    return change;
}

PlayerChange PlayerBook::rename(std::string_view old_name, std::string_view typed) {
    write_failure_.reset();
    PlayerChange change;
    change.name = normalize_name(typed);
    const auto at = std::find_if(players_.begin(), players_.end(),
                                 [&](const Player& p) { return p.name == old_name; });
    if (at == players_.end()) {
        change.problem = NameRefusal{NameProblem::no_such_player};
        return change;
    }
    const std::size_t index = static_cast<std::size_t>(at - players_.begin());
    change.problem = name_problem(change.name, players_, old_name);
    if (change.problem || change.name == old_name) return change;

    const std::filesystem::path from = sessions_dir_ / utf8_path(folders_[index].front());
    const std::filesystem::path to = sessions_dir_ / utf8_path(change.name);
    // Only the capitals or what draws nothing changing: on Windows and macOS
    // the new name may be the same folder.
    const bool alike = same_name(change.name, old_name);
    std::error_code error;
    if (!alike && (std::filesystem::exists(to, error) || error)) {
        change.problem = NameRefusal{NameProblem::folder_taken};
        return change;
    }
    // Noted first, so that a crash while the folder moves neither hides the
    // player nor costs them their colour and place (see reload).
    save(FolderRename{folders_[index].front(), change.name});
    if (alike) {
        // Some systems keep a folder's old capitals when only they change: by
        // way of a hidden name, the new spelling is the one kept.
        const std::filesystem::path between = sessions_dir_ / utf8_path(".renaming-" + change.name);
        error = os_files::rename_path(from, between);
        if (!error) {
            error = os_files::rename_path(between, to);
            if (error) os_files::rename_path(between, from);
        }
    } else {
        error = os_files::rename_path(from, to);
    }
    if (error) {
        // The folder is back under its old name, or left half way for the
        // next start to mend, which the note then still tells.
        std::error_code ignored;
        if (std::filesystem::exists(from, ignored)) save();
        write_failure_ = failure_text(from, error.message());
        change.problem = NameRefusal{NameProblem::folder_not_moved};
        return change;
    }
    const bool others_left = folders_[index].size() > 1 && !same_name(change.name, old_name);
    if (last_chosen_ == old_name) last_chosen_ = change.name;
    players_[index].name = change.name;
    folders_[index].front() = change.name;
    save();
    // The player's other folders keep their names, which are no longer its
    // name: the folders decide again who they are.
    if (others_left) reload();
    return change;
}

void PlayerBook::choose(std::optional<std::string_view> name) {
    write_failure_.reset();
    last_chosen_.reset();
    if (name) {
        const auto at = std::find_if(players_.begin(), players_.end(),
                                     [&](const Player& p) { return p.name == *name; });
        if (at != players_.end()) {
            const std::size_t index = static_cast<std::size_t>(at - players_.begin());
            std::rotate(players_.begin(), at, at + 1);
            std::rotate(folders_.begin(), folders_.begin() + static_cast<std::ptrdiff_t>(index),
                        folders_.begin() + static_cast<std::ptrdiff_t>(index) + 1);
            last_chosen_ = players_.front().name;
        }
    }
    save();
}

void PlayerBook::save(std::optional<FolderRename> renaming) {
    const std::string text = players_file_text({last_chosen_, players_, std::move(renaming)});
    const std::filesystem::path file = sessions_dir_ / utf8_path(PLAYERS_FILE);
    os_files::make_folders(sessions_dir_);
    if (const std::error_code failed = replace_file_durably(file, text))
        write_failure_ = failure_text(file, failed.message());
}

// ---------------------------------------------------------------------------
// [SECTION] OPEN GAMES
// ---------------------------------------------------------------------------

RecoveryResult recover_open_games_of_everyone(const PlayerBook& book) {
    std::vector<std::filesystem::path> folders = {book.sessions_dir()};
    for (const Player& player : book.players()) {
        for (const auto& folder : book.folders_of(player.name)) folders.push_back(folder);
    }

    RecoveryResult result;
    for (const auto& folder : folders) {
        try {
            SessionLogger logger(book.game_key(), folder);
            result.appended += logger.recover_open_games();
        } catch (const std::exception& failure) {
            result.failures.push_back(failure.what());
        }
    }
    return result;
}

}  // namespace tirrow
