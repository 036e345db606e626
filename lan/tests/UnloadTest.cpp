// Nettrove loaded and freed several times in one process, as a caller that loads
// the library for each job does: every time with its window, its finder thread,
// its mail server, a push and its connections started and left running. Freeing
// it ends and joins what it runs, destroys its window and frees what it made, and
// the libraries it brought in (Basewerk, Mimlet, Postrill, the HTTP and mail
// server libraries) with it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "LoopbackAddress.h"
#include "Nettrove.h"
#include "UnloadRounds.h"
#include "machine/Adapters.h"
#include "machine/Paths.h"
#include "machine/Windows.h"

namespace {

constexpr int kRounds = 3;

const char kMailFile[] = "C:\\outbox\\unload.eml";
// The product of a machine without a product identity file.
const char kProductKey[] = "SOFTWARE\\Com";

BOOL NoDevice(CString*, LPVOID, TROVIX_DEV_HANDLE) { return TRUE; }

void OnResume(LPVOID, TROVIX_STATUS) {}

using plat::testing::Export;

using Event = std::unique_ptr<void, decltype(&CloseHandle)>;

Event NewEvent() { return Event(CreateEventA(nullptr, TRUE, FALSE, nullptr), &CloseHandle); }

// Every kind of connection the library has, left open for the unload.
void StartEverything(HMODULE module, HANDLE mailEvent, HANDLE pushEvent) {
    // The library keeps the mails it receives in its own folder.
    char path[MAX_PATH] = {};
    ASSERT_NE(0u, GetModuleFileNameA(module, path, MAX_PATH));
    std::string folder = path;
    folder.erase(folder.rfind('\\'));
    std::filesystem::create_directories(
        plat::WindowsToHostPath(std::u16string(folder.begin(), folder.end())));
    // The hidden power-event window is made on this thread as the library loads.
    EXPECT_LT(0u, plat::WindowCount());
    TROVIX_POW_HANDLE power = nullptr;
    EXPECT_EQ(0u, Export<decltype(&::PowRegister)>(module, "PowRegister")(
                      nullptr, nullptr, nullptr, &OnResume, nullptr, &power));
    TROVIX_SEARCH_HANDLE search = nullptr;
    EXPECT_EQ(0u, Export<decltype(&::DevStartAsyncSearch)>(module, "DevStartAsyncSearch")(
                      0, &NoDevice, nullptr, &search));
    TROVIX_HTTP_HANDLE http = nullptr;
    EXPECT_EQ(0u, Export<decltype(&::HttpConnect)>(module, "HttpConnect")(
                      CString(OwnLoopbackAddress(0).c_str()), &http));
    TROVIX_NTF_HANDLE mail = nullptr;
    EXPECT_EQ(0u, Export<decltype(&::NtfRegister)>(module, "NtfRegister")(
                      CString(OwnLoopbackAddress(1).c_str()), mailEvent, &mail));
    CString name, port;
    EXPECT_EQ(0u, Export<decltype(&::NtfEnumInfo)>(module, "NtfEnumInfo")(mail, 1, name, port));
    EXPECT_NE(CString("26"), port) << "the mail server takes a free port";
    // Nothing answers at this address: the push thread ends on its own, before
    // the unload or not.
    TROVIX_PSH_HANDLE push = nullptr;
    EXPECT_EQ(0u, Export<decltype(&::PshStartSend)>(module, "PshStartSend")(
                      OwnLoopbackAddress(2).c_str(), kMailFile, pushEvent, &push));
    // The first exchange makes the socket the library keeps until it is unloaded.
    TROVIX_DEV_HANDLE device = nullptr;
    EXPECT_NE(0u, Export<decltype(&::DevIsReachable)>(module, "DevIsReachable")(
                      OwnLoopbackAddress(3).c_str(), "", 50, &device));
}

class NettroveUnload : public ::testing::Test {
protected:
    void SetUp() override {
        // The finder thread asks the emulated LAN, never the host's.
        plat::net::Adapter wired;
        wired.name = "{5A5A0000-0000-4000-8000-0000000000E1}";
        wired.description = "Emulated wired adapter";
        wired.addresses = {{"192.168.214.10", "255.255.255.0"}};
        ASSERT_TRUE(plat::net::SetAdapters({wired}));
        // The mail server takes a free port: the product's key names port 0.
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0,
                                                 KEY_WRITE, nullptr, &key, nullptr));
        const DWORD any = 0;
        RegSetValueExA(key, "SMTPPort", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&any),
                       sizeof any);
        RegCloseKey(key);
    }
    void TearDown() override {
        plat::net::SetAdapters({});
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, "SMTPPort");
            RegCloseKey(key);
        }
    }

    // A mail for each push; the push deletes its file when it is closed.
    static void WriteMail() {
        const std::string path = plat::WindowsToHostPath(u"C:\\outbox\\unload.eml");
        CreateDirectoryA("C:\\outbox", nullptr);
        std::ofstream(path, std::ios::binary)
            << "From: <box@pc.lan> ENVID=e1\r\nTo: <dev@lan>\r\nMIME-Version: 1.0\r\n\r\nend";
    }
};

TEST_F(NettroveUnload, EachFreeEndsItsThreadsDestroysItsWindowAndFreesWhatItMade) {
    const Event mailEvent = NewEvent(), pushEvent = NewEvent();
    plat::testing::ExpectEachFreeCleansUp("Nettrove.dll", kRounds, [&](HMODULE module) {
        WriteMail();
        StartEverything(module, mailEvent.get(), pushEvent.get());
    });
}

}  // namespace
