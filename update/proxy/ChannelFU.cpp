// The update-mode channel over the firmware-update driver's interface.
#include "ChannelFU.h"

#include <Tracelor.h>
#include <setupapi.h>

#include <cstring>
#include <vector>

#include "DeviceMessage.h"
#include "TraceModule.h"

namespace {

// At most this many found paths are listed in the trace.
constexpr int kMaxListedPaths = 30;
// A device path longer than this is not one the channel opens.
constexpr DWORD kMaxDetailSize = 4096;

// The device paths of the present interfaces of the class.
std::vector<CString> PresentInterfacePaths(const GUID& guid) {
    std::vector<CString> paths;
    HDEVINFO set =
        SetupDiGetClassDevs(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return paths;
    SP_DEVICE_INTERFACE_DATA itf{};
    itf.cbSize = sizeof itf;
    std::vector<BYTE> buffer(kMaxDetailSize);
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &guid, i, &itf); ++i) {
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA>(buffer.data());
        std::memset(buffer.data(), 0, buffer.size());
        // cbSize is the size of the fixed structure, not of the buffer behind it; the buffer's
        // size goes in as a separate argument, and the call fails when cbSize is anything else.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA);
        if (SetupDiGetDeviceInterfaceDetail(set, &itf, detail, kMaxDetailSize, nullptr, nullptr))
            paths.push_back(detail->DevicePath);
    }
    SetupDiDestroyDeviceInfoList(set);
    return paths;
}

}  // namespace

// Both events are auto-reset and start signalled. They outlive each handle: OpenPath puts them
// into the OVERLAPPED structures again on every open, and a wait that succeeds takes the signal
// away.
CChannelFU::CChannelFU()
    : CDriverChannel("ChannelFU", "unknown error while serializing"),
      m_readEvent(::CreateEvent(nullptr, FALSE, TRUE, UniqueObjectName(_T("readEvent")))),
      m_writeEvent(::CreateEvent(nullptr, FALSE, TRUE, UniqueObjectName(_T("writeEvent")))) {}

CChannelFU::~CChannelFU() { Close(); }

CString CChannelFU::GetDevicePath() const {
    std::lock_guard guard(m_lock);
    return m_devicePath;
}

// Searches without the lock and takes it just to store the path: std::mutex is not recursive, so
// callers must not hold m_lock here. With no device or several, the path found earlier stays as it
// was.
DeviceError CChannelFU::FindDriver() {
    std::vector<CString> paths = PresentInterfacePaths(GUID_DEVINTERFACE_FWUPDATE);
    CStringA listed;
    for (size_t i = 0; i < paths.size() && i < kMaxListedPaths; ++i)
        listed += CStringA(paths[i]) + ", ";
    TracePrintfA(kDeviceUpdateModule, "CChannelFU::FindDriver found %i drivers  : %s",
                 static_cast<int>(paths.size()), listed.GetString());
    if (paths.empty()) return DE_NO_DEVICE;
    if (paths.size() > 1) return DE_SEVERAL_DEVICES;
    std::lock_guard guard(m_lock);
    m_devicePath = paths.front();
    return DE_OK;
}

bool CChannelFU::OpenPath() {
    std::lock_guard guard(m_lock);
    // The old handle's read is ended first, because the driver may write into m_buffer and
    // m_readOverlapped until that read is over, and both are used again for the new handle.
    AbandonRead();
    m_device.Close();
    HANDLE device =
        ::CreateFile(m_devicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        TracePrintfA(kDeviceUpdateModule, "error opening Channel File (%s): %s",
                     CStringA(m_devicePath).GetString(), SystemText(error).GetString());
        return false;
    }
    m_device.Reset(device);
    // Close counts up as well, so a wait that began with the old number notices both a close and a
    // close followed by a new open, even if the new handle has the same value.
    ++m_openCount;
    TracePrintfA(kDeviceUpdateModule, "CChannelFU : connected to device");
    m_readOverlapped = OVERLAPPED{};
    m_writeOverlapped = OVERLAPPED{};
    m_readOverlapped.hEvent = m_readEvent.Get();
    m_writeOverlapped.hEvent = m_writeEvent.Get();
    ::SetEvent(m_readEvent.Get());
    ::SetEvent(m_writeEvent.Get());
    return true;
}

DeviceError CChannelFU::Open() {
    // A path from an earlier search is tried first, without a new search. If it no longer opens,
    // the device may have come back under another path, so the search runs again and the open is
    // tried once more; only this second failure gives DE_NOT_REACHABLE.
    if (GetDevicePath().IsEmpty()) {
        DeviceError found = FindDriver();
        if (found != DE_OK) return found;
    }
    if (OpenPath()) return DE_OK;
    DeviceError found = FindDriver();
    if (found != DE_OK) return found;
    return OpenPath() ? DE_OK : DE_NOT_REACHABLE;
}

bool CChannelFU::Close() {
    std::lock_guard guard(m_lock);
    // A closed channel has nothing to end, so a repeated Close, such as the destructor's after an
    // explicit one, returns true without a trace.
    if (!m_device.IsValid()) return true;
    TracePrintfA(kDeviceUpdateModule, "CChannelFU::Close()");
    // Closing the handle ends its pending requests before the buffers go.
    bool closed = m_device.Close();
    m_readPending = false;
    m_held = false;
    m_lastReadOk = false;
    ++m_openCount;
    return closed;
}

bool CChannelFU::IsOpen() {
    std::lock_guard guard(m_lock);
    return m_device.IsValid();
}

bool CChannelFU::OnDeviceChange() {
    TracePrintfA(kDeviceUpdateModule, "CChannelFU::OnDeviceChange. begin");
    // FindDriver also fails when several devices are present, so a second one arriving counts as a
    // loss here and closes an open channel. An open channel with exactly one device present is
    // left alone.
    bool found = FindDriver() == DE_OK;
    bool open = IsOpen();
    bool changed = false;
    if (!open && found) {
        Open();
        changed = true;
    } else if (open && !found) {
        Close();
        changed = true;
    }
    TracePrintfA(kDeviceUpdateModule, "CChannelFU::OnDeviceChange. end ->%s",
                 changed ? "true" : "false");
    return changed;
}

void CChannelFU::AbandonRead() {
    if (!m_readPending) return;
    m_readPending = false;
    if (!m_device.IsValid()) return;
    DWORD bytes = 0;
    // Asks without waiting. Any result other than ERROR_IO_INCOMPLETE means the read is over and
    // needs no cancel; otherwise it is cancelled and the second call waits, as the driver may use
    // m_buffer and m_readOverlapped until then.
    if (::GetOverlappedResult(m_device.Get(), &m_readOverlapped, &bytes, FALSE) ||
        ::GetLastError() != ERROR_IO_INCOMPLETE)
        return;
    ::CancelIoEx(m_device.Get(), &m_readOverlapped);
    ::GetOverlappedResult(m_device.Get(), &m_readOverlapped, &bytes, TRUE);
}

bool CChannelFU::Write(CDeviceMessage* message) {
    if (!IsOpen()) {
        delete message;
        ErrorPrintfA(kDeviceUpdateModule, "Channel error : Writing to a Channel that was not open");
        return false;
    }
    {
        // A new request: an answer kept from before is not its answer.
        std::lock_guard guard(m_lock);
        m_lastReadOk = false;
        // Dropping the held answer also starts a new read, so one is outstanding again when this
        // request's answer comes. A read that is already pending is left as it is.
        if (m_held && !StartRead(false)) {
            delete message;
            return false;
        }
    }
    return WriteInCalls(message, kMaxWriteCalls,
                        [this](const BYTE* bytes, DWORD count, DWORD* written) {
                            return WriteCall(bytes, count, written);
                        });
}

bool CChannelFU::WriteCall(const BYTE* bytes, DWORD count, DWORD* written) {
    *written = 0;
    HANDLE device;
    unsigned opened;
    {
        std::lock_guard guard(m_lock);
        device = m_device.Get();
        opened = m_openCount;
        if (!m_device.IsValid()) {
            TracePrintfA(kDeviceUpdateModule, "Channel error : Writing to a ChannelFU failed: %s",
                         SystemText(ERROR_INVALID_HANDLE).GetString());
            return false;
        }
        // The write is started under the lock, so no Close can come between the check of the
        // handle and its use. The wait below runs without the lock, which lets Close in to end a
        // stuck write.
        if (!::WriteFile(device, bytes, count, nullptr, &m_writeOverlapped) &&
            ::GetLastError() != ERROR_IO_PENDING) {
            DWORD error = ::GetLastError();
            TracePrintfA(kDeviceUpdateModule, "Channel error : Writing to a ChannelFU failed: %s",
                         SystemText(error).GetString());
            return false;
        }
    }
    DWORD waited = ::WaitForSingleObject(m_writeEvent.Get(), kWriteTimeoutMs);
    std::lock_guard guard(m_lock);
    if (m_openCount != opened) {
        // Closed meanwhile: the close ended the write before the bytes went.
        TracePrintfA(kDeviceUpdateModule, "Channel error : Writing to a ChannelFU failed: %s",
                     SystemText(ERROR_OPERATION_ABORTED).GetString());
        return false;
    }
    if (waited != WAIT_OBJECT_0) {
        TracePrintfA(kDeviceUpdateModule, "ChannelFU : Timeout while writing");
        // The driver may still read the bytes: the write is cancelled and its end
        // awaited before the caller frees them.
        DWORD ignored = 0;
        ::CancelIoEx(device, &m_writeOverlapped);
        ::GetOverlappedResult(device, &m_writeOverlapped, &ignored, TRUE);
        return false;
    }
    DWORD done = 0;
    if (!::GetOverlappedResult(device, &m_writeOverlapped, &done, FALSE)) {
        DWORD error = ::GetLastError();
        TracePrintfA(kDeviceUpdateModule, "Channel error : Writing to a ChannelFU failed: %s",
                     SystemText(error).GetString());
        return false;
    }
    TracePrintfA(kDeviceUpdateModule, "ChannelFU wrote %i bytes", static_cast<int>(done));
    *written = done;
    return true;
}

bool CChannelFU::PrepareRead() {
    std::lock_guard guard(m_lock);
    if (!m_device.IsValid()) {
        ErrorPrintfA(kDeviceUpdateModule, "Channel error : Tried to read from a closed Channel");
        return false;
    }
    return StartRead(m_lastReadOk);
}

void CChannelFU::TraceFlushed(DWORD lastError) {
    // The event resets itself when a wait succeeds, so this zero-length wait both reports whether
    // the finished read had signalled (0) or not (258) and takes the signal away.
    DWORD waitRet = ::WaitForSingleObject(m_readEvent.Get(), 0);
    TracePrintfA(kDeviceUpdateModule,
                 "Garbage was available in the USB driver/device -> Flushed (waitRet=%i, %s)",
                 static_cast<int>(waitRet), SystemText(lastError).GetString());
}

bool CChannelFU::StartRead(bool keepWaitingAnswer) {
    // An answer held from before, or a read left from an earlier exchange that
    // has ended since: what they got is stale.
    if (m_held) {
        m_held = false;
        TraceFlushed(ERROR_SUCCESS);
    }
    // A read that finished unseen is flushed; one still running is cancelled by AbandonRead, which
    // returns at once when the flag is already cleared.
    if (m_readPending) {
        DWORD bytes = 0;
        if (::GetOverlappedResult(m_device.Get(), &m_readOverlapped, &bytes, FALSE)) {
            m_readPending = false;
            TraceFlushed(::GetLastError());
        }
        AbandonRead();
    }
    // ReadFile succeeding at once means that data was already waiting; a pending read means the
    // driver has nothing to give, which is the state wanted before a request. With three stale
    // answers the first three passes flush them, and the fourth leaves a pending read and returns
    // true; after 29 passes without a pending read the method gives up.
    for (int attempt = 0; attempt < kMaxReadAttempts; ++attempt) {
        std::memset(m_buffer, 0, sizeof m_buffer);
        if (!::ReadFile(m_device.Get(), m_buffer, kReceiveBufferSize, nullptr, &m_readOverlapped)) {
            DWORD error = ::GetLastError();
            if (error == ERROR_IO_PENDING) {
                m_readPending = true;
                return true;
            }
            TracePrintfA(kDeviceUpdateModule, "Channel error : Reading from a ChannelFU failed: %s",
                         SystemText(error).GetString());
            return false;
        }
        // Right after an answer was read, with no new request written, an answer
        // that is already there is the next one of the same request (the
        // acknowledgements of an upload come in a row): it is kept for Read, and
        // dropped only if a new request is written before it was read.
        if (keepWaitingAnswer) {
            DWORD count = 0;
            ::GetOverlappedResult(m_device.Get(), &m_readOverlapped, &count, FALSE);
            // m_readPending stays false: this read is over, and Read decodes the buffer from
            // m_heldCount without waiting.
            m_held = true;
            m_heldCount = count;
            return true;
        }
        TraceFlushed(::GetLastError());
    }
    TracePrintfA(kDeviceUpdateModule,
                 "Too much garbage is available in the USB driver/device -> Giving up!!");
    return false;
}

bool CChannelFU::Read(CDeviceMessage* answer) {
    unsigned opened;
    {
        std::lock_guard guard(m_lock);
        m_lastReadOk = false;
        if (!m_device.IsValid()) {
            ErrorPrintfA(kDeviceUpdateModule,
                         "Channel error : Tried to read from a closed Channel");
            return false;
        }
        if (m_held) {
            m_held = false;
            return Decode(m_heldCount, answer);
        }
        // Read does not start a read itself: it needs one started by PrepareRead or Write, and
        // fails at once without it.
        if (!m_readPending) {
            TracePrintfA(kDeviceUpdateModule, "Channel error : Reading from a ChannelFU failed: %s",
                         SystemText(ERROR_INVALID_FUNCTION).GetString());
            return false;
        }
        // The wait runs without the lock so that Close can get in; the count noted here shows
        // afterwards whether it did.
        opened = m_openCount;
    }
    DWORD waited = ::WaitForSingleObject(m_readEvent.Get(), kReadTimeoutMs);
    std::lock_guard guard(m_lock);
    if (m_openCount != opened) {
        TracePrintfA(kDeviceUpdateModule, "Channel error : Reading from a ChannelFU failed: %s",
                     SystemText(ERROR_OPERATION_ABORTED).GetString());
        return false;
    }
    if (waited != WAIT_OBJECT_0) {
        TracePrintfA(kDeviceUpdateModule, "ChannelFU : Timeout while reading");
        // A late answer then waits in the driver, and the next PrepareRead flushes it.
        AbandonRead();
        return false;
    }
    DWORD count = 0;
    BOOL ended = ::GetOverlappedResult(m_device.Get(), &m_readOverlapped, &count, FALSE);
    // Taken before any other call, since tracing could overwrite the thread's last error; it has a
    // meaning only when the call above failed.
    DWORD error = ::GetLastError();
    if (!ended && error == ERROR_IO_INCOMPLETE) {
        // Woken by a stale signal: the read is ended as for a time-out.
        TracePrintfA(kDeviceUpdateModule, "ChannelFU : Timeout while reading");
        AbandonRead();
        return false;
    }
    m_readPending = false;
    if (!ended) {
        TracePrintfA(kDeviceUpdateModule, "Channel error : Reading from a ChannelFU failed: %s",
                     SystemText(error).GetString());
        return false;
    }
    return Decode(count, answer);
}

// Marks the read as successful just when the bytes decoded; the next PrepareRead then keeps an
// answer that is already waiting instead of flushing it.
bool CChannelFU::Decode(DWORD count, CDeviceMessage* answer) {
    if (!DecodeAnswer(m_buffer, count, answer)) return false;
    m_lastReadOk = true;
    return true;
}
