/*
 * Gives the rest of the library one handle type for two systems: an NDISUIO device handle, or a
 * native Wi-Fi client handle where IsNativeWifiSystem is true. On the device path the order is
 * create, open one adapter, query or set objects, release. Requests to the device go through Send,
 * which turns the outcome into 0 or a Win32 error. Creation and release repeat the same system
 * test, so a handle is closed by the API family that opened it.
 */
#include "WifiDriver.h"

#include <cstring>
#include <vector>

#include "VistaNativeWifiApi.h"
#include "WiFiHelper.h"
#include "WifiLog.h"
#include "nuiouser.h"

namespace {

// The device name as the driver's clients spell it.
const char kNdisuioDevice[] = NDISUIO_DEVICE_NAME;
// The most characters of a device name the driver takes.
constexpr size_t kMaxDeviceNameChars = 256;
// Together with the 100 ms wait this bounds the pauses for a busy adapter at 9.9 seconds.
constexpr int kBusyRetries = 99;
constexpr DWORD kBusyWaitMs = 100;

DWORD Send(HANDLE driver, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize) {
    DWORD returned = 0;
    if (::DeviceIoControl(driver, code, in, inSize, out, outSize, &returned, nullptr)) return 0;
    // Read straight after the failed call, before another API call can replace it.
    return ::GetLastError();
}

}  // namespace

HANDLE CreateDriverHandler() {
    WifiLog("CreateDriverHandler()");
    WifiLog("CreateDriverHandler() preparing to getVersion");
    if (IsNativeWifiSystem()) {
        WifiLog("CreateDriverHandler() getVersion >>>PASSED<<<");
        CVistaNativeWifiApi api;
        HANDLE client = nullptr;
        DWORD error = api.WlanOpenHandle(&client);
        if (error != ERROR_SUCCESS)
            WifiLog("ERROR : WlanOpenHandle failed (dwError=%d)", static_cast<int>(error));
        if (client == nullptr || client == INVALID_HANDLE_VALUE)
            WifiLog("ERROR : hDriver==NULL||hDriver==INVALID_HANDLE_VALUE");
        return client;
    }
    // A share mode of 0 asks for exclusive access, so a handle that is not released can make a
    // later open fail.
    HANDLE driver = ::CreateFileA(kNdisuioDevice, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (driver == INVALID_HANDLE_VALUE) {
        WifiLog("ERROR : Create NDISUIO driver handle failed (LastError=%d)",
                static_cast<int>(::GetLastError()));
        return INVALID_HANDLE_VALUE;
    }
    // Waits for the driver to finish binding to the adapters before one of them is opened. On
    // failure the handle is closed here, since the caller gets only INVALID_HANDLE_VALUE.
    if (DWORD error = Send(driver, IOCTL_NDISUIO_BIND_WAIT, nullptr, 0, nullptr, 0)) {
        WifiLog("ERROR : Bind handle to the NDISUIO driver failed (LastError=%d)",
                static_cast<int>(error));
        ::CloseHandle(driver);
        return INVALID_HANDLE_VALUE;
    }
    return driver;
}

DWORD ReleaseDriverHandler(HANDLE driver) {
    WifiLog("ReleaseDriverHandler()");
    // Both failure values of CreateDriverHandler are refused, as the two systems report failure
    // differently.
    if (driver == INVALID_HANDLE_VALUE || driver == nullptr) return ERROR_INVALID_HANDLE;
    if (IsNativeWifiSystem()) {
        CVistaNativeWifiApi api;
        api.WlanCloseHandle(driver);
    } else {
        ::CloseHandle(driver);
    }
    return ERROR_SUCCESS;
}

DWORD OpenNdisDevice(HANDLE driver, const CString& adapterName) {
    WifiLog("OpenNdisDevice(%s)", static_cast<LPCSTR>(adapterName));
    if (IsNativeWifiSystem()) return ERROR_SUCCESS;
    CString device = CString("\\DEVICE\\") + adapterName;
    // The extra element keeps the vector non-empty and leaves a zero after the name.
    std::vector<WCHAR> name(static_cast<size_t>(device.GetLength()) + 1);
    int chars = ::MultiByteToWideChar(CP_ACP, 0, device, device.GetLength(), name.data(),
                                      static_cast<int>(name.size()));
    // A failed conversion counts as 0 units, and a longer name is cut to 256.
    DWORD units = static_cast<DWORD>(std::min<size_t>(chars > 0 ? chars : 0, kMaxDeviceNameChars));
    // The driver receives a counted name, so the terminator is left out. A braced GUID of 38
    // characters after the 8 of the prefix gives 46 units, or 92 bytes.
    DWORD bytes = units * sizeof(WCHAR);
    DWORD error = Send(driver, IOCTL_NDISUIO_OPEN_DEVICE, name.data(), bytes, nullptr, 0);
    if (error != 0) WifiLog("OpenNdisDevice() failed (LastError=%d)", static_cast<int>(error));
    if (error == ERROR_BUSY) {
        // Called for its log line only: it records whether the service was running while the
        // adapter was busy.
        CWiFiHelper::IsWzcServiceRunning();
        // Only ERROR_BUSY keeps the loop going; success or a different error ends it at once and
        // is returned.
        for (int left = kBusyRetries; left >= 1 && error == ERROR_BUSY; --left) {
            WifiLog("OpenNdisDevice() : ERROR_BUSY ; trying again (%d attempts left)", left);
            ::Sleep(kBusyWaitMs);
            error = Send(driver, IOCTL_NDISUIO_OPEN_DEVICE, name.data(), bytes, nullptr, 0);
            if (error == 0) WifiLog("OpenNdisDevice() : success after several attempts");
        }
    }
    WifiLog("OpenNdisDevice() : LastError=%d", static_cast<int>(error));
    return error;
}

DWORD NdisQueryOid(HANDLE driver, DWORD oid, BYTE (&buffer)[kNdisQueryBufferSize]) {
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, &oid, sizeof oid);
    // One buffer serves as input and output: the driver reads the OID from the first 4 bytes and
    // writes its reply over the same memory.
    return Send(driver, IOCTL_NDISUIO_QUERY_OID_VALUE, buffer, sizeof buffer, buffer,
                sizeof buffer);
}

DWORD NdisSetOid(HANDLE driver, const void* request, DWORD size) {
    // DeviceIoControl takes its input as a non-const pointer, hence the cast.
    return Send(driver, IOCTL_NDISUIO_SET_OID_VALUE, const_cast<void*>(request), size, nullptr, 0);
}
