// The device tree's store in the machine root and the plugging of devices.
//
// "<root>/devices/tree.conf" holds one "[device]" block per node with "key=value"
// lines. Writers hold an exclusive lock on "tree.lock" across read, change and
// write, and replace the file by renaming a complete new one, so readers never
// see half a tree and need no lock. A file that is not such a tree (damaged, or
// something else in its place) is reported to every caller and never replaced, so
// nothing of what it held is lost to the next plug.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "DeviceCommon.h"
#include "dbt.h"
#include "devguid.h"
#include "machine/Root.h"
#include "machine/Unicode.h"
#include "machine/Windows.h"
#include "plat/Errno.h"
#include "usbprint.h"

namespace plat {
namespace {

// A tree larger than this is not ours; reading stops there.
constexpr size_t kMaxTreeBytes = 8u << 20;

// What a tree file that is not a tree answers.
constexpr DWORD kDamagedTree = ERROR_FILE_CORRUPT;

std::string DevicesFolder() {
    std::string folder = RootPath() + "/devices";
    MakeOwnerFolder(folder);
    return folder;
}
// Readers need no folder: a tree that was never written is an empty tree. Writers
// make the folder when they take the writer's lock.
std::string TreePath() { return RootPath() + "/devices/tree.conf"; }

std::mutex& ProcessLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// Held by the one writer of the machine at a time.
class WriterLock {
public:
    WriterLock() : guard_(ProcessLock()) {
        fd_ = OpenOwnerFile(DevicesFolder() + "/tree.lock", O_RDWR);
        if (fd_ >= 0) {
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~WriterLock() {
        if (fd_ >= 0) close(fd_);
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

private:
    std::lock_guard<std::mutex> guard_;
    int fd_ = -1;
};

// The whole file; false when it cannot be read whole (a folder, too large, an
// error), which a tree file never is.
bool ReadCapped(int fd, std::string* data) {
    data->clear();
    char buffer[16384];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        data->append(buffer, static_cast<size_t>(n));
        if (data->size() > kMaxTreeBytes) return false;
    }
}

// The text of the tree file: ERROR_SUCCESS with the text (empty when there is no
// file yet), or the error that reading it met.
DWORD ReadTreeText(const std::string& path, std::string* text) {
    text->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ERROR_SUCCESS : ErrnoToWin32(errno);
    bool whole = ReadCapped(fd, text);
    close(fd);
    return whole ? ERROR_SUCCESS : kDamagedTree;
}

// The tree as last read, with the file it was read from kept open. The file is
// only ever replaced whole, so while the path still names that file (which the
// open descriptor keeps from being reused) the tree read then is the tree now:
// device requests look at the tree often, and it changes seldom.
struct TreeCache {
    std::mutex m;
    std::string path;
    int fd = -1;
    std::shared_ptr<const std::vector<DeviceNode>> nodes;
};

TreeCache& Cached() {
    static auto* cache = new TreeCache;
    return *cache;
}

// The present interfaces this process has announced or seen, so that the watcher
// announces only what other processes changed. Guarded by ProcessLock().
struct KnownTree {
    std::string text;
    std::set<std::string> interfaces;
};
KnownTree& Known() {
    static auto* known = new KnownTree;
    return *known;
}

std::set<std::string> PresentInterfaces(const std::vector<DeviceNode>& nodes) {
    std::set<std::string> out;
    for (const DeviceNode& n : nodes)
        if (n.present)
            for (const auto& i : n.interfaces) out.insert(i.classGuid + "|" + i.path);
    return out;
}

bool IsKey(std::string_view key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

bool IsNumber(std::string_view text) {
    return !text.empty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The nodes of a tree as Format writes it; false for anything else. Keys this
// version does not know are passed over, so a later version's tree still reads.
bool Parse(const std::string& text, std::vector<DeviceNode>* out) {
    std::vector<DeviceNode> nodes;
    if (text.find('\0') != std::string::npos) return false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        if (line == "[device]") {
            nodes.emplace_back();
            continue;
        }
        size_t eq = line.find('=');
        if (nodes.empty() || eq == std::string_view::npos) return false;
        std::string_view key = line.substr(0, eq);
        if (!IsKey(key)) return false;
        std::string value(line.substr(eq + 1));
        DeviceNode& n = nodes.back();
        if (key == "id")
            n.instanceId = value;
        else if (key == "parent")
            n.parent = value;
        else if (key == "class")
            n.className = value;
        else if (key == "classguid")
            n.classGuid = value;
        else if (key == "service")
            n.service = value;
        else if (key == "hardwareid")
            n.hardwareIds.push_back(value);
        else if (key == "compatibleid")
            n.compatibleIds.push_back(value);
        else if (key == "desc")
            n.description = value;
        else if (key == "friendlyname")
            n.friendlyName = value;
        else if (key == "mfg")
            n.manufacturer = value;
        else if (key == "driver")
            n.driver = value;
        else if (key == "location")
            n.location = value;
        else if (key == "present") {
            if (value != "0" && value != "1") return false;
            n.present = value == "1";
        } else if (key == "usbport")
            n.usbPort = value;
        else if (key == "holder")
            n.holder = value;
        else if (key == "generation") {
            if (!IsNumber(value)) return false;
            n.generation = std::strtoull(value.c_str(), nullptr, 10);
        } else if (key == "interface") {
            size_t bar = value.find('|');
            if (bar == std::string::npos) return false;
            n.interfaces.push_back({value.substr(0, bar), value.substr(bar + 1)});
        }
    }
    if (std::any_of(nodes.begin(), nodes.end(),
                    [](const DeviceNode& n) { return n.instanceId.empty(); }))
        return false;
    *out = std::move(nodes);
    return true;
}

std::string Format(const std::vector<DeviceNode>& nodes) {
    std::string out;
    auto line = [&out](const char* key, const std::string& value) {
        if (value.empty()) return;
        out += key;
        out += '=';
        out += value;
        out += '\n';
    };
    for (const DeviceNode& n : nodes) {
        out += "[device]\n";
        line("id", n.instanceId);
        line("parent", n.parent);
        line("class", n.className);
        line("classguid", n.classGuid);
        line("service", n.service);
        for (const auto& id : n.hardwareIds) line("hardwareid", id);
        for (const auto& id : n.compatibleIds) line("compatibleid", id);
        line("desc", n.description);
        line("friendlyname", n.friendlyName);
        line("mfg", n.manufacturer);
        line("driver", n.driver);
        line("location", n.location);
        line("present", n.present ? "1" : "0");
        line("usbport", n.usbPort);
        line("holder", n.holder);
        line("generation", std::to_string(n.generation));
        for (const auto& i : n.interfaces) line("interface", i.classGuid + "|" + i.path);
        out += '\n';
    }
    return out;
}

bool Write(std::vector<DeviceNode> nodes) {
    std::sort(nodes.begin(), nodes.end(), [](const DeviceNode& a, const DeviceNode& b) {
        return CompareIdNoCase(a.instanceId, b.instanceId) < 0;
    });
    std::string path = TreePath();
    std::string temp = path + ".new." + std::to_string(getpid());
    std::string text = Format(nodes);
    int fd = OpenOwnerFile(temp, O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bool ok = close(fd) == 0 && done == text.size();
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    Known() = {std::move(text), PresentInterfaces(nodes)};
    return true;
}

bool Clean(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

bool Valid(const DeviceNode& n) {
    if (n.instanceId.empty() || n.instanceId.size() > kMaxInstanceIdLength) return false;
    std::vector<const std::string*> texts = {
        &n.instanceId,   &n.parent,       &n.className, &n.classGuid, &n.service, &n.description,
        &n.friendlyName, &n.manufacturer, &n.driver,    &n.location,  &n.usbPort, &n.holder};
    for (const auto& id : n.hardwareIds) texts.push_back(&id);
    for (const auto& id : n.compatibleIds) texts.push_back(&id);
    for (const auto& i : n.interfaces) {
        if (i.classGuid.find('|') != std::string::npos) return false;
        texts.push_back(&i.classGuid);
        texts.push_back(&i.path);
    }
    for (const std::string* t : texts)
        if (!Clean(*t)) return false;
    return true;
}

// The interfaces that arrive or go, announced once the tree is written.
struct Announcement {
    WPARAM event;
    std::vector<DeviceInterfaceEntry> interfaces;
};

void Announce(const Announcement& a) {
    for (const DeviceInterfaceEntry& i : a.interfaces) {
        std::u16string name = Utf8ToUtf16(i.path);
        // The record with its name, as one block the receiver may read whole.
        std::vector<BYTE> block(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) +
                                (name.size() + 1) * sizeof(WCHAR));
        auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(block.data());
        record->dbcc_size = static_cast<DWORD>(block.size());
        record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        ParseGuid(i.classGuid, &record->dbcc_classguid);
        std::copy(name.begin(), name.end(), record->dbcc_name);
        record->dbcc_name[name.size()] = 0;
        Broadcast(WM_DEVICECHANGE, a.event, reinterpret_cast<LPARAM>(record));
    }
    Broadcast(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
}

std::vector<size_t> Subtree(const std::vector<DeviceNode>& nodes, size_t top) {
    std::vector<size_t> out{top};
    for (size_t k = 0; k < out.size(); ++k) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (EqualIdNoCase(nodes[i].parent, nodes[out[k]].instanceId) &&
                std::find(out.begin(), out.end(), i) == out.end())
                out.push_back(i);
        }
    }
    return out;
}

// The node of an instance id and the nodes below it; empty when the id is not in the tree.
std::vector<size_t> SubtreeOf(const std::vector<DeviceNode>& nodes, std::string_view instanceId) {
    auto it = std::find_if(nodes.begin(), nodes.end(), [&](const DeviceNode& n) {
        return EqualIdNoCase(n.instanceId, instanceId);
    });
    if (it == nodes.end()) return {};
    return Subtree(nodes, static_cast<size_t>(it - nodes.begin()));
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

uint16_t Crc16(std::string_view text) {
    uint16_t crc = 0xFFFF;
    for (unsigned char c : text) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

std::string MakerModel(std::string_view manufacturer, std::string_view model) {
    std::string out = Upper(std::string(manufacturer) + std::string(model));
    std::replace(out.begin(), out.end(), ' ', '_');
    return out;
}

// "<pid>:<start time>" of a process that runs, from /proc/<pid>/stat; empty when
// it does not run (it never did, it ended, or it ended and waits to be reaped).
// The fields are counted after the command's closing parenthesis, so that a
// command with blanks or parentheses in its name cannot shift them: the state is
// the first, the start time (field 22 of the record) the twentieth.
std::string ProcessStamp(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!stat || !std::getline(stat, text)) return {};
    size_t close = text.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream record(text.substr(close + 1));
    std::vector<std::string> fields;
    for (std::string field; fields.size() < 20 && record >> field;) fields.push_back(field);
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X" || fields[0] == "x") return {};
    return std::to_string(pid) + ":" + fields[19];
}

// Whether the process a holder text names still runs. A text this layer did not
// write, or a system that tells no start times, leaves the node as plugged.
bool HolderRunning(const std::string& holder) {
    if (ThisProcessHolder().empty()) return true;
    size_t colon = holder.find(':');
    if (colon == 0 || colon == std::string::npos || !IsNumber(holder.substr(0, colon))) return true;
    long pid = std::strtol(holder.c_str(), nullptr, 10);
    return pid > 0 && ProcessStamp(pid) == holder;
}

// The holders of present nodes that no longer run.
std::set<std::string> EndedHolders(const std::vector<DeviceNode>& nodes) {
    std::set<std::string> running, ended;
    for (const DeviceNode& n : nodes) {
        if (!n.present || n.holder.empty() || running.count(n.holder) || ended.count(n.holder))
            continue;
        (HolderRunning(n.holder) ? running : ended).insert(n.holder);
    }
    return ended;
}

// Takes the nodes of ended holders out of presence, as an unplug would; their
// interfaces go into `gone` when it is given.
void MarkGone(std::vector<DeviceNode>* nodes, const std::set<std::string>& ended,
              std::vector<DeviceInterfaceEntry>* gone) {
    if (ended.empty()) return;
    for (DeviceNode& n : *nodes) {
        if (!n.present || !ended.count(n.holder)) continue;
        n.present = false;
        if (gone) gone->insert(gone->end(), n.interfaces.begin(), n.interfaces.end());
    }
}

void MarkGone(std::vector<DeviceNode>* nodes) { MarkGone(nodes, EndedHolders(*nodes), nullptr); }

// Announces in this process what another process of the root changed.
void AnnounceForeignChanges() {
    Announcement arrival{DBT_DEVICEARRIVAL, {}}, removal{DBT_DEVICEREMOVECOMPLETE, {}};
    {
        std::lock_guard<std::mutex> guard(ProcessLock());
        std::string text;
        std::vector<DeviceNode> nodes;
        // A damaged tree announces nothing; the calls that read it report it.
        if (ReadTreeText(TreePath(), &text) || !Parse(text, &nodes)) return;
        if (text == Known().text) return;
        MarkGone(&nodes);
        std::set<std::string> now = PresentInterfaces(nodes);
        std::set<std::string>& known = Known().interfaces;
        auto entry = [](const std::string& key) {
            size_t bar = key.find('|');
            return DeviceInterfaceEntry{key.substr(0, bar), key.substr(bar + 1)};
        };
        for (const auto& key : now)
            if (!known.count(key)) arrival.interfaces.push_back(entry(key));
        for (const auto& key : known)
            if (!now.count(key)) removal.interfaces.push_back(entry(key));
        Known() = {std::move(text), std::move(now)};
    }
    // Announce() ends with DBT_DEVNODES_CHANGED, which alone tells of changes
    // without interfaces.
    if (!removal.interfaces.empty()) Announce(removal);
    if (!arrival.interfaces.empty() || removal.interfaces.empty()) Announce(arrival);
}

}  // namespace

void WatchDeviceTreeChanges() {
    static std::once_flag started;
    std::call_once(started, [] {
        int fd = inotify_init1(IN_CLOEXEC);
        if (fd < 0) return;
        if (inotify_add_watch(fd, DevicesFolder().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
            close(fd);
            return;
        }
        {
            std::lock_guard<std::mutex> guard(ProcessLock());
            std::string text;
            std::vector<DeviceNode> nodes;
            if (ReadTreeText(TreePath(), &text) || !Parse(text, &nodes)) text.clear();
            MarkGone(&nodes);
            Known() = {text, PresentInterfaces(nodes)};
        }
        // Lives as long as the process, blocked in read() between changes.
        std::thread([fd] {
            alignas(inotify_event) char buffer[4096];
            for (;;) {
                ssize_t n = read(fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return;
                bool tree = false;
                for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                    auto* event = reinterpret_cast<inotify_event*>(buffer + at);
                    if (event->len && std::string_view(event->name) == "tree.conf") tree = true;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
                if (tree) AnnounceForeignChanges();
            }
        }).detach();
    });
}

namespace {

// The tree as the file holds it (see LoadDeviceTree).
DWORD LoadStoredTree(std::shared_ptr<const std::vector<DeviceNode>>* out) {
    static const auto empty = std::make_shared<const std::vector<DeviceNode>>();
    *out = empty;
    std::string path = TreePath();
    TreeCache& cache = Cached();
    std::lock_guard<std::mutex> guard(cache.m);
    struct stat named {};
    if (stat(path.c_str(), &named) != 0)
        return errno == ENOENT    ? ERROR_SUCCESS
               : errno == ENOTDIR ? kDamagedTree
                                  : ErrnoToWin32(errno);
    if (!S_ISREG(named.st_mode)) return kDamagedTree;
    if (cache.fd >= 0 && cache.path == path) {
        struct stat held {};
        if (fstat(cache.fd, &held) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            *out = cache.nodes;
            return ERROR_SUCCESS;
        }
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ERROR_SUCCESS : ErrnoToWin32(errno);
    std::string text;
    std::vector<DeviceNode> parsed;
    if (!ReadCapped(fd, &text) || !Parse(text, &parsed)) {
        close(fd);
        return kDamagedTree;
    }
    auto nodes = std::make_shared<const std::vector<DeviceNode>>(std::move(parsed));
    if (cache.fd >= 0) close(cache.fd);
    cache.fd = fd;
    cache.path = std::move(path);
    cache.nodes = nodes;
    *out = nodes;
    return ERROR_SUCCESS;
}

// The stored tree for a writer, the nodes of ended holders marked not present
// (so the change writes them so) and their interfaces in `gone`, to announce.
DWORD LoadForChange(std::vector<DeviceNode>* nodes, std::vector<DeviceInterfaceEntry>* gone) {
    std::shared_ptr<const std::vector<DeviceNode>> stored;
    DWORD rc = LoadStoredTree(&stored);
    *nodes = *stored;
    if (rc == ERROR_SUCCESS) MarkGone(nodes, EndedHolders(*nodes), gone);
    return rc;
}

}  // namespace

// The stored tree is shared as it is while every holder still runs; a holder
// ends without writing the tree, so that is asked at each look.
DWORD LoadDeviceTree(std::shared_ptr<const std::vector<DeviceNode>>* out) {
    DWORD rc = LoadStoredTree(out);
    if (rc != ERROR_SUCCESS) return rc;
    std::set<std::string> ended = EndedHolders(**out);
    if (ended.empty()) return ERROR_SUCCESS;
    auto nodes = std::make_shared<std::vector<DeviceNode>>(**out);
    MarkGone(nodes.get(), ended, nullptr);
    *out = std::move(nodes);
    return ERROR_SUCCESS;
}

DWORD LoadDeviceTree(std::vector<DeviceNode>* out) {
    std::shared_ptr<const std::vector<DeviceNode>> shared;
    DWORD rc = LoadDeviceTree(&shared);
    *out = *shared;
    return rc;
}

std::vector<DeviceNode> ReadDeviceTree() {
    std::vector<DeviceNode> nodes;
    LoadDeviceTree(&nodes);
    return nodes;
}

DWORD AddDeviceNodes(const std::vector<DeviceNode>& added) {
    for (const DeviceNode& node : added)
        if (!Valid(node)) return ERROR_INVALID_PARAMETER;
    Announcement arrival{DBT_DEVICEARRIVAL, {}}, removal{DBT_DEVICEREMOVECOMPLETE, {}};
    {
        WriterLock lock;
        std::vector<DeviceNode> nodes;
        if (DWORD rc = LoadForChange(&nodes, &removal.interfaces)) return rc;
        for (const DeviceNode& node : added) {
            auto find = [&nodes](std::string_view id) {
                return std::find_if(nodes.begin(), nodes.end(), [&](const DeviceNode& n) {
                    return EqualIdNoCase(n.instanceId, id);
                });
            };
            if (!node.parent.empty() && find(node.parent) == nodes.end()) return ERROR_INVALID_DATA;
            auto it = find(node.instanceId);
            bool wasPresent = it != nodes.end() && it->present;
            uint64_t generation = it != nodes.end() ? it->generation : 0;
            DeviceNode stored = node;
            stored.generation = std::max(generation, node.generation);
            if (stored.present && !wasPresent) {
                stored.generation = generation + 1;
                for (const auto& entry : stored.interfaces) arrival.interfaces.push_back(entry);
            }
            if (it != nodes.end())
                *it = std::move(stored);
            else
                nodes.push_back(std::move(stored));
        }
        if (!Write(std::move(nodes))) return ERROR_WRITE_FAULT;
    }
    // Announced once every node is in, so a window that searches at once finds the
    // whole device with its children; what went with its holder goes first.
    if (!removal.interfaces.empty()) Announce(removal);
    if (!arrival.interfaces.empty()) Announce(arrival);
    return ERROR_SUCCESS;
}

DWORD AddDeviceNode(const DeviceNode& node) { return AddDeviceNodes({node}); }

DWORD UnplugDevice(std::string_view instanceId) {
    Announcement removal{DBT_DEVICEREMOVECOMPLETE, {}};
    {
        WriterLock lock;
        std::vector<DeviceNode> nodes;
        if (DWORD rc = LoadForChange(&nodes, &removal.interfaces)) return rc;
        std::vector<size_t> subtree = SubtreeOf(nodes, instanceId);
        if (subtree.empty()) return ERROR_NOT_FOUND;
        bool changed = !removal.interfaces.empty();
        for (size_t i : subtree) {
            if (!nodes[i].present) continue;
            nodes[i].present = false;
            changed = true;
            for (const auto& entry : nodes[i].interfaces) removal.interfaces.push_back(entry);
        }
        if (!changed) return ERROR_SUCCESS;
        if (!Write(std::move(nodes))) return ERROR_WRITE_FAULT;
    }
    Announce(removal);
    return ERROR_SUCCESS;
}

DWORD RemoveDeviceNode(std::string_view instanceId) {
    Announcement removal{DBT_DEVICEREMOVECOMPLETE, {}};
    {
        WriterLock lock;
        std::vector<DeviceNode> nodes;
        if (DWORD rc = LoadForChange(&nodes, &removal.interfaces)) return rc;
        std::vector<size_t> gone = SubtreeOf(nodes, instanceId);
        if (gone.empty()) return ERROR_NOT_FOUND;
        std::vector<DeviceNode> kept;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (std::find(gone.begin(), gone.end(), i) == gone.end()) {
                kept.push_back(std::move(nodes[i]));
            } else if (nodes[i].present) {
                for (const auto& entry : nodes[i].interfaces) removal.interfaces.push_back(entry);
            }
        }
        if (!Write(std::move(kept))) return ERROR_WRITE_FAULT;
    }
    if (!removal.interfaces.empty()) Announce(removal);
    return ERROR_SUCCESS;
}

void ClearDeviceTree() {
    WriterLock lock;
    Write({});
}

std::string ThisProcessHolder() {
    // Asked again after a fork: the child is another process.
    static std::mutex* lock = new std::mutex;
    static long* pid = new long(0);
    static std::string* holder = new std::string;
    std::lock_guard<std::mutex> guard(*lock);
    if (*pid != static_cast<long>(getpid())) {
        *pid = static_cast<long>(getpid());
        *holder = ProcessStamp(*pid);
    }
    return *holder;
}

std::string ModelHardwareId(std::string_view manufacturer, std::string_view model) {
    char crc[8];
    std::snprintf(crc, sizeof crc, "%04X", Crc16(Ieee1284Id(manufacturer, model)));
    return MakerModel(manufacturer, model) + crc;
}

std::string Ieee1284Id(std::string_view manufacturer, std::string_view model) {
    return "MFG:" + std::string(manufacturer) + ";CMD:VQL;MDL:" + std::string(model) +
           ";CLS:PRINTER;";
}

std::string InterfacePathOf(std::string_view instanceId, std::string_view classGuid) {
    std::string path = "\\\\?\\" + std::string(instanceId) + "#" + std::string(classGuid);
    for (size_t i = 4; i < path.size(); ++i) {
        char& c = path[i];
        if (c == '\\')
            c = '#';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return path;
}

std::string UsbPrintInterfacePath(std::string_view usbInstanceId) {
    return InterfacePathOf(usbInstanceId, GuidText(GUID_DEVINTERFACE_USBPRINT));
}

DeviceNode UsbRootHubNode() {
    DeviceNode hub;
    hub.instanceId = "USB\\ROOT_HUB20\\4&2B8E6D1&0";
    hub.className = "USB";
    hub.classGuid = GuidText(GUID_DEVCLASS_USB);
    hub.service = "usbhub";
    hub.hardwareIds = {"USB\\ROOT_HUB20"};
    hub.description = "USB Root Hub";
    hub.manufacturer = "(Standard USB Host Controller)";
    hub.driver = hub.classGuid + "\\0000";
    return hub;
}

std::string UsbPrinterInstanceId(const UsbPrinterPlug& plug) {
    char vidPid[32];
    std::snprintf(vidPid, sizeof vidPid, "VID_%04X&PID_%04X", plug.vendorId, plug.productId);
    return "USB\\" + std::string(vidPid) + "\\" + plug.serial;
}

DWORD PlugUsbPrinter(const UsbPrinterPlug& plug, PluggedUsbPrinter* out) {
    if (plug.serial.empty() || plug.port.empty() ||
        plug.serial.find_first_of("\\/#&\r\n ") != std::string::npos ||
        plug.port.find_first_of("\\/#&\r\n ") != std::string::npos)
        return ERROR_INVALID_PARAMETER;
    char vidPid[32];
    std::snprintf(vidPid, sizeof vidPid, "VID_%04X&PID_%04X", plug.vendorId, plug.productId);
    // The firmware's digits as the device's release number ("1.00" is 0100).
    std::string digits;
    for (char c : plug.firmware)
        if (c >= '0' && c <= '9' && digits.size() < 4) digits += c;
    while (digits.size() < 4) digits = "0" + digits;

    DeviceNode hub = UsbRootHubNode();

    DeviceNode usb;
    usb.instanceId = UsbPrinterInstanceId(plug);
    usb.parent = hub.instanceId;
    usb.className = "USB";
    usb.classGuid = hub.classGuid;
    usb.service = "usbprint";
    usb.hardwareIds = {"USB\\" + std::string(vidPid) + "&REV_" + digits,
                       "USB\\" + std::string(vidPid)};
    usb.compatibleIds = {"USB\\Class_07&SubClass_01&Prot_02", "USB\\Class_07&SubClass_01",
                         "USB\\Class_07"};
    usb.description = "USB Printing Support";
    usb.manufacturer = "(Standard USB Host Controller)";
    usb.location = plug.model;
    char key[8];
    std::snprintf(key, sizeof key, "%04u", Crc16(plug.serial) % 10000u);
    usb.driver = usb.classGuid + "\\" + key;
    usb.usbPort = plug.port;
    if (plug.heldByThisProcess) usb.holder = ThisProcessHolder();
    usb.interfaces = {
        {GuidText(GUID_DEVINTERFACE_USBPRINT), UsbPrintInterfacePath(usb.instanceId)}};

    char hash[16];
    std::snprintf(hash, sizeof hash, "%X", Crc16(usb.instanceId) * 0x10001u);
    DeviceNode printer;
    std::string makerModel = MakerModel(plug.manufacturer, plug.model);
    printer.instanceId = "USBPRINT\\" + makerModel + "\\7&" + hash + "&0&" + plug.port;
    printer.parent = usb.instanceId;
    printer.className = plug.printerClass;
    printer.classGuid = plug.printerClass == "Printer"   ? GuidText(GUID_DEVCLASS_PRINTER)
                        : plug.printerClass == "Unknown" ? GuidText(GUID_DEVCLASS_UNKNOWN)
                                                         : std::string();
    printer.hardwareIds = {"USBPRINT\\" + ModelHardwareId(plug.manufacturer, plug.model),
                           ModelHardwareId(plug.manufacturer, plug.model)};
    printer.compatibleIds = {"GENERIC_PRINTER"};
    printer.description = plug.manufacturer + " " + plug.model;
    printer.manufacturer = plug.manufacturer;
    if (!printer.classGuid.empty()) printer.driver = printer.classGuid + "\\0001";
    printer.holder = usb.holder;

    if (DWORD rc = AddDeviceNodes({hub, usb, printer})) return rc;
    if (out) *out = {usb.instanceId, printer.instanceId, usb.interfaces.front().path};
    return ERROR_SUCCESS;
}

}  // namespace plat
