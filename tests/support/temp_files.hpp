// Scratch folders and whole files for the suites that read and write records.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "report.hpp"

namespace tirrow {

// A new folder under the system's temporary folder, named with `prefix` and
// a random number, and removed with all it holds when the scope ends.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "tirrow-test-") {
        std::random_device random;
        path = std::filesystem::temp_directory_path() /
               (std::string(prefix) + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path path;
};

inline std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the file whole, making its folders first.
inline void write_bytes(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The report's renderer files as stand-ins ("/* <name> */"), in `dir`.
inline void write_report_assets(const std::filesystem::path& dir) {
    write_bytes(dir / "report.css", "/* report.css */");
    for (const std::string_view name : REPORT_SCRIPT_FILES)
        write_bytes(dir / name, "/* " + std::string(name) + " */");
}

}  // namespace tirrow
