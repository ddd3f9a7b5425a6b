// sessions_file: where a game's sessions file is in a sessions folder.
#include "sessions_file.hpp"

#include <system_error>

namespace tirrow {

// Filesystem errors are not reported: the caller gets the last form that worked, the absolute path
// or `dir` as given.
std::filesystem::path resolved_folder(const std::filesystem::path& dir) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(dir, error);
    if (error) {
        return dir;
    }
    // Weakly, because the folder may not exist yet: SessionLogger resolves it in its constructor,
    // and start() creates it later.
    auto canonical = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute : canonical;
}

std::filesystem::path sessions_file_in(const std::filesystem::path& sessions_dir,
                                       std::string_view game_key) {
    return resolved_folder(sessions_dir) / sessions_file_name(game_key);
}

std::filesystem::path answers_file_in(const std::filesystem::path& sessions_dir,
                                      std::string_view game_key) {
    // Resolved the same way as in sessions_file_in, so both files land in one folder.
    return resolved_folder(sessions_dir) / answers_file_name(game_key);
}

}  // namespace tirrow
