// The normal-mode channel over the virtual serial port.
#include "ChannelNO.h"

#include <Tracelor.h>
#include <setupapi.h>

#include <algorithm>
#include <vector>

#include "DeviceMessage.h"
#include "TraceModule.h"
#include "Utility.h"

namespace {

// Where the serial driver keeps the port number: the value "7" of its key.
constexpr TCHAR kDriverKey9x[] = _T("SYSTEM\\CurrentControlSet\\Services\\VxD\\dqv9x");
constexpr TCHAR kDriverKeyNT[] = _T("SYSTEM\\CurrentControlSet\\Services\\dqvnt\\parameters");
constexpr TCHAR kPortValue[] = _T("7");
// The largest answer the receive buffer holds behind its 2-byte count.
constexpr DWORD kMaxAnswerBytes = CChannelNO::kReceiveBufferSize - 2;

bool Is9xFamily(TOSVersion version) {
    return version == Win95 || version == Win98 || version == WinMe;
}

// The port number, or 0 when the key or the value is missing.
DWORD ReadPortNumber() {
    LPCTSTR keyName = Is9xFamily(CUtility::GetVersion()) ? kDriverKey9x : kDriverKeyNT;
    HKEY key = nullptr;
    if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD value = 0, size = sizeof value, type = 0;
    LSTATUS rc =
        ::RegQueryValueEx(key, kPortValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    ::RegCloseKey(key);
    // size goes in as the room in value and comes back as the length stored, so a value of another
    // type or length counts as missing rather than being used half filled.
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? value : 0;
}

}  // namespace

CChannelNO::CChannelNO() : CDriverChannel("ChannelNO", "unknown error") {
    // Without a port number both names stay empty, and Open then cannot get past DE_NOT_REACHABLE.
    // The number is read once here, so a later change of the setting needs a new channel object.
    if (DWORD port = ReadPortNumber()) {
        m_portNameNT.Format(_T("\\\\.\\COM%d"), static_cast<int>(port));
        m_portName9x.Format(_T("COM%d"), static_cast<int>(port));
    }
}

CChannelNO::~CChannelNO() { Close(); }

bool CChannelNO::isUsbitfDriverPresent() {
    bool found = false;
    HDEVINFO set = SetupDiGetClassDevs(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    if (set != INVALID_HANDLE_VALUE) {
        SP_DEVINFO_DATA info{};
        info.cbSize = sizeof info;
        for (DWORD i = 0; !found && SetupDiEnumDeviceInfo(set, i, &info); ++i) {
            TCHAR description[1024] = {};
            // The size passed is one TCHAR short of the array, so the zeroed last element ends
            // even the longest text.
            if (!SetupDiGetDeviceRegistryProperty(set, &info, SPDRP_DEVICEDESC, nullptr,
                                                  reinterpret_cast<BYTE*>(description),
                                                  sizeof description - sizeof(TCHAR), nullptr)) {
                DWORD error = ::GetLastError();
                // Not readable as text: this device is not the one.
                if (error == ERROR_INVALID_DATA || error == ERROR_INSUFFICIENT_BUFFER) continue;
                break;
            }
            found = CString(description) == kUsbitfDeviceDescription;
        }
        SetupDiDestroyDeviceInfoList(set);
    }
    TracePrintfA(kDeviceUpdateModule, "CChannelNO::isUsbitfDriverPresent() -> %s",
                 found ? "true" : "false");
    return found;
}

DeviceError CChannelNO::Open() {
    if (!isUsbitfDriverPresent()) return DE_NO_DEVICE;
    TOSVersion version = CUtility::GetVersion();
    CString name;
    // Rests on the order of the TOSVersion values: those above WinMe are taken as the NT family.
    if (version > WinMe) {
        TracePrintfA(kDeviceUpdateModule, "ChannelNO : Detected WinNT-like OS");
        name = m_portNameNT;
    } else {
        TracePrintfA(kDeviceUpdateModule, "ChannelNO : Detected Win95-like OS");
        name = m_portName9x;
    }
    // The old handle goes before the new open, so a failed open leaves the channel closed rather
    // than on the earlier handle.
    m_device.Close();
    HANDLE device = name.IsEmpty() ? INVALID_HANDLE_VALUE
                                   : ::CreateFile(name, GENERIC_READ | GENERIC_WRITE,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        // With an empty name CreateFile was not called and the last error says nothing about it,
        // so the trace gets a fixed code.
        DWORD error = name.IsEmpty() ? ERROR_FILE_NOT_FOUND : ::GetLastError();
        TracePrintfA(kDeviceUpdateModule, "error opening Chanel File (%s): %s",
                     CStringA(name).GetString(), SystemText(error).GetString());
        return DE_NOT_REACHABLE;
    }
    m_device.Reset(device);
    // A device that stays silent ends the read after a bound instead of blocking
    // the caller for as long as the port's own settings would.
    COMMTIMEOUTS timeouts{0, 0, kReadTimeoutMs, 0, kWriteTimeoutMs};
    ::SetCommTimeouts(device, &timeouts);
    TracePrintfA(kDeviceUpdateModule, "ChannelNO : connected to device");
    return DE_OK;
}

bool CChannelNO::Close() {
    m_device.Close();
    return true;
}

bool CChannelNO::OnDeviceChange() {
    TracePrintfA(kDeviceUpdateModule, "CChannelNO::OnDeviceChange. begin");
    bool changed = false;
    // An open channel is closed when the driver's device has gone, and a closed one is opened when
    // it has appeared; if neither is the case, nothing is done and false is returned.
    if (IsOpen()) {
        if (!isUsbitfDriverPresent()) {
            Close();
            changed = true;
        }
    } else if (isUsbitfDriverPresent()) {
        Open();
        changed = true;
    }
    TracePrintfA(kDeviceUpdateModule, "CChannelNO::OnDeviceChange. end ->%s",
                 changed ? "true" : "false");
    return changed;
}

bool CChannelNO::Write(CDeviceMessage* message) {
    if (!IsOpen()) {
        // Write owns the message from the call on, so it is deleted even when nothing is sent.
        delete message;
        ErrorPrintfA(kDeviceUpdateModule, "Channel error : Writing to a Channel that was not open");
        return false;
    }
    return WriteInCalls(
        message, kMaxWriteCalls, [this](const BYTE* bytes, DWORD count, DWORD* written) {
            // WriteFile can report success with nothing written once the write time-out has
            // passed, so a count of 0 is a failure too; fewer bytes than count are accepted and
            // passed back through written.
            if (!::WriteFile(m_device.Get(), bytes, count, written, nullptr) || *written == 0) {
                // Nothing went within the write time-out: the device takes nothing.
                DWORD error = *written == 0 && ::GetLastError() == ERROR_SUCCESS ? ERROR_SEM_TIMEOUT
                                                                                 : ::GetLastError();
                TracePrintfA(kDeviceUpdateModule,
                             "Channel error : Writing to a ChannelNO failed: %s",
                             SystemText(error).GetString());
                return false;
            }
            TracePrintfA(kDeviceUpdateModule, "ChannelNO wrote %i bytes",
                         static_cast<int>(*written));
            return true;
        });
}

bool CChannelNO::ReadExactly(BYTE* to, DWORD count) {
    DWORD got = 0;
    // Each call has its own time-out of 5000 ms, whatever the count. A time-out lets ReadFile
    // succeed with fewer bytes, which is why got is compared with count.
    if (!::ReadFile(m_device.Get(), to, count, &got, nullptr) || got != count) {
        // A read the time-out cut short is a failed read as well.
        DWORD error = got != count && ::GetLastError() == ERROR_SUCCESS ? ERROR_SEM_TIMEOUT
                                                                        : ::GetLastError();
        TracePrintfA(kDeviceUpdateModule, "Channel error : Reading from a ChannelNO failed: %s",
                     SystemText(error).GetString());
        return false;
    }
    return true;
}

bool CChannelNO::Read(CDeviceMessage* answer) {
    if (!IsOpen()) {
        ErrorPrintfA(kDeviceUpdateModule, "Channel error : Tried to read from a closed Channel");
        return false;
    }
    BYTE buffer[kReceiveBufferSize] = {};
    if (!ReadExactly(buffer, 2)) return false;
    // The count comes low byte first: 0x34 0x12 gives 0x1234, or 4660 bytes. Of these 4094 fit
    // behind the count in the 4096-byte buffer, and the remaining 566 are dropped below in pieces
    // of 512 and 54.
    DWORD length = buffer[0] | buffer[1] << 8;
    DWORD taken = std::min(length, kMaxAnswerBytes);
    // A count of 0 skips this read, and DecodeAnswer then gets the two count bytes alone.
    if (taken && !ReadExactly(buffer + 2, taken)) return false;
    // The rest of an answer longer than the buffer is read and dropped, so the
    // next exchange starts on its own answer; the cut answer fails to decode.
    for (DWORD left = length - taken; left > 0;) {
        BYTE rest[512];
        DWORD chunk = std::min<DWORD>(left, sizeof rest);
        if (!ReadExactly(rest, chunk)) return false;
        left -= chunk;
    }
    // The count bytes stay in front of the data, so the length passed on is two more than what was
    // taken: 4096 for the cut answer of 4660 bytes, whose first two bytes still say 4660.
    return DecodeAnswer(buffer, taken + 2, answer);
}
