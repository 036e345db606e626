// Plug-and-play devices of the photo printers removed by hardware identifier,
// with their driver keys, and the INF file an installed printer device came from.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Ostrid.h"
#include "OstridLog.h"
#include "OstridStart.h"

namespace {

// Key paths as the registry calls take them: 259 characters and the terminator.
constexpr size_t kKeyPathSize = 260;
// A device's driver property: "{class guid}\NNNN" and its terminator fit.
constexpr DWORD kDriverSize = 50;
// "InfPath" read from a driver key, and the caller's buffer for it.
constexpr DWORD kInfPathSize = 255;
// A device property larger than this is not read: the tree holds no such texts.
constexpr DWORD kMaxPropertySize = 64 * 1024;
// Devices removed by one call.
constexpr int kMaxRemovals = 10;

// DeleteDevice takes these by address, and kClasses stores their addresses, so they have to be
// objects with static lifetime rather than temporaries.
constexpr GUID kClassUsb = {
    0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr GUID kClassSystem = {
    0x4D36E97D, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
constexpr GUID kClassUsbPrinting = {
    0x398E2A94, 0x4989, 0x4BFD, {0xA8, 0xA9, 0x60, 0xF4, 0xC5, 0xA7, 0xC0, 0x02}};
constexpr GUID kClassHdc = {
    0x4D36E96A, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
constexpr GUID kClassUnknown = {
    0x4D36E97E, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
constexpr GUID kClassPrinter = {
    0x4D36E979, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// Links a class name from the installer to the identifier DeleteDevice needs and the line logged
// before the removal starts.
struct ClassRow {
    const char* name;
    const GUID* guid;  // null: devices of every class
    const char* line;
};

// DeleteDeviceClass walks this table, so a further class needs just one more row. Names are
// compared with their case. The null guid of CLASS_NULL makes DeleteDevice search across classes.
constexpr ClassRow kClasses[] = {
    {"CLASS_USB", &kClassUsb, "Function DeleteDeviceClass : Class USB "},
    {"CLASS_SYSTEM", &kClassSystem, "Function DeleteDeviceClass : Class SYSTEM "},
    {"CLASS_USBPRINTING", &kClassUsbPrinting, "Function DeleteDeviceClass : Class USBPRINTING "},
    {"CLASS_HDC", &kClassHdc, "Function DeleteDeviceClass : Class HDC "},
    {"CLASS_UNKNOWN", &kClassUnknown, "Function DeleteDeviceClass : Class UNKNOWN "},
    {"CLASS_NULL", nullptr, "Function DeleteDeviceClass : Class NULL "},
    {"CLASS_PRINTER", &kClassPrinter, "Function DeleteCorvaneDeviceClass : Class PRINTER "},
};

// SetupAPI is reached through this table of function pointers, which can be null. DeviceCallsBound
// has to answer true before a pointer from it is called.
const SetupApiEntries& Setup() { return OstridBound().setup; }

// The device actions need these bound by a start call.
bool DeviceCallsBound() {
    // These are the seven entries this file calls. One that is newly used here has to be added to
    // the test, or a null pointer could be called.
    const SetupApiEntries& e = Setup();
    return e.SetupDiGetClassDevsA && e.SetupDiEnumDeviceInfo &&
           e.SetupDiGetDeviceRegistryPropertyA && e.SetupDiCallClassInstaller &&
           e.SetupDiDestroyDeviceInfoList && e.SetupDiOpenDevRegKey && e.SetupDiCreateDevRegKeyA;
}

// A device information set, destroyed with its holder.
class CDeviceSet {
public:
    // A null guid has to come with DIGCF_ALLCLASSES in the flags; DeleteDevice picks its flags
    // accordingly.
    CDeviceSet(const GUID* guid, DWORD flags)
        : m_set(Setup().SetupDiGetClassDevsA(guid, nullptr, nullptr, flags)) {}
    // A failed SetupDiGetClassDevsA answers INVALID_HANDLE_VALUE, not null, and there is then
    // nothing to destroy.
    ~CDeviceSet() {
        if (valid()) Setup().SetupDiDestroyDeviceInfoList(m_set);
    }
    // A copy would destroy the same set a second time.
    CDeviceSet(const CDeviceSet&) = delete;
    CDeviceSet& operator=(const CDeviceSet&) = delete;
    bool valid() const { return m_set != INVALID_HANDLE_VALUE; }
    HDEVINFO get() const { return m_set; }

private:
    HDEVINFO m_set;
};

// Owns one registry key and closes it on each way out. Two values mean no key: null, as set after
// a failed RegOpenKeyExA, and INVALID_HANDLE_VALUE, as the SetupAPI calls answer.
class CRegKey {
public:
    explicit CRegKey(HKEY key = nullptr) : m_key(key) {}
    ~CRegKey() {
        if (m_key && m_key != INVALID_HANDLE_VALUE) RegCloseKey(m_key);
    }
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;
    HKEY get() const { return m_key; }
    // Lets a call store its key here. A key already held is not closed first, so use it just on a
    // holder that has nothing to close.
    HKEY* out() { return &m_key; }

private:
    HKEY m_key;
};

// Goes through the set from its first device and reads the property as a list of zero-terminated
// strings, so a hardware identifier list and a single description are handled alike. An entry has
// to equal the text as a whole, ignoring case. The first device that matches is copied to *device;
// without a match *device keeps its content. The text must not be null.
bool FindDeviceByProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, LPCSTR text) {
    DWORD index = 0;
    for (;; ++index) {
        SP_DEVINFO_DATA candidate{};
        // SetupDiEnumDeviceInfo refuses a structure whose cbSize is not set.
        candidate.cbSize = sizeof candidate;
        if (!Setup().SetupDiEnumDeviceInfo(set, index, &candidate)) break;
        // This first call has no buffer and serves to learn the size. It is expected to fail, so
        // its result is not looked at.
        DWORD needed = 0;
        Setup().SetupDiGetDeviceRegistryPropertyA(set, &candidate, property, nullptr, nullptr, 0,
                                                  &needed);
        // The walk below stops at the extra zero byte, also after a failed read.
        const DWORD size = needed <= kMaxPropertySize ? needed + 1 : 1;
        // The buffer is one byte longer than the size given to the call, so its last byte stays
        // zero. With 40 bytes needed, size is 41 and the buffer has 42. A property above the limit
        // gets size 1: the read fails, the buffer stays zero and the device does not match.
        std::vector<BYTE> value(size + 1, 0);
        if (!Setup().SetupDiGetDeviceRegistryPropertyA(set, &candidate, property, nullptr,
                                                       value.data(), size, &needed))
            WriteLog("SetupDiGetDeviceRegistryProperty 2 ko %d %d/%d",
                     static_cast<int>(GetLastError()), static_cast<int>(size),
                     static_cast<int>(needed));
        const char* const end = reinterpret_cast<const char*>(value.data() + value.size());
        // Each step skips a string and its zero. For "AB", zero, "C", zero, zero, s stands at 0,
        // then 3, then 5, where the empty string ends the walk.
        for (const char* s = reinterpret_cast<const char*>(value.data()); s < end && *s;
             s += std::strlen(s) + 1) {
            if (lstrcmpiA(s, text) == 0) {
                WriteLog("%s found", text);
                *device = candidate;
                return true;
            }
        }
    }
    // The index is the number of devices looked at, and the error is the one that ended the
    // enumeration, normally ERROR_NO_MORE_ITEMS.
    WriteLog("%s not found : %d %d", text, static_cast<int>(index),
             static_cast<int>(GetLastError()));
    return false;
}

// Deletes the key and every key below it; true when the key is gone. The descent
// ends at the first subkey that stays, which would otherwise be found first
// again and again.
bool DeleteRegistryKeyTree(const std::string& path) {
    // The limit also bounds the recursion, since each level adds a backslash and at least one
    // character. A refusal here travels up through the callers, so the keys above stay as well.
    if (path.size() >= kKeyPathSize) {
        WriteLog("DeleteRegistryKeyTree : key path too long, left out : %s", path.c_str());
        return false;
    }
    {
        // The inner block closes this key before it is deleted through its parent further down.
        CRegKey key;
        LSTATUS rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, key.out());
        if (rc != ERROR_SUCCESS) {
            *key.out() = nullptr;
            WriteLog("RegOpenKeyEx ko: %s %d", path.c_str(), static_cast<int>(rc));
            return false;
        }
        // Index 0 is asked for each time, because deleting a subkey moves the next one into its
        // place. Counting up would skip keys: with A, B and C, once A is gone index 1 would be C.
        for (;;) {
            // A key name has at most 255 characters, so it fits with its terminator. The length is
            // set again on each pass because the call overwrites it.
            char name[256];
            DWORD length = sizeof name;
            if (RegEnumKeyExA(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            if (!DeleteRegistryKeyTree(path + "\\" + name)) return false;
        }
    }
    // "A\B\C" becomes the parent "A\B" and the last part "C". Without a backslash the parent is
    // empty, and opening an empty path gives HKEY_LOCAL_MACHINE itself.
    const size_t slash = path.rfind('\\');
    const std::string parentPath = slash == std::string::npos ? "" : path.substr(0, slash);
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    CRegKey parent;
    LSTATUS rc =
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, parentPath.c_str(), 0, KEY_ALL_ACCESS, parent.out());
    if (rc != ERROR_SUCCESS) {
        *parent.out() = nullptr;
        WriteLog("RegOpenKeyEx ko: %s %d", parentPath.c_str(), static_cast<int>(rc));
        return false;
    }
    // The registry calls answer their error rather than setting the last error.
    rc = RegDeleteKeyA(parent.get(), last.c_str());
    if (rc != ERROR_SUCCESS) {
        WriteLog("RegDeleteKey %s %d", path.c_str(), static_cast<int>(rc));
        return false;
    }
    return true;
}

// Builds the driver key's path from the class root and the device's driver property, then deletes
// that tree. A device without the property is left alone. The outcome shows up just in the log, so
// DeleteDevice goes on to the removal either way.
void DeleteDeviceDriverKey(HDEVINFO set, SP_DEVINFO_DATA* device) {
    WriteLog("DeleteDeviceDriverKey()");
    char driver[kDriverSize] = {};
    if (!Setup().SetupDiGetDeviceRegistryPropertyA(set, device, SPDRP_DRIVER, nullptr,
                                                   reinterpret_cast<BYTE*>(driver), sizeof driver,
                                                   nullptr))
        return;
    // The usual text needs 38 characters for the braced identifier, a backslash, 4 digits and the
    // terminator: 44 of the 50 bytes.
    driver[kDriverSize - 1] = 0;
    // The three NT codes keep class keys below Control\Class; for other codes the path goes
    // through Services\Class, where Windows 9x has them.
    const int code = OstridSystemCode();
    const bool ntClassKeys = code == OS_WIN2000 || code == OS_WINXP || code == OS_VISTA;
    const std::string path =
        std::string(ntClassKeys ? "System\\CurrentControlSet\\Control\\Class\\"
                                : "System\\CurrentControlSet\\Services\\Class\\") +
        driver;
    WriteLog("%s", path.c_str());
    DeleteRegistryKeyTree(path);
}

// Removes devices whose property holds the text, at most kMaxRemovals in one call. DIGCF_PRESENT
// is not among the flags, so devices that are not plugged in are found too. Failures are logged
// and not reported to the caller.
void DeleteDevice(const GUID* guid, DWORD property, LPCSTR text) {
    if (!DeviceCallsBound()) return;
    if (!text) text = "";
    WriteLog("DeleteDevice( %d, %s )", static_cast<int>(property), text);
    CDeviceSet devices(guid, guid ? DIGCF_PROFILE : DIGCF_ALLCLASSES | DIGCF_PROFILE);
    if (!devices.valid()) {
        WriteLog("SetupDiGetClassDevs ko %d", static_cast<int>(GetLastError()));
        return;
    }
    CDeviceSet everything(nullptr, DIGCF_ALLCLASSES | DIGCF_PROFILE);
    if (!everything.valid()) {
        WriteLog("SetupDiGetClassDevs ko %d", static_cast<int>(GetLastError()));
        return;
    }
    // The cap also ends the loop when the installer refuses a removal and the same device is found
    // again.
    for (int round = 0; round < kMaxRemovals; ++round) {
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        // A removed device no longer answers, so each search finds the next one.
        if (!FindDeviceByProperty(devices.get(), &device, property, text)) break;
        // This has to come before DIF_REMOVE, because the path of the driver key is read from the
        // device itself.
        DeleteDeviceDriverKey(devices.get(), &device);
        if (Setup().SetupDiCallClassInstaller(DIF_REMOVE, devices.get(), &device))
            WriteLog("SetupDiCallClassInstaller DIF_REMOVE OK");
        else
            WriteLog("SetupDiCallClassInstaller ko: %d", static_cast<int>(GetLastError()));
    }
}

// Reads a text value from the device's driver key into out, which needs room for 255 bytes. A
// failed query empties out; a failed key creation leaves it as it was.
bool GetDriverKey(HDEVINFO set, SP_DEVINFO_DATA* device, LPCSTR valueName, LPSTR out) {
    WriteLog("GetDriverKey %s", valueName);
    CRegKey key(
        Setup().SetupDiOpenDevRegKey(set, device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_ALL_ACCESS));
    // The last error has to be read before another call can change it. Just a missing key is
    // created here.
    if (key.get() == INVALID_HANDLE_VALUE && GetLastError() == ERROR_KEY_DOES_NOT_EXIST) {
        *key.out() = Setup().SetupDiCreateDevRegKeyA(set, device, DICS_FLAG_GLOBAL, 0, DIREG_DRV,
                                                     nullptr, nullptr);
        if (key.get() == INVALID_HANDLE_VALUE) {
            WriteLog("SetupDiCreateDevRegKey ko: %d", static_cast<int>(GetLastError()));
            return false;
        }
        WriteLog("Key created");
    }
    // The query is offered 255 of the 256 bytes, as a registry text may be stored without its
    // terminator. A longer value answers ERROR_MORE_DATA and counts as not read. One that fills
    // 255 bytes is cut to 254 characters.
    char value[kInfPathSize + 1] = {};
    DWORD size = kInfPathSize;
    LSTATUS rc = RegQueryValueExA(key.get(), valueName, nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(value), &size);
    if (rc != ERROR_SUCCESS) {
        out[0] = 0;
        WriteLog("RegQueryValueEx ko %d", static_cast<int>(rc));
        return false;
    }
    // The caller's buffer holds 255 bytes, its terminator included.
    value[kInfPathSize - 1] = 0;
    std::strcpy(out, value);
    WriteLog("GetDriverKey %s", out);
    return true;
}

// Takes the first device of the class with this description and reads its InfPath. Flags of 0
// include devices that are not plugged in. The buffer is emptied before the search, so a device
// that is not found leaves an empty name; when the calls are not bound it is not touched.
bool GetDeviceInfFileName(LPSTR out, const GUID* guid, LPCSTR description) {
    if (!DeviceCallsBound()) return false;
    WriteLog("GetDeviceInfFileName");
    out[0] = 0;
    CDeviceSet devices(guid, 0);
    if (!devices.valid()) {
        WriteLog("PSetupDiGetClassDevs ko: %d", static_cast<int>(GetLastError()));
        return false;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!FindDeviceByProperty(devices.get(), &device, SPDRP_DEVICEDESC, description)) return false;
    return GetDriverKey(devices.get(), &device, "InfPath", out);
}

}  // namespace

// The answer is 0 whether or not a device was removed, so the log is the place to look for the
// outcome. A null or unknown class name removes nothing and logs the warning.
int WINAPI DeleteDeviceClass(LPCSTR className, LPCSTR hardwareId) {
    for (const ClassRow& row : kClasses) {
        if (className && std::strcmp(className, row.name) == 0) {
            WriteLog("%s", row.line);
            DeleteDevice(row.guid, SPDRP_HARDWAREID, hardwareId);
            return 0;
        }
    }
    WriteLog("Function DeleteDeviceClass : Unexpected class !!! WARNING !!!");
    return 0;
}

int WINAPI DeleteGlimoraDeviceClassUnknown(LPCSTR hardwareId) {
    DeleteDevice(&kClassUnknown, SPDRP_HARDWAREID, hardwareId);
    return 0;
}

int WINAPI DeleteGlimoraDeviceClassUSB(LPCSTR hardwareId) {
    DeleteDevice(&kClassUsb, SPDRP_HARDWAREID, hardwareId);
    return 0;
}

// The null guid makes the search cover devices of all classes, as the CLASS_NULL row does.
int WINAPI DeleteGlimoraDeviceClassNULL(LPCSTR hardwareId) {
    DeleteDevice(nullptr, SPDRP_HARDWAREID, hardwareId);
    return 0;
}

int WINAPI DeleteGlimoraDeviceClassPrinter(LPCSTR hardwareId) {
    DeleteDevice(&kClassPrinter, SPDRP_HARDWAREID, hardwareId);
    return 0;
}

// Answers 1 when an INF path was copied. The caller's buffer must hold at least 255 bytes.
int WINAPI GetGlimoraDeviceInfFileName(LPSTR infFileName) {
    if (!infFileName) return 0;
    return GetDeviceInfFileName(infFileName, &kClassPrinter, "Kovel Glimora") ? 1 : 0;
}
