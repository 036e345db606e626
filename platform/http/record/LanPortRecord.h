// Where an emulated LAN device that serves on a port other than 80 (port 80 of
// its loopback address cannot be bound by a normal user, and tests take free
// ports) records that port, so that requests for port 80 of its address reach
// it: "<root>/lan/<address>.port", holding the port in decimal.
#pragma once

#include <string>

namespace plat {

std::string LanPortRecordPath(const std::string& address);
bool WriteLanPortRecord(const std::string& address, int port);
void RemoveLanPortRecord(const std::string& address);
// The recorded port of address, or 0 when none is recorded or the record is not
// a port.
int ReadLanPortRecord(const std::string& address);

}  // namespace plat
