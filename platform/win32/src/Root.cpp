/*
 * Finds and creates the root folder, derives an id from its path, and keeps key=value settings in
 * machine.conf inside it. The path and the settings are worked out on first use and cached in one
 * RootState under its lock. SetSetting rewrites the file and drops the cached settings, so the
 * next read loads them again. ResetRootCache drops both, after which the environment is consulted
 * anew.
 */
#include "machine/Root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

namespace plat {
namespace {

// An unset optional means not loaded yet; an empty settings map is a valid cached answer. The lock
// guards both.
struct RootState {
    std::mutex lock;
    std::optional<std::string> path;
    std::optional<std::map<std::string, std::string>> settings;
};

// Never deleted, so code that runs during static destruction still finds a live lock.
RootState& State() {
    static RootState* state = new RootState;
    return *state;
}

// Where the root is, as the environment names it (not yet canonical).
std::string NamedRootPath() {
    // The first variable that is set and not empty wins.
    if (const char* env = std::getenv("PLATFORM_ROOT"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/photo-suite/machine";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/photo-suite/machine";
    return "/tmp/photo-suite-machine-" + std::to_string(getuid());
}

// Missing tail folders are allowed. On an error the path stays as given, and a lone "/" keeps its
// slash.
std::string Canonical(std::string path) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    if (!ec) path = canonical.string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The folder is made first so that the whole path exists to be resolved. RootLocation resolves
// without creating anything.
std::string ComputeRootPath() {
    std::string path = NamedRootPath();
    MakeOwnerFolder(path);
    return Canonical(path);
}

// Writes the whole text to a new file of the root, made 0600.
bool WriteNewFile(const std::string& path, const std::string& text) {
    int fd = OpenOwnerFile(path, O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text, so the loop goes on from done. Any other stop
        // leaves done short, which the return below reports.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // close comes first in the test, so the descriptor is released after a short write too.
    return ::close(fd) == 0 && done == text.size();
}

std::string ConfPath(const std::string& root) { return root + "/machine.conf"; }

// A missing file gives no settings. Lines split at the first '=', so "a = b=c" stores "b=c" under
// "a"; a repeated key keeps its last value.
std::map<std::string, std::string> ReadSettings(const std::string& root) {
    std::map<std::string, std::string> out;
    std::ifstream in(ConfPath(root));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        auto trim = [](std::string s) {
            size_t b = s.find_first_not_of(" \t\r");
            size_t e = s.find_last_not_of(" \t\r");
            return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
        };
        out[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return out;
}

// The caller must hold s.lock. The reference points into the cache and lasts until the path is
// reset.
const std::string& PathLocked(RootState& s) {
    if (!s.path) s.path = ComputeRootPath();
    return *s.path;
}

}  // namespace

std::string RootPath() {
    RootState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return PathLocked(s);
}

std::string RootLocation() { return Canonical(NamedRootPath()); }

std::string RootId() {
    std::string path = RootPath();
    // FNV-1a: short, stable, and free of '/' for shm names.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : path) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    // Sixteen zero-padded hex digits and the terminator fill buf exactly.
    snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// An empty value counts as missing. Edits made to the file by others are not seen while the cache
// is loaded.
std::string GetSetting(const std::string& key, const std::string& fallback) {
    RootState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.settings) s.settings = ReadSettings(PathLocked(s));
    auto it = s.settings->find(key);
    return it == s.settings->end() || it->second.empty() ? fallback : it->second;
}

DWORD GetSettingNumber(const std::string& key, DWORD fallback) {
    std::string v = GetSetting(key, "");
    if (v.empty()) return fallback;
    char* end = nullptr;
    // Base 0 takes "0x10" as 16 and "010" as 8; trailing text, as in "5x", gives the fallback.
    unsigned long n = std::strtoul(v.c_str(), &end, 0);
    return end && *end == 0 ? static_cast<DWORD>(n) : fallback;
}

bool SetSetting(const std::string& key, const std::string& value) {
    RootState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    const std::string& root = PathLocked(s);
    // Read from the file, not the cache, so that settings another process has written meanwhile
    // are carried over.
    auto settings = ReadSettings(root);
    settings[key] = value;
    std::string tmp = ConfPath(root) + ".tmp" + std::to_string(getpid());
    std::string text;
    for (auto& [k, v] : settings) text += k + '=' + v + '\n';
    if (!WriteNewFile(tmp, text)) {
        std::remove(tmp.c_str());
        return false;
    }
    // The temporary file lies in the same folder, so rename replaces the old one in a single step
    // and a reader sees either the old text or the new.
    if (std::rename(tmp.c_str(), ConfPath(root).c_str()) != 0) return false;
    s.settings.reset();
    return true;
}

// The environment comes before the "session" setting; text there that is not a number gives
// session 0.
DWORD CurrentSession() {
    if (const char* env = std::getenv("PLATFORM_SESSION"); env && *env) {
        return static_cast<DWORD>(std::strtoul(env, nullptr, 10));
    }
    return GetSettingNumber("session", 1);
}

bool MakeOwnerFolder(const std::string& path) {
    struct stat st {};
    // Something else of that name is no folder: the caller learns why from errno.
    auto isFolder = [&st] {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    };
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (::stat(path.c_str(), &st) == 0) return isFolder();
    // The missing folders from the top down, each made the owner's alone.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        // For "/a/b" this makes "/a", then "/a/b". A part that exists is fine, even if another
        // process just made it; the last stat checks that the result is a folder.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    return ::stat(path.c_str(), &st) == 0 && isFolder();
}

// The mode applies only when the file is created; an existing one keeps its own. The caller closes
// the descriptor, or reads errno when it is negative.
int OpenOwnerFile(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void ResetRootCache() {
    RootState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.path.reset();
    s.settings.reset();
}

}  // namespace plat
