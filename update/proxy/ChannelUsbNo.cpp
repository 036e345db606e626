// The normal-mode channel over the USB printing class driver.
#include "ChannelUsbNo.h"

#include <Tracelor.h>
#include <setupapi.h>
#include <usbprint.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "DeviceMessage.h"
#include "NoCommandMessage.h"
#include "TraceModule.h"

namespace {

constexpr TCHAR kUsbPrintingSupport[] = _T("USB Printing Support");
// Properties and device paths are read into buffers of this size.
constexpr DWORD kPropertySize = 4096;

// How one device of a search ended.
enum class Verdict { Match, Skip, Stop };

// A text property, upper-cased when asked; a multi-string keeps its strings.
// Skip when it cannot be read as text, Stop (traced) on any other error.
Verdict ReadProperty(HDEVINFO set, SP_DEVINFO_DATA* info, DWORD property, const char* prefix,
                     std::vector<CString>* texts) {
    texts->clear();
    std::vector<BYTE> buffer(kPropertySize + 2 * sizeof(TCHAR), 0);
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryProperty(set, info, property, &type, buffer.data(), kPropertySize,
                                          nullptr)) {
        DWORD error = ::GetLastError();
        if (error == ERROR_INVALID_DATA || error == ERROR_INSUFFICIENT_BUFFER) return Verdict::Skip;
        TracePrintfA(kDeviceUpdateModule,
                     "%sSetupDiGetDeviceRegistryProperty() failed. GetLastError() = %d\n", prefix,
                     static_cast<int>(error));
        return Verdict::Stop;
    }
    if (type != REG_SZ && type != REG_MULTI_SZ && type != REG_EXPAND_SZ) return Verdict::Skip;
    // The buffer ends in zeros beyond what was read, so every string ends.
    for (auto* text = reinterpret_cast<const TCHAR*>(buffer.data()); *text;) {
        CString one(text);
        texts->push_back(one);
        // Steps over the string and its closing zero. For "AB", zero, "CD", zero, zero the first
        // step is 3 characters and lands on "CD"; the next lands on the last zero, which ends the
        // loop.
        text += one.GetLength() + 1;
        if (type != REG_MULTI_SZ) break;
    }
    // An empty property is a match as well, with no texts, so callers check for an empty list
    // before they take its front.
    return Verdict::Match;
}

bool HasServedIds(const std::vector<CString>& hardwareIds) {
    for (WORD product : CChannelUsbNo::kProductIds) {
        CString wanted;
        // The four-digit form pads with zeros, as USB hardware ids do: a product id of 0x12 gives
        // PID_0012. The ids hold more text around this part, so it is searched for inside them.
        wanted.Format(_T("VID_%04X&PID_%04X"), CChannelUsbNo::kVendorId, product);
        for (CString id : hardwareIds) {
            id.MakeUpper();
            if (id.Find(wanted) >= 0) return true;
        }
    }
    return false;
}

// The device's first USB printing interface's path. Skip without one.
Verdict FirstPrintingPath(HDEVINFO set, SP_DEVINFO_DATA* info, const char* prefix, CString* path) {
    SP_DEVICE_INTERFACE_DATA itf{};
    itf.cbSize = sizeof itf;
    // Index 0 asks for the first interface only; ERROR_NO_MORE_ITEMS then means the device has
    // none, which rules out this device but does not end the search.
    if (!SetupDiEnumDeviceInterfaces(set, info, &GUID_DEVINTERFACE_USBPRINT, 0, &itf)) {
        DWORD error = ::GetLastError();
        if (error == ERROR_NO_MORE_ITEMS) return Verdict::Skip;
        TracePrintfA(kDeviceUpdateModule,
                     "%sSetupDiEnumDeviceInterfaces() failed. GetLastError() = %d\n", prefix,
                     static_cast<int>(error));
        return Verdict::Stop;
    }
    std::vector<BYTE> buffer(kPropertySize, 0);
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA);
    if (!SetupDiGetDeviceInterfaceDetail(set, &itf, detail, kPropertySize, nullptr, nullptr)) {
        TracePrintfA(kDeviceUpdateModule,
                     "%sSetupDiGetDeviceInterfaceDetail() failed. GetLastError() = %d\n", prefix,
                     static_cast<int>(::GetLastError()));
        return Verdict::Stop;
    }
    *path = detail->DevicePath;
    return Verdict::Match;
}

// The test of the interface walk for one device: service and hardware ids.
Verdict MatchPrintingDevice(HDEVINFO set, SP_DEVINFO_DATA* info, const char* prefix,
                            CString* path) {
    std::vector<CString> service, hardwareIds;
    Verdict v = ReadProperty(set, info, SPDRP_SERVICE, prefix, &service);
    if (v != Verdict::Match) return v;
    // A service property that reads as empty gives an empty name, which fails the USBPRINT test at
    // the end, after the device's ids have been traced.
    CString serviceName = service.empty() ? CString() : service.front();
    serviceName.MakeUpper();
    TracePrintfA(kDeviceUpdateModule, "%sService '%s' : ", prefix,
                 CStringA(serviceName).GetString());
    v = ReadProperty(set, info, SPDRP_HARDWAREID, prefix, &hardwareIds);
    if (v != Verdict::Match) {
        if (v == Verdict::Skip) TracePrintfA(kDeviceUpdateModule, "Hardware ID = ???\n");
        return v;
    }
    for (CString id : hardwareIds) {
        id.MakeUpper();
        TracePrintfA(kDeviceUpdateModule, "Hardware ID = '%s'\n", CStringA(id).GetString());
    }
    // The path is filled in before the ids and the service name are tested, so after a Skip it may
    // hold the path of a device that did not match; only Match makes it usable.
    v = FirstPrintingPath(set, info, prefix, path);
    if (v != Verdict::Match) return v;
    return HasServedIds(hardwareIds) && serviceName.Find(_T("USBPRINT")) >= 0 ? Verdict::Match
                                                                              : Verdict::Skip;
}

// Runs the interface walk; each matching device's path goes to found, which
// returns false to stop.
template <class Found>
void WalkPrintingDevices(const char* prefix, Found found) {
    // The set holds the present devices that offer a printing interface; the loop goes through it
    // device by device, not interface by interface, since the service and the ids are properties
    // of the device.
    HDEVINFO set = SetupDiGetClassDevs(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr,
                                       DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        TracePrintfA(kDeviceUpdateModule, "%sSetupDiGetClassDevs() failed. GetLastError() = %d\n",
                     prefix, static_cast<int>(::GetLastError()));
        return;
    }
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    for (DWORD i = 0;; ++i) {
        if (!SetupDiEnumDeviceInfo(set, i, &info)) {
            DWORD error = ::GetLastError();
            if (error == ERROR_NO_MORE_ITEMS)
                TracePrintfA(kDeviceUpdateModule,
                             "%sSetupDiEnumDeviceInfo() : ERROR_NO_MORE_ITEMS\n", prefix);
            else
                TracePrintfA(kDeviceUpdateModule,
                             "%sSetupDiEnumDeviceInfo() failed. GetLastError() = %d\n", prefix,
                             static_cast<int>(error));
            break;
        }
        CString path;
        Verdict v = MatchPrintingDevice(set, &info, prefix, &path);
        if (v == Verdict::Stop) break;
        // A Skip goes on with the next device. The breaks leave the loop but not the function, so
        // the set is still freed below.
        if (v == Verdict::Match && !found(path)) break;
    }
    SetupDiDestroyDeviceInfoList(set);
}

// Compares with every path already in the list, including those the caller put there before, so a
// path that is known is neither added nor traced again.
void AddOnce(std::vector<CString>& list, const CString& path, const char* prefix) {
    for (const CString& known : list)
        if (known == path) return;
    list.push_back(path);
    TracePrintfA(kDeviceUpdateModule, "%sLink '%s'\n", prefix, CStringA(path).GetString());
}

}  // namespace

CChannelUsbNo::~CChannelUsbNo() { Close(); }

void CChannelUsbNo::Search(std::vector<CString>& list) {
    const char* prefix = "CChannelUsbNo::Search() : ";
    // The list is added to, not cleared. Returning true keeps the walk going past the first match,
    // as FindDriver has to tell one device from several.
    WalkPrintingDevices(prefix, [&](const CString& path) {
        AddOnce(list, path, prefix);
        return true;
    });
}

bool CChannelUsbNo::IsUsbPrintItfPresent() {
    bool present = false;
    WalkPrintingDevices("CChannelUsbNo::IsUsbPrintItfPresent() : ", [&](const CString&) {
        present = true;
        // One match is enough, so the walk ends there.
        return false;
    });
    return present;
}

void CChannelUsbNo::SearchAllClasses(std::vector<CString>& list) {
    const char* prefix = "CChannelUsbNo::SearchAllClasses() : ";
    // No class is given, so this set covers devices with an interface of any class. The
    // description and the ids then narrow it down, and FirstPrintingPath asks for the printing
    // interface of what is left.
    HDEVINFO set = SetupDiGetClassDevs(nullptr, nullptr, nullptr,
                                       DIGCF_PRESENT | DIGCF_ALLCLASSES | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
        std::vector<CString> description, hardwareIds;
        Verdict v = ReadProperty(set, &info, SPDRP_DEVICEDESC, prefix, &description);
        // A Skip drops just this device; a Stop ends the search, and the paths found so far stay
        // in the list.
        if (v == Verdict::Stop) break;
        if (v == Verdict::Skip || description.empty() || description.front() != kUsbPrintingSupport)
            continue;
        v = ReadProperty(set, &info, SPDRP_HARDWAREID, prefix, &hardwareIds);
        if (v == Verdict::Stop) break;
        if (v == Verdict::Skip || !HasServedIds(hardwareIds)) continue;
        CString path;
        v = FirstPrintingPath(set, &info, prefix, &path);
        if (v == Verdict::Stop) break;
        if (v == Verdict::Match) AddOnce(list, path, prefix);
    }
    SetupDiDestroyDeviceInfoList(set);
}

DeviceError CChannelUsbNo::FindDriver() {
    std::vector<CString> paths;
    OSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof version;
    ::GetVersionEx(&version);
    // Windows before 2000, that is the 9x family and NT up to 4, takes the search over all
    // classes: version 4.0 of NT goes there, while 5.0 goes to Search.
    if (version.dwPlatformId != VER_PLATFORM_WIN32_NT || version.dwMajorVersion <= 4)
        SearchAllClasses(paths);
    else
        Search(paths);
    CStringA listed;
    for (size_t i = 0; i < paths.size() && i < 30; ++i) listed += CStringA(paths[i]) + ", ";
    TracePrintfA(kDeviceUpdateModule, "CChannelUsbNo::FindDriver found %i drivers  : %s",
                 static_cast<int>(paths.size()), listed.GetString());
    if (paths.empty()) return DE_NO_DEVICE;
    // Rather than pick one of several, the search reports them; m_devicePath is written only when
    // exactly one was found and keeps its earlier value otherwise.
    if (paths.size() > 1) return DE_SEVERAL_DEVICES;
    m_devicePath = paths.front();
    return DE_OK;
}

DeviceError CChannelUsbNo::Open() {
    // Searches again on each open, so a path left from an earlier connection is not relied on.
    if (FindDriver() != DE_OK) return DE_NO_DEVICE;
    m_device.Close();
    // Opened without FILE_FLAG_OVERLAPPED, so the DeviceIoControl calls in Write return only when
    // the request is done.
    HANDLE device =
        ::CreateFile(m_devicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        TracePrintfA(kDeviceUpdateModule, "error opening Chanel File (%s): %s",
                     CStringA(m_devicePath).GetString(), SystemText(error).GetString());
        return DE_NOT_REACHABLE;
    }
    m_device.Reset(device);
    TracePrintfA(kDeviceUpdateModule, "ChannelUsbNo : connected to device");
    return DE_OK;
}

bool CChannelUsbNo::Close() {
    m_device.Close();
    return true;
}

bool CChannelUsbNo::IsOpen() { return m_device.IsValid(); }

bool CChannelUsbNo::OnDeviceChange() {
    TracePrintfA(kDeviceUpdateModule, "CChannelUsbNo::OnDeviceChange. begin");
    bool changed = false;
    // Acts just on a difference between the handle and what is present: a lost interface closes
    // the channel, a new one opens it. The walk stops at the first match, so several devices count
    // as present too.
    if (IsOpen()) {
        if (!IsUsbPrintItfPresent()) {
            Close();
            changed = true;
        }
    } else if (IsUsbPrintItfPresent()) {
        Open();
        changed = true;
    }
    TracePrintfA(kDeviceUpdateModule, "CChannelUsbNo::OnDeviceChange. end ->%s",
                 changed ? "true" : "false");
    return changed;
}

// A null command falls through both tests and comes out as unrecognized, like an unknown one;
// Write then sends nothing for it.
int CChannelUsbNo::ParseCommand(const CNoCommandMessage* command) {
    TracePrintfA(kDeviceUpdateModule, "CChannelUsbNo::ParseCommand");
    if (command && command->Is(kNoWhoAreYouCommand)) {
        TracePrintfA(kDeviceUpdateModule, "CChannelUsbNo::WhoAreYou recognized");
        return CMD_WHO_ARE_YOU;
    }
    if (command && command->Is(kNoGetReadyCommand)) {
        TracePrintfA(kDeviceUpdateModule, "CChannelUsbNo::GetReadyForUpdate recognized");
        return CMD_GET_READY;
    }
    TracePrintfA(kDeviceUpdateModule, "CChannelUsbNo::Unrecognized");
    return CMD_UNRECOGNIZED;
}

bool CChannelUsbNo::Write(CDeviceMessage* message) {
    // The message is owned from the start, so each return below frees it.
    std::unique_ptr<CDeviceMessage> owned(message);
    if (!IsOpen()) {
        ErrorPrintfA(kDeviceUpdateModule, "Channel error : Writing to a Channel that was not open");
        return false;
    }
    // The kind has to be checked first: the cast below is unchecked and is right only for a
    // message of this kind.
    if (!owned || owned->GetKind() != MK_NO_COMMAND) {
        TracePrintfA(kDeviceUpdateModule, "Bad Msg Type");
        return false;
    }
    int command = ParseCommand(static_cast<const CNoCommandMessage*>(owned.get()));
    BYTE request[3] = {0, 0, 0};  // the request code, then the value 0 high byte first
    DWORD returned = 0;
    BOOL done = FALSE;
    // Cleared before the request, so that after a failed one, or one without an answer, Read does
    // not hand out the answer of an earlier exchange.
    m_answerCount = 0;
    if (command == CMD_WHO_ARE_YOU) {
        TracePrintfA(kDeviceUpdateModule, "Send the WhoAreYou command");
        request[0] = kWhoAreYouRequest;
        // The whole exchange happens here: the request goes out and the answer comes back in the
        // same call, behind two bytes left free for the count that Read fills in.
        done = ::DeviceIoControl(m_device.Get(), IOCTL_USBPRINT_VENDOR_GET_COMMAND, request,
                                 sizeof request, m_answer + 2, kAnswerSize, &returned, nullptr);
        if (done) m_answerCount = std::min<DWORD>(returned, kAnswerSize);
    } else if (command == CMD_GET_READY) {
        TracePrintfA(kDeviceUpdateModule, "Send the GetReadyForUpdate command");
        request[0] = kGetReadyRequest;
        // This request brings no data back, so m_answerCount stays 0 and a following Read decodes
        // an answer of length 0.
        done = ::DeviceIoControl(m_device.Get(), IOCTL_USBPRINT_VENDOR_SET_COMMAND, request,
                                 sizeof request, nullptr, 0, &returned, nullptr);
    } else {
        return false;
    }
    if (!done)
        TracePrintfA(kDeviceUpdateModule,
                     "ChannelUsbNo error : Writing to a ChannelUsbNo failed: %s",
                     SystemText(::GetLastError()).GetString());
    return done != FALSE;
}

bool CChannelUsbNo::Read(CDeviceMessage* answer) {
    if (!IsOpen()) {
        ErrorPrintfA(kDeviceUpdateModule,
                     "CChannelUsbNo::Channel error : Tried to read from a closed Channel");
        return false;
    }
    TracePrintfA(kDeviceUpdateModule, "ChannelUsbNo read %i bytes",
                 static_cast<int>(m_answerCount));
    // Builds the count-prefixed form that the serial channel receives from its port, low byte
    // first: 300 bytes are 0x012C, stored as 0x2C and 0x01, and LoadMessage gets 302 bytes. The
    // count is not cleared, so another Read without a Write decodes the same answer again.
    m_answer[0] = static_cast<BYTE>(m_answerCount);
    m_answer[1] = static_cast<BYTE>(m_answerCount >> 8);
    CStringA error;
    if (!LoadMessage(m_answer, m_answerCount + 2, answer, &error)) {
        if (error.IsEmpty())
            TracePrintfA(kDeviceUpdateModule,
                         "ChannelUsbNo error : Reading from a ChannelNO failed, unknown error");
        else
            TracePrintfA(kDeviceUpdateModule,
                         "ChannelUsbNo error : Reading from a ChannelNO failed: %s",
                         error.GetString());
        return false;
    }
    return true;
}
