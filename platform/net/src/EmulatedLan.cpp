// Memberships are one file per device, "<root>/net/lan/<loopback>", holding the
// dotted network number: a device joins and leaves without a lock, and a crashed
// device's stale file only costs a datagram to a loopback address nobody uses.
#include "machine/EmulatedLan.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "EmulatedLan.h"
#include "machine/Adapters.h"
#include "machine/Root.h"

namespace plat::net {
namespace {

std::string Folder() { return RootPath() + "/net/lan"; }

// out is in network order and stays untouched when the text is no dotted IPv4 address.
bool Parse(const std::string& text, uint32_t& out) {
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    out = a.s_addr;
    return true;
}

std::string Dotted(uint32_t netOrder) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = netOrder;
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// Every (loopback, network) membership, both in network order.
std::vector<std::pair<uint32_t, uint32_t>> Memberships() {
    std::vector<std::pair<uint32_t, uint32_t>> list;
    // No folder means that no device has joined yet: an empty list, not an error.
    DIR* dir = ::opendir(Folder().c_str());
    if (!dir) return list;
    while (dirent* entry = ::readdir(dir)) {
        uint32_t loopback = 0;
        // Passes over "." and ".." along with other names that are not addresses.
        if (!Parse(entry->d_name, loopback)) continue;
        int fd = ::open((Folder() + "/" + entry->d_name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char text[INET_ADDRSTRLEN] = {};
        ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        uint32_t network = 0;
        // A file that JoinEmulatedLan has truncated but not yet written reads as empty and is left
        // out.
        if (n > 0 && Parse(std::string(text, static_cast<size_t>(n)), network))
            list.emplace_back(loopback, network);
    }
    ::closedir(dir);
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return ntohl(a.first) < ntohl(b.first); });
    return list;
}

}  // namespace

bool JoinEmulatedLan(const std::string& loopback, const std::string& network) {
    uint32_t a = 0, n = 0;
    if (!Parse(loopback, a) || !Parse(network, n)) return false;
    if (!MakeOwnerFolder(RootPath() + "/net") || !MakeOwnerFolder(Folder())) return false;
    // The file name is made from the parsed address, so no other text from the caller reaches the
    // path. Joining again replaces the device's network.
    int fd = OpenOwnerFile(Folder() + "/" + Dotted(a), O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    std::string text = Dotted(n);
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

void LeaveEmulatedLan(const std::string& loopback) {
    uint32_t a = 0;
    if (Parse(loopback, a)) ::unlink((Folder() + "/" + Dotted(a)).c_str());
}

std::vector<std::string> EmulatedLanMembers(const std::string& network) {
    std::vector<std::string> out;
    uint32_t n = 0;
    if (!Parse(network, n)) return out;
    for (const auto& [loopback, net] : Memberships())
        if (net == n) out.push_back(Dotted(loopback));
    return out;
}

// members is changed only when the result is true, and may then be empty: the address is a
// broadcast even if no device has joined.
bool EmulatedBroadcastTargets(uint32_t destination, std::vector<uint32_t>& members) {
    // Loopback destinations are never broadcasts: most datagrams stop here
    // without reading the adapter store.
    if ((ntohl(destination) >> 24) == 127) return false;
    for (const Adapter& adapter : Adapters()) {
        if (adapter.released) continue;
        for (const IpAddress& ip : adapter.addresses) {
            uint32_t address = 0, mask = 0;
            if (!Parse(ip.address, address) || !Parse(ip.mask, mask)) continue;
            if (mask == 0xffffffffU || ((address & mask) | ~mask) != destination) continue;
            members.clear();
            // JoinEmulatedLan stored the network number, so it is compared with the adapter's
            // address under its mask.
            for (const auto& [loopback, net] : Memberships())
                if (net == (address & mask)) members.push_back(loopback);
            return true;
        }
    }
    return false;
}

}  // namespace plat::net
