// platform_paths: where the program's shipped files lie and where its records go.
//
//  [X] the program's folder and the resource base beside it or under share/
//  [X] resource paths as UTF-8 text, the way SDL and SDL_ttf take them
//  [X] the data folder of a copy: its own when it may write there, else the
//      user's; the sessions folder inside it
//  [X] the folder the user chose instead (--data-dir, TIRROW_DATA_DIR), as a
//      value for the entry point to hand on, with the reason when it cannot be used
//
// The user's data folder and the default data folder differ by platform and live in
// platform_desktop.cpp and platform_web.cpp.
#include "platform_utils.hpp"

#include <atomic>
#include <chrono>
#include <string>
#include <system_error>
#include <utility>

#include "sessions_file.hpp"
#include "utf8_path.hpp"

namespace tirrow {

namespace {

std::optional<std::filesystem::path>& base_dir_override() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

// Whether a file can be made in dir, by making one and taking it away again;
// permission bits alone do not tell (Windows' access lists, a read-only mount).
bool can_create_in(const std::filesystem::path& dir) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto probe = dir / utf8_path(".tirrow-write-probe-" + std::to_string(stamp) + "-" +
                                       std::to_string(counter++));
    std::error_code error;
    if (!std::filesystem::create_directory(probe, error) || error) return false;
    std::filesystem::remove(probe, error);
    return true;
}

// <prefix>/share/tirrow, the data of a copy installed system-wide, or the
// folder the Windows installer put the program in.
bool is_installed_data_dir(const std::filesystem::path& base) {
    return (base.filename() == "tirrow" && base.parent_path().filename() == "share") ||
           file_exists(base / utf8_path(INSTALLED_NOTE));
}

// Why the records cannot be kept in folder, or nothing when they can: the
// folder is made if it is missing and must take a new file.
std::optional<std::string> cannot_keep_records_in(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        // The first part of the path that is a file says more than the system's words.
        std::filesystem::path part;
        for (const auto& piece : folder) {
            part /= piece;
            std::error_code status_error;
            const auto status = std::filesystem::status(part, status_error);
            if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
                return utf8_text(part) + " is a file, not a folder";
        }
        return error.message();
    }
    if (!std::filesystem::is_directory(folder, error)) return "it is not a folder";
    if (!can_create_in(folder)) return "no file can be made there";
    return std::nullopt;
}

}  // namespace

bool file_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::filesystem::path program_dir() {
    std::filesystem::path dir;
    if (char* sdl_base = SDL_GetBasePath()) {
        dir = utf8_path(sdl_base);
        SDL_free(sdl_base);
    } else {
        std::error_code error;
        dir = std::filesystem::current_path(error);
    }
    // SDL ends the folder with a separator; drop it so the folder reads like any other.
    if (!dir.has_filename() && dir.has_relative_path()) {
        dir = dir.parent_path();
    }
    return dir;
}

std::filesystem::path find_resource_base(const std::filesystem::path& program_dir) {
    if (file_exists(program_dir / "assets")) {
        return program_dir;
    }
    if (program_dir.filename() == "bin") {
        const auto installed = program_dir.parent_path() / "share" / "tirrow";
        if (file_exists(installed / "assets")) {
            return installed;
        }
    }
    return program_dir;
}

std::filesystem::path resource_base_dir() {
    if (base_dir_override()) {
        return *base_dir_override();
    }
    // Looked up once: the program does not move while it runs.
    static const std::filesystem::path base = find_resource_base(program_dir());
    return base;
}

void set_resource_base_dir(std::optional<std::filesystem::path> dir) {
    base_dir_override() = std::move(dir);
}

std::string get_resource_path(std::string_view relative_path) {
    auto path = resource_base_dir() / utf8_path(relative_path);
    return utf8_text(path.make_preferred());
}

std::filesystem::path data_dir_for(const std::filesystem::path& base) {
    if (!is_installed_data_dir(base) && (file_exists(sessions_dir(base)) || can_create_in(base))) {
        return base;
    }
    if (const auto data = user_data_dir()) {
        return *data / "tirrow";
    }
    return base;
}

DataDirChoice choose_data_dir(const std::optional<std::filesystem::path>& chosen) {
    const auto named = chosen ? chosen : data_dir_from_environment();
    if (!named) return {default_data_dir(), std::nullopt};
    const std::string where = chosen ? "--data-dir" : "TIRROW_DATA_DIR";
    const auto keeping = [&](const std::string& reason) {
        const std::filesystem::path fallback = default_data_dir();
        return DataDirChoice{fallback, "the records cannot be kept in the folder of " + where +
                                           " \"" + utf8_text(*named) + "\": " + reason +
                                           "; they stay in " + utf8_text(sessions_dir(fallback))};
    };
    if (named->empty()) return keeping("the name is empty");
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(*named, error);
    if (error) return keeping(error.message());
    if (auto reason = cannot_keep_records_in(sessions_dir(folder))) return keeping(*reason);
    return {folder, std::nullopt};
}

std::filesystem::path sessions_dir(const std::filesystem::path& data) {
    return data / SESSIONS_FOLDER;
}

}  // namespace tirrow
