/*
 * Walks the present devices and keeps those that are USB printers with one of the known product
 * identifiers. Each candidate has to pass a service or description test, have a USB printing
 * interface and carry a matching hardware identifier. Its interface path is stored together with
 * its child's instance identifier. Synchronise fills the list through SearchDevice, which picks
 * the test for the running system, and GetLink then turns a port name into a path from that list.
 * GetLink does not search by itself, so its answers are as old as the last Synchronise.
 */
#include "UsbDevices.h"

#include <setupapi.h>
#include <usbprint.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "OSVersionInfo.h"
#include "StatusRecord.h"
#include "Trace.h"

const WORD g_VqProductIds[9] = {0x2A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x56, 0x57, 0x58};

namespace {

constexpr DWORD kPropertyBufferSize = 4096;
// No instance identifier comes near this; a larger size is not believed.
constexpr ULONG kMaxDeviceIdLength = 4096;

// The first string of a device property, read into a 4096-byte buffer. The error
// code of the read, 0 for success.
DWORD ReadProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, std::string& out) {
    // A property that needs more than 4096 bytes makes the read fail with
    // ERROR_INSUFFICIENT_BUFFER.
    BYTE buffer[kPropertyBufferSize + 2] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyA(set, device, property, &type, buffer,
                                           kPropertyBufferSize, nullptr))
        return GetLastError();
    // The buffer's own two extra NULs end the text whatever the device answered.
    out.assign(reinterpret_cast<const char*>(buffer));
    return ERROR_SUCCESS;
}

// Changes ASCII letters only, so the result does not depend on the locale.
void ToUpper(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// The instance identifier of the device's first child, or "" when it cannot be read.
std::string ChildDeviceId(DEVINST device, LPCSTR who) {
    DEVINST child = 0;
    if (CM_Get_Child(&child, device, 0) != CR_SUCCESS) return "";
    ULONG length = 0;
    CONFIGRET cr = CM_Get_Device_ID_Size(&length, child, 0);
    if (cr != CR_SUCCESS) {
        Trace("CUsbDevices::%s() : CM_Get_Device_ID_Size() failed. GetLastError() = %d\n", who,
              static_cast<int>(cr));
        return "";
    }
    if (length > kMaxDeviceIdLength) {
        Trace("CUsbDevices::%s() : Unable to alloc strDeviceID\n", who);
        return "";
    }
    // The length from CM_Get_Device_ID_Size leaves out the closing NUL, hence the extra character.
    // The resize below cuts the text back to what comes before that NUL.
    std::string id(length + 1, '\0');
    cr = CM_Get_Device_IDA(child, id.data(), length + 1, 0);
    if (cr != CR_SUCCESS) {
        Trace("CUsbDevices::%s() : CM_Get_Device_ID() failed. CR_XXX = 0x%08x\n", who,
              static_cast<unsigned>(cr));
        return "";
    }
    id.resize(std::strlen(id.c_str()));
    return id;
}

// The walk both searches share; nt chooses the service test of Windows 2000 and
// later over the description test of the 9x family.
DWORD Search(CUsbDeviceList& list, bool nt) {
    LPCSTR who = nt ? "SearchDevice2K" : "SearchDevice9x";
    // Emptied before anything can fail: after an error the list holds just the matches found
    // before it.
    list.clear();
    HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr,
                                        DIGCF_PRESENT | DIGCF_ALLCLASSES | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        Trace("CUsbDevices::%s() : SetupDiGetClassDevs() failed. GetLastError() = %d\n", who,
              error);
        return error;
    }
    DWORD result = ERROR_SUCCESS;
    for (DWORD index = 0;; ++index) {
        SP_DEVINFO_DATA device = {};
        // SetupAPI checks cbSize to learn the structure's version and fails if it is not set.
        device.cbSize = sizeof device;
        if (!SetupDiEnumDeviceInfo(set, index, &device)) {
            DWORD error = GetLastError();
            // Running out of items is the normal end of the walk and leaves the result at success.
            if (error != ERROR_NO_MORE_ITEMS) {
                Trace("CUsbDevices::%s() : SetupDiEnumDeviceInfo() failed. GetLastError() = %d\n",
                      who, error);
                result = error;
            }
            break;
        }
        std::string serviceOrDescription;
        DWORD error =
            ReadProperty(set, &device, nt ? SPDRP_SERVICE : SPDRP_DEVICEDESC, serviceOrDescription);
        // ERROR_INVALID_DATA means that this device does not have the property, which is common,
        // so it is passed over. Other errors end the walk with a break rather than a return, so
        // that the device set is still destroyed below.
        if (error == ERROR_INVALID_DATA) continue;
        if (error != ERROR_SUCCESS) {
            if (nt)
                Trace(
                    "CUsbDevices::SearchDevice2K() : SetupDiGetDeviceRegistryProperty("
                    "SPDRP_SERVICE) failed. GetLastError() = %d\n",
                    error);
            else
                Trace(
                    "CUsbDevices::SearchDevice9x() : SetupDiGetDeviceRegistryProperty("
                    "SPDRP_DEVICEDESC) failed. GetLastError() = %d\n",
                    error);
            result = error;
            break;
        }
        // Lets the USBPRINT test ignore case. The 9x description is left as it is and has to match
        // exactly.
        if (nt) ToUpper(serviceOrDescription);

        std::string hardwareId;
        error = ReadProperty(set, &device, SPDRP_HARDWAREID, hardwareId);
        if (error == ERROR_INVALID_DATA) continue;
        if (error != ERROR_SUCCESS) {
            Trace(
                "CUsbDevices::%s::%s() : SetupDiGetDeviceRegistryProperty(SPDRP_HARDWAREID) "
                "failed. GetLastError() = %d\n",
                who, who, error);
            result = error;
            break;
        }
        // The pattern below is built with upper-case hexadecimal digits, and the comparison is
        // case-sensitive.
        ToUpper(hardwareId);

        // An empty answer does not end the search. It rules the device out in the 2000 search,
        // while the 9x search still lists it.
        std::string deviceId = ChildDeviceId(device.DevInst, who);

        SP_DEVICE_INTERFACE_DATA interface = {};
        interface.cbSize = sizeof interface;
        // Asks for the first printing interface only. A device without one answers
        // ERROR_NO_MORE_ITEMS and is passed over.
        if (!SetupDiEnumDeviceInterfaces(set, &device, &GUID_DEVINTERFACE_USBPRINT, 0,
                                         &interface)) {
            error = GetLastError();
            if (error == ERROR_NO_MORE_ITEMS) continue;
            Trace(
                "CUsbDevices::%s() : SetupDiEnumDeviceInterfaces() failed. GetLastError() = "
                "%d\n",
                who, error);
            result = error;
            break;
        }
        alignas(SP_DEVICE_INTERFACE_DETAIL_DATA_A) BYTE detailBuffer[kPropertyBufferSize + 1] = {};
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(detailBuffer);
        // This is the size of the fixed structure, not of the buffer, and the call refuses any
        // other value. The room for the path is passed separately.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        if (!SetupDiGetDeviceInterfaceDetailA(set, &interface, detail, kPropertyBufferSize, nullptr,
                                              nullptr)) {
            error = GetLastError();
            Trace(
                "CUsbDevices::%s() : SetupDiGetDeviceInterfaceDetail() failed. GetLastError() "
                "= %d\n",
                who, error);
            result = error;
            break;
        }

        // The service name only has to contain USBPRINT, whereas the description must be the whole
        // text.
        bool kindMatches = nt ? serviceOrDescription.find("USBPRINT") != std::string::npos
                              : serviceOrDescription == "USB Printing Support";
        if (!kindMatches || (nt && deviceId.empty())) continue;
        for (WORD productId : g_VqProductIds) {
            char pattern[32];
            // Hardware identifiers carry four digits, so 0x2A is padded to PID_002A and is found
            // in an identifier that goes on with &REV_0100.
            std::snprintf(pattern, sizeof pattern, "VID_%04X&PID_%04X", VQ_VENDOR_ID, productId);
            if (hardwareId.find(pattern) != std::string::npos) {
                list.push_back({CString(detail->DevicePath), CString(deviceId.c_str())});
                // One match is enough; going on could list the same device twice.
                break;
            }
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    return result;
}

}  // namespace

DWORD CUsbDevices::SearchDevice2K(CUsbDeviceList& list) { return Search(list, true); }

DWORD CUsbDevices::SearchDevice9x(CUsbDeviceList& list) { return Search(list, false); }

DWORD CUsbDevices::SearchDevice(CUsbDeviceList& list) {
    BOOL nt = IsWin2000OrLater();
    DWORD error = nt ? SearchDevice2K(list) : SearchDevice9x(list);
    if (error != ERROR_SUCCESS)
        Trace("CUsbDevices::SearchDevice() : SearchDevice%s() failed. GetLastError() = %d\n",
              nt ? "2K" : "9x", error);
    return error;
}

// The former list is gone even when the search fails, so paths from an earlier search are not
// handed out afterwards.
DWORD CUsbDevices::Synchronise() {
    m_list.clear();
    DWORD error = SearchDevice(m_list);
    if (error != ERROR_SUCCESS) {
        Trace("CUsbDevice::SearchDevice() : SearchDevice() failed. GetLastError() = %d\n", error);
        return error;
    }
    if (m_list.empty()) Trace("CUsbDevices::Synchronise() : Devices list is empty\n");
    for (const CUsbDeviceEntry& entry : m_list)
        Trace("CUsbDevices::Synchronise() : %s\n", static_cast<LPCSTR>(entry.m_strDeviceId));
    return ERROR_SUCCESS;
}

// On FALSE the link is left as it was. Port USB001 matches an identifier ending in &USB001, and
// the first match in search order wins. An empty port name is found in any identifier and so gives
// the first entry, while an entry with an empty identifier matches no real port name.
BOOL CUsbDevices::GetLink(LPCSTR port, CString& link) const {
    if (!port) return FALSE;
    for (const CUsbDeviceEntry& entry : m_list) {
        if (std::strstr(static_cast<LPCSTR>(entry.m_strDeviceId), port)) {
            link = entry.m_strDevicePath;
            return TRUE;
        }
    }
    return FALSE;
}
