// utf8_path: paths as UTF-8 text and back, the same on every system (a path's
// plain string() is the ANSI code page on Windows, which cannot hold Korean),
// and as the wide text of Windows' own calls.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tirrow {

inline std::string utf8_text(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A path as the wide text that Windows' own calls take (_wopen, ShellExecuteW,
// _wgetenv): UTF-16, which holds a Korean name whole where the ANSI code page
// cannot. Every wide call of the program gets its text here.
inline std::wstring wide_text(const std::filesystem::path& path) { return path.wstring(); }

}  // namespace tirrow
