// os_files: what the system's calls make together, the same on every system.
#include "os_files.hpp"

#include <cerrno>
#include <string>

namespace tirrow::os_files {

std::error_code append_whole(FileHandle handle, std::string_view text, Flush flush,
                             const TailMender& mend) {
    const bool locked = lock_file(handle);
    std::string mended;
    if (mend) {
        mended = mend(handle, file_size(handle));
        mended += text;
        text = mended;
    }
    const long long size_before = locked ? file_size(handle) : -1;
    std::size_t written = 0;
    while (written < text.size()) {
        const long long result = write_some(handle, text.data() + written, text.size() - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            const int error = result < 0 ? errno : EIO;
            if (written > 0 && size_before >= 0) {
                cut_back_to(handle, size_before);
            }
            return {error, std::generic_category()};
        }
        written += static_cast<std::size_t>(result);
    }
    if (flush == Flush::to_disk) {
        flush_to_disk(handle);
    }
    return {};
}

}  // namespace tirrow::os_files
