// The emulated adapters' store: one text file in the machine root, read and
// rewritten whole under an exclusive lock, so the processes of one machine (a
// program and the ipconfig it starts) change it one at a time.
#include "machine/Adapters.h"

#include <dlfcn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "plat/Paths.h"
#include "machine/Paths.h"
#include "machine/Root.h"

namespace plat::net {
namespace {

std::string Folder() { return RootPath() + "/net"; }
std::string StorePath() { return Folder() + "/adapters.txt"; }

// Holds the store's lock for one read or read-modify-write.
class StoreLock {
public:
    // The lock is on a file of its own because Write replaces adapters.txt by a rename: a lock on
    // the store itself would stay with the replaced file. flock belongs to the open file, so two
    // StoreLocks exclude each other even in one process. A function that holds one must therefore
    // not call Adapters() or another function here that takes it, or it waits for itself.
    StoreLock() {
        MakeOwnerFolder(Folder());
        fd_ = OpenOwnerFile(Folder() + "/adapters.lock", O_RDWR);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~StoreLock() {
        if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The rest of a line after its keyword and one blank.
std::string Rest(const std::string& line, size_t keyword) {
    return line.size() > keyword + 1 ? line.substr(keyword + 1) : std::string();
}

// Needs the caller's StoreLock. A store that does not exist yet reads as an empty list; keywords
// not known here, and lines before the first "adapter" line, are skipped.
std::vector<Adapter> Read() {
    std::vector<Adapter> list;
    std::ifstream in(StorePath());
    std::string line;
    Adapter* current = nullptr;
    // The bound is <= so that the property lines of the last permitted adapter are still read; the
    // next "adapter" line after it ends the loop below.
    while (std::getline(in, line) && list.size() <= kMaxAdapters) {
        size_t space = line.find(' ');
        std::string key = line.substr(0, space);
        std::string value = space == std::string::npos ? std::string() : Rest(line, space);
        if (key == "adapter") {
            if (list.size() == kMaxAdapters) break;
            list.emplace_back();
            // emplace_back may move the elements, so the pointer is taken anew for each adapter.
            current = &list.back();
            current->name = value;
            continue;
        }
        if (!current) continue;
        if (key == "description") {
            current->description = value;
        } else if (key == "kind") {
            current->wifi = value == "wifi";
        } else if (key == "dhcp") {
            current->dhcp = value == "1";
        } else if (key == "address" && current->addresses.size() < kMaxAddressesPerAdapter) {
            std::istringstream parts(value);
            IpAddress a;
            parts >> a.address >> a.mask;
            current->addresses.push_back(a);
        } else if (key == "gateway" && current->gateways.size() < kMaxAddressesPerAdapter) {
            current->gateways.push_back(value);
        } else if (key == "released") {
            current->released = value == "1";
        } else if (key == "releases") {
            current->releases = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        } else if (key == "renewals") {
            current->renewals = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        }
    }
    return list;
}

// Texts are kept on one line each: line breaks in a text become blanks.
std::string OneLine(std::string text) {
    // Without this a name such as "lan\nkind wifi" would come back from Read as the adapter "lan"
    // followed by a property line of its own.
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// Needs the caller's StoreLock: the temporary file has one fixed name, so two writers at once
// would mix their texts. Adapters and addresses beyond the limits are left out, in step with what
// Read accepts.
bool Write(const std::vector<Adapter>& list) {
    std::ostringstream out;
    size_t count = 0;
    for (const Adapter& a : list) {
        if (count++ == kMaxAdapters) break;
        out << "adapter " << OneLine(a.name) << "\n";
        out << "description " << OneLine(a.description) << "\n";
        out << "kind " << (a.wifi ? "wifi" : "wired") << "\n";
        out << "dhcp " << (a.dhcp ? 1 : 0) << "\n";
        for (size_t i = 0; i < a.addresses.size() && i < kMaxAddressesPerAdapter; ++i) {
            out << "address " << OneLine(a.addresses[i].address) << " "
                << OneLine(a.addresses[i].mask) << "\n";
        }
        for (size_t i = 0; i < a.gateways.size() && i < kMaxAddressesPerAdapter; ++i) {
            out << "gateway " << OneLine(a.gateways[i]) << "\n";
        }
        out << "released " << (a.released ? 1 : 0) << "\n";
        out << "releases " << a.releases << "\n";
        out << "renewals " << a.renewals << "\n";
    }
    std::string temp = StorePath() + ".new";
    // O_TRUNC clears what an interrupted write may have left under this name.
    int fd = OpenOwnerFile(temp, O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    std::string text = out.str();
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close comes first in the expression so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    // The rename puts the whole new text in place in one step; on any failure before it the
    // previous store stays as it was.
    return ok && std::rename(temp.c_str(), StorePath().c_str()) == 0;
}

// Applies change to the first adapter of that name and stores the list, all under one lock so that
// no other process's update is lost in between. False when the name is unknown, the adapter does
// not use DHCP (it has no lease to change) or the store cannot be written.
bool Change(const std::string& name, const std::function<void(Adapter&)>& change) {
    StoreLock lock;
    if (!lock.Held()) return false;
    std::vector<Adapter> list = Read();
    for (Adapter& a : list) {
        if (a.name != name) continue;
        if (!a.dhcp) return false;
        change(a);
        return Write(list);
    }
    return false;
}

// The folder of the layer's own library, where the build puts its programs.
std::string LayerFolder() {
    Dl_info info{};
    // dladdr finds the loaded library that contains this function's own address, so the folder
    // follows wherever the library was installed.
    if (dladdr(reinterpret_cast<void*>(&LayerFolder), &info) == 0 || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::vector<Adapter> Adapters() {
    StoreLock lock;
    return Read();
}

// Replaces the whole store. The inner block lets the lock go before the link is placed, which does
// not touch the store.
bool SetAdapters(const std::vector<Adapter>& adapters) {
    {
        StoreLock lock;
        if (!lock.Held() || !Write(adapters)) return false;
    }
    PlaceIpconfig();  // a build without the program still keeps its adapters
    return true;
}

bool AddAdapter(const Adapter& adapter) {
    std::vector<Adapter> list;
    {
        StoreLock lock;
        if (!lock.Held()) return false;
        list = Read();
        bool replaced = false;
        for (Adapter& a : list) {
            // Replacing in place keeps the adapter's position in the list; a new name goes to the
            // end.
            if (a.name == adapter.name) {
                a = adapter;
                replaced = true;
            }
        }
        if (!replaced) list.push_back(adapter);
        if (!Write(list)) return false;
    }
    PlaceIpconfig();
    return true;
}

bool ReleaseLease(const std::string& name) {
    // The addresses stay in the store; the released flag is what makes EmulatedBroadcastTargets
    // pass the adapter over. Releasing twice counts twice.
    return Change(name, [](Adapter& a) {
        a.released = true;
        ++a.releases;
    });
}

bool RenewLease(const std::string& name) {
    return Change(name, [](Adapter& a) {
        a.released = false;
        ++a.renewals;
    });
}

// Does not go through Change, which refuses adapters without DHCP and so could never turn it on.
bool SetAdapterDhcp(const std::string& name, bool dhcp) {
    StoreLock lock;
    if (!lock.Held()) return false;
    std::vector<Adapter> list = Read();
    for (Adapter& a : list) {
        if (a.name != name) continue;
        a.dhcp = dhcp;
        return Write(list);
    }
    return false;
}

// Links ipconfig.exe in the emulated system folder to the layer's own program. May be repeated: a
// link that already points there is kept, anything else that unlink can remove is replaced.
bool PlaceIpconfig() {
    std::string program = LayerFolder() + "/suite-ipconfig";
    if (::access(program.c_str(), X_OK) != 0) return false;
    std::string link = WindowsToHostPath(SystemFolder() + u"\\ipconfig.exe");
    if (link.empty()) return false;
    char existing[4096];
    // readlink writes no terminating zero, so the text is built from n. It fails when there is no
    // file or the file is not a link, and both cases go on to make the link.
    ssize_t n = ::readlink(link.c_str(), existing, sizeof existing - 1);
    if (n > 0 && std::string(existing, static_cast<size_t>(n)) == program) return true;
    ::unlink(link.c_str());
    return ::symlink(program.c_str(), link.c_str()) == 0;
}

}  // namespace plat::net
