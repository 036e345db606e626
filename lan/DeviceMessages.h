// The datagrams of discovery and reachability: fixed byte records, packed, with
// little-endian numbers and text fields without terminators.
#pragma once

#include <afx.h>

#include <cstddef>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the records' 16-bit numbers are laid out in the host's order");

// The UDP ports: devices take requests on one and announce on the other.
constexpr UINT kDevicePort = 1001;
constexpr UINT kAnnouncePort = 999;

#pragma pack(push, 1)

// Broadcast to every local network to find the devices.
struct DiscoverRequest {
    BYTE bVersion;      // 1
    BYTE bType;         // 1: discovery
    char Reserved1[2];  // spaces
    char PcName[16];    // the host name, zero-padded; spaces when it does not fit
    WORD wSearchParam;
    char Reserved2[2];  // spaces
};

// Sent to one device to learn whether it answers.
struct HelloRequest {
    BYTE bVersion;     // 1
    BYTE bType;        // 3: hello
    char Reserved[2];  // spaces
    char PcLink[16];   // padded with spaces, no terminator
};

// A device's answer to both requests, and its announcement.
struct MESSAGE_QZHELLO {
    BYTE Header[4];
    WORD DeviceType;
    char SerialNumber[15];
    BYTE IEEEAddress[6];
    BYTE IP[4];  // a.b.c.d, most significant first
    char Mnemo[20];
    BYTE IsRegistered;
    char NetBIOSName1[16];
    char NetBIOSName2[16];
};

#pragma pack(pop)

static_assert(sizeof(DiscoverRequest) == 24);
static_assert(sizeof(HelloRequest) == 20);
static_assert(sizeof(MESSAGE_QZHELLO) == 84);
static_assert(offsetof(DiscoverRequest, wSearchParam) == 20);
static_assert(offsetof(MESSAGE_QZHELLO, IP) == 27);
static_assert(offsetof(MESSAGE_QZHELLO, IsRegistered) == 51);
static_assert(offsetof(MESSAGE_QZHELLO, NetBIOSName2) == 68);

// hostName: what the system gave for a 16-byte buffer, or null when the name did
// not fit.
DiscoverRequest MakeDiscoverRequest(const char* hostName, WORD wSearchParam);
HelloRequest MakeHelloRequest(LPCSTR lpszPcLink);
