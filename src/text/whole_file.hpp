// whole_file: a file read whole, and a file replaced whole on the disk; the
// one way the game, the players' book and the report read and replace files.
//
//  [X] read_whole_file: the bytes of a regular file, or why not; with a limit,
//      a file larger than it is not read, and says its size
//  [X] replace_file_durably: written under a temporary name beside it, put on
//      the disk and renamed over the old one, the rename put on the disk too
//      where the system needs it
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tirrow {

struct WholeFile {
    std::string bytes;
    // Why it could not be read: a file that is missing or not a regular file,
    // one that cannot be opened or read, or, over the limit,
    // std::errc::file_too_large.
    std::error_code error;
    std::uintmax_t size = 0;  // when over the limit, how large it is
};

// Reads a file whole. With a limit, a file over it is not read, and one that
// grows while it is read is read only as far as the size it had: no more
// than the limit is ever taken in.
WholeFile read_whole_file(const std::filesystem::path& file,
                          std::optional<std::uintmax_t> max_bytes = std::nullopt);

// Writes a file whole under a temporary name (the name with ".tmp" added,
// unless another is given), puts it on the disk and renames it over the old
// one: whoever reads the name finds the old text or the new, never a mixture,
// whatever happens in between. What went wrong, or nothing; on a failure the
// old file is as it was, and the temporary file gone. (On a file system whose
// rename does not replace, the old file is removed first, and only there can
// a failure leave no file.)
std::error_code replace_file_durably(const std::filesystem::path& file, std::string_view bytes,
                                     std::optional<std::filesystem::path> temporary = std::nullopt);

}  // namespace tirrow
