// crash_disk: a folder replayed change by change, as a kill or a power cut leaves it.
#include "crash_disk.hpp"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>

namespace tirrow::crash {

namespace {

// A folder is appended before the walk goes into it. Its entry holds no value, which sets it apart
// from an empty file, whose entry holds an empty string.
void read_folder(const std::filesystem::path& real, const std::string& path,
                 std::vector<std::pair<std::string, std::optional<std::string>>>& found) {
    for (const auto& entry : std::filesystem::directory_iterator(real)) {
        const std::string inside =
            (path.empty() ? "" : path + "/") + entry.path().filename().generic_string();
        if (entry.is_directory()) {
            found.emplace_back(inside, std::nullopt);
            read_folder(entry.path(), inside, found);
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            found.emplace_back(inside, std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
}

}  // namespace

Disk Disk::read(const std::filesystem::path& folder) {
    Disk disk;
    // The root takes index 0, where find and view_into start.
    disk.nodes_.push_back(Node{true, {}, {}, {}, {}});
    std::vector<std::pair<std::string, std::optional<std::string>>> found;
    read_folder(folder, "", found);
    // Parents come before what they hold, as the walk found them.
    for (const auto& [path, bytes] : found) {
        const int node = disk.add(!bytes, path);
        // Taken only after add returns: add grows nodes_, which may move every node and leave an
        // earlier reference dangling.
        Node& made = disk.nodes_[static_cast<std::size_t>(node)];
        if (bytes) made.data = made.synced = *bytes;
    }
    // Done once the tree is complete, because add fills only names; without this a power cut
    // before any sync would show an empty folder.
    for (Node& node : disk.nodes_) node.synced_names = node.names;
    return disk;
}

// Splits off the last name and looks up the rest: "a/b/c" gives leaf "c" and the node of "a/b",
// while "c" alone gives node 0. The leaf is set even when the folder is not found and the result
// is -1.
int Disk::parent_of(std::string_view path, std::string& leaf) const {
    const std::size_t slash = path.rfind('/');
    leaf = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
    return slash == std::string_view::npos ? 0 : find(path.substr(0, slash));
}

// Follows the current names, not the synced ones, one path part at a time. An empty path is the
// watched folder itself, node 0. A file has no names, so a path leading through one ends in -1.
int Disk::find(std::string_view path) const {
    int node = 0;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string name(path.substr(0, slash));
        const auto& names = nodes_[static_cast<std::size_t>(node)].names;
        const auto at = names.find(name);
        if (at == names.end()) return -1;
        node = at->second;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return node;
}

// The new name goes into the parent's current names only, so a power cut does not show it until
// that parent is synced.
int Disk::add(bool folder, std::string_view path) {
    std::string leaf;
    const int parent = parent_of(path, leaf);
    if (parent < 0) throw std::logic_error("no folder for " + std::string(path));
    nodes_.push_back(Node{folder, {}, {}, {}, {}});
    const int node = static_cast<int>(nodes_.size()) - 1;
    nodes_[static_cast<std::size_t>(parent)].names[leaf] = node;
    return node;
}

// Changes the current bytes and names; only flush and sync_folder copy them to the synced side
// that a power cut shows. A step that does not fit the disk's state throws std::logic_error.
void Disk::apply(const Step& step) {
    const auto node_of = [&](int node) -> Node& {
        if (node < 0 || node >= next_node()) throw std::logic_error("no such file node");
        return nodes_[static_cast<std::size_t>(node)];
    };
    std::string leaf;
    switch (step.kind) {
        case Step::create:
        case Step::make_folder:
            // Later steps refer to files by node number, so a replay must hand out the same
            // numbers as the recording did. Nodes are never taken out of nodes_, which keeps those
            // numbers valid after a remove or rename.
            if (add(step.kind == Step::make_folder, step.path) != step.node)
                throw std::logic_error("replayed out of order: " + step.path);
            break;
        case Step::resize:
            node_of(step.node).data.resize(static_cast<std::size_t>(step.offset));
            break;
        case Step::write: {
            std::string& data = node_of(step.node).data;
            const auto offset = static_cast<std::size_t>(step.offset);
            // Grown first, since replace throws when the offset lies past the end. With 10 bytes
            // held, 4 bytes written at 12 make the size 16, and bytes 10 and 11 are zero.
            if (data.size() < offset + step.bytes.size()) data.resize(offset + step.bytes.size());
            data.replace(offset, step.bytes.size(), step.bytes);
            break;
        }
        case Step::flush: node_of(step.node).synced = node_of(step.node).data; break;
        case Step::link:
        case Step::rename: {
            // Looked up before the rename erases the old name, after which the node could no
            // longer be found by path.
            const int node = find(step.path);
            const int from_parent = parent_of(step.path, leaf);
            if (node < 0 || from_parent < 0) throw std::logic_error("no such name " + step.path);
            // A link skips this, so both names lead to one node and share its bytes and flushes.
            if (step.kind == Step::rename) node_of(from_parent).names.erase(leaf);
            const int to_parent = parent_of(step.to, leaf);
            if (to_parent < 0) throw std::logic_error("no folder for " + step.to);
            node_of(to_parent).names[leaf] = node;
            break;
        }
        case Step::remove: {
            const int parent = parent_of(step.path, leaf);
            // Only the name goes. The node stays, so steps that still write to it by number, as
            // through an open handle, keep working.
            if (parent >= 0) node_of(parent).names.erase(leaf);
            break;
        }
        case Step::sync_folder: {
            const int node = find(step.path);
            // Covers this folder's own names alone; folders inside it need a sync of their own.
            if (node >= 0 && is_folder(node)) node_of(node).synced_names = node_of(node).names;
            break;
        }
    }
}

// Adds to the synced bytes and leaves data alone, so it is meant for a copy of the disk that is
// then only viewed. With 100 bytes synced, a part at offset 100 is taken, but one at 60 or 120 is
// refused. The node number is not checked here.
bool Disk::flush_part(const Step& write) {
    Node& node = nodes_[static_cast<std::size_t>(write.node)];
    if (static_cast<long long>(node.synced.size()) != write.offset) return false;
    node.synced += write.bytes;
    return true;
}

// Names and bytes are chosen separately: only power_cut uses synced names, and only kill uses
// unflushed bytes. A file created but never flushed is thus present and empty when names are
// journaled. Under power_cut, an unsynced folder name hides all below it, even what was synced
// there.
void Disk::view_into(int node, const std::string& path, Crash crash, FolderView& out) const {
    const Node& folder = nodes_[static_cast<std::size_t>(node)];
    for (const auto& [name, child] :
         crash == Crash::power_cut ? folder.synced_names : folder.names) {
        const std::string inside = (path.empty() ? "" : path + "/") + name;
        const Node& held = nodes_[static_cast<std::size_t>(child)];
        if (held.folder) {
            out[inside] = std::nullopt;
            view_into(child, inside, crash, out);
        } else {
            out[inside] = crash == Crash::kill ? held.data : held.synced;
        }
    }
}

FolderView Disk::view(Crash crash) const {
    FolderView out;
    view_into(0, "", crash, out);
    return out;
}

}  // namespace tirrow::crash

namespace tirrow::crash {

namespace {

std::string step_text(const Step& step) {
    switch (step.kind) {
        case Step::create: return "create " + step.path;
        case Step::make_folder: return "make folder " + step.path;
        case Step::resize: return "resize to " + std::to_string(step.offset);
        case Step::write:
            return "write " + std::to_string(step.bytes.size()) + " bytes at " +
                   std::to_string(step.offset);
        case Step::flush: return "flush";
        case Step::link: return "link " + step.path + " as " + step.to;
        case Step::rename: return "rename " + step.path + " to " + step.to;
        case Step::remove: return "remove " + step.path;
        case Step::sync_folder: return "sync folder '" + step.path + "'";
    }
    return "?";
}

// Where a write is cut: each 4 KiB boundary of the file inside it, and a few
// offsets drawn from the seed; never none or all of it.
std::vector<std::size_t> cuts_of(const Step& write, std::mt19937& random) {
    constexpr long long PAGE = 4096;
    const auto size = static_cast<long long>(write.bytes.size());
    std::vector<std::size_t> cuts;
    // Starts at the first boundary strictly after the offset, so no cut is 0. A write of 5000
    // bytes at 4000 ends at 9000 and is cut at 4096 and 8192, which is after 96 and 4192 bytes.
    for (long long page = (write.offset / PAGE + 1) * PAGE; page < write.offset + size;
         page += PAGE)
        cuts.push_back(static_cast<std::size_t>(page - write.offset));
    for (int k = 0; k < 3 && size > 1; ++k)
        cuts.push_back(1 + static_cast<std::size_t>(random() % static_cast<unsigned>(size - 1)));
    return cuts;
}

// Equal folders give equal hashes because the map hands over its paths in sorted order.
std::uint64_t fingerprint(const FolderView& files) {
    std::uint64_t hash = 1469598103934665603ULL;
    const auto mix = [&](std::string_view text) {
        for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
        // Marks where a text ends, so that "ab" then "c" does not hash like "a" then "bc".
        hash = (hash ^ 0xFFu) * 1099511628211ULL;
    };
    for (const auto& [path, bytes] : files) {
        mix(path);
        mix(bytes ? *bytes : std::string_view("<folder>"));
        // Tells a folder from a file whose bytes happen to be "<folder>".
        mix(bytes ? "f" : "d");
    }
    return hash;
}

}  // namespace

Explored explore(const Recording& recording, unsigned seed,
                 const std::function<void(const CrashState&)>& check) {
    Explored explored;
    std::set<std::uint64_t> seen;
    // Counts each state, but passes on only a folder whose fingerprint is new; `how` therefore
    // names the first crash that led to it.
    const auto offer = [&](std::string how, FolderView files) {
        ++explored.states;
        if (!seen.insert(fingerprint(files)).second) return;
        ++explored.distinct;
        check(CrashState{std::move(how), std::move(files)});
    };
    std::mt19937 random(seed);
    Disk disk = recording.before;
    const std::size_t count = recording.steps.size();
    offer("before the first step", disk.view());
    for (std::size_t k = 0; k < count; ++k) {
        const Step& step = recording.steps[k];
        const std::string after = "after step " + std::to_string(k + 1) + " of " +
                                  std::to_string(count) + " (" + step_text(step) + ")";
        if (step.kind == Step::write) {
            // The cuts work on copies of the disk as it was before this step, so the whole write
            // must be applied only after this loop.
            for (const std::size_t cut : cuts_of(step, random)) {
                Step part = step;
                part.bytes.resize(cut);
                const std::string how = after + " cut after " + std::to_string(cut) + " bytes";
                Disk killed = disk;
                killed.apply(part);
                offer(how + ", a kill", killed.view());
                Disk cut_off = disk;
                // When the synced bytes do not end where the write begins, no power cut is offered
                // for this cut; the kill still is.
                if (cut_off.flush_part(part)) {
                    offer(how + ", a power cut", cut_off.view(Disk::Crash::power_cut));
                    offer(how + ", a power cut, names journaled",
                          cut_off.view(Disk::Crash::power_cut_names_journaled));
                }
            }
        }
        disk.apply(step);
        offer(after + ", a kill", disk.view());
        offer(after + ", a power cut", disk.view(Disk::Crash::power_cut));
        offer(after + ", a power cut, names journaled",
              disk.view(Disk::Crash::power_cut_names_journaled));
    }
    return explored;
}

namespace {

// The length in front lets a text hold any bytes, colons included: "a:b" becomes "3:a:b".
void put(std::string& out, std::string_view text) {
    out += std::to_string(text.size()) + ":";
    out += text;
}

// Returns a view into the caller's text, not a copy, and moves `in` past it, so successive calls
// read successive fields.
std::string_view take(std::string_view& in) {
    const std::size_t colon = in.find(':');
    if (colon == std::string_view::npos) throw std::logic_error("steps cut short");
    const std::size_t size = std::stoull(std::string(in.substr(0, colon)));
    if (in.size() < colon + 1 + size) throw std::logic_error("steps cut short");
    const std::string_view text = in.substr(colon + 1, size);
    in.remove_prefix(colon + 1 + size);
    return text;
}

}  // namespace

// Six fields a step, in the order steps_of takes them; a change to one needs the same change in
// the other.
std::string steps_text(const std::vector<Step>& steps) {
    std::string out;
    for (const Step& step : steps) {
        put(out, std::to_string(static_cast<int>(step.kind)));
        put(out, step.path);
        put(out, step.to);
        put(out, std::to_string(step.node));
        put(out, std::to_string(step.offset));
        put(out, step.bytes);
    }
    return out;
}

std::vector<Step> steps_of(std::string_view text) {
    std::vector<Step> steps;
    while (!text.empty()) {
        Step step;
        step.kind = static_cast<Step::Kind>(std::stoi(std::string(take(text))));
        step.path = take(text);
        step.to = take(text);
        step.node = std::stoi(std::string(take(text)));
        step.offset = std::stoll(std::string(take(text)));
        step.bytes = take(text);
        steps.push_back(std::move(step));
    }
    return steps;
}

// The map's order puts "a" before "a/b", so each folder is made before what it holds is written.
void write_folder(const std::filesystem::path& dir, const FolderView& files) {
    for (const auto& [path, bytes] : files) {
        if (!bytes) {
            std::filesystem::create_directory(dir / path);
        } else {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the next entry.
            std::ofstream(dir / path, std::ios::binary) << *bytes;
        }
    }
}

}  // namespace tirrow::crash
