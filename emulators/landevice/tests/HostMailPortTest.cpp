// The port the emulated device mails its reports to, as its host records it.
#include <windows.h>

#include <gtest/gtest.h>

#include "DeviceMail.h"

namespace {

void SetMailPort(const char* key, DWORD type, DWORD value) {
    HKEY handle = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &handle, nullptr));
    RegSetValueExA(handle, "SMTPPort", 0, type, reinterpret_cast<const BYTE*>(&value),
                   sizeof value);
    RegCloseKey(handle);
}

}  // namespace

// For the device's process test, whose socket headers keep out the registry's.
void SetHostMailPort(const char* key, unsigned port) { SetMailPort(key, REG_DWORD, port); }
void DeleteHostMailKey(const char* key) { RegDeleteTreeA(HKEY_LOCAL_MACHINE, key); }

TEST(LanDeviceMailPort, TheHostsPortComesFromItsRegistryOrTheFallback) {
    const char key[] = "SOFTWARE\\Device Host";
    EXPECT_EQ(26, emu::HostMailPort(key, 26)) << "no key";
    struct Case {
        DWORD type;
        DWORD value;
        int port;
    };
    const Case cases[] = {{REG_DWORD, 2526, 2526}, {REG_DWORD, 70000, 26}, {REG_BINARY, 2527, 26}};
    for (const Case& c : cases) {
        SetMailPort(key, c.type, c.value);
        EXPECT_EQ(c.port, emu::HostMailPort(key, 26)) << c.value;
    }
}
