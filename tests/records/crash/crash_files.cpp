// crash_files: the test program's file layer: the system's own calls, with each
// change inside a watched folder noted on the way (crash_disk.hpp).
//
// Linked into the test program before the records' libraries, it stands in
// for the system's file calls there (the linker then takes no system file of
// its own from them, and a call missing here fails the link as defined
// twice); those calls themselves are built a
// second time under the namespace os_files_system (tests/CMakeLists.txt).
// Nothing here flushes the real disk: what a flush would keep is the Disk's
// to say, and a scratch folder needs no durability of its own.
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>

#include "crash_disk.hpp"

// The header read once, under the other namespace, declares the calls passed
// on to; this file's own definitions below are those the records call. No
// other header here may bring os_files.hpp in first.
#define os_files os_files_system
#include "os_files.hpp"
#undef os_files

namespace tirrow::crash {

namespace {

struct Watch {
    std::filesystem::path root;
    Disk before;
    Disk disk;
    std::vector<Step> steps;
    std::map<int, int> handles;  // an open handle's file node
};
std::optional<Watch> watching;

// Bookkeeping must leave errno as the call left it: the records read it.
class KeepErrno {
public:
    KeepErrno() : saved_(errno) {}
    ~KeepErrno() { errno = saved_; }
    KeepErrno(const KeepErrno&) = delete;
    KeepErrno& operator=(const KeepErrno&) = delete;

private:
    int saved_;
};

// The path inside the watched folder, or nothing when none is watched or the
// path lies outside it.
std::optional<std::string> inside(const std::filesystem::path& path) {
    if (!watching) return std::nullopt;
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(path, error).lexically_normal();
    const std::string relative = whole.lexically_relative(watching->root).generic_string();
    if (error || relative.empty() || relative.starts_with("..")) return std::nullopt;
    return relative == "." ? std::string() : relative;
}

void note(Step step) {
    watching->disk.apply(step);
    watching->steps.push_back(std::move(step));
}

int handle_node(int handle) {
    if (!watching) return -1;
    const auto at = watching->handles.find(handle);
    return at == watching->handles.end() ? -1 : at->second;
}

// A handle opened on a file, which may have been made or emptied by the open.
int opened(int handle, const std::filesystem::path& file, bool emptied) {
    const KeepErrno keep;
    const auto name = inside(file);
    if (handle < 0 || !name) return handle;
    int node = watching->disk.find(*name);
    if (node < 0) {
        node = watching->disk.next_node();
        note({Step::create, *name, {}, node, 0, {}});
    } else if (emptied && watching->disk.size(node) > 0) {
        note({Step::resize, {}, {}, node, 0, {}});
    }
    watching->handles[handle] = node;
    return handle;
}

// Every folder of the path that is there now but was not noted yet.
void folders_made(const std::filesystem::path& dir) {
    const KeepErrno keep;
    const auto name = inside(dir);
    if (!name || name->empty()) return;
    std::string path;
    for (const auto& part : std::filesystem::path(*name)) {
        path += (path.empty() ? "" : "/") + part.generic_string();
        std::error_code error;
        if (watching->disk.find(path) < 0 &&
            std::filesystem::is_directory(watching->root / path, error)) {
            note({Step::make_folder, path, {}, watching->disk.next_node(), 0, {}});
        }
    }
}

void name_changed(Step::Kind kind, const std::filesystem::path& from,
                  const std::filesystem::path& to) {
    const KeepErrno keep;
    const auto old_name = inside(from);
    const auto new_name = inside(to);
    if (old_name && new_name) {
        note({kind, *old_name, *new_name, -1, 0, {}});
    } else if (old_name && kind == Step::rename) {
        note({Step::remove, *old_name, {}, -1, 0, {}});
    }
}

}  // namespace

void watch(const std::filesystem::path& folder) {
    const std::filesystem::path root = std::filesystem::canonical(folder);
    Disk disk = Disk::read(root);
    watching = Watch{root, disk, disk, {}, {}};
}

Recording stop_watching() {
    Watch ended = std::move(*watching);
    watching.reset();
    const FolderView real = Disk::read(ended.root).view();
    const FolderView replayed = ended.disk.view();
    if (real != replayed) {
        std::string differs;
        for (const auto& [path, bytes] : real) {
            const auto at = replayed.find(path);
            if (at == replayed.end() || at->second != bytes) differs += " " + path;
        }
        for (const auto& [path, bytes] : replayed) {
            if (!real.count(path)) differs += " " + path;
        }
        throw std::logic_error("changed past the file layer:" + differs);
    }
    return {std::move(ended.before), std::move(ended.steps)};
}

}  // namespace tirrow::crash

namespace tirrow::os_files {

using crash::Step;

int open_for_append(const std::filesystem::path& file, bool create_new) {
    return crash::opened(os_files_system::open_for_append(file, create_new), file, false);
}

int open_for_rewrite(const std::filesystem::path& file) {
    return crash::opened(os_files_system::open_for_rewrite(file), file, true);
}

int open_lock_file(const std::filesystem::path& file) {
    return crash::opened(os_files_system::open_lock_file(file), file, false);
}

long long write_some(int handle, const char* data, std::size_t size) {
    const long long result = os_files_system::write_some(handle, data, size);
    const int node = crash::handle_node(handle);
    if (result > 0 && node >= 0) {
        const crash::KeepErrno keep;
        // Where the write began: an append's handle is at the end once it wrote.
        const long long end = ::lseek(handle, 0, SEEK_CUR);
        crash::note({Step::write,
                     {},
                     {},
                     node,
                     end - result,
                     std::string(data, static_cast<std::size_t>(result))});
    }
    return result;
}

long long read_at(int handle, long long offset, char* data, std::size_t size) {
    return os_files_system::read_at(handle, offset, data, size);
}

void close_file(int handle) {
    if (crash::watching) crash::watching->handles.erase(handle);
    os_files_system::close_file(handle);
}

long long file_size(int handle) { return os_files_system::file_size(handle); }

void cut_back_to(int handle, long long size) {
    os_files_system::cut_back_to(handle, size);
    if (const int node = crash::handle_node(handle); node >= 0)
        crash::note({Step::resize, {}, {}, node, size, {}});
}

void flush_to_disk(int handle) {
    if (const int node = crash::handle_node(handle); node >= 0)
        crash::note({Step::flush, {}, {}, node, 0, {}});
}

bool lock_file(int handle) { return os_files_system::lock_file(handle); }

bool try_lock_file(int handle) { return os_files_system::try_lock_file(handle); }

void release_lock_file(int handle, const std::filesystem::path& file) {
    const bool noted = crash::watching && crash::inside(file) &&
                       crash::watching->disk.find(*crash::inside(file)) >= 0;
    if (crash::watching) crash::watching->handles.erase(handle);
    os_files_system::release_lock_file(handle, file);
    if (noted) crash::note({Step::remove, *crash::inside(file), {}, -1, 0, {}});
}

void sync_folder(const std::filesystem::path& dir) {
    if (const auto name = crash::inside(dir))
        crash::note({Step::sync_folder, *name, {}, -1, 0, {}});
}

int process_id() { return os_files_system::process_id(); }

std::tm local_calendar(std::time_t moment) { return os_files_system::local_calendar(moment); }

std::error_code make_folders(const std::filesystem::path& dir) {
    const std::error_code error = os_files_system::make_folders(dir);
    crash::folders_made(dir);
    return error;
}

std::error_code make_folder(const std::filesystem::path& dir) {
    const std::error_code error = os_files_system::make_folder(dir);
    crash::folders_made(dir);
    return error;
}

std::error_code link_file(const std::filesystem::path& existing,
                          const std::filesystem::path& name) {
    const std::error_code error = os_files_system::link_file(existing, name);
    if (!error) crash::name_changed(Step::link, existing, name);
    return error;
}

std::error_code rename_path(const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::error_code error = os_files_system::rename_path(from, to);
    if (!error) crash::name_changed(Step::rename, from, to);
    return error;
}

std::error_code remove_path(const std::filesystem::path& path) {
    const auto name = crash::inside(path);
    const bool there = name && crash::watching->disk.find(*name) >= 0;
    const std::error_code error = os_files_system::remove_path(path);
    if (!error && there) crash::note({Step::remove, *name, {}, -1, 0, {}});
    return error;
}

}  // namespace tirrow::os_files
