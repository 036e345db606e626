// Modem keys below the registry's device enumeration.
#include "machine/Modems.h"

#include <string_view>
#include <vector>

#include "machine/Unicode.h"
#include "win32/errors.h"
#include "win32/registry.h"

namespace plat {
namespace {

// Writes one modem's registry key and values from a ModemSeed. SeedModem validates the instance id
// and texts before it touches the registry, then creates the key, encodes each value as raw bytes
// and writes them in turn. The id's last part becomes the number in the modem's Driver value, and
// KeyCloser releases the key on every return path.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// "A\B\C" with no empty part; its last part in *last.
bool SplitInstance(std::string_view id, std::string* last) {
    if (id.empty() || HasLineBreak(id)) return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = id.find('\\', start);
        // For the last part slash is npos, and substr clamps the huge count to the end. "A\B"
        // gives "A", then "B"; "A\" leaves an empty part after the slash and is refused.
        const std::string_view part = id.substr(start, slash - start);
        if (part.empty()) return false;
        if (slash == std::string_view::npos) {
            *last = std::string(part);
            return true;
        }
        start = slash + 1;
    }
}

// UTF-16 text with its terminator, and a second one for a list.
std::vector<BYTE> TextBytes(std::string_view text, bool list) {
    std::u16string wide = Utf8ToUtf16(text);
    wide.push_back(0);
    // "AB" as a list takes four UTF-16 units, or 8 bytes: two letters and two terminators.
    if (list) wide.push_back(0);
    const auto* p = reinterpret_cast<const BYTE*>(wide.data());
    return std::vector<BYTE>(p, p + wide.size() * sizeof(char16_t));
}

std::vector<BYTE> NumberBytes(uint32_t value) {
    const DWORD number = value;
    const auto* p = reinterpret_cast<const BYTE*>(&number);
    return std::vector<BYTE>(p, p + sizeof number);
}

// Owns the key handle and skips null. Don't copy it, since both copies would close the same
// handle.
struct KeyCloser {
    HKEY key = nullptr;
    ~KeyCloser() {
        if (key) RegCloseKey(key);
    }
};

}  // namespace

DWORD SeedModem(const ModemSeed& modem) {
    std::string number;
    if (!SplitInstance(modem.instanceId, &number)) return ERROR_INVALID_PARAMETER;
    for (const std::string* text : {&modem.portName, &modem.description, &modem.friendlyName,
                                    &modem.manufacturer, &modem.hardwareId}) {
        if (HasLineBreak(*text)) return ERROR_INVALID_PARAMETER;
    }
    const std::string path = std::string(kModemEnumerationKey) + "\\" + modem.instanceId;
    KeyCloser key;
    LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, Utf8ToUtf16(path).c_str(), 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key.key, nullptr);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);

    struct Value {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    // An instance id ending in "\0003" gives a Driver value of the class GUID followed by "\0003",
    // the same form that DriverKeys.cpp appends to its root. An empty friendly name falls back to
    // the description.
    const Value values[] = {
        {u"Class", REG_SZ, TextBytes("Modem", false)},
        {u"ClassGUID", REG_SZ, TextBytes(kModemClassGuid, false)},
        {u"Capabilities", REG_DWORD, NumberBytes(modem.capabilities)},
        {u"ConfigFlags", REG_DWORD, NumberBytes(modem.configFlags)},
        {u"DeviceDesc", REG_SZ, TextBytes(modem.description, false)},
        {u"Driver", REG_SZ, TextBytes(std::string(kModemClassGuid) + "\\" + number, false)},
        {u"FriendlyName", REG_SZ,
         TextBytes(modem.friendlyName.empty() ? modem.description : modem.friendlyName, false)},
        {u"HardwareID", REG_MULTI_SZ, TextBytes(modem.hardwareId, true)},
        {u"Mfg", REG_SZ, TextBytes(modem.manufacturer, false)},
        {u"PortName", REG_SZ, TextBytes(modem.portName, false)},
    };
    for (const Value& v : values) {
        // The size is in bytes and includes the terminators added by TextBytes, as the registry
        // expects for string types.
        rc = RegSetValueExW(key.key, v.name, 0, v.type, v.data.data(),
                            static_cast<DWORD>(v.data.size()));
        if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    }
    return ERROR_SUCCESS;
}

}  // namespace plat
