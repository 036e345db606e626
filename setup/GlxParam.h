// The printer's network parameter record, exchanged with the printer byte for byte
// over USB. Text fields are 8-bit and zero-padded; a full field has no terminator.
// The reserved bytes are never interpreted and go back to the printer as read.
#pragma once

#include <windows.h>

#include <cstddef>

constexpr size_t kGlxSsidSize = 32;
constexpr size_t kGlxNetbiosSize = 16;
constexpr size_t kGlxKey64Size = 5;
constexpr size_t kGlxKey128Size = 13;

// Network type.
constexpr BYTE GLX_NT_INFRASTRUCTURE = 1;
constexpr BYTE GLX_NT_ADHOC = 2;
// WEP key size.
constexpr BYTE GLX_WEP_NONE = 1;
constexpr BYTE GLX_WEP_64 = 2;
constexpr BYTE GLX_WEP_128 = 3;
// Key format of a key entry.
constexpr BYTE GLX_KF_ASCII = 1;
constexpr BYTE GLX_KF_HEX = 2;
// IP mode.
constexpr BYTE GLX_IP_AUTO = 1;
constexpr BYTE GLX_IP_FIXED = 2;

#pragma pack(push, 1)
struct GlxKey64 {
    BYTE key[kGlxKey64Size];
    BYTE format;
};
struct GlxKey128 {
    BYTE key[kGlxKey128Size];
    BYTE format;
};
struct GlxParam {
    BYTE reserved0;
    BYTE networkType;  // GLX_NT_...
    char wifiSSID[kGlxSsidSize];
    BYTE channel;
    BYTE wepKeySize;      // GLX_WEP_...
    BYTE authentication;  // 1 none, 2 open, 3 shared, 4 both
    GlxKey64 key64[4];
    GlxKey128 key128[4];
    BYTE activeKey;  // 1 to 4
    BYTE mode80211;  // 1 g, 2 b, 3 b and g, 0 unknown
    BYTE reserved119[3];
    BYTE ipMode;  // GLX_IP_...
    BYTE ipAddress[4];
    BYTE subnetMask[4];
    BYTE gateway[4];
    char netbiosName1[kGlxNetbiosSize];
    char netbiosName2[kGlxNetbiosSize];
    BYTE reserved167[21];
};
#pragma pack(pop)

static_assert(sizeof(GlxParam) == 188, "the printer's record is 188 bytes");
static_assert(offsetof(GlxParam, key64) == 37 && offsetof(GlxParam, key128) == 61);
static_assert(offsetof(GlxParam, activeKey) == 117 && offsetof(GlxParam, ipMode) == 122);
static_assert(offsetof(GlxParam, netbiosName1) == 135 && offsetof(GlxParam, reserved167) == 167);
