/*
 * Keeps a port number as decimal text in one small file per address; writing, removing and reading
 * find that file through the same path function.
 */
#include "LanPortRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include "machine/Root.h"

namespace plat {

std::string LanPortRecordPath(const std::string& address) {
    return plat::RootPath() + "/lan/" + address + ".port";
}

bool WriteLanPortRecord(const std::string& address, int port) {
    if (!MakeOwnerFolder(plat::RootPath() + "/lan")) return false;
    int fd = OpenOwnerFile(LanPortRecordPath(address), O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    std::string text = std::to_string(port);
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

void RemoveLanPortRecord(const std::string& address) {
    ::unlink(LanPortRecordPath(address).c_str());
}

// The recorded port of address, or 0 when none is recorded or the record is not
// a port.
int ReadLanPortRecord(const std::string& address) {
    int fd = ::open(LanPortRecordPath(address).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[16] = {};
    ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    int port = 0;
    // An empty file or a failed read (n is 0 or -1) skips the loop and gives 0.
    for (ssize_t i = 0; i < n; ++i) {
        // Even a trailing newline voids the record, so the writer adds none.
        if (text[i] < '0' || text[i] > '9') return 0;
        port = port * 10 + (text[i] - '0');
        // Tested after each digit, so port cannot overflow: 70000 is turned down at its fifth
        // digit.
        if (port > 65535) return 0;
    }
    return port;
}

}  // namespace plat
