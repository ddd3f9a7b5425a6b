// whole_file: a file read whole, and a file replaced whole on the disk.
#include "whole_file.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "os_files.hpp"

namespace tirrow {

namespace {

std::error_code last_error() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

}  // namespace

WholeFile read_whole_file(const std::filesystem::path& file,
                          std::optional<std::uintmax_t> max_bytes) {
    WholeFile read;
    const std::filesystem::file_status status = std::filesystem::status(file, read.error);
    if (read.error) return read;
    if (!std::filesystem::is_regular_file(status)) {
        read.error = std::make_error_code(std::filesystem::is_directory(status)
                                              ? std::errc::is_a_directory
                                              : std::errc::no_such_file_or_directory);
        return read;
    }
    std::uintmax_t size = 0;
    if (max_bytes) {
        size = std::filesystem::file_size(file, read.error);
        if (read.error) return read;
        if (size > *max_bytes) {
            read.error = std::make_error_code(std::errc::file_too_large);
            read.size = size;
            return read;
        }
    }
    try {
        errno = 0;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            read.error = last_error();
            return read;
        }
        if (max_bytes) {
            read.bytes.resize(static_cast<std::size_t>(size));
            in.read(read.bytes.data(), static_cast<std::streamsize>(read.bytes.size()));
            read.bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        } else {
            read.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (in.bad()) read.error = std::make_error_code(std::errc::io_error);
    } catch (const std::exception&) {
        // The stream's own failure when the system will not give the bytes.
        read.error = std::make_error_code(std::errc::io_error);
    }
    if (read.error) read.bytes.clear();
    return read;
}

std::error_code replace_file_durably(const std::filesystem::path& file, std::string_view bytes,
                                     std::optional<std::filesystem::path> temporary) {
    if (!temporary) {
        temporary = file;
        *temporary += ".tmp";
    }
    const os_files::FileHandle handle = os_files::open_for_rewrite(*temporary);
    if (handle < 0) return last_error();
    std::error_code error = os_files::append_whole(handle, bytes);
    os_files::close_file(handle);
    if (!error) {
        error = os_files::rename_path(*temporary, file);
        std::error_code ignored;
        if (error && std::filesystem::is_regular_file(file, ignored)) {
            // A file system whose rename does not replace: the old file goes first.
            if (!os_files::remove_path(file)) error = os_files::rename_path(*temporary, file);
        }
    }
    if (error) {
        os_files::remove_path(*temporary);
        return error;
    }
    os_files::sync_folder(file.parent_path());
    return {};
}

}  // namespace tirrow
