// report_files: the sessions files a report reads: a person's files with each
// game once, and every sessions file under a folder tree, tied to a player and
// a device by its path; and the answers files beside them, found and tied the
// same way.
//
// [SECTION] A PERSON'S FILES
// [SECTION] FOLDER TREES
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "person_name.hpp"
#include "players.hpp"
#include "record_names.hpp"
#include "report_parts.hpp"
#include "sessions_file.hpp"
#include "unicode_text.hpp"
#include "utf8_path.hpp"
#include "whole_file.hpp"

namespace tirrow {

namespace report_parts {

std::string read_file(const std::filesystem::path& file) {
    WholeFile read = read_whole_file(file);
    if (read.error) throw std::runtime_error(utf8_text(file) + ": cannot be read");
    return std::move(read.bytes);
}

std::filesystem::path without_trailing_separator(std::filesystem::path folder) {
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    return folder;
}

}  // namespace report_parts

using report_parts::AnswersFileReader;
using report_parts::read_file;
using report_parts::time_key;
using report_parts::without_trailing_separator;

// ---------------------------------------------------------------------------
// [SECTION] A PERSON'S FILES
// ---------------------------------------------------------------------------

namespace {

// Adds one file's rows to those already read for the same person, each game
// once, and returns how many were games read already. `from` names the file
// in the reasons of its skipped lines, when there are several files.
std::size_t add_rows(ParsedSessions& into, std::set<std::string>& identities, ParsedSessions more,
                     std::string_view from) {
    std::size_t repeated = 0;
    for (SessionRow& row : more.rows) {
        if (identities.insert(row.identity).second) {
            into.rows.push_back(std::move(row));
        } else {
            ++repeated;
        }
    }
    into.skipped += more.skipped;
    for (SkippedLine& skipped : more.skipped_lines) {
        if (into.skipped_lines.size() >= REPORT_NAMED_SKIPPED_LINES) break;
        if (!from.empty()) skipped.reason += " (" + std::string(from) + ")";
        into.skipped_lines.push_back(std::move(skipped));
    }
    return repeated;
}

}  // namespace

ReportSection source_section(const ReportSource& source, const LocalDateTime& made_at,
                             const ReportPeriod& period) {
    std::vector<std::filesystem::path> files = {source.file};
    files.insert(files.end(), source.also.begin(), source.also.end());
    ParsedSessions parsed;
    ParsedAnswers answers;
    AnswersFileReader reader;
    std::set<std::string> identities;
    std::vector<std::string> joined;
    for (const auto& file : files) {
        const std::string folder = utf8_text(file.parent_path().filename());
        if (files.size() > 1) joined.push_back(spelled_out(folder));
        std::error_code error;
        // A file whose presence cannot even be told is read, so that its reason is named.
        if (!std::filesystem::exists(file, error) && !error) continue;
        add_rows(parsed, identities, parse_sessions_csv(read_file(file), made_at),
                 files.size() > 1 ? folder : "");
        if (const auto beside = answers_file_beside(file); !beside.empty())
            reader.add(answers, beside);
    }
    ReportSection section = summarize(source.name, parsed, answers, period, made_at);
    section.player = source.player;
    section.joined = std::move(joined);
    return section;
}

// ---------------------------------------------------------------------------
// [SECTION] FOLDER TREES
// ---------------------------------------------------------------------------

namespace {

RecordKind tree_file(std::string_view name, std::string_view sessions_name) {
    return read_record_name(name, sessions_name).kind;
}

constexpr std::size_t NOT_PAIRED = static_cast<std::size_t>(-1);

struct FoundFile {
    std::filesystem::path file;
    std::string shown;  // as the list of files read names it
    bool answers = false;
    std::string_view not_read;  // why it is not read; empty for a records file
    // For the answers file paired by name with a file named: that file's place
    // among those found, whose section its answers go to.
    std::size_t paired = NOT_PAIRED;
};

// The files beside the records that the game itself writes: the players'
// book (and one set aside) and the reports. They are no one's records.
bool is_own_other_file(std::string_view name) {
    const std::string small = report_parts::lower(std::string(name));
    return small.starts_with(PLAYERS_FILE) ||
           (small.starts_with("report") && small.ends_with(".html"));
}

// Every file the entries name or hold, each once however often it is reached;
// in a folder, a file of no name the game knows too, to be listed as not read.
std::vector<FoundFile> files_under(const std::vector<std::filesystem::path>& entries,
                                   std::string_view sessions_name) {
    std::vector<FoundFile> found;
    std::map<std::filesystem::path, std::size_t> seen;  // each file's place in `found`
    const auto add = [&](const std::filesystem::path& file, std::string shown, bool answers,
                         std::size_t paired = NOT_PAIRED, std::string_view not_read = {}) {
        std::error_code error;
        auto key = std::filesystem::weakly_canonical(file, error);
        if (error) key = file;
        const auto [at, added] = seen.try_emplace(key, found.size());
        if (added) found.push_back({file, std::move(shown), answers, not_read, paired});
        return at->second;
    };
    for (const auto& entry : entries) {
        std::error_code error;
        std::filesystem::path root = std::filesystem::absolute(entry, error);
        if (error) root = entry;
        root = without_trailing_separator(root.lexically_normal());
        if (!std::filesystem::is_directory(root, error)) {
            // A file named is read as a sessions file, unless named as answers.
            const std::string name = utf8_text(root.filename());
            if (tree_file(name, sessions_name) == RecordKind::answers) {
                add(root, utf8_text(entry), true);
                continue;
            }
            const std::size_t sessions = add(root, utf8_text(entry), false);
            const auto beside = answers_file_beside(root);
            std::error_code absent;
            if (!beside.empty() && std::filesystem::exists(beside, absent))
                add(beside, utf8_text(beside), true, sessions);
            continue;
        }
        std::vector<std::pair<std::filesystem::path, RecordKind>> in_folder;
        auto it = std::filesystem::recursive_directory_iterator(
            root, std::filesystem::directory_options::skip_permission_denied, error);
        for (; !error && it != std::filesystem::recursive_directory_iterator();
             it.increment(error)) {
            const std::string name = utf8_text(it->path().filename());
            std::error_code kind_error;
            // Hidden folders hold a tool's own files, never a player; but a
            // rename cut short holds a player's games until the game next starts.
            if (!name.empty() && name[0] == '.') {
                if (it->is_directory(kind_error) && !name.starts_with(RENAMING_PREFIX))
                    it.disable_recursion_pending();
                continue;
            }
            const RecordKind kind = tree_file(name, sessions_name);
            if (it->is_directory(kind_error) || is_own_other_file(name)) continue;
            in_folder.emplace_back(it->path(), kind);
        }
        std::sort(in_folder.begin(), in_folder.end());
        for (const auto& [file, kind] : in_folder) {
            add(file, utf8_text(file.lexically_relative(root.parent_path())),
                kind == RecordKind::answers, NOT_PAIRED,
                kind == RecordKind::other ? not_read_reason::UNKNOWN_NAME : std::string_view());
        }
    }
    return found;
}

std::string device_name(const std::filesystem::path& device) {
    const auto folder = without_trailing_separator(device);
    return folder.has_filename() ? utf8_text(folder.filename()) : utf8_text(folder);
}

// One section being gathered from the files that belong to it.
struct Gathering {
    std::string name;
    int rank = 0;  // players first, then the games without a name, then files of no one
    bool player = false;
    ParsedSessions parsed;
    std::set<std::string> identities;
    std::set<std::filesystem::path> devices;
    std::size_t files = 0;
    // The spellings of the player's name (normalized), each with the start of
    // its latest game; the section is titled with the latest played.
    std::map<std::string, std::optional<std::array<int, 6>>> spellings;
    std::set<std::string> places;  // the player's folders and handed-over files, as shown
    std::vector<std::pair<std::filesystem::path, FileRead>> answers_files;
};

}  // namespace

bool is_tree_sessions_file(const std::filesystem::path& file, std::string_view sessions_name) {
    return tree_file(utf8_text(file.filename()), sessions_name) == RecordKind::sessions;
}

bool is_tree_answers_file(const std::filesystem::path& file, std::string_view sessions_name) {
    return tree_file(utf8_text(file.filename()), sessions_name) == RecordKind::answers;
}

bool same_person(std::string_view a, std::string_view b) { return same_name(a, b); }

TreeTie tie_tree_file(const std::filesystem::path& file, std::string_view sessions_name) {
    const std::filesystem::path folder = file.parent_path();
    RecordName named = read_record_name(utf8_text(file.filename()), sessions_name);
    if (named.handed_over) {
        // A device named in the file is a device of its own beside the
        // folder's: one folder gathers the files that every tablet uploads.
        if (named.device.empty()) return {std::move(named.player), folder};
        return {std::move(named.player), folder / utf8_path(named.device)};
    }
    if (named.kind == RecordKind::other) return {{}, folder};
    if (folder.filename() == SESSIONS_FOLDER)
        return {std::string(NO_NAME_LABEL), folder.parent_path()};
    if (folder.parent_path().filename() == SESSIONS_FOLDER) {
        // .renaming-<name>: the player's folder on its way to that name.
        std::string player = to_nfc(utf8_text(folder.filename()));
        if (player.starts_with(RENAMING_PREFIX)) player.erase(0, RENAMING_PREFIX.size());
        return {player, folder.parent_path().parent_path()};
    }
    return {std::string(NO_NAME_LABEL), folder};
}

namespace {

// An answers file found, waiting for the games of its section to be known.
struct AnswersFound {
    std::string key;
    std::filesystem::path file;
    FileRead read;
};

// What the walk over a tree has gathered so far.
struct TreeWalk {
    TreeReport report;
    std::map<std::string, Gathering> gatherings;
    std::vector<std::string> keys_read;  // beside report.files_read: the section of each
    std::vector<AnswersFound> answers_files;
    std::vector<FileRead> not_read;  // listed after the files read
};

// The key of the section a file tied so belongs to, and that section as it
// starts when this file is its first.
std::string section_key(const FoundFile& found, const TreeTie& tie, const std::string& device,
                        Gathering& fresh) {
    if (tie.player.empty()) {
        fresh.name = utf8_text(found.file.filename());
        fresh.rank = 2;
        return "file\x1f" + utf8_text(found.file);
    }
    if (tie.player == NO_NAME_LABEL) {
        // Games without a name on two devices are no one person's.
        fresh.name = std::string(NO_NAME_LABEL) + " (" + device + ")";
        fresh.rank = 1;
        return "unnamed\x1f" + utf8_text(tie.device);
    }
    // "Kim" on one tablet and "kim" on another, or a name a Mac keeps
    // decomposed, are one person.
    fresh.name = normalize_name(tie.player);
    fresh.player = true;
    return "player\x1f" + name_key(tie.player);
}

// A sessions file's games added to its section's, each game once; the file is
// listed among those read, with its games or why it could not be read.
void read_into(TreeWalk& walk, Gathering& gathering, const FoundFile& found, const TreeTie& tie,
               FileRead read, std::string_view sessions_name, const LocalDateTime& made_at) {
    std::optional<std::array<int, 6>>* latest = nullptr;
    if (gathering.player) {
        latest = &gathering.spellings[normalize_name(tie.player)];
        const bool in_folder =
            !read_record_name(utf8_text(found.file.filename()), sessions_name).handed_over;
        const std::string folder = utf8_text(utf8_path(found.shown).parent_path());
        gathering.places.insert(spelled_out(in_folder && !folder.empty() ? folder : found.shown));
    }

    ParsedSessions parsed;
    try {
        const std::string text = read_file(found.file);
        if (!report_parts::is_text(text)) {
            read.not_read = not_read_reason::NOT_RECORDS;
            walk.report.files_read.push_back(std::move(read));
            return;
        }
        parsed = parse_sessions_csv(text, made_at);
    } catch (const std::runtime_error&) {
        read.unreadable = true;
        walk.report.files_read.push_back(std::move(read));
        return;
    }
    ++gathering.files;
    gathering.devices.insert(tie.device);
    read.games = parsed.rows.size();
    for (const SessionRow& row : parsed.rows) {
        if (latest && (!*latest || **latest < time_key(row.started_at)))
            *latest = time_key(row.started_at);
    }
    read.repeated =
        add_rows(gathering.parsed, gathering.identities, std::move(parsed), found.shown);
    walk.report.files_read.push_back(std::move(read));
}

// Every file found, tied to its section: sessions files read, answers files
// set by for their section, and the rest listed with why they were not read.
TreeWalk walk_files(const std::vector<FoundFile>& found_files, std::string_view sessions_name,
                    const LocalDateTime& made_at) {
    TreeWalk walk;
    std::vector<std::string> keys_found(found_files.size());  // the section of each file found
    for (std::size_t f = 0; f < found_files.size(); ++f) {
        const FoundFile& found = found_files[f];
        const TreeTie tie = tie_tree_file(found.file, sessions_name);
        FileRead read;
        read.file = found.shown;
        read.device = device_name(tie.device);

        Gathering fresh;
        std::string key = section_key(found, tie, read.device, fresh);
        if (found.paired != NOT_PAIRED) key = keys_found[found.paired];
        keys_found[f] = key;
        if (!found.not_read.empty()) {
            read.not_read = found.not_read;
            walk.not_read.push_back(std::move(read));
            continue;
        }
        if (found.answers) {
            walk.answers_files.push_back({key, found.file, std::move(read)});
            continue;
        }
        Gathering& gathering = walk.gatherings.try_emplace(key, std::move(fresh)).first->second;
        walk.keys_read.push_back(key);
        read_into(walk, gathering, found, tie, std::move(read), sessions_name, made_at);
    }
    return walk;
}

// Each section titled, the files read named for it, and its answers files
// given to it.
void title_sections(TreeWalk& walk) {
    // A person whose folders spell the name in several ways ("Bada" on one
    // device, "bada" on another, or both in one folder) is titled as the
    // latest game's folder spells it, as the game names the player.
    for (auto& [key, gathering] : walk.gatherings) {
        const auto latest =
            std::max_element(gathering.spellings.begin(), gathering.spellings.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        if (latest != gathering.spellings.end()) gathering.name = latest->first;
    }
    for (std::size_t k = 0; k < walk.report.files_read.size(); ++k)
        walk.report.files_read[k].player = walk.gatherings.at(walk.keys_read[k]).name;
    // Answers of no one's games (a player with no sessions file) are not read.
    for (AnswersFound& found : walk.answers_files) {
        found.read.answers = true;
        const auto gathering = walk.gatherings.find(found.key);
        if (gathering == walk.gatherings.end()) {
            found.read.not_read = not_read_reason::NO_GAMES_FILE;
            walk.not_read.push_back(std::move(found.read));
            continue;
        }
        found.read.player = gathering->second.name;
        gathering->second.answers_files.emplace_back(found.file, std::move(found.read));
    }
}

// A section's answers read, only those of its games of the period (a centre's
// answers are many times its games), each file listed with its lines passed over.
void read_answers(TreeWalk& walk, Gathering& gathering, AnswersFileReader& reader,
                  ParsedAnswers& answers, const ReportPeriod& period) {
    std::vector<long long> starts;
    for (const SessionRow& row : gathering.parsed.rows) {
        if (period.holds(row.started_at))
            starts.push_back(report_parts::wall_seconds(row.started_at));
    }
    std::sort(starts.begin(), starts.end());
    answers.rows.clear();
    for (auto& [file, read] : gathering.answers_files) {
        // Each file's lines passed over are its own to name.
        answers.skipped = 0;
        answers.skipped_lines.clear();
        using Outcome = AnswersFileReader::Outcome;
        const Outcome outcome = reader.add(answers, file, &starts);
        // Found by the walk: one gone since, or a link to nothing, cannot be read.
        if (outcome == Outcome::unreadable || outcome == Outcome::absent)
            read.not_read = not_read_reason::UNREADABLE;
        if (outcome == Outcome::not_text) read.not_read = not_read_reason::NOT_RECORDS;
        read.skipped = answers.skipped;
        read.skipped_lines = std::move(answers.skipped_lines);
        (read.not_read.empty() ? walk.report.files_read : walk.not_read).push_back(std::move(read));
    }
}

// The players the last to play first, then those with no game yet; the rest by name.
void order_sections(std::vector<std::pair<int, ReportSection>>& ranked) {
    const auto latest = [](const ReportSection& section) {
        return section.newest_first.empty() ? std::optional<decltype(time_key(LocalDateTime{}))>()
                                            : time_key(section.newest_first.front().started_at);
    };
    std::stable_sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        if (a.first == 0 && latest(a.second) != latest(b.second))
            return latest(a.second) > latest(b.second);
        return a.second.name < b.second.name;
    });
}

}  // namespace

TreeReport tree_report(const std::vector<std::filesystem::path>& entries,
                       std::string_view sessions_name, const LocalDateTime& made_at,
                       const ReportPeriod& period) {
    TreeWalk walk = walk_files(files_under(entries, sessions_name), sessions_name, made_at);
    title_sections(walk);

    std::vector<std::pair<int, ReportSection>> ranked;
    AnswersFileReader reader;
    ParsedAnswers answers;  // one section's at a time, in memory kept for the next
    for (auto& [key, gathering] : walk.gatherings) {
        read_answers(walk, gathering, reader, answers, period);
        ReportSection section =
            summarize(gathering.name, gathering.parsed, answers, period, made_at);
        section.player = gathering.player;
        section.devices = gathering.devices.size();
        section.files = gathering.files;
        // The reader sees which folders were taken as one person.
        if (gathering.spellings.size() > 1)
            section.joined.assign(gathering.places.begin(), gathering.places.end());
        // A device's games without a name show only when there are some.
        if (gathering.rank == 1 && section.games == 0 && walk.gatherings.size() > 1) continue;
        ranked.emplace_back(gathering.rank, std::move(section));
    }
    order_sections(ranked);
    TreeReport& report = walk.report;
    for (auto& [rank, section] : ranked) report.sections.push_back(std::move(section));
    for (FileRead& read : walk.not_read) report.files_read.push_back(std::move(read));
    return std::move(report);
}

}  // namespace tirrow
