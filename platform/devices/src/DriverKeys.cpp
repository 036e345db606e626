// The class installer's removal and the driver keys of the tree's devices: the
// key lives in the machine's registry, named by the device's driver property.
#include <cstdio>
#include <string>
#include <vector>

#include "DeviceCommon.h"
#include "machine/Unicode.h"
#include "setupapi.h"
#include "win32/errors.h"
#include "win32/registry.h"
#include "win32/setupapi_install.h"
#include "win32/system.h"

namespace plat {
namespace {

// Opens or creates a device's driver key under HKEY_LOCAL_MACHINE and passes class installer
// removal on to SetupDiRemoveDevice. Both key functions check scope and key type first, then look
// the set member up in the device tree and join DriverKeyRoot() with the node's driver property.
// Creating also picks a free name for a device that has none and stores it through AddDeviceNode.
// Failures of the key functions leave through NoKey, so callers must compare the result with
// INVALID_HANDLE_VALUE, not null, and read GetLastError.
HKEY NoKey(DWORD error) {
    SetLastError(error);
    return reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE);
}

// Both roots end in a backslash, so a driver property can be appended directly. The high bit of
// GetVersion is set on the 9x family.
std::string DriverKeyRoot() {
    // The 9x family keeps the driver keys below the services' branch.
    return (GetVersion() & 0x80000000u) ? "System\\CurrentControlSet\\Services\\Class\\"
                                        : "SYSTEM\\CurrentControlSet\\Control\\Class\\";
}

// The tree's node behind a set member: ERROR_SUCCESS or the error to report.
DWORD NodeOf(HDEVINFO set, PSP_DEVINFO_DATA data, DeviceNode* node) {
    // The extra element holds the terminating null.
    WCHAR id[kMaxInstanceIdLength + 1];
    if (!SetupDiGetDeviceInstanceIdW(set, data, id, kMaxInstanceIdLength + 1, nullptr))
        return GetLastError();
    std::string wanted = Utf16ToUtf8(id);
    std::vector<DeviceNode> tree;
    if (DWORD rc = LoadDeviceTree(&tree)) return rc;
    for (DeviceNode& n : tree) {
        // Instance ids are matched without regard to case. *node is written on a match alone, so
        // callers must not use it after an error.
        if (EqualIdNoCase(n.instanceId, wanted)) {
            *node = std::move(n);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_NO_SUCH_DEVINST;
}

// Scope is tested together with the type, so a wrong scope yields ERROR_INVALID_FLAGS even for
// DIREG_DEV.
DWORD CheckKeyRequest(DWORD scope, DWORD keyType) {
    if (scope != DICS_FLAG_GLOBAL || (keyType != DIREG_DRV && keyType != DIREG_DEV))
        return ERROR_INVALID_FLAGS;
    // The hardware key ("Device Parameters") is not emulated.
    if (keyType == DIREG_DEV) return ERROR_CALL_NOT_IMPLEMENTED;
    return ERROR_SUCCESS;
}

bool KeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The first "<class guid>\NNNN" that neither a key nor another device uses.
std::string FreeDriverName(const std::string& classGuid) {
    std::vector<DeviceNode> tree;
    LoadDeviceTree(&tree);
    for (unsigned n = 0; n < 10000; ++n) {
        char number[8];
        // Four padded digits run from 0000 to 9999 and fit the buffer with their terminator.
        std::snprintf(number, sizeof number, "%04u", n);
        std::string name = classGuid + "\\" + number;
        bool used = KeyExists(DriverKeyRoot() + name);
        // A device may already hold a name whose key does not exist yet, so the registry test
        // alone is not enough.
        for (const DeviceNode& other : tree) used = used || EqualIdNoCase(other.driver, name);
        if (!used) return name;
    }
    // An empty name means all 10000 numbers are taken; the caller reports ERROR_NO_MORE_ITEMS.
    return {};
}

}  // namespace
}  // namespace plat

using namespace plat;

BOOL WINAPI SetupDiCallClassInstaller(DI_FUNCTION InstallFunction, HDEVINFO DeviceInfoSet,
                                      PSP_DEVINFO_DATA DeviceInfoData) {
    if (InstallFunction != DIF_REMOVE) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    if (!DeviceInfoData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return SetupDiRemoveDevice(DeviceInfoSet, DeviceInfoData);
}

HKEY WINAPI SetupDiOpenDevRegKey(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                 DWORD Scope, DWORD, DWORD KeyType, REGSAM samDesired) {
    if (DWORD rc = CheckKeyRequest(Scope, KeyType)) return NoKey(rc);
    DeviceNode node;
    if (DWORD rc = NodeOf(DeviceInfoSet, DeviceInfoData, &node)) return NoKey(rc);
    // A device without a driver property and one whose key is absent give the same error, so
    // callers need a single test for "no key yet".
    if (node.driver.empty()) return NoKey(ERROR_KEY_DOES_NOT_EXIST);
    HKEY key;
    LSTATUS rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, (DriverKeyRoot() + node.driver).c_str(), 0,
                               samDesired, &key);
    if (rc == ERROR_FILE_NOT_FOUND) return NoKey(ERROR_KEY_DOES_NOT_EXIST);
    if (rc != ERROR_SUCCESS) return NoKey(static_cast<DWORD>(rc));
    SetLastError(ERROR_SUCCESS);
    return key;
}

HKEY WINAPI SetupDiCreateDevRegKeyA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                    DWORD Scope, DWORD, DWORD KeyType, HINF InfHandle, PCSTR) {
    if (DWORD rc = CheckKeyRequest(Scope, KeyType)) return NoKey(rc);
    // Null and INVALID_HANDLE_VALUE both count as no INF.
    if (InfHandle && InfHandle != INVALID_HANDLE_VALUE) return NoKey(ERROR_CALL_NOT_IMPLEMENTED);
    DeviceNode node;
    if (DWORD rc = NodeOf(DeviceInfoSet, DeviceInfoData, &node)) return NoKey(rc);
    if (node.driver.empty()) {
        if (node.classGuid.empty()) return NoKey(ERROR_INVALID_CLASS);
        node.driver = FreeDriverName(node.classGuid);
        if (node.driver.empty()) return NoKey(ERROR_NO_MORE_ITEMS);
        // The node goes to AddDeviceNode before the key is created, so a failure here leaves no
        // new key behind.
        if (DWORD rc = AddDeviceNode(node)) return NoKey(rc);
    }
    HKEY key;
    // RegCreateKeyExA opens a key that already exists, so repeated calls for one device succeed.
    // The caller owns the returned handle and must close it.
    LSTATUS rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, (DriverKeyRoot() + node.driver).c_str(), 0,
                                 nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return NoKey(static_cast<DWORD>(rc));
    SetLastError(ERROR_SUCCESS);
    return key;
}
