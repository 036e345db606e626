// CRegistry against the machine root's registry, in the build's text width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Registry.h"
#include "machine/Root.h"

namespace {

const LPCTSTR kKey = _T("Software\\Basewerk Tests\\Registry");

// A connection of the current user with the test's key open for writing.
struct OpenKey {
    OpenKey() {
        EXPECT_EQ(reg.Connect(HKEY_CURRENT_USER, nullptr), 1);
        EXPECT_EQ(reg.Create(kKey), 1);
    }
    CRegistry reg;
};

}  // namespace

TEST(Registry, ConnectNamesTheRegistryAndTheComputer) {
    plat::SetSetting("computername", "LAB-PC");
    struct Row {
        HKEY root;
        LPCTSTR machine;
        int result;
        DWORD error;
        LPCTSTR registry;
        LPCTSTR computer;
    };
    const Row rows[] = {
        {HKEY_LOCAL_MACHINE, nullptr, 1, 0, _T("HKEY_LOCAL_MACHINE"), _T("LAB-PC")},
        {HKEY_USERS, _T("lab-pc"), 1, 0, _T("HKEY_USERS"), _T("lab-pc")},
        {HKEY_CURRENT_USER, nullptr, 1, 0, _T("HKEY_CURRENT_USER"), _T("LAB-PC")},
        {HKEY_CLASSES_ROOT, nullptr, 1, 0, _T("HKEY_CLASSES_ROOT"), _T("LAB-PC")},
        // The current user and the classes cannot be reached on another computer.
        {HKEY_CURRENT_USER, _T("LAB-PC"), 0, ERROR_INVALID_HANDLE, _T(""), _T("")},
        {HKEY_CLASSES_ROOT, _T("OTHER"), 0, ERROR_INVALID_HANDLE, _T(""), _T("")},
        {HKEY_LOCAL_MACHINE, _T("OTHER"), 0, ERROR_BAD_NETPATH, _T(""), _T("")},
    };
    for (const Row& row : rows) {
        CRegistry reg;
        EXPECT_EQ(reg.Connect(row.root, row.machine), row.result);
        EXPECT_EQ(reg.GetErrorCode(), row.error);
        CString registry, computer;
        reg.GetRegistryName(registry);
        reg.GetComputerNameW(computer);
        EXPECT_EQ(registry, row.registry);
        EXPECT_EQ(computer, row.computer);
        EXPECT_EQ(reg.Close(), 1);
    }
}

TEST(Registry, OpenReadAndClose) {
    {
        OpenKey key;
        EXPECT_EQ(key.reg.SetValue(_T("Text"), CString(_T("Photo printer"))), 1);
        EXPECT_EQ(key.reg.SetDoubleWordValue(_T("Number"), 0x01020304), 1);
        // Create replaces the opened key.
        CRegistry::CreationDisposition disposition = CRegistry::dispositionOpenedExistingKey;
        ASSERT_EQ(key.reg.Create(_T("Software\\Basewerk Tests\\Registry\\Sub"), _T("Class"),
                                 CRegistry::optionsNonVolatile, CRegistry::permissionAllAccess,
                                 nullptr, &disposition),
                  1);
        EXPECT_EQ(disposition, CRegistry::dispositionCreatedNewKey);
        CString name;
        key.reg.GetKeyName(name);
        EXPECT_EQ(name, _T("Software\\Basewerk Tests\\Registry\\Sub"));
    }

    CRegistry reg;
    // Nothing connected: the key cannot be opened, and closing is harmless.
    EXPECT_EQ(reg.Open(kKey, CRegistry::permissionRead), 0);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(reg.Close(), 1);

    ASSERT_EQ(reg.Connect(HKEY_CURRENT_USER), 1);
    EXPECT_EQ(reg.Open(_T("Software\\Basewerk Tests\\Missing"), CRegistry::permissionRead), 0);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(reg.Open(kKey, CRegistry::permissionRead), 1);
    CString name;
    reg.GetKeyName(name);
    EXPECT_EQ(name, kKey);
    // Open asks for the key's information.
    EXPECT_EQ(reg.GetNumberOfSubkeys(), 1u);

    CString text;
    DWORD number = 0;
    EXPECT_EQ(reg.GetStringValue(_T("Text"), text), 1);
    EXPECT_EQ(text, _T("Photo printer"));
    EXPECT_EQ(reg.GetValue(_T("Number"), number), 1);
    EXPECT_EQ(number, 0x01020304u);
    text = _T("old");
    EXPECT_EQ(reg.GetValue(_T("Missing"), text), 0);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(text.IsEmpty());
    // A key opened for reading refuses writes.
    EXPECT_EQ(reg.SetValue(_T("Number"), DWORD{7}), 0);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    CString sub, cls;
    EXPECT_EQ(reg.EnumerateKeys(0, sub, cls), 1);
    EXPECT_EQ(sub, _T("Sub"));
    EXPECT_EQ(cls, _T("Class"));
    EXPECT_EQ(reg.EnumerateKeys(1, sub, cls), 0);
    EXPECT_EQ(reg.GetErrorCode(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));

    CRegistry::KeyValueTypes type = CRegistry::typeBinary;
    BYTE data[4] = {};
    DWORD size = sizeof data;
    EXPECT_EQ(reg.QueryValue(_T("Number"), type, data, size), 1);
    EXPECT_EQ(type, CRegistry::typeDoubleWord);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(data[0], 4);

    // Close forgets everything.
    EXPECT_EQ(reg.Close(), 1);
    reg.GetKeyName(name);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(reg.GetNumberOfSubkeys(), 0u);
    EXPECT_EQ(reg.GetStringValue(_T("Text"), text), 0);
}

TEST(Registry, NullNamesAreRefused) {
    OpenKey key;
    CString text = _T("x");
    DWORD number = 0;
    CRegistry::KeyValueTypes type = CRegistry::typeString;
    BYTE byte = 0;
    DWORD size = 1;
    const int results[] = {
        key.reg.GetStringValue(nullptr, text),
        key.reg.GetDoubleWordValue(nullptr, number),
        key.reg.QueryValue(nullptr, type, &byte, size),
        key.reg.SetStringValue(nullptr, text),
        key.reg.SetDoubleWordValue(nullptr, 1),
        key.reg.SetValue(_T("v"), CRegistry::typeBinary, nullptr, 0),
        key.reg.Create(nullptr),
    };
    for (int result : results) EXPECT_EQ(result, 0);
    EXPECT_EQ(key.reg.GetErrorCode(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(text.IsEmpty());
}

TEST(Registry, StringValuesAreBoundedBy2048Bytes) {
    OpenKey key;
    // The longest text that fits with its terminator, and one character more.
    const int longest = 2048 / static_cast<int>(sizeof(TCHAR)) - 1;
    CString fits(_T('a'), longest);
    CString tooLong(_T('b'), longest + 1);
    ASSERT_EQ(key.reg.SetStringValue(_T("Fits"), fits), 1);
    ASSERT_EQ(key.reg.SetStringValue(_T("TooLong"), tooLong), 1);
    CString text;
    EXPECT_EQ(key.reg.GetStringValue(_T("Fits"), text), 1);
    EXPECT_EQ(text, fits);
    text = _T("old");
    EXPECT_EQ(key.reg.GetStringValue(_T("TooLong"), text), 0);
    EXPECT_EQ(key.reg.GetErrorCode(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_TRUE(text.IsEmpty());

    // A value that fills the whole buffer without a terminator still reads as a
    // text of its own characters, and no further.
    std::vector<BYTE> full(2048, 'c');
    if (sizeof(TCHAR) == 2)
        for (size_t i = 1; i < full.size(); i += 2) full[i] = 0;
    ASSERT_EQ(key.reg.SetValue(_T("Unterminated"), CRegistry::typeString, full.data(), 2048), 1);
    EXPECT_EQ(key.reg.GetStringValue(_T("Unterminated"), text), 1);
    EXPECT_EQ(text, CString(_T('c'), 2048 / static_cast<int>(sizeof(TCHAR))));
}
