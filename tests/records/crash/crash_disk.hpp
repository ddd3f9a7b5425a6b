// crash_disk: a watched folder as a disk holds it, change by change, and the
// file layer that records every change the records make to it.
//
// The test program is built with crash_files.cpp in place of the system's own
// file calls (tests/CMakeLists.txt): each call still reaches the real folder,
// and each change it makes inside the watched folder is also noted as a Step.
// A Disk replays the steps from what the folder held when the watch began, and
// shows the folder as a kill or a power cut would leave it after any of them:
//   kill       everything the system took: names and bytes, flushed or not
//   power cut  a file's bytes as of its last flush (fsync), and a folder's
//              names as of its last sync (a folder fsync); a folder made or
//              renamed is on the disk once its parent folder is synced. Some
//              file systems journal their names in order, so the names may
//              also be every change made so far: both are tried.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tirrow::crash {

// One change to the watched folder. Paths are relative to it, with '/'.
struct Step {
    enum Kind { create, resize, write, flush, make_folder, link, rename, remove, sync_folder };
    Kind kind = create;
    std::string path;      // create, make_folder, link, rename, remove, sync_folder
    std::string to;        // link, rename: the new name
    int node = -1;         // create, make_folder: the new one; resize, write, flush: the file
    long long offset = 0;  // write: where it begins; resize: the new size
    std::string bytes;     // write
};

// What a reader finds in the folder: each path, with the bytes of a file or
// nothing for a folder.
using FolderView = std::map<std::string, std::optional<std::string>>;

class Disk {
public:
    // What the folder holds now, all of it on the disk.
    static Disk read(const std::filesystem::path& folder);

    // The node a path names now, or -1.
    int find(std::string_view path) const;
    bool is_folder(int node) const { return nodes_[static_cast<std::size_t>(node)].folder; }
    long long size(int node) const {
        return static_cast<long long>(nodes_[static_cast<std::size_t>(node)].data.size());
    }
    // The node the next create or make_folder gives.
    int next_node() const { return static_cast<int>(nodes_.size()); }

    void apply(const Step& step);
    // The write's bytes reach the disk, as far as they went, before the power
    // goes: the system wrote out those pages of the file. Only a file whose
    // earlier bytes are all on the disk can take them.
    bool flush_part(const Step& write);

    // What survives: everything (a kill), or the bytes flushed and the names
    // synced (a power cut), or the bytes flushed and every name change so far
    // (a power cut on a file system that journals its names in order).
    enum class Crash { kill, power_cut, power_cut_names_journaled };
    FolderView view(Crash crash = Crash::kill) const;

private:
    struct Node {
        bool folder = false;
        std::string data, synced;
        std::map<std::string, int> names, synced_names;
    };
    int parent_of(std::string_view path, std::string& leaf) const;
    int add(bool folder, std::string_view path);
    void view_into(int node, const std::string& path, Crash crash, FolderView& out) const;

    std::vector<Node> nodes_;  // 0: the watched folder
};

// Everything the watch saw: the folder when it began, and each change since.
struct Recording {
    Disk before;
    std::vector<Step> steps;
};

// Begins noting the changes made inside the folder.
void watch(const std::filesystem::path& folder);
// Ends the watch. Throws std::logic_error when the folder now differs from the
// one its steps give: a change that passed the file layer by.
Recording stop_watching();

// The steps as bytes, and back, for a program to hand its recording over.
std::string steps_text(const std::vector<Step>& steps);
std::vector<Step> steps_of(std::string_view text);

// A folder as a crash left it, and how: after which step, by a kill or a power
// cut, and where the last write was cut.
struct CrashState {
    std::string how;
    FolderView files;
};

struct Explored {
    std::size_t states = 0;    // every crash state made
    std::size_t distinct = 0;  // of them, the folders that differ, each checked once
};

// Every crash state of the recording, each distinct folder handed to `check`
// once: after each prefix of the steps, by a kill and by a power cut; and
// where the last step is a write, with that write cut at each 4 KiB boundary
// of the file inside it and at a few byte offsets drawn from the seed, its
// part kept (a kill) or flushed as far as it went (a power cut).
Explored explore(const Recording& recording, unsigned seed,
                 const std::function<void(const CrashState&)>& check);

// Writes the folder out under `dir`, which is there and empty.
void write_folder(const std::filesystem::path& dir, const FolderView& files);

}  // namespace tirrow::crash
