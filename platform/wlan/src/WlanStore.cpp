// The Wi-Fi side of the machine root: three text files under "<root>/wlan", read
// and rewritten whole under one exclusive lock, so the processes of one machine
// (a program, the service library it loads, machine-root) change them one at a
// time. Byte texts (SSIDs, keys, lists) are kept as hexadecimal digits.
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "WlanStore.h"
#include "machine/Root.h"

namespace plat::wlan {
namespace {

// Keeps access points, radios and preferred lists as text, one record to a line with fields split
// at spaces. The public functions that touch the files take a StoreLock and then read the whole
// file; a change writes it back whole. ReadLines and WriteLines take no lock themselves, so their
// callers must hold it. A single radio is altered through ChangeRadio, to which SetRadio and the
// Script functions hand a small change. JoinedAccessPoint stores nothing and works its answer out
// from the radio and the access points. Client handles live apart from all this, in process
// memory.
constexpr size_t kMaxSsid = 32;
constexpr size_t kMaxKey = 32;
// ReadRadios stops at this many records, and ChangeRadio refuses to add another adapter beyond it.
constexpr size_t kMaxRadios = 64;
constexpr size_t kMaxFailures = 16;
constexpr size_t kMaxLists = 64;
constexpr size_t kMaxListBytes = 4096;

std::string Folder() { return RootPath() + "/wlan"; }

// Empty text becomes "-" because the readers split lines at spaces, where an empty field would
// vanish and shift the ones after it. "Lobby" is kept as 4c6f626279.
std::string Hex(const std::string& bytes) {
    if (bytes.empty()) return "-";
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

int Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Stops at `most` bytes, at a pair that is not hexadecimal or before a lone last digit, and
// returns what it has by then: "4c6fzz62" gives "Lo".
std::string Unhex(const std::string& text, size_t most) {
    std::string out;
    if (text == "-") return out;
    for (size_t i = 0; i + 1 < text.size() && out.size() < most; i += 2) {
        int high = Digit(text[i]), low = Digit(text[i + 1]);
        if (high < 0 || low < 0) break;
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

// A file that does not exist reads as no lines, so a new root is simply an empty store.
std::vector<std::string> ReadLines(const std::string& name) {
    std::vector<std::string> lines;
    std::ifstream in(Folder() + "/" + name);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The rename puts the new file in place in one step, so the name stands for either the old lines
// or the new ones. The temporary name is fixed, which works only because the lock keeps writers
// apart.
bool WriteLines(const std::string& name, const std::vector<std::string>& lines) {
    std::string path = Folder() + "/" + name;
    std::string temporary = path + ".new";
    {
        // The enclosing block closes the stream before the rename; otherwise the last lines could
        // still be in its buffer.
        std::ofstream out(temporary, std::ios::trunc);
        for (const std::string& line : lines) out << line << "\n";
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// The field order must stay the same as in ParseRadio, which reads by position. Failures are
// decimal pairs joined by commas: error 50 for OID_802_11_SSID is written 218169602:50.
std::string RadioLine(const std::string& adapter, const Radio& r) {
    std::ostringstream line;
    line << adapter << ' ' << r.ssidLength << ' ' << Hex(r.ssid) << ' ' << r.infrastructure << ' '
         << r.wepStatus << ' ' << r.authMode << ' ' << r.keyIndex << ' ' << Hex(r.key) << ' '
         << r.busyOpens << ' ' << r.opens << ' ';
    if (r.failures.empty()) line << '-';
    for (size_t i = 0; i < r.failures.size(); ++i)
        line << (i ? "," : "") << r.failures[i].first << ':' << r.failures[i].second;
    return line.str();
}

// False when a field is missing or is not a number where one is due. ReadRadios skips such a line,
// so the next write of the file drops it.
bool ParseRadio(const std::string& text, std::string* adapter, Radio* r) {
    std::istringstream line(text);
    std::string ssid, key, failures;
    if (!(line >> *adapter >> r->ssidLength >> ssid >> r->infrastructure >> r->wepStatus >>
          r->authMode >> r->keyIndex >> key >> r->busyOpens >> r->opens >> failures))
        return false;
    r->ssid = Unhex(ssid, kMaxSsid);
    r->key = Unhex(key, kMaxKey);
    r->failures.clear();
    std::istringstream list(failures == "-" ? std::string() : failures);
    for (std::string item; std::getline(list, item, ',') && r->failures.size() < kMaxFailures;) {
        unsigned long oid = 0, error = 0;
        if (std::sscanf(item.c_str(), "%lu:%lu", &oid, &error) == 2)
            r->failures.emplace_back(static_cast<DWORD>(oid), static_cast<DWORD>(error));
    }
    return true;
}

std::vector<std::pair<std::string, Radio>> ReadRadios() {
    std::vector<std::pair<std::string, Radio>> radios;
    for (const std::string& line : ReadLines("radios.txt")) {
        if (radios.size() == kMaxRadios) break;
        std::pair<std::string, Radio> entry;
        if (ParseRadio(line, &entry.first, &entry.second)) radios.push_back(entry);
    }
    return radios;
}

bool WriteRadios(const std::vector<std::pair<std::string, Radio>>& radios) {
    std::vector<std::string> lines;
    for (const auto& [adapter, radio] : radios) lines.push_back(RadioLine(adapter, radio));
    return WriteLines("radios.txt", lines);
}

// Ignores case, so a record is found under either spelling and keeps the one it was first stored
// with. The sizes are compared first because std::equal reads as many characters of `b` as `a`
// has.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsWep(DWORD cipher) {
    return cipher == kCipherWep40 || cipher == kCipherWep104 || cipher == kCipherWep;
}

}  // namespace

// Waits until the present holder lets go. Each StoreLock opens the file anew and flock treats
// every such open as a separate holder, so this also keeps threads of one process apart. A second
// StoreLock made while the same thread holds one would wait forever, so nothing that runs under
// the lock may call a function that takes it.
StoreLock::StoreLock() {
    MakeOwnerFolder(Folder());
    // The lock has its own file because the data files are replaced by rename, and a lock on a
    // replaced file would not stop anyone who opens the new one.
    fd_ = OpenOwnerFile(Folder() + "/wlan.lock", O_RDWR);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

bool ChangeRadio(const std::string& adapter, const std::function<void(Radio&)>& change) {
    StoreLock lock;
    if (!lock.Held()) return false;
    auto radios = ReadRadios();
    auto found = std::find_if(radios.begin(), radios.end(),
                              [&](const auto& entry) { return SameName(entry.first, adapter); });
    if (found == radios.end()) {
        if (radios.size() == kMaxRadios) return false;
        radios.emplace_back(adapter, Radio{});
        // Adding a record may move the vector's storage, so the iterator is taken again.
        found = radios.end() - 1;
    }
    // Runs with the lock held, so the change must not call RadioOf or another function that locks
    // the store.
    change(found->second);
    return WriteRadios(radios);
}

bool RecordPreferredList(const PreferredList& list) {
    StoreLock lock;
    if (!lock.Held()) return false;
    std::vector<std::string> lines = ReadLines("preferred.txt");
    // Leaves the newest 63 lines, so that the file holds at most 64 once the new one is added.
    if (lines.size() >= kMaxLists) lines.erase(lines.begin(), lines.end() - (kMaxLists - 1));
    std::string bytes(list.bytes.begin(),
                      list.bytes.begin() + std::min(list.bytes.size(), kMaxListBytes));
    std::ostringstream line;
    line << list.guid << ' ' << list.inFlags << ' ' << list.entrySize << ' ' << Hex(bytes);
    lines.push_back(line.str());
    return WriteLines("preferred.txt", lines);
}

// ---- the control surface --------------------------------------------------------

std::vector<AccessPoint> AccessPoints() {
    StoreLock lock;
    std::vector<AccessPoint> points;
    for (const std::string& text : ReadLines("aps.txt")) {
        if (points.size() == kMaxAccessPoints) break;
        std::istringstream line(text);
        AccessPoint p;
        std::string ssid, key;
        if (!(line >> ssid >> p.channel >> p.bssType >> p.signalDbm >> p.cipher >> key)) continue;
        p.ssid = Unhex(ssid, kMaxSsid);
        p.key = Unhex(key, kMaxKey);
        points.push_back(p);
    }
    return points;
}

// Replaces the whole set. Points beyond kMaxAccessPoints and bytes beyond the SSID and key limits
// are cut off without a failure.
bool SetAccessPoints(const std::vector<AccessPoint>& points) {
    StoreLock lock;
    if (!lock.Held()) return false;
    std::vector<std::string> lines;
    for (const AccessPoint& p : points) {
        if (lines.size() == kMaxAccessPoints) break;
        std::ostringstream line;
        line << Hex(p.ssid.substr(0, kMaxSsid)) << ' ' << p.channel << ' ' << p.bssType << ' '
             << p.signalDbm << ' ' << p.cipher << ' ' << Hex(p.key.substr(0, kMaxKey));
        lines.push_back(line.str());
    }
    return WriteLines("aps.txt", lines);
}

Radio RadioOf(const std::string& adapter) {
    StoreLock lock;
    for (const auto& [name, radio] : ReadRadios())
        if (SameName(name, adapter)) return radio;
    return Radio{};
}

bool SetRadio(const std::string& adapter, const Radio& radio) {
    // The name is written as it is into a line split at blanks, so a blank or a line break in it
    // would spoil the record.
    if (adapter.empty() || adapter.find_first_of(" \t\n") != std::string::npos) return false;
    // Replaces the whole record, including the open count and the scripted failures, unlike the
    // two functions below.
    return ChangeRadio(adapter, [&](Radio& r) { r = radio; });
}

bool ScriptBusyOpens(const std::string& adapter, DWORD count) {
    if (adapter.empty() || adapter.find_first_of(" \t\n") != std::string::npos) return false;
    return ChangeRadio(adapter, [&](Radio& r) { r.busyOpens = count; });
}

bool ScriptOidFailure(const std::string& adapter, DWORD oid, DWORD error) {
    if (adapter.empty() || adapter.find_first_of(" \t\n") != std::string::npos) return false;
    return ChangeRadio(adapter, [&](Radio& r) {
        // The earlier entry is erased first, so an object has one error at most and an error of 0
        // just lifts the failure.
        auto& f = r.failures;
        f.erase(std::remove_if(f.begin(), f.end(), [&](const auto& e) { return e.first == oid; }),
                f.end());
        if (error != 0 && f.size() < kMaxFailures) f.emplace_back(oid, error);
    });
}

// The first access point in stored order that fits is the answer. The radio and the points are
// read under two locks, one after the other, because holding one across both calls would block.
bool JoinedAccessPoint(const std::string& adapter, AccessPoint* point) {
    Radio radio = RadioOf(adapter);
    if (radio.ssidLength == 0 || radio.ssidLength > kMaxSsid) return false;
    // The length decides, not the stored text: "Printer-7F" with length 7 looks for "Printer".
    std::string ssid = radio.ssid.substr(0, radio.ssidLength);
    DWORD bss = radio.infrastructure == 0 ? kBssIndependent : kBssInfrastructure;
    for (const AccessPoint& p : AccessPoints()) {
        if (p.ssid != ssid || p.bssType != bss) continue;
        // Only status 0, Ndis802_11WEPEnabled, counts as WEP being on. An open point wants it off;
        // a WEP point wants it on and the same key bytes; a point with another cipher is never
        // joined.
        bool secured = radio.wepStatus == 0;
        bool match =
            p.cipher == kCipherNone ? !secured : IsWep(p.cipher) && secured && radio.key == p.key;
        if (!match) continue;
        if (point) *point = p;
        return true;
    }
    return false;
}

// Gives the lists oldest first, in the order RecordPreferredList appended them.
std::vector<PreferredList> PreferredLists() {
    StoreLock lock;
    std::vector<PreferredList> lists;
    for (const std::string& text : ReadLines("preferred.txt")) {
        std::istringstream line(text);
        PreferredList list;
        std::string bytes;
        if (!(line >> list.guid >> list.inFlags >> list.entrySize >> bytes)) continue;
        std::string raw = Unhex(bytes, kMaxListBytes);
        list.bytes.assign(raw.begin(), raw.end());
        lists.push_back(list);
    }
    return lists;
}

namespace {

// These handles are plain numbers known to this process only, and the mutex guards both the set
// and the counter.
struct Clients {
    std::mutex mutex;
    std::set<uintptr_t> open;
    uintptr_t next = 0x5100;
};

Clients& TheClients() {
    static Clients clients;
    return clients;
}

}  // namespace

HANDLE OpenWlanClient() {
    Clients& c = TheClients();
    std::lock_guard<std::mutex> guard(c.mutex);
    // The counter only goes up, so the number of a closed handle is not given out again and a
    // stale handle stays unknown.
    c.next += 4;
    c.open.insert(c.next);
    return reinterpret_cast<HANDLE>(c.next);
}

bool IsWlanClient(HANDLE handle) {
    Clients& c = TheClients();
    std::lock_guard<std::mutex> guard(c.mutex);
    return c.open.count(reinterpret_cast<uintptr_t>(handle)) != 0;
}

bool CloseWlanClient(HANDLE handle) {
    Clients& c = TheClients();
    std::lock_guard<std::mutex> guard(c.mutex);
    return c.open.erase(reinterpret_cast<uintptr_t>(handle)) != 0;
}

std::string WzcVersion() { return GetSetting(kWzcVersionSetting, kWzcOlderVersion); }

// The lock file stays: a process waiting on a removed one would not exclude another that had
// created it anew. Settings, such as the service library's version, are not touched.
void ClearWlan() {
    StoreLock lock;
    for (const char* name : {"aps.txt", "radios.txt", "preferred.txt"})
        std::remove((Folder() + "/" + name).c_str());
}

}  // namespace plat::wlan
