// engine_players: who plays, as the engine's session sees it: choosing,
// adding and renaming players, and the session logger following the player.
#include "multi_select_engine.hpp"

#include <algorithm>
#include <iostream>

namespace tirrow {

bool MultiSelectGame::choose_player(std::optional<std::string_view> name) {
    if (session_.active()) return false;
    if (name && !who_plays_.book().find(*name)) return false;
    who_plays_.choose(name);
    _follow_player();
    return true;
}

namespace {

// A change without a problem keeps an empty second member, which the callers take as accepted.
// Otherwise the problem becomes a sentence in the player's language.
PlayerChangeText worded(const PlayerChange& change, const LanguageManager& language) {
    if (!change.problem) return {change.name, std::nullopt};
    return {change.name, language.name_problem_text(*change.problem)};
}

}  // namespace

PlayerChangeText MultiSelectGame::add_player(std::string_view typed) {
    if (session_.active()) return {{}, language_manager.get_text("busy")};
    PlayerChange change = who_plays_.book().add(typed);
    if (change.accepted()) choose_player(change.name);
    return worded(change, language_manager);
}

PlayerChangeText MultiSelectGame::rename_player(std::string_view old_name, std::string_view typed) {
    if (session_.active()) return {{}, language_manager.get_text("busy")};
    PlayerBook& book = who_plays_.book();
    const std::optional<std::string>& current = who_plays_.current();
    const bool was_current = current && same_name(*current, old_name);
    if (was_current) {
        // Windows renames no folder with a file open in it: the logger lets go first.
        who_plays_.set_current_aside();
        _follow_player();
    }
    const std::filesystem::path old_file =
        book.find(old_name) ? book.sessions_file_of(old_name) : std::filesystem::path();
    PlayerChange change = book.rename(old_name, typed);
    // Rows still waiting for the folder go with it: written to the old name,
    // they would make that folder again, a second player.
    if (change.accepted() && !old_file.empty()) {
        for (const auto& waiting : session_.waiting_loggers) {
            if (waiting->file_path() == old_file)
                waiting->follow_renamed_folder(book.sessions_dir_of(change.name));
        }
    }
    // The logger follows the folder, and the device remembers the name it has now.
    if (was_current) choose_player(change.accepted() ? change.name : std::string(old_name));
    return worded(change, language_manager);
}

void MultiSelectGame::_follow_renamed_player() {
    const std::optional<std::string>& current = who_plays_.current();
    if (!current) return;
    PlayerBook& book = who_plays_.book();
    const Player* chosen = book.find(*current);
    std::error_code error;
    if (!chosen || std::filesystem::is_directory(book.sessions_dir_of(chosen->name), error)) return;
    // A rename keeps the player's colour number, which no other player has.
    const int color = chosen->color;
    for (const std::string& problem : book.reload())
        std::cerr << "tirrow: " << problem << std::endl;
    if (book.find(*current)) return;
    for (const Player& player : book.players()) {
        if (player.color == color) {
            choose_player(player.name);
            return;
        }
    }
}

void MultiSelectGame::_follow_player() {
    const std::filesystem::path folder = who_plays_.book().sessions_dir_of(who_plays_.current());
    const std::filesystem::path file = sessions_file_in(folder, class_settings.SESSION_NAME);
    SessionLogger& logger = session_.logger();
    if (logger.file_path() == file) return;
    // The player's own logger, when it still waits with their rows, plays
    // again, so that those rows come before the next game's.
    std::unique_ptr<SessionLogger> next;
    const auto own =
        std::find_if(session_.waiting_loggers.begin(), session_.waiting_loggers.end(),
                     [&](const auto& waiting) { return waiting->file_path() == file; });
    if (own != session_.waiting_loggers.end()) {
        next = std::move(*own);
        session_.waiting_loggers.erase(own);
    } else {
        next = std::make_unique<SessionLogger>(class_settings.SESSION_NAME, folder, session_clock_);
    }
    // Rows that could not be written yet belong to the last player's file:
    // their logger waits until they are.
    if (!logger.unsaved_rows().empty() || !logger.unsaved_answers().empty())
        session_.waiting_loggers.push_back(std::move(session_.session_logger));
    session_.session_logger = std::move(next);
    _count_practice_days();
}

void MultiSelectGame::_count_practice_days() {
    const SessionLogger& logger = session_.logger();
    const LocalDateTime now = session_clock_().wall;
    practice_days_ = PracticeDays::read(logger.file_path(), now);
    // Rows still waiting to be written are this player's games all the same.
    std::string waiting;
    for (const std::string& row : logger.unsaved_rows()) waiting += row;
    if (!waiting.empty()) practice_days_.add_days(PracticeDays::from_csv(waiting, now));
}

}  // namespace tirrow
