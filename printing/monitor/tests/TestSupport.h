// Shared by the monitor's tests: the emulated Windows version, and text in the
// build's width.
#pragma once

#include <windows.h>

#include <string>

#include "machine/Root.h"

using tstring = std::basic_string<TCHAR>;

// Runs a test body on one emulated Windows version and puts the default back.
class ScopedVersion {
public:
    explicit ScopedVersion(const char* version) { plat::SetSetting("version", version); }
    ~ScopedVersion() { plat::SetSetting("version", "xpsp2"); }
    ScopedVersion(const ScopedVersion&) = delete;
    ScopedVersion& operator=(const ScopedVersion&) = delete;
};

// The versions the monitor tells apart, and whether each is of the NT platform.
struct VersionCase {
    const char* version;
    bool nt;
};
inline constexpr VersionCase kVersions[] = {
    {"95", false},  {"98", false}, {"me", false},   {"nt4", true},
    {"2000", true}, {"xp", true},  {"xpsp2", true}, {"vista", true},
};
