// The running system for one scope, read afresh by the version tests.
#pragma once

#include "OSVersionInfo.h"
#include "machine/Root.h"

class SystemScope {
public:
    explicit SystemScope(const char* version) {
        plat::SetSetting("version", version);
        ResetOSVersionInfo();
    }
    ~SystemScope() {
        plat::SetSetting("version", "");
        ResetOSVersionInfo();
    }
    SystemScope(const SystemScope&) = delete;
    SystemScope& operator=(const SystemScope&) = delete;
};
