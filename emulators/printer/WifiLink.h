// The emulated printer's Wi-Fi module: how its network record meets the machine's
// emulated access points (machine/Wlan.h). The printer joins the first network
// whose SSID and network type are those of its record (an ad hoc cell also on the
// record's channel; an access point chooses its own) and whose security is the
// record's: open without encryption, or WEP with the same key bytes as the
// record's active key of the record's key size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VendorRequests.h"
#include "machine/Wlan.h"

namespace emu {

// The Wi-Fi status values of status byte 33 that the module reports.
constexpr uint8_t kWifiNotConnected = 0;
constexpr uint8_t kWifiNetworkConfig = 1;
constexpr uint8_t kWifiIpConfig = 2;
constexpr uint8_t kWifiReady = 3;
constexpr uint8_t kWifiSystemError = 129;
constexpr uint8_t kWifiAccessPointError = 130;
constexpr uint8_t kWifiEncryptionError = 132;

// How long each configuration takes, on the layer's clock: long enough that a PC
// that starts polling 5 seconds after writing the record, once a second, sees both.
constexpr uint32_t kWifiNetworkConfigMs = 8000;
constexpr uint32_t kWifiIpConfigMs = 4000;

// The raw printing port the printer answers on once it has joined.
constexpr uint16_t kWifiPrintPort = 9100;

// What the network configuration ends with: kWifiIpConfig when a network takes
// the printer, kWifiAccessPointError when no network of the record's SSID, type
// (and, ad hoc, channel) is in range (an unknown network type finds none), kWifiEncryptionError
// when one is but its security differs (an active key outside 1 to 4, or an unknown key size,
// matches no network's).
uint8_t JoinStatus(const NetworkRecordBytes& record,
                   const std::vector<plat::wlan::AccessPoint>& points);

// The record's SSID (up to 32 bytes, to the first zero) and NetBIOS name 2 (up to
// 16 bytes, to the first zero, trailing blanks dropped).
std::string RecordSsid(const NetworkRecordBytes& record);
std::string RecordNetbiosName2(const NetworkRecordBytes& record);

// The loopback address a printer takes on the network when none is configured:
// 127.0.0.16 to 127.0.0.239, chosen from its serial.
std::string WifiAddressFor(const std::string& serial);

}  // namespace emu
