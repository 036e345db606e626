// Time tests run in a zone of their choosing and give the machine its own back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "machine/Root.h"

// Central European time with its daylight-saving rule (last Sunday of March
// 02:00 to last Sunday of October 03:00).
inline constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// A zone without daylight saving, nine hours east of UTC.
inline constexpr const char* kNineEast = "JST-9";

class ZoneScope {
public:
    explicit ZoneScope(const char* zone) : saved_(plat::GetSetting("timezone", "")) {
        EXPECT_TRUE(plat::SetSetting("timezone", zone));
    }
    ~ZoneScope() { plat::SetSetting("timezone", saved_); }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    std::string saved_;
};

// Readable failure output in both widths.
inline std::string Show(const CString& s) { return std::string(CStringA(s).GetString()); }
