// Airbrack, the Wi-Fi library, run by the demo as a program of its own: the
// library stands on the 8-bit framework. The PC's interfaces, then its Wi-Fi
// adapter put onto the printer's ad hoc network with a 64-bit WEP key (through the
// emulated NDIS device and the wireless configuration service), and the signal it
// then receives. The machine's clock runs faster so the library's waits for the
// service pass quickly.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Airbrack.h"
#include "machine/Adapters.h"
#include "machine/Clock.h"
#include "machine/Wlan.h"

namespace {

const char kWired[] = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
const char kWifi[] = "{3F2504E0-4F89-11D3-9A0C-0305E82C3302}";
const char kPrinterNetwork[] = "Tessaro-7F21";
// The printer's 64-bit key, as the wizard hands it over: ten hexadecimal digits.
const char kPrinterKeyDigits[] = "7A3C91E0B4";

bool SetUpMachine() {
    plat::net::Adapter wired;
    wired.name = kWired;
    wired.description = "Onboard Gigabit Ethernet";
    wired.dhcp = true;
    wired.addresses = {{"192.168.1.20", "255.255.255.0"}};
    wired.gateways = {"192.168.1.1"};
    plat::net::Adapter wifi;
    wifi.name = kWifi;
    wifi.description = "Wireless Mini PCI Adapter";
    wifi.wifi = true;
    wifi.addresses = {{"169.254.12.7", "255.255.0.0"}};
    plat::wlan::AccessPoint home{
        "HomeNet", 6, plat::wlan::kBssInfrastructure, -67, plat::wlan::kCipherNone, ""};
    plat::wlan::AccessPoint printer{
        kPrinterNetwork,       11, plat::wlan::kBssIndependent, -54, plat::wlan::kCipherWep40,
        "\x7a\x3c\x91\xe0\xb4"};
    plat::wlan::Radio radio;  // on the home network
    radio.ssid = "HomeNet";
    radio.ssidLength = 7;
    return plat::net::SetAdapters({wired, wifi}) && plat::wlan::SetAccessPoints({home, printer}) &&
           plat::wlan::SetRadio(kWifi, radio);
}

// The caller's copies, deleted at the end of their scope.
struct Copies {
    CPtrArray array;
    ~Copies() {
        for (int i = 0; i < array.GetSize(); ++i) delete static_cast<CNetworkInterface*>(array[i]);
    }
    CNetworkInterface* At(int i) const { return static_cast<CNetworkInterface*>(array[i]); }
};

std::string Ssid(CNetworkInterface& wifi) {
    BYTE bytes[32] = {};
    if (wifi.GetSsid(bytes) != 0) return "";
    return std::string(reinterpret_cast<char*>(bytes), wifi.GetSsidLength());
}

}  // namespace

int main() {
    plat::SetClockSpeed(1000);
    if (!SetUpMachine()) {
        std::printf("  cannot set up the machine's adapters\n");
        return 1;
    }
    Copies all;
    if (GetNetworkInterfaces(IT_ALL, all.array) != WEX_SUCCESS) {
        std::printf("  the interface list failed\n");
        return 1;
    }
    std::printf("  the PC's interfaces:\n");
    for (int i = 0; i < all.array.GetSize(); ++i) {
        CNetworkInterface* item = all.At(i);
        CIpConfiguration* ip = item->GetIpConfiguration(0);
        std::printf(
            "    %s %s %s %s\n", CNetworkInterface::InterfaceTypeName(item->GetInterfaceType()),
            static_cast<LPCSTR>(item->GetName()), static_cast<LPCSTR>(item->GetDescription()),
            ip ? static_cast<LPCSTR>(ip->m_strIp) : "-");
    }
    Copies wifis;
    if (GetNetworkInterfaces(IT_WIFI, wifis.array) != WEX_SUCCESS || wifis.array.GetSize() != 1) {
        std::printf("  no Wi-Fi interface\n");
        return 1;
    }
    CNetworkInterface& wifi = *wifis.At(0);
    std::printf("  Wi-Fi interface on \"%s\"\n", Ssid(wifi).c_str());
    std::printf("  Wi-Fi configuration supported: %s\n",
                IsWifiConfigurationSupported() ? "yes" : "no");

    // The wizard's road: the printer's network, ad hoc, then its security.
    wifi.SetSsid(reinterpret_cast<const BYTE*>(kPrinterNetwork),
                 static_cast<BYTE>(std::strlen(kPrinterNetwork)));
    wifi.SetNetworkType(NT_ADHOC);
    DWORD saved = wifi.SaveWiFiParametersToDevice();
    _PC_WEP_PARAMETER wep{};
    wep.EncryptionType = ET_WEP;
    wep.AuthMode = 1;
    wep.KeyLength = 0;
    wep.KeyIndex = 0;
    wep.KeyFormat = KF_HEXA;
    std::memcpy(wep.Key, kPrinterKeyDigits, sizeof kPrinterKeyDigits);
    BYTE ssid[33] = {};
    std::memcpy(ssid, kPrinterNetwork, std::strlen(kPrinterNetwork));
    DWORD secured = wifi.SaveWepParametersToDevice(wep, ssid);
    std::printf(
        "  settings written: SSID and ad hoc mode (%lu), open authentication with a "
        "64-bit WEP key (%lu)\n",
        static_cast<unsigned long>(saved), static_cast<unsigned long>(secured));
    std::vector<plat::wlan::PreferredList> lists = plat::wlan::PreferredLists();
    if (!lists.empty())
        std::printf("  preferred network handed to the service: %u bytes, entry of %u bytes\n",
                    static_cast<unsigned>(lists.back().bytes.size()),
                    static_cast<unsigned>(lists.back().entrySize));

    plat::wlan::AccessPoint joined;
    if (!plat::wlan::JoinedAccessPoint(kWifi, &joined)) {
        std::printf("  the adapter joined no network\n");
        return 1;
    }
    std::printf("  the adapter is on \"%s\", channel %lu, %ld dBm\n", joined.ssid.c_str(),
                static_cast<unsigned long>(joined.channel), static_cast<long>(joined.signalDbm));
    _WIFI_STATUS status{};
    DWORD read = wifi.GetWiFiStatus(&status);
    std::printf("  signal level: %u%% (%lu)\n", status.SignalLevel,
                static_cast<unsigned long>(read));
    return read == 0 && saved == 0 && secured == 0 ? 0 : 1;
}
