/*
 * Fills the two request records sent to devices. The records have no initializers, so each
 * function must set every byte, or leftover stack contents would go out on the network.
 */
#include "DeviceMessages.h"

#include <cstring>

DiscoverRequest MakeDiscoverRequest(const char* hostName, WORD wSearchParam) {
    DiscoverRequest r;
    r.bVersion = 1;
    r.bType = 1;
    std::memset(r.Reserved1, ' ', sizeof r.Reserved1);
    if (hostName) {
        std::memset(r.PcName, 0, sizeof r.PcName);
        // At most 15 bytes are copied, so the last one stays zero: "OFFICE-PC" gives 9 characters
        // and 7 zeros.
        std::memcpy(r.PcName, hostName, strnlen(hostName, sizeof r.PcName - 1));
    } else {
        std::memset(r.PcName, ' ', sizeof r.PcName);
    }
    r.wSearchParam = wSearchParam;
    std::memset(r.Reserved2, ' ', sizeof r.Reserved2);
    return r;
}

HelloRequest MakeHelloRequest(LPCSTR lpszPcLink) {
    HelloRequest r;
    r.bVersion = 1;
    r.bType = 3;
    std::memset(r.Reserved, ' ', sizeof r.Reserved);
    std::memset(r.PcLink, ' ', sizeof r.PcLink);
    // Unlike the host name, this text may fill all 16 bytes; a shorter one keeps its trailing
    // spaces, and null leaves only spaces.
    if (lpszPcLink) std::memcpy(r.PcLink, lpszPcLink, strnlen(lpszPcLink, sizeof r.PcLink));
    return r;
}
