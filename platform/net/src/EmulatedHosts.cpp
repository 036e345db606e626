// One file per name, "<root>/net/hosts/<NAME>" (the name in upper case), holding
// the dotted address: devices add and remove their names without a lock, as they
// join and leave the emulated LAN.
#include "machine/EmulatedHosts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "machine/Root.h"

namespace plat::net {
namespace {

std::string Folder() { return RootPath() + "/net/hosts"; }

bool IsDotted(const std::string& text) {
    in_addr a{};
    return ::inet_pton(AF_INET, text.c_str(), &a) == 1;
}

// The name as its file is called, empty when it cannot be one.
std::string Key(const std::string& name) {
    if (name.empty() || name.size() > kMaxEmulatedHostName || IsDotted(name) || name[0] == '.')
        return {};
    std::string key;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 0x7F || std::strchr("/\\:*?\"<>|", c)) return {};
        key += static_cast<char>(std::toupper(u));
    }
    return key;
}

std::string Read(const std::string& key) {
    int fd = ::open((Folder() + "/" + key).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char text[INET_ADDRSTRLEN] = {};
    ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return {};
    std::string address(text, static_cast<size_t>(n));
    return IsDotted(address) ? address : std::string();
}

}  // namespace

bool AddEmulatedHost(const std::string& name, const std::string& loopback) {
    std::string key = Key(name);
    in_addr a{};
    if (key.empty() || ::inet_pton(AF_INET, loopback.c_str(), &a) != 1 ||
        (ntohl(a.s_addr) >> 24) != 127)
        return false;
    if (!MakeOwnerFolder(RootPath() + "/net") || !MakeOwnerFolder(Folder())) return false;
    // Written aside and renamed into place, so a reader never sees half an address.
    std::string path = Folder() + "/" + key;
    // '|' never appears in a name, so no look-up reads the file being written.
    std::string temporary = path + "|" + std::to_string(::getpid());
    int fd = OpenOwnerFile(temporary, O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    size_t size = std::strlen(text);
    bool ok = ::write(fd, text, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

void RemoveEmulatedHost(const std::string& name, const std::string& loopback) {
    std::string key = Key(name);
    if (key.empty()) return;
    if (!loopback.empty()) {
        std::string current = Read(key);
        in_addr mine{}, theirs{};
        if (::inet_pton(AF_INET, loopback.c_str(), &mine) != 1 ||
            ::inet_pton(AF_INET, current.c_str(), &theirs) != 1 || mine.s_addr != theirs.s_addr)
            return;
    }
    ::unlink((Folder() + "/" + key).c_str());
}

std::string EmulatedHostAddress(const std::string& name) {
    std::string key = Key(name);
    return key.empty() ? std::string() : Read(key);
}

}  // namespace plat::net
