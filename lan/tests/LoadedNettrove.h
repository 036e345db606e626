// Nettrove as a caller loads it, once per test: each test starts with the
// library's fresh state and ends by unloading it.
#pragma once

#include <gtest/gtest.h>

#include "Nettrove.h"

// The exports' types, named outside the table whose members reuse the names.
namespace nettrove_fn {
using GetConnectionType = decltype(&::GetConnectionType);
using PnpIsSupported = decltype(&::PnpIsSupported);
using PnpRegister = decltype(&::PnpRegister);
using PnpUnregister = decltype(&::PnpUnregister);
using PowIsSupported = decltype(&::PowIsSupported);
using PshIsSupported = decltype(&::PshIsSupported);
using PowRegister = decltype(&::PowRegister);
using PowUnregister = decltype(&::PowUnregister);
using HttpConnect = decltype(&::HttpConnect);
using HttpDisconnect = decltype(&::HttpDisconnect);
using HttpGetDevice = decltype(&::HttpGetDevice);
using HttpOpenURL = decltype(&::HttpOpenURL);
using HttpSetOption = decltype(&::HttpSetOption);
using HttpGetOption = decltype(&::HttpGetOption);
using HttpResetLink = decltype(&::HttpResetLink);
}  // namespace nettrove_fn

// The exports, found by name.
struct NettroveExports {
    // Each pointer takes its type from the declaration in Nettrove.h, so a changed signature there
    // shows up in the tests at compile time. All are null until SetUp fills them. A new export
    // needs an alias above, a member here and a Find call in SetUp.
    nettrove_fn::GetConnectionType GetConnectionType = nullptr;
    nettrove_fn::PnpIsSupported PnpIsSupported = nullptr;
    nettrove_fn::PnpRegister PnpRegister = nullptr;
    nettrove_fn::PnpUnregister PnpUnregister = nullptr;
    nettrove_fn::PowIsSupported PowIsSupported = nullptr;
    nettrove_fn::PshIsSupported PshIsSupported = nullptr;
    nettrove_fn::PowRegister PowRegister = nullptr;
    nettrove_fn::PowUnregister PowUnregister = nullptr;
    nettrove_fn::HttpConnect HttpConnect = nullptr;
    nettrove_fn::HttpDisconnect HttpDisconnect = nullptr;
    nettrove_fn::HttpGetDevice HttpGetDevice = nullptr;
    nettrove_fn::HttpOpenURL HttpOpenURL = nullptr;
    nettrove_fn::HttpSetOption HttpSetOption = nullptr;
    nettrove_fn::HttpGetOption HttpGetOption = nullptr;
    nettrove_fn::HttpResetLink HttpResetLink = nullptr;
};

class LoadedNettrove : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryA("Nettrove.dll");
        // Ends SetUp at once if loading failed, so no lookup runs on a null module. GoogleTest
        // then skips the test body.
        ASSERT_NE(nullptr, module);
        // The assertion inside Find returns from Find only, so the remaining lookups still run and
        // one run reports every missing export by name. The fatal failure still keeps the test
        // body from calling a null pointer.
        Find(api.GetConnectionType, "GetConnectionType");
        Find(api.PnpIsSupported, "PnpIsSupported");
        Find(api.PnpRegister, "PnpRegister");
        Find(api.PnpUnregister, "PnpUnregister");
        Find(api.PowIsSupported, "PowIsSupported");
        Find(api.PshIsSupported, "PshIsSupported");
        Find(api.PowRegister, "PowRegister");
        Find(api.PowUnregister, "PowUnregister");
        Find(api.HttpConnect, "HttpConnect");
        Find(api.HttpDisconnect, "HttpDisconnect");
        Find(api.HttpGetDevice, "HttpGetDevice");
        Find(api.HttpOpenURL, "HttpOpenURL");
        Find(api.HttpSetOption, "HttpSetOption");
        Find(api.HttpGetOption, "HttpGetOption");
        Find(api.HttpResetLink, "HttpResetLink");
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed, so there may be no module to free.
        if (module) {
            EXPECT_TRUE(FreeLibrary(module));
        }
    }

    // F is deduced from the table's member, so the cast always fits the pointer being filled. The
    // function must return void because ASSERT_NE leaves it with a plain return.
    template <class F>
    void Find(F& function, const char* name) {
        // The detour through void* avoids the warning some compilers give for a direct cast
        // between unrelated function pointer types.
        function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
        ASSERT_NE(nullptr, function) << name;
    }

    HMODULE module = nullptr;
    NettroveExports api;
};
