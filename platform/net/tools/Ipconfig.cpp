// The emulated "ipconfig": placed in the machine's system folder as ipconfig.exe,
// it lists the machine root's adapters and releases or renews the leases of
// those that take DHCP, as the system's own command does.
//
//   ipconfig [/all]          the adapters and their addresses
//   ipconfig /release_all    every DHCP adapter's lease released, then the list
//   ipconfig /renew_all      every DHCP adapter's lease renewed, then the list
#include <strings.h>

#include <cstdio>
#include <string>

#include "machine/Adapters.h"

namespace {

void Line(std::string& out, const std::string& text) { out += text + "\r\n"; }

std::string List(const std::vector<plat::net::Adapter>& adapters) {
    std::string out;
    Line(out, "");
    Line(out, "Windows IP Configuration");
    Line(out, "");
    for (const auto& a : adapters) {
        Line(out, "");
        Line(out,
             std::string(a.wifi ? "Wireless" : "Ethernet") + " adapter " + a.description + ":");
        Line(out, "");
        Line(out, "        Connection-specific DNS Suffix  . : ");
        Line(out,
             std::string("        Dhcp Enabled. . . . . . . . . . . : ") + (a.dhcp ? "Yes" : "No"));
        if (a.addresses.empty()) {
            Line(out, "        IP Address. . . . . . . . . . . . : 0.0.0.0");
            Line(out, "        Subnet Mask . . . . . . . . . . . : 0.0.0.0");
        }
        for (const auto& ip : a.addresses) {
            Line(out, "        IP Address. . . . . . . . . . . . : " +
                          (a.released ? std::string("0.0.0.0") : ip.address));
            Line(out, "        Subnet Mask . . . . . . . . . . . : " +
                          (a.released ? std::string("0.0.0.0") : ip.mask));
        }
        std::string gateway = a.gateways.empty() || a.released ? "" : a.gateways[0];
        Line(out, "        Default Gateway . . . . . . . . . : " + gateway);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "/all";
    bool release = strcasecmp(command.c_str(), "/release_all") == 0;
    bool renew = strcasecmp(command.c_str(), "/renew_all") == 0;
    if (argc > 2 || (!release && !renew && strcasecmp(command.c_str(), "/all") != 0)) {
        std::fputs("usage: ipconfig [/all | /release_all | /renew_all]\r\n", stdout);
        return 1;
    }
    for (const auto& a : plat::net::Adapters()) {
        if (!a.dhcp) continue;
        if (release) plat::net::ReleaseLease(a.name);
        if (renew) plat::net::RenewLease(a.name);
    }
    std::string out = List(plat::net::Adapters());
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
