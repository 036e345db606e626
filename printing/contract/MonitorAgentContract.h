// What the language monitor and the status agent agree on: the status record the
// monitor publishes per printer port, and the names of that port's kernel objects
// on each side. The monitor creates the objects, the agent opens them; both include
// this header, so a name or a field cannot drift on one side only.
#pragma once

#include <windows.h>

#include <bit>
#include <cstddef>

// ---- the status record ------------------------------------------------------------
// The printer's 44 bytes as it answers a USB status request and in its job-language
// status reply; the monitor publishes them unchanged in the port's status mapping.
#pragma pack(push, 1)
struct DeviceStatusRecord {
    CHAR VqVeskId[4];           // "VESK"; anything else is not a record
    WORD VqVendorId;            // USB vendor identifier
    WORD VqProductId;           // USB product identifier
    CHAR VqSerial[16];          // ASCII, NUL-padded; 16 characters have no terminator
    CHAR VqFirmwareVersion[8];  // ASCII, NUL-padded likewise
    BYTE VqState;
    BYTE VqWifiStatus;
    BYTE VqPrintingState;
    BYTE VqPrintingPassProgress;  // percent of the pass in VqPrintingState
    DWORD VqStatus;               // 0, or one category bit with condition bits
    DWORD VqFlowControl;          // bytes the printer can take right now
};
#pragma pack(pop)

// The bytes cross the USB cable, the print stream and shared memory as they are.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(DeviceStatusRecord) == 44);
static_assert(offsetof(DeviceStatusRecord, VqVeskId) == 0);
static_assert(offsetof(DeviceStatusRecord, VqVendorId) == 4);
static_assert(offsetof(DeviceStatusRecord, VqProductId) == 6);
static_assert(offsetof(DeviceStatusRecord, VqSerial) == 8);
static_assert(offsetof(DeviceStatusRecord, VqFirmwareVersion) == 24);
static_assert(offsetof(DeviceStatusRecord, VqState) == 32);
static_assert(offsetof(DeviceStatusRecord, VqWifiStatus) == 33);
static_assert(offsetof(DeviceStatusRecord, VqPrintingState) == 34);
static_assert(offsetof(DeviceStatusRecord, VqPrintingPassProgress) == 35);
static_assert(offsetof(DeviceStatusRecord, VqStatus) == 36);
static_assert(offsetof(DeviceStatusRecord, VqFlowControl) == 40);

// The maker's USB vendor identifier. The agent's USB printer search must use the
// same value, since both sides write it into the records they make up.
constexpr WORD VQ_VENDOR_ID = 0x1A5C;
// The product identifier of the records the PC makes up itself.
constexpr WORD VQ_DEFAULT_PRODUCT_ID = 42;

// ---- VqState ------------------------------------------------------------------------
constexpr BYTE VQ_READY = 1;
constexpr BYTE VQ_BUSY = 2;
constexpr BYTE VQ_PRINTING = 3;
constexpr BYTE VQ_PRINTING_ALT = 19;  // printing, shown apart from VQ_PRINTING

// ---- VqWifiStatus -------------------------------------------------------------------
constexpr BYTE VQ_WIFI_NONE = 0;  // no module, or not on a network
constexpr BYTE VQ_WIFI_NETWORK_CONFIG = 1;
constexpr BYTE VQ_WIFI_IP_CONFIG = 2;
constexpr BYTE VQ_WIFI_READY = 3;
constexpr BYTE VQ_WIFI_DISCONNECTED = 4;
constexpr BYTE VQ_WIFI_SYSTEM_ERROR = 129;
constexpr BYTE VQ_WIFI_ACCESS_POINT_ERROR = 130;
constexpr BYTE VQ_WIFI_AUTO_IP_ERROR = 131;
constexpr BYTE VQ_WIFI_ENCRYPTION_ERROR = 132;

// ---- VqPrintingState ----------------------------------------------------------------
constexpr BYTE VQ_PASS_NONE = 0;
constexpr BYTE VQ_PASS_FEED_IN = 1;
constexpr BYTE VQ_PASS_CYAN = 2;
constexpr BYTE VQ_PASS_MAGENTA = 3;
constexpr BYTE VQ_PASS_YELLOW = 4;
constexpr BYTE VQ_PASS_COATING = 5;
constexpr BYTE VQ_PASS_FEED_OUT = 6;
constexpr BYTE VQ_PASS_AFTER_PRINT = 7;  // cooling down or initialising

// ---- VqStatus -----------------------------------------------------------------------
constexpr DWORD VQ_STATUS_CATEGORY_MASK = 0xF8000000;
constexpr DWORD VQ_ERROR_PRINTER = 0x80000000;
constexpr DWORD VQ_ERROR_CONSUMABLE_CARD = 0x40000000;
constexpr DWORD VQ_ERROR_SYSTEM = 0x20000000;
constexpr DWORD VQ_ERROR_FILE = 0x10000000;
constexpr DWORD VQ_ERROR_WIRELESS = 0x08000000;
// Printer error, connection lost: what the PC publishes when the printer is gone.
constexpr DWORD VQ_STATUS_CONNECTION_LOST = 0x80001000;

// ---- the port's kernel objects ------------------------------------------------------
// Of a fixed width: a value beyond the listed ones is a value of the type, which
// names no object.
enum TSharedObject : int {
    SharedStatusMapping,  // the port's DeviceStatusRecord
    SharedStatusMutex,    // owned by the job thread while a job runs
    SharedCancelEvent,    // the agent asks the job thread to cancel
    SharedResumeEvent,    // the agent asks the job thread to resume
};

// Kernel-object names are at most this long, terminator included.
constexpr size_t SHARED_NAME_SIZE = MAX_PATH;

struct SharedObjectName {
    TSharedObject object;
    // "%s" stands for the port's name, taken as the spooler spells it.
    const char* format;
    // The monitor creates the mapping and the mutex with "Global\" in front on the
    // NT platform, the events never: the spooler is a service, so its unprefixed
    // names are global anyway.
    bool createdGlobalOnNt;
    // The agent runs in the user's session: from Windows 2000 on it must say
    // "Global\" to reach the spooler's objects, the events included.
    bool openedGlobalFrom2000;
};

inline constexpr SharedObjectName kSharedObjectNames[] = {
    {SharedStatusMapping, "VESK_DEVICE_STATUS.%s", true, true},
    {SharedStatusMutex, "KOVEL.Vqlm.Status.%s.Mutex", true, true},
    {SharedCancelEvent, "KOVEL.Vqlm.Console.%s.Cancel", false, true},
    {SharedResumeEvent, "KOVEL.Vqlm.Console.%s.Resume", false, true},
};

inline constexpr char kGlobalNamePrefix[] = "Global\\";

constexpr const SharedObjectName* FindSharedObjectName(TSharedObject object) {
    for (const SharedObjectName& entry : kSharedObjectNames) {
        if (entry.object == object) return &entry;
    }
    return nullptr;
}

// Whether the monitor's name for the object has "Global\" in front.
constexpr bool IsCreatedGlobal(TSharedObject object, bool ntPlatform) {
    const SharedObjectName* entry = FindSharedObjectName(object);
    return entry != nullptr && entry->createdGlobalOnNt && ntPlatform;
}

// Whether the agent's name for the object has "Global\" in front.
constexpr bool IsOpenedGlobal(TSharedObject object, bool win2000OrLater) {
    const SharedObjectName* entry = FindSharedObjectName(object);
    return entry != nullptr && entry->openedGlobalFrom2000 && win2000OrLater;
}

namespace contract_detail {

// The port's name goes in once, and nothing else in a format is a conversion.
constexpr bool HasOnePortField(const char* format) {
    int fields = 0;
    for (const char* p = format; *p != 0; ++p) {
        if (*p != '%') continue;
        if (p[1] != 's') return false;
        ++fields;
        ++p;
    }
    return fields == 1;
}

constexpr bool AllFormatsHaveOnePortField() {
    for (const SharedObjectName& entry : kSharedObjectNames) {
        if (!HasOnePortField(entry.format)) return false;
    }
    return true;
}
static_assert(AllFormatsHaveOnePortField());

}  // namespace contract_detail

enum TSharedNameResult {
    SharedNameFormatted,
    SharedNameInvalid,  // an unknown object, or a null port name or buffer, or no room
    SharedNameTooLong,  // refused rather than cut: a cut name could be another port's
};

// The object's name for the port, with "Global\" in front when global, in either
// character width. The buffer is left empty when the name does not fit, and
// untouched when the arguments are invalid. The last error is the caller's to set.
template <class CharT>
TSharedNameResult FormatSharedObjectName(TSharedObject object, const CharT* port, bool global,
                                         CharT* name, size_t cchName) {
    const SharedObjectName* entry = FindSharedObjectName(object);
    if (entry == nullptr || port == nullptr || name == nullptr || cchName == 0) {
        return SharedNameInvalid;
    }
    size_t used = 0;
    bool fits = true;
    auto put = [&](CharT c) {
        if (used + 1 < cchName) {
            name[used++] = c;
        } else {
            fits = false;
        }
    };
    if (global) {
        for (const char* p = kGlobalNamePrefix; *p != 0 && fits; ++p) put(static_cast<CharT>(*p));
    }
    for (const char* f = entry->format; *f != 0 && fits; ++f) {
        if (f[0] == '%' && f[1] == 's') {
            for (const CharT* p = port; *p != 0 && fits; ++p) put(*p);
            ++f;
        } else {
            put(static_cast<CharT>(*f));
        }
    }
    if (!fits) {
        name[0] = 0;
        return SharedNameTooLong;
    }
    name[used] = 0;
    return SharedNameFormatted;
}
