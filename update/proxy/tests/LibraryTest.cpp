// Devlift as a program links it: its application object starts when the library
// attaches, in the library's own state, and leaves the program's alone.
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>

#include <afxwin.h>

#include <string>

#include "DeviceProxy.h"

namespace {

// The program's own application object.
CWinApp theProgramApp(_T("DevliftLibraryTest"));

#ifdef UNICODE
constexpr char kLibrary[] = "DevliftU.dll";
#else
constexpr char kLibrary[] = "Devlift.dll";
#endif

TEST(DevliftLibrary, StartsTheSocketsWithoutReplacingTheProgramsApplication) {
    CDeviceProxy proxy;  // the exported class, from the library
    EXPECT_EQ(&theProgramApp, AfxGetApp());
    // The library's start-up has started the sockets for the whole process.
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(INVALID_SOCKET, s);
    if (s != INVALID_SOCKET) closesocket(s);
}

TEST(DevliftLibrary, CarriesTheSocketFailureMessage) {
    HMODULE library = GetModuleHandleA(kLibrary);
    ASSERT_NE(nullptr, library);
    WCHAR text[100] = {};
    ASSERT_GT(LoadStringW(library, 101, text, 100), 0);
    EXPECT_EQ(std::u16string(u"Windows sockets initialization failed."), std::u16string(text));
}

}  // namespace
