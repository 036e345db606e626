/*
 * Wraps a Windows serial port handle and turns failing system calls into CSerialException. Open or
 * Attach supplies the handle and creates an auto-reset event, which DataWaiting uses; Close
 * releases both, while Detach gives the handle back. Reads and writes come in three forms:
 * blocking, overlapped with the caller's structure, and the Ex calls, whose structure is allocated
 * here and freed in OnCompletion. CancelIo depends on a function pointer that StartUp fetches and
 * Unload clears.
 */
#include "SerialPort.h"

#include <Tracelor.h>

#include "Utility.h"

IMPLEMENT_DYNAMIC(CSerialPort, CObject)

namespace {

typedef BOOL(WINAPI* CancelIoProc)(HANDLE);

// The system's CancelIo, looked up when the library starts.
struct CancelIoEntry {
    // Kept so that Unload can balance the LoadLibrary call.
    HMODULE kernel = nullptr;
    CancelIoProc proc = nullptr;
};

// constinit guarantees that the entry is set before any run-time initialiser, so StartUp cannot
// have its result overwritten by a later construction.
constinit CancelIoEntry g_cancelIo;

CancelIoEntry& TheCancelIo() { return g_cancelIo; }

// Traces the line and throws the last error as it was before the trace.
[[noreturn]] void Fail(const char16_t* line) {
    const DWORD error = ::GetLastError();
    TracePrintfW("Basewerk", u"%s", line);
    ThrowSerialException(error);
}

// Closes a handle on scope exit unless released.
struct HandleGuard {
    HANDLE h;
    ~HandleGuard() {
        // Both null and INVALID_HANDLE_VALUE stand for no handle, as Windows calls differ in which
        // one they return on failure.
        if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
    HANDLE Release() {
        HANDLE out = h;
        h = nullptr;
        return out;
    }
};

}  // namespace

// If the library or the function is not found, proc stays null, and CancelIo reports that instead
// of calling it.
void CSerialPort::StartUp() {
    CancelIoEntry& entry = TheCancelIo();
    entry.kernel = ::LoadLibrary(_T("KERNEL32.DLL"));
    entry.proc = entry.kernel ? reinterpret_cast<CancelIoProc>(reinterpret_cast<void*>(
                                    ::GetProcAddress(entry.kernel, "CancelIo")))
                              : nullptr;
}

void CSerialPort::Unload() {
    CancelIoEntry& entry = TheCancelIo();
    if (entry.kernel) ::FreeLibrary(entry.kernel);
    // Cleared so that a later CancelIo throws rather than jumps through a stale pointer.
    entry = CancelIoEntry();
}

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort() { Close(); }

// Logs only while c:\DEBUG exists. Failures are swallowed, so a log that cannot be written does
// not keep the port from opening.
void CSerialPort::OpenLog(const CString& line) {
    if (!CUtility::FileExists(_T("c:\\DEBUG"))) return;
    const CStringA text(CUtility::Trace(line, true, true));
    // OPEN_ALWAYS keeps an existing file, and the move to its end makes each call append.
    HANDLE file = ::CreateFile(_T("c:\\SerialPort.txt"), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    HandleGuard guard{file};
    ::SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    ::WriteFile(file, text.GetString(), static_cast<DWORD>(text.GetLength()), &written, nullptr);
}

// Opens the port, then applies the line settings on top of the driver's current ones. Every
// failure throws. If GetState or SetState does, the handle and event remain until Close or the
// destructor.
void CSerialPort::Open(int port, DWORD baudRate, Parity parity, BYTE dataBits, StopBits stopBits,
                       FlowControl flow, BOOL overlapped) {
    // The port is opened without sharing, so this object's own earlier handle would block
    // reopening the same port.
    Close();
    OpenLog(CString(u"On essaye d'ouvrir le port..."));
    // The device-namespace form names every port, COM10 and above as well.
    CString name;
    name.Format(_T("\\\\.\\COM%d"), port);
    m_hComm = ::CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           overlapped ? FILE_FLAG_OVERLAPPED : 0, nullptr);
    if (m_hComm == INVALID_HANDLE_VALUE) Fail(u"Failed to open up the comms port\n");
    OpenLog(CString(u"Le Port est ouvert"));

    // Auto-reset and initially unsignalled: a successful wait in DataWaiting resets it for the
    // next one.
    m_hEvent = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!m_hEvent) {
        // Saved before CloseHandle and the trace, either of which may replace it.
        const DWORD error = ::GetLastError();
        ::CloseHandle(m_hComm);
        m_hComm = INVALID_HANDLE_VALUE;
        TracePrintfW("Basewerk", u"Failed in call to CreateEvent in Open\n");
        ThrowSerialException(error);
    }
    m_bOverlapped = overlapped;
    OpenLog(CString(u"L'\u00e9v\u00e8nement est cr\u00e9\u00e9..."));

    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    // Starting from the current state keeps every field that is not set below; a zeroed DCB would
    // reset those too.
    GetState(dcb);
    dcb.BaudRate = baudRate;
    // A value outside the enum keeps the parity the driver reported; the stop bits and flow
    // control below behave the same way.
    switch (parity) {
        case ParityEven:
            dcb.Parity = EVENPARITY;
            break;
        case ParityMark:
            dcb.Parity = MARKPARITY;
            break;
        case ParityNone:
            dcb.Parity = NOPARITY;
            break;
        case ParityOdd:
            dcb.Parity = ODDPARITY;
            break;
        case ParitySpace:
            dcb.Parity = SPACEPARITY;
            break;
        default:
            break;
    }
    // Passed on unchecked: a size the driver does not support makes SetState throw.
    dcb.ByteSize = dataBits;
    switch (stopBits) {
        case StopBitsOne:
            dcb.StopBits = ONESTOPBIT;
            break;
        case StopBitsOneAndHalf:
            dcb.StopBits = ONE5STOPBITS;
            break;
        case StopBitsTwo:
            dcb.StopBits = TWOSTOPBITS;
            break;
        default:
            break;
    }
    // With sensitivity on, the driver would ignore bytes received while the DSR line is low.
    dcb.fDsrSensitivity = FALSE;
    OpenLog(CString(u"Le Setting"));
    // The first flag picks the line that gates output, CTS or DSR; the second picks the line that
    // throttles input, RTS or DTR. FlowCtsDtr, for example, passes true and false: CTS on, DSR
    // off, DTR handshaking, and the RTS setting stays as GetState read it.
    auto handshake = [&dcb](bool cts, bool rts) {
        dcb.fOutxCtsFlow = cts;
        dcb.fOutxDsrFlow = !cts;
        if (rts)
            dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
        else
            dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
    };
    switch (flow) {
        // Only the output gating and XON/XOFF are switched off; the RTS and DTR controls keep the
        // driver's settings.
        case FlowNone:
            dcb.fOutxCtsFlow = FALSE;
            dcb.fOutxDsrFlow = FALSE;
            dcb.fOutX = FALSE;
            dcb.fInX = FALSE;
            break;
        case FlowCtsRts:
            handshake(true, true);
            break;
        case FlowCtsDtr:
            handshake(true, false);
            break;
        case FlowDsrRts:
            handshake(false, true);
            break;
        case FlowDsrDtr:
            handshake(false, false);
            break;
        case FlowXonXoff:
            dcb.fOutxCtsFlow = FALSE;
            dcb.fOutxDsrFlow = FALSE;
            dcb.fOutX = TRUE;
            dcb.fInX = TRUE;
            dcb.XonChar = 0x11;
            dcb.XoffChar = 0x13;
            dcb.EofChar = 0x0D;
            dcb.EvtChar = 0;
            // The two limits count differently: XON goes out when fewer than about 100 bytes
            // remain queued, XOFF when fewer than about 100 are free. With a 4096-byte queue, XOFF
            // comes near 3996 bytes.
            dcb.XonLim = 100;
            dcb.XoffLim = 100;
            break;
        default:
            break;
    }
    // Until this call the choices exist only in the local structure; the port takes them all at
    // once.
    SetState(dcb);
    OpenLog(CString(u"Fin de la m\u00e9thode Open"));
}

// Can be called on a closed port and more than once. A failed close is only traced, because the
// destructor calls this and must not throw.
void CSerialPort::Close() {
    if (IsOpen()) {
        if (!::CloseHandle(m_hComm))
            TracePrintfW("Basewerk", u"Failed to close up the comms port, GetLastError:%d\n",
                         int(::GetLastError()));
        m_hComm = INVALID_HANDLE_VALUE;
    }
    if (m_hEvent) {
        ::CloseHandle(m_hEvent);
        m_hEvent = nullptr;
    }
    m_bOverlapped = FALSE;
}

// Takes ownership of the handle at once: even if the event cannot be created, the handle is closed
// before the exception leaves. The overlapped flag is recorded, not checked against how the handle
// was opened.
void CSerialPort::Attach(HANDLE handle, BOOL overlapped) {
    Close();
    m_hComm = handle;
    m_bOverlapped = overlapped;
    m_hEvent = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!m_hEvent) {
        // Read before Close, whose system calls may overwrite it.
        const DWORD error = ::GetLastError();
        Close();
        TracePrintfW("Basewerk", u"Failed in call to CreateEvent in Attach");
        ThrowSerialException(error);
    }
}

HANDLE CSerialPort::Detach() {
    HANDLE handle = m_hComm;
    // Cleared first so that Close frees the event but leaves the handle open; from here on the
    // caller must close it.
    m_hComm = INVALID_HANDLE_VALUE;
    Close();
    return handle;
}

// May return fewer bytes than asked, even 0, when a time-out ends the read; that is not an error.
DWORD CSerialPort::Read(void* buffer, DWORD count) {
    DWORD read = 0;
    if (!::ReadFile(m_hComm, buffer, count, &read, nullptr)) Fail(u"Failed in call to ReadFile");
    return read;
}

// TRUE means the read finished at once. FALSE means it is pending: bytesRead is not set, and the
// buffer and structure must stay alive until the read completes.
BOOL CSerialPort::Read(void* buffer, DWORD count, OVERLAPPED& overlapped, DWORD* bytesRead) {
    DWORD read = 0;
    if (::ReadFile(m_hComm, buffer, count, &read, &overlapped)) {
        if (bytesRead) *bytesRead = read;
        return TRUE;
    }
    if (::GetLastError() == ERROR_IO_PENDING) return FALSE;
    Fail(u"Failed in call to ReadFile");
}

// A write time-out can make the result smaller than count, so the caller has to compare the two.
DWORD CSerialPort::Write(const void* data, DWORD count) {
    DWORD written = 0;
    if (!::WriteFile(m_hComm, data, count, &written, nullptr)) Fail(u"Failed in call to WriteFile");
    return written;
}

BOOL CSerialPort::Write(const void* data, DWORD count, OVERLAPPED& overlapped,
                        DWORD* bytesWritten) {
    DWORD written = 0;
    if (::WriteFile(m_hComm, data, count, &written, &overlapped)) {
        if (bytesWritten) *bytesWritten = written;
        return TRUE;
    }
    // Pending is the one failure that is not thrown; as with Read, data and structure must outlive
    // the request.
    if (::GetLastError() == ERROR_IO_PENDING) return FALSE;
    Fail(u"Failed in call to WriteFile");
}

void CSerialPort::GetOverlappedResult(OVERLAPPED& overlapped, DWORD& bytesTransferred, BOOL wait) {
    if (!::GetOverlappedResult(m_hComm, &overlapped, &bytesTransferred, wait) &&
        ::GetLastError() != ERROR_IO_PENDING)
        Fail(u"Failed in call to GetOverlappedResult");
}

void CSerialPort::WriteEx(const void* data, DWORD count) {
    // On the heap because the request outlives this call. WriteFileEx does not use hEvent, so it
    // carries the object to _OnCompletion. The object and the data must therefore last until
    // completion, which is delivered only while the issuing thread is in an alertable wait.
    auto* overlapped = new OVERLAPPED{};
    overlapped->hEvent = this;
    if (!::WriteFileEx(m_hComm, data, count, overlapped, _OnCompletion)) {
        // No completion follows a call that failed to start, so the structure has to be freed
        // here.
        delete overlapped;
        Fail(u"Failed in call to WriteFileEx");
    }
}

// Same ownership as WriteEx: the structure belongs to the completion, and the buffer must stay
// valid until then.
void CSerialPort::ReadEx(void* buffer, DWORD count) {
    auto* overlapped = new OVERLAPPED{};
    overlapped->hEvent = this;
    if (!::ReadFileEx(m_hComm, buffer, count, overlapped, _OnCompletion)) {
        delete overlapped;
        Fail(u"Failed in call to ReadFileEx");
    }
}

// Cancels only requests that the calling thread itself issued on this handle.
void CSerialPort::CancelIo() {
    CancelIoProc cancel = TheCancelIo().proc;
    if (!cancel) {
        TracePrintfW("Basewerk",
                     u"CancelIo function is not supported on this OS. You need to be running at "
                     u"least NT 4 or Win 98 to use this function");
        // Given explicitly, because no system call has failed and the last error would mean
        // nothing.
        ThrowSerialException(ERROR_CALL_NOT_IMPLEMENTED);
    }
    if (!cancel(m_hComm)) Fail(u"Failed in call to CancelIO");
}

// The character goes out ahead of bytes still waiting in the output queue.
void CSerialPort::TransmitChar(char character) {
    if (!::TransmitCommChar(m_hComm, character)) Fail(u"Failed in call to TransmitCommChar");
}

void CSerialPort::GetConfig(COMMCONFIG& config) {
    DWORD size = sizeof(COMMCONFIG);
    if (!::GetCommConfig(m_hComm, &config, &size)) Fail(u"Failed in call to GetCommConfig");
}

void CSerialPort::SetConfig(COMMCONFIG& config) {
    if (!::SetCommConfig(m_hComm, &config, sizeof(COMMCONFIG)))
        Fail(u"Failed in call to SetCommConfig");
}

// Works from the port's number, so this object need not have the port open.
void CSerialPort::GetDefaultConfig(int port, COMMCONFIG& config) {
    CString name;
    name.Format(_T("COM%d"), port);
    DWORD size = sizeof(COMMCONFIG);
    if (!::GetDefaultCommConfig(name, &config, &size))
        Fail(u"Failed in call to GetDefaultCommConfig");
}

void CSerialPort::SetDefaultConfig(int port, COMMCONFIG& config) {
    CString name;
    name.Format(_T("COM%d"), port);
    if (!::SetDefaultCommConfig(name, &config, sizeof(COMMCONFIG))) ThrowSerialException();
}

// The line stays in the break state, with output suspended, until ClearBreak.
void CSerialPort::SetBreak() {
    if (!::SetCommBreak(m_hComm)) Fail(u"Failed in call to SetCommBreak");
}

void CSerialPort::ClearBreak() {
    if (!::ClearCommBreak(m_hComm)) ThrowSerialException();
}

// Reading the errors also clears them in the driver, so each is reported once.
void CSerialPort::ClearError(DWORD& errors) {
    if (!::ClearCommError(m_hComm, &errors, nullptr)) Fail(u"Failed in call to ClearCommError");
}

void CSerialPort::GetStatus(COMSTAT& status) {
    // The error flags are fetched and dropped: after GetStatus or BytesWaiting, ClearError no
    // longer shows errors that occurred earlier.
    DWORD errors = 0;
    if (!::ClearCommError(m_hComm, &errors, &status)) Fail(u"Failed in call to ClearCommError");
}

void CSerialPort::GetState(DCB& dcb) {
    if (!::GetCommState(m_hComm, &dcb)) Fail(u"Failed in call to GetCommState");
}

void CSerialPort::SetState(DCB& dcb) {
    if (!::SetCommState(m_hComm, &dcb)) Fail(u"Failed in call to SetCommState");
}

void CSerialPort::Escape(DWORD function) {
    if (!::EscapeCommFunction(m_hComm, function)) Fail(u"Failed in call to EscapeCommFunction");
}

void CSerialPort::GetProperties(COMMPROP& properties) {
    if (!::GetCommProperties(m_hComm, &properties)) Fail(u"Failed in call to GetCommProperties");
}

void CSerialPort::GetModemStatus(DWORD& modemStatus) {
    if (!::GetCommModemStatus(m_hComm, &modemStatus)) Fail(u"Failed in call to GetCommModemStatus");
}

void CSerialPort::SetMask(DWORD mask) {
    if (!::SetCommMask(m_hComm, mask)) Fail(u"Failed in call to SetCommMask");
}

void CSerialPort::GetMask(DWORD& mask) {
    if (!::GetCommMask(m_hComm, &mask)) Fail(u"Failed in call to GetCommMask");
}

// Waits until written data has been sent, whereas Purge throws queued data away.
void CSerialPort::Flush() {
    if (!::FlushFileBuffers(m_hComm)) Fail(u"Failed in call to FlushFileBuffers");
}

void CSerialPort::Purge(DWORD flags) {
    if (!::PurgeComm(m_hComm, flags)) Fail(u"Failed in call to PurgeComm");
}

void CSerialPort::Setup(DWORD inputQueue, DWORD outputQueue) {
    if (!::SetupComm(m_hComm, inputQueue, outputQueue)) Fail(u"Failed in call to SetupComm");
}

void CSerialPort::SetTimeouts(COMMTIMEOUTS& timeouts) {
    if (!::SetCommTimeouts(m_hComm, &timeouts)) Fail(u"Failed in call to SetCommTimeouts");
}

void CSerialPort::GetTimeouts(COMMTIMEOUTS& timeouts) {
    if (!::GetCommTimeouts(m_hComm, &timeouts)) Fail(u"Failed in call to GetCommTimeouts");
}

void CSerialPort::Set0Timeout() {
    COMMTIMEOUTS timeouts{};
    // MAXDWORD with both read totals at 0 makes a read return at once with whatever is queued. The
    // zeroed write fields remove any write time-out, so Set0WriteTimeout has to come after this
    // call, not before.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    SetTimeouts(timeouts);
}

void CSerialPort::Set0WriteTimeout() {
    COMMTIMEOUTS timeouts{};
    GetTimeouts(timeouts);
    // Despite the method's name, the limit is 200 ms per byte plus 200: a 10-byte write may take
    // 10 * 200 + 200 = 2200 ms. The read fields keep their values from GetTimeouts.
    timeouts.WriteTotalTimeoutMultiplier = 200;
    timeouts.WriteTotalTimeoutConstant = 200;
    SetTimeouts(timeouts);
}

void CSerialPort::Set0ReadTimeout() {
    COMMTIMEOUTS timeouts{};
    GetTimeouts(timeouts);
    // A read ends after a gap of 1000 ms between two bytes, or after 200 ms per requested byte
    // plus 200, whichever comes first.
    timeouts.ReadIntervalTimeout = 1000;
    timeouts.ReadTotalTimeoutMultiplier = 200;
    timeouts.ReadTotalTimeoutConstant = 200;
    SetTimeouts(timeouts);
}

// Blocks until one of the events chosen with SetMask occurs, and returns which in mask.
void CSerialPort::WaitEvent(DWORD& mask) {
    if (!::WaitCommEvent(m_hComm, &mask, nullptr)) Fail(u"Failed in call to WaitCommEvent");
}

// Unlike the overlapped Read and Write, a pending wait arrives as an exception with
// ERROR_IO_PENDING; DataWaiting relies on that.
void CSerialPort::WaitEvent(DWORD& mask, OVERLAPPED& overlapped) {
    if (!::WaitCommEvent(m_hComm, &mask, &overlapped)) Fail(u"Failed in call to WaitCommEvent");
}

DWORD CSerialPort::BytesWaiting() {
    COMSTAT status{};
    GetStatus(status);
    return status.cbInQue;
}

// Waits up to timeout milliseconds for a character to arrive. The limit holds only on a port
// opened for overlapped use; otherwise the system call itself blocks. BytesWaiting is the way to
// ask what is already queued.
BOOL CSerialPort::DataWaiting(DWORD timeout) {
    DWORD previous = 0;
    GetMask(previous);
    SetMask(EV_RXCHAR);
    // The previous mask comes back however the wait ends.
    struct MaskGuard {
        CSerialPort* port;
        DWORD mask;
        // Calls the system directly because SetMask can throw, and an exception leaving a
        // destructor ends the program.
        ~MaskGuard() { ::SetCommMask(*port, mask); }
    } restore{this, previous};

    OVERLAPPED overlapped{};
    // The event is shared by the whole object, so two threads must not wait here at the same time.
    overlapped.hEvent = m_hEvent;
    DWORD which = 0;
    try {
        WaitEvent(which, overlapped);
        return TRUE;
    } catch (CSerialException* e) {
        // Copied out first, since Delete frees the exception. ERROR_IO_PENDING is the normal case
        // and leads on to the timed wait.
        const DWORD error = e->m_dwError;
        if (error != ERROR_IO_PENDING) {
            e->Delete();
            ::MessageBox(nullptr, _T(""), _T("exception !!!!"), MB_OK);
            ThrowSerialException(error);
        }
        e->Delete();
    }
    if (::WaitForSingleObject(m_hEvent, timeout) == WAIT_OBJECT_0) return TRUE;
    // The wait still refers to the overlapped structure on this stack: it is
    // cancelled, and its end awaited, before the structure goes.
    ::CancelIoEx(m_hComm, &overlapped);
    DWORD ignored = 0;
    ::GetOverlappedResult(m_hComm, &overlapped, &ignored, TRUE);
    return FALSE;
}

// Frees the structure that WriteEx or ReadEx allocated; no other code here does so once a request
// has started.
void CSerialPort::OnCompletion(DWORD, DWORD, LPOVERLAPPED overlapped) { delete overlapped; }

void WINAPI CSerialPort::_OnCompletion(DWORD errorCode, DWORD count, LPOVERLAPPED overlapped) {
    // The system hands back only the structure, so the object is recovered from the hEvent field
    // where WriteEx and ReadEx put it.
    auto* port = static_cast<CSerialPort*>(overlapped->hEvent);
    port->OnCompletion(errorCode, count, overlapped);
}
