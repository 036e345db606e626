// The device's printer helpers: the spooler's description of its printer, the
// printer data the language monitor stored, and the removal of badly installed
// printer devices.
#include <setupapi.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "Device.h"
#include "DevicePrinters.h"
#include "PrinterInfo.h"
#include "Trace.h"

// Asks the spooler twice, first for the size and then for the description. Once the printer is
// open, failures are kept in rc instead of returning at once, so that every path reaches
// ClosePrinter. The caller's object is assigned only when all steps before it have succeeded.
DWORD CDevice::GetPrinterInfo(CPrinterInfo& out) {
    HANDLE printer = nullptr;
    if (!OpenPrinterA(const_cast<LPSTR>(static_cast<LPCSTR>(GetPrinterName())), &printer,
                      nullptr)) {
        // The error is saved before tracing, since a later call could change the thread's last
        // error.
        DWORD error = GetLastError();
        Trace("CDevice::CDevice() : GetPrinterInfo() failed. GetLastError() = %d\n", error);
        return error;
    }
    DWORD rc = ERROR_SUCCESS;
    DWORD needed = 0;
    // With no buffer this call is expected to fail with ERROR_INSUFFICIENT_BUFFER and to leave the
    // required size in needed. Any other error is a real one and skips the steps below.
    if (!GetPrinterA(printer, 2, nullptr, 0, &needed)) {
        DWORD error = GetLastError();
        if (error != ERROR_INSUFFICIENT_BUFFER) {
            Trace("CDevice::CDevice() : GetPrinter(0) failed. GetLastError() = %d\n", error);
            rc = error;
        }
    }
    std::unique_ptr<CPrinterInfo> info;
    if (rc == ERROR_SUCCESS) {
        // Exceptions become error codes here; one that escaped would leave the printer handle
        // open.
        try {
            info = std::make_unique<CPrinterInfo>(needed);
        } catch (const std::bad_alloc&) {
            Trace("CDevice::CDevice() : Unable to allocate pReturn\n");
            rc = ERROR_NOT_ENOUGH_MEMORY;
        } catch (const CPrinterInfo::CExcep& e) {
            Trace("CDevice::CDevice() : Unable to construct pReturn. GetLastError() = %d\n",
                  e.GetError());
            rc = e.GetError();
        }
    }
    // There is no second attempt: if this call fails, for instance because the description has
    // grown since it was sized, its error goes to the caller.
    if (rc == ERROR_SUCCESS &&
        !GetPrinterA(printer, 2, info->GetBuffer(), info->GetSize(), &needed)) {
        rc = GetLastError();
        Trace("CDevice::CDevice() : GetPrinter(1) failed. GetLastError() = %d\n", rc);
    }
    ClosePrinter(printer);
    if (rc == ERROR_SUCCESS) {
        try {
            // The structure's strings lie in the same buffer as the structure, and its pointers
            // lead there. The copy therefore has to be made by the class and not byte by byte,
            // because info is destroyed on return.
            out = *info;
        } catch (const CPrinterInfo::CExcep& e) {
            Trace("CDevice::CDevice() : Unable to copy pReturn. GetLastError() = %d\n",
                  e.GetError());
            rc = e.GetError();
        }
    }
    return rc;
}

DWORD CDevice::GetPrinterData(HANDLE printer, LPCSTR name, CString& out) {
    DWORD type = 0, needed = 0;
    DWORD rc = ::GetPrinterDataA(printer, const_cast<LPSTR>(name), &type, nullptr, 0, &needed);
    // This function returns its error directly, so GetLastError is not asked. ERROR_MORE_DATA is
    // the normal answer to a call without a buffer.
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) {
        Trace("CDevice::GetPrinterData() : GetPrinterData() failed. GetLastError() = %d\n", rc);
        return rc;
    }
    // An empty value is a success that leaves out as it was, so a caller who wants "" in that case
    // must pass an empty text.
    if (needed == 0) return ERROR_SUCCESS;
    std::vector<BYTE> buffer;
    try {
        buffer.assign(needed, 0);
    } catch (const std::bad_alloc&) {
        Trace("CDevice::GetPrinterData() : Unable to allocate pBuffer. Required size = %d\n",
              needed);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    DWORD size = needed;
    rc = ::GetPrinterDataA(printer, const_cast<LPSTR>(name), &type, buffer.data(), size, &needed);
    if (rc != ERROR_SUCCESS) {
        Trace("CDevice::GetPrinterData() : GetPrinterData() failed. GetLastError() = %d\n", rc);
        return rc;
    }
    // The value may have shrunk since it was sized; never read past either end.
    size_t length = std::min<size_t>(needed, buffer.size());
    const auto* text = reinterpret_cast<const char*>(buffer.data());
    // The text ends at the first NUL or, without one, at the end of the data: the three bytes 'A',
    // '1', 0 give a length of 2.
    out = CString(text, static_cast<int>(strnlen(text, length)));
    return ERROR_SUCCESS;
}

namespace {

// The first text of a multi-text property, upper case; empty when there is none.
CString FirstHardwareId(HDEVINFO set, SP_DEVINFO_DATA* device) {
    // The buffer is zeroed and the call is told of two bytes less, 4094, so the last two stay zero
    // and the text is terminated whatever the property holds.
    std::vector<BYTE> buffer(4096, 0);
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyA(set, device, SPDRP_HARDWAREID, &type, buffer.data(),
                                           static_cast<DWORD>(buffer.size()) - 2, nullptr))
        return CString();
    const auto* text = reinterpret_cast<const char*>(buffer.data());
    CString id(text, static_cast<int>(strnlen(text, buffer.size())));
    // Find is case-sensitive and the model identifiers are upper case, so the comparison needs
    // this.
    id.MakeUpper();
    return id;
}

}  // namespace

// Looks for devices of the printer family that Windows lists under the class "Unknown" and removes
// them. TRUE means that at least one was removed, even if another removal failed; the monitor's
// poll then asks for a restart.
BOOL CDevice::CheckPrintersInstallation() {
    // DIGCF_PRESENT is left out, so devices that are installed but not plugged in now are searched
    // too.
    HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
    if (set == INVALID_HANDLE_VALUE) {
        Trace(
            "CDevice::CheckPrintersInstallation() : SetupDiGetClassDevs() failed. GetLastError() "
            "= %d\n",
            GetLastError());
        return FALSE;
    }
    BOOL removed = FALSE;
    for (DWORD index = 0;; ++index) {
        SP_DEVINFO_DATA device{};
        // The set-up functions check cbSize to know the structure, so it must be filled in before
        // each call.
        device.cbSize = sizeof device;
        if (!SetupDiEnumDeviceInfo(set, index, &device)) {
            DWORD error = GetLastError();
            // Running out of items is the normal end of the loop. Any other error is traced and
            // ends the search as well, but what was removed before still counts.
            if (error != ERROR_NO_MORE_ITEMS)
                Trace(
                    "CDevice::CheckPrintersInstallation() : SetupDiEnumDeviceInfo() failed. "
                    "GetLastError() = %d\n",
                    error);
            break;
        }
        CString hardwareId = FirstHardwareId(set, &device);
        bool family = false;
        // The model is looked for anywhere in the identifier, because a bus prefix may stand
        // before it. A device whose identifier could not be read has an empty one, matches no
        // model and is skipped.
        for (const char* model : kModelHardwareIds) {
            if (hardwareId.Find(model) >= 0) family = true;
        }
        if (!family) continue;

        char className[256] = {};
        DWORD type = 0;
        // One byte less than the array is offered, so the last zero always terminates the class
        // name.
        if (!SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_CLASS, &type,
                                               reinterpret_cast<BYTE*>(className),
                                               sizeof className - 1, nullptr)) {
            Trace(
                "CDevice::CheckPrintersInstallation() : "
                "SetupDiGetDeviceRegistryProperty(SPDRP_CLASS) failed. GetLastError() = %d\n",
                GetLastError());
            continue;
        }
        // Removal cannot be taken back here, so only this exact class name lets a device through;
        // a family printer with any other class is left alone.
        if (std::strcmp(className, "Unknown") != 0) continue;
        Trace("CDevice::CheckPrintersInstallation() : Class is 'Unknown' for %s\n",
              static_cast<LPCSTR>(hardwareId));
        if (SetupDiRemoveDevice(set, &device)) {
            Trace("CDevice::CheckPrintersInstallation() : SetupDiRemoveDevice(%s) SUCCESS\n",
                  static_cast<LPCSTR>(hardwareId));
            removed = TRUE;
        } else {
            Trace(
                "CDevice::CheckPrintersInstallation() : SetupDiRemoveDevice() failed. "
                "GetLastError() = %d\n",
                GetLastError());
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    return removed;
}
