// The NDIS user-mode I/O device: a handle opens one adapter by its device name and
// then queries and sets the adapter's 802.11 objects, which live in the machine
// root's radio store (WlanStore). Wired adapters answer every 802.11 request with
// ERROR_NOT_SUPPORTED, as their drivers do.
#include <cstring>
#include <mutex>

#include "DeviceCommon.h"
#include "WlanStore.h"
#include "machine/Adapters.h"
#include "machine/Root.h"
#include "machine/Unicode.h"
#include "ntddndis.h"
#include "nuiouser.h"
#include "plat/Errno.h"
#include "plat/Handles.h"
#include "plat/Paths.h"
#include "win32/errors.h"

namespace plat::wlan {
namespace {

// Serves control requests for one adapter per handle. The opener that StartWlan registers makes a
// new device object for each open of the device name, and Control then passes each code to Open,
// Query or Set. Open has to succeed first, because it stores the adapter name and the Wi-Fi flag
// that Opened hands to the other two. No radio value is cached here: queries read a fresh copy
// from the store and sets go through ChangeRadio, so two handles on one adapter see each other's
// changes.
constexpr size_t kMaxSsid = 32;
// The store cuts SSIDs and keys to these same lengths when it reads them back, so raising a limit
// here alone would lose the extra bytes.
constexpr size_t kMaxKey = 32;

// Copies with memcpy because the caller's buffer need not be aligned for a DWORD. The caller must
// already have checked that four bytes are there at the offset.
DWORD Word(const void* p, size_t offset) {
    DWORD value;
    std::memcpy(&value, static_cast<const BYTE*>(p) + offset, 4);
    return value;
}

void PutWord(void* p, size_t offset, DWORD value) {
    std::memcpy(static_cast<BYTE*>(p) + offset, &value, 4);
}

// The adapter a device name ("\DEVICE\<name>") stands for, or empty.
std::string AdapterOfDeviceName(const void* in, DWORD size) {
    // Sizes are in bytes, so an odd one cannot be UTF-16 text, and the cap is 512 characters.
    if (!in || size == 0 || size % 2 != 0 || size > 2 * 512) return {};
    std::u16string name(size / 2, u'\0');
    std::memcpy(name.data(), in, size);
    const std::u16string prefix = u"\\DEVICE\\";
    // The bare prefix counts as no name. Its 8 characters take 16 bytes, so a usable input has at
    // least 18.
    if (name.size() <= prefix.size() ||
        !NamesEqualNoCase(std::u16string_view(name).substr(0, prefix.size()), prefix))
        return {};
    return Utf16ToUtf8(std::u16string_view(name).substr(prefix.size()));
}

// Writes *wifi only when it returns true, so the caller gives it a value beforehand.
bool FindAdapter(const std::string& name, bool* wifi) {
    for (const net::Adapter& adapter : net::Adapters()) {
        if (NamesEqualNoCase(Utf8ToUtf16(adapter.name), Utf8ToUtf16(name))) {
            *wifi = adapter.wifi;
            return true;
        }
    }
    return false;
}

// 0 means that nothing is scripted for this object and the request may go on.
DWORD ScriptedFailure(const Radio& radio, DWORD oid) {
    for (const auto& [failing, error] : radio.failures)
        if (failing == oid) return error;
    return 0;
}

// The mutex guards the adapter name and its Wi-Fi flag as a pair, so a request running beside an
// Open sees both values of the same open.
class NdisuioDevice final : public ControlObject {
public:
    const char* TypeName() const override { return "Ndisuio"; }

    BOOL Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                 DWORD* returned) override {
        *returned = 0;
        switch (code) {
            case IOCTL_NDISUIO_BIND_WAIT:
                return TRUE;
            case IOCTL_NDISUIO_OPEN_DEVICE:
                return Open(in, inSize);
            case IOCTL_NDISUIO_QUERY_OID_VALUE:
                return Query(in, inSize, out, outSize, returned);
            case IOCTL_NDISUIO_SET_OID_VALUE:
                return Set(in, inSize);
            default:
                return FailWith(ERROR_INVALID_FUNCTION);
        }
    }

private:
    // Each attempt on an existing adapter is counted, busy or not, and a wired adapter gets a
    // radio record for it too. With 3 busy opens scripted, three calls give ERROR_BUSY and the
    // fourth succeeds, leaving the count at 4. A failed open keeps the adapter that the handle had
    // before.
    BOOL Open(const void* in, DWORD inSize) {
        std::string name = AdapterOfDeviceName(in, inSize);
        bool wifi = false;
        if (name.empty() || !FindAdapter(name, &wifi)) return FailWith(ERROR_FILE_NOT_FOUND);
        bool busy = false;
        // Counting the open and using up one busy answer happen in a single change, so no other
        // process can come between them.
        if (!ChangeRadio(name, [&](Radio& radio) {
                ++radio.opens;
                if (radio.busyOpens > 0) {
                    --radio.busyOpens;
                    busy = true;
                }
            }))
            return FailWith(ERROR_GEN_FAILURE);
        if (busy) return FailWith(ERROR_BUSY);
        std::lock_guard<std::mutex> guard(mutex_);
        adapter_ = name;
        wifi_ = wifi;
        return TRUE;
    }

    // The opened adapter, or an error for requests that cannot reach one.
    DWORD Opened(std::string* name) {
        std::lock_guard<std::mutex> guard(mutex_);
        // The order matters: wifi_ is false until an open succeeds, so testing it first would
        // answer ERROR_NOT_SUPPORTED on a handle that has no adapter yet.
        if (adapter_.empty()) return ERROR_INVALID_HANDLE;
        if (!wifi_) return ERROR_NOT_SUPPORTED;
        *name = adapter_;
        return 0;
    }

    BOOL Query(const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) {
        if (!in || inSize < 4 || !out || outSize < 8) return FailWith(ERROR_INVALID_PARAMETER);
        // Read before anything is written, because input and output may be the same buffer.
        DWORD oid = Word(in, 0);
        std::string name;
        if (DWORD error = Opened(&name)) return FailWith(error);
        Radio radio = RadioOf(name);
        if (DWORD error = ScriptedFailure(radio, oid)) return FailWith(error);
        switch (oid) {
            case OID_802_11_SSID: {
                if (outSize < 8 + kMaxSsid) return FailWith(ERROR_INSUFFICIENT_BUFFER);
                // The stored length is reported as it is, even above 32; only the bytes copied
                // below are bounded.
                PutWord(out, 4, radio.ssidLength);
                // Cleared first, so the bytes after a short SSID read as zero and not as what the
                // caller left there.
                std::memset(static_cast<BYTE*>(out) + 8, 0, kMaxSsid);
                std::memcpy(static_cast<BYTE*>(out) + 8, radio.ssid.data(),
                            std::min(radio.ssid.size(), kMaxSsid));
                *returned = 8 + kMaxSsid;
                return TRUE;
            }
            case OID_802_11_INFRASTRUCTURE_MODE:
                PutWord(out, 4, radio.infrastructure);
                break;
            case OID_802_11_WEP_STATUS:
                PutWord(out, 4, radio.wepStatus);
                break;
            case OID_802_11_AUTHENTICATION_MODE:
                PutWord(out, 4, radio.authMode);
                break;
            case OID_802_11_RSSI: {
                AccessPoint point;
                // The signal belongs to the access point that fits the radio's present settings,
                // worked out anew for each query.
                if (!JoinedAccessPoint(name, &point)) return FailWith(ERROR_NOT_READY);
                // A negative strength travels as its two's complement: -62 dBm becomes 0xFFFFFFC2.
                PutWord(out, 4, static_cast<DWORD>(point.signalDbm));
                break;
            }
            default:
                return FailWith(ERROR_NOT_SUPPORTED);
        }
        *returned = 8;
        return TRUE;
    }

    // The switch only checks the value and prepares `change`; the store is written once, after it,
    // so a refused request leaves the radio as it was.
    BOOL Set(const void* in, DWORD inSize) {
        if (!in || inSize < 8) return FailWith(ERROR_INVALID_PARAMETER);
        DWORD oid = Word(in, 0);
        std::string name;
        if (DWORD error = Opened(&name)) return FailWith(error);
        if (DWORD error = ScriptedFailure(RadioOf(name), oid)) return FailWith(error);
        DWORD value = Word(in, 4);
        std::function<void(Radio&)> change;
        switch (oid) {
            case OID_802_11_SSID: {
                // `value` is the SSID's length here. The whole 32-byte field must be present even
                // for a short SSID, which makes 40 bytes of input.
                if (inSize < 8 + kMaxSsid || value > kMaxSsid)
                    return FailWith(ERROR_INVALID_PARAMETER);
                std::string ssid(static_cast<const char*>(in) + 8, value);
                change = [=](Radio& r) {
                    r.ssidLength = value;
                    r.ssid = ssid;
                };
                break;
            }
            case OID_802_11_INFRASTRUCTURE_MODE:
                if (value > Ndis802_11AutoUnknown) return FailWith(ERROR_INVALID_PARAMETER);
                change = [=](Radio& r) { r.infrastructure = value; };
                break;
            case OID_802_11_WEP_STATUS:
                change = [=](Radio& r) { r.wepStatus = value; };
                break;
            case OID_802_11_AUTHENTICATION_MODE:
                if (value > Ndis802_11AuthModeAutoSwitch) return FailWith(ERROR_INVALID_PARAMETER);
                change = [=](Radio& r) { r.authMode = value; };
                break;
            case OID_802_11_ADD_WEP: {
                if (inSize < 16) return FailWith(ERROR_INVALID_PARAMETER);
                DWORD index = Word(in, 8), length = Word(in, 12);
                // `value` is the record's own Length. A 5-byte key needs Length 17 and at least 21
                // bytes of input, since the object number comes before the record. The key length
                // is bounded first, so the sums cannot wrap.
                if (length == 0 || length > kMaxKey || value != 12 + length || inSize < 16 + length)
                    return FailWith(ERROR_INVALID_PARAMETER);
                std::string key(static_cast<const char*>(in) + 16, length);
                change = [=](Radio& r) {
                    r.keyIndex = index;
                    r.key = key;
                };
                break;
            }
            default:
                return FailWith(ERROR_NOT_SUPPORTED);
        }
        if (!ChangeRadio(name, change)) return FailWith(ERROR_GEN_FAILURE);
        return TRUE;
    }

    std::mutex mutex_;
    std::string adapter_;
    bool wifi_ = false;
};

bool IsDeviceName(std::u16string_view path) {
    // Both spellings of the device's name: with one or with two backslashes
    // before the word.
    return NamesEqualNoCase(path, u"\\\\.\\\\Ndisuio") || NamesEqualNoCase(path, u"\\\\.\\Ndisuio");
}

}  // namespace

void StartWlan() {
    RegisterDeviceOpener([](std::u16string_view path, DWORD, DWORD, DWORD, DWORD) -> HANDLE {
        // A null result says that the path is not this device's; a path that is, on a machine
        // without the driver, gets INVALID_HANDLE_VALUE and an error code instead.
        if (!IsDeviceName(path)) return nullptr;
        // A machine without the driver (root setting "absentdevices=Ndisuio").
        if (GetSetting("absentdevices", "").find("Ndisuio") != std::string::npos) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        return InsertHandle(std::make_shared<NdisuioDevice>());
    });
}

}  // namespace plat::wlan
