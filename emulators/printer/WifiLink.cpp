/*
 * Decides whether a printer's network record fits one of the given access points, and derives
 * names and a loopback address for the printer. JoinStatus compares network type, SSID and, for ad
 * hoc, the channel first, and checks security only for points that pass. No state is kept, so the
 * same record and points give the same status.
 */
#include "WifiLink.h"

#include <algorithm>

namespace emu {
namespace {

constexpr size_t kNetworkType = 1;
constexpr size_t kSsid = 2;
constexpr size_t kSsidSize = 32;
constexpr size_t kChannel = 34;
constexpr size_t kWepKeySize = 35;
constexpr size_t kKey64 = 37;
constexpr size_t kKey64Entry = 6;
constexpr size_t kKey128 = 61;
constexpr size_t kKey128Entry = 14;
constexpr size_t kActiveKey = 117;
constexpr size_t kNetbiosName2 = 151;
constexpr size_t kNetbiosSize = 16;

constexpr uint8_t kInfrastructure = 1;
constexpr uint8_t kAdHoc = 2;
constexpr uint8_t kNoEncryption = 1;
constexpr uint8_t kWep64 = 2;
constexpr uint8_t kWep128 = 3;

std::string Field(const NetworkRecordBytes& record, size_t at, size_t size) {
    auto begin = record.begin() + static_cast<std::ptrdiff_t>(at);
    // Without a zero in the field, the search returns its end and the full width is kept.
    auto end = std::find(begin, begin + static_cast<std::ptrdiff_t>(size), 0);
    return std::string(begin, end);
}

bool IsWep(DWORD cipher) {
    using namespace plat::wlan;
    return cipher == kCipherWep40 || cipher == kCipherWep104 || cipher == kCipherWep;
}

// Whether the record's security is the network's.
bool SecurityMatches(const NetworkRecordBytes& record, const plat::wlan::AccessPoint& point) {
    uint8_t size = record[kWepKeySize];
    if (size == kNoEncryption) return point.cipher == plat::wlan::kCipherNone;
    uint8_t active = record[kActiveKey];
    // Checked before the offset is computed: an active key of 0 or above 4 would point outside the
    // four entries.
    if ((size != kWep64 && size != kWep128) || active < 1 || active > 4) return false;
    if (!IsWep(point.cipher)) return false;
    // Keys are numbered from 1: active key 2 starts at 43 for 64 bits and at 75 for 128 bits.
    size_t at = size == kWep64 ? kKey64 + kKey64Entry * (active - 1u)
                               : kKey128 + kKey128Entry * (active - 1u);
    size_t length = size == kWep64 ? kKey64Entry - 1 : kKey128Entry - 1;
    // Zeros are kept and the entry's last byte is left out, so an unset key compares as 5 or 13
    // zero bytes, not as an empty string.
    std::string key(record.begin() + static_cast<std::ptrdiff_t>(at),
                    record.begin() + static_cast<std::ptrdiff_t>(at + length));
    return key == point.key;
}

}  // namespace

uint8_t JoinStatus(const NetworkRecordBytes& record,
                   const std::vector<plat::wlan::AccessPoint>& points) {
    std::string ssid = RecordSsid(record);
    uint8_t type = record[kNetworkType];
    if (type != kInfrastructure && type != kAdHoc) return kWifiAccessPointError;
    DWORD bss = type == kAdHoc ? plat::wlan::kBssIndependent : plat::wlan::kBssInfrastructure;
    bool found = false;
    for (const plat::wlan::AccessPoint& point : points) {
        if (point.ssid != ssid || point.bssType != bss) continue;
        if (bss == plat::wlan::kBssIndependent && point.channel != record[kChannel]) continue;
        if (SecurityMatches(record, point)) return kWifiIpConfig;
        // The search goes on, because a later point with the same SSID may have matching security.
        found = true;
    }
    return found ? kWifiEncryptionError : kWifiAccessPointError;
}

std::string RecordSsid(const NetworkRecordBytes& record) { return Field(record, kSsid, kSsidSize); }

std::string RecordNetbiosName2(const NetworkRecordBytes& record) {
    std::string name = Field(record, kNetbiosName2, kNetbiosSize);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string WifiAddressFor(const std::string& serial) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : serial) hash = (hash ^ c) * 16777619u;
    // The remainder is 0 to 223. Different serials can share an address; an empty one leaves 37
    // and so ends in 53.
    return "127.0.0." + std::to_string(16 + hash % 224);
}

}  // namespace emu
