// os_folders: the folder calls of os_files, which the standard library makes
// the same on every system.
#include "os_files.hpp"

namespace tirrow::os_files {

// Changes folders and names through the std::filesystem overloads that take an error_code, so a
// failure reported by the system comes back as a value, and an empty code means success.
std::error_code make_folders(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    return error;
}

std::error_code make_folder(const std::filesystem::path& dir) {
    std::error_code error;
    // An existing folder yields false without an error, so the result is dropped; a missing parent
    // is an error.
    std::filesystem::create_directory(dir, error);
    return error;
}

std::error_code link_file(const std::filesystem::path& existing,
                          const std::filesystem::path& name) {
    std::error_code error;
    std::filesystem::create_hard_link(existing, name, error);
    return error;
}

std::error_code rename_path(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return error;
}

std::error_code remove_path(const std::filesystem::path& path) {
    std::error_code error;
    // A missing path sets no error, but a folder with contents does.
    std::filesystem::remove(path, error);
    return error;
}

}  // namespace tirrow::os_files
