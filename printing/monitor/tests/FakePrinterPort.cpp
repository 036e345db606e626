/*
 * Plays a printer behind the port monitor tables, with the printer object itself as the port
 * handle. A write is sorted into job data or a request and logged; a request also queues its reply
 * in chunks, which later reads hand out. One mutex guards script, log and queue, because the
 * spooler's thread and the job thread both call in. Write attempts and the end of the document
 * raise a generation counter and wake WaitUntil. OnStartDoc notes the calling thread, and that
 * decides which status script answers a request.
 */
#include "FakePrinterPort.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "JobLanguage.h"

namespace {

// The 9x open call carries no monitor handle, so the printer has to be found here; one printer at
// a time can be current.
FakePrinter* g_current9x = nullptr;

// Valid only for handles that came from MonitorHandle() or Table9x(), since the cast checks
// nothing.
FakePrinter* Of(HANDLE h) { return static_cast<FakePrinter*>(h); }

BOOL WINAPI OpenPort2(HANDLE hMonitor, LPWSTR, PHANDLE pHandle) {
    *pHandle = hMonitor;
    return hMonitor != nullptr;
}
BOOL WINAPI OpenPort9x(LPWSTR, PHANDLE pHandle) {
    *pHandle = g_current9x;
    return g_current9x != nullptr;
}
BOOL WINAPI StartDoc(HANDLE h, LPWSTR, DWORD, DWORD, LPBYTE) { return Of(h)->OnStartDoc(); }
BOOL WINAPI PortWrite(HANDLE h, LPBYTE data, DWORD size, LPDWORD written) {
    return Of(h)->OnWrite(data, size, written);
}
BOOL WINAPI Read(HANDLE h, LPBYTE data, DWORD size, LPDWORD read) {
    return Of(h)->OnRead(data, size, read);
}
BOOL WINAPI EndDoc(HANDLE h) { return Of(h)->OnEndDoc(); }
BOOL WINAPI Close(HANDLE h) { return Of(h)->OnClose(); }

// compare() stops at the end of a shorter string, so a write shorter than the head simply doesn't
// match.
bool StartsWith(const std::string& s, const std::string& head) {
    return s.compare(0, head.size(), head) == 0;
}

}  // namespace

FakePrinter::FakePrinter() = default;
FakePrinter::~FakePrinter() {
    // Clears the pointer only when it is its own, so destroying an older printer leaves a newer
    // current one in place.
    if (g_current9x == this) g_current9x = nullptr;
}

MONITOR2 FakePrinter::Table2() {
    MONITOR2 table = {};
    table.cbSize = MONITOR2_SIZE_FULL_32;
    table.pfnOpenPort = OpenPort2;
    table.pfnStartDocPort = StartDoc;
    table.pfnWritePort = PortWrite;
    table.pfnReadPort = Read;
    table.pfnEndDocPort = EndDoc;
    table.pfnClosePort = Close;
    return table;
}

MONITOR FakePrinter::Table9x(FakePrinter* current) {
    g_current9x = current;
    MONITOR table = {};
    table.pfnOpenPort = OpenPort9x;
    table.pfnStartDocPort = StartDoc;
    table.pfnWritePort = PortWrite;
    table.pfnReadPort = Read;
    table.pfnEndDocPort = EndDoc;
    table.pfnClosePort = Close;
    return table;
}

void FakePrinter::ScriptSpooler(std::vector<StatusReply> replies) {
    std::lock_guard<std::mutex> g(m_lock);
    m_spoolerReplies.assign(replies.begin(), replies.end());
}
void FakePrinter::SetSpoolerDefault(StatusReply reply) {
    std::lock_guard<std::mutex> g(m_lock);
    m_spoolerDefault = reply;
}
void FakePrinter::SetThreadReply(StatusReply reply) {
    std::lock_guard<std::mutex> g(m_lock);
    m_threadReply = reply;
}
void FakePrinter::SetThreadReplyAfterJobEnd(StatusReply reply) {
    std::lock_guard<std::mutex> g(m_lock);
    m_afterJobEnd = reply;
    // Forgets an end of job already written, so only one written after this call switches the
    // reply.
    m_jobEndSeen = false;
}
void FakePrinter::FailWrites(std::vector<DWORD> errors) {
    std::lock_guard<std::mutex> g(m_lock);
    m_writeErrors.assign(errors.begin(), errors.end());
}
void FakePrinter::StallDataWrites(std::vector<DWORD> errors, DWORD taken) {
    std::lock_guard<std::mutex> g(m_lock);
    m_dataStalls.assign(errors.begin(), errors.end());
    m_stallTakes = taken;
}
// Takes precedence over the FailWrites list, whose entries stay queued while the port is broken.
void FakePrinter::Break(DWORD error) {
    std::lock_guard<std::mutex> g(m_lock);
    m_broken = error;
}
void FakePrinter::SetIdentity(const std::string& serial, const std::string& firmware) {
    std::lock_guard<std::mutex> g(m_lock);
    m_serial = serial;
    m_firmware = firmware;
}
void FakePrinter::FailStartDoc(DWORD error) {
    std::lock_guard<std::mutex> g(m_lock);
    m_startDocError = error;
}

std::vector<FakePrinter::Write> FakePrinter::Writes() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_writes;
}
std::string FakePrinter::Stream() const {
    std::lock_guard<std::mutex> g(m_lock);
    std::string stream;
    for (const Write& w : m_writes) {
        // Includes the part of a stalled write that the port took; writes that failed outright
        // were never logged.
        if (w.kind == Data) stream += w.bytes;
    }
    return stream;
}
// Counts failed attempts too, so it can exceed the size of Writes().
int FakePrinter::WriteAttempts() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_attempts;
}
int FakePrinter::Count(Kind kind, bool spoolerThreadOnly) const {
    std::lock_guard<std::mutex> g(m_lock);
    int n = 0;
    for (const Write& w : m_writes) {
        if (w.kind == kind && (!spoolerThreadOnly || w.spoolerThread)) ++n;
    }
    return n;
}
bool FakePrinter::WaitUntil(const std::function<bool()>& pred, int seconds) {
    // The predicate may ask the printer (and take its lock), so it runs unlocked; the
    // generation tells whether anything changed meanwhile.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::unique_lock<std::mutex> g(m_lock);
    for (;;) {
        unsigned seen = m_generation;
        g.unlock();
        bool done = pred();
        g.lock();
        if (done) return true;
        // Something changed while pred() ran unlocked, and its notification may have passed
        // already; asking again avoids sleeping through it.
        if (m_generation != seen) continue;
        if (m_changed.wait_until(g, deadline) == std::cv_status::timeout) {
            g.unlock();
            // One last check after the deadline, for a condition that came true without a
            // notification.
            return pred();
        }
    }
}
bool FakePrinter::Started() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_started;
}
bool FakePrinter::Ended() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_ended;
}
bool FakePrinter::Closed() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_closed;
}

BOOL FakePrinter::OnStartDoc() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_startDocError != 0) {
        SetLastError(m_startDocError);
        return FALSE;
    }
    m_started = true;
    // Status requests from this thread now draw on the spooler script, and those from other
    // threads get the thread reply.
    m_spoolerThread = GetCurrentThreadId();
    return TRUE;
}
BOOL FakePrinter::OnEndDoc() {
    std::lock_guard<std::mutex> g(m_lock);
    m_ended = true;
    ++m_generation;
    m_changed.notify_all();
    return TRUE;
}
BOOL FakePrinter::OnClose() {
    std::lock_guard<std::mutex> g(m_lock);
    m_closed = true;
    return TRUE;
}

// Reads the identity, so the caller must hold m_lock. Both text fields are zeroed first: the
// 12-character default serial then ends in four NULs, and longer text is cut at the field size.
DeviceStatusRecord FakePrinter::MakeRecord(const StatusReply& reply) const {
    DeviceStatusRecord record = MakeDefaultRecord();
    std::memset(record.VqSerial, 0, sizeof record.VqSerial);
    std::memcpy(record.VqSerial, m_serial.data(),
                std::min(m_serial.size(), sizeof record.VqSerial));
    std::memset(record.VqFirmwareVersion, 0, sizeof record.VqFirmwareVersion);
    std::memcpy(record.VqFirmwareVersion, m_firmware.data(),
                std::min(m_firmware.size(), sizeof record.VqFirmwareVersion));
    record.VqState = reply.state;
    record.VqStatus = reply.status;
    record.VqFlowControl = reply.room;
    return record;
}

std::string FakePrinter::MakeStatusReply(const std::string& echo, const DeviceStatusRecord& record,
                                         StatusReply::Mode mode) {
    std::string digits;
    const auto* bytes = reinterpret_cast<const BYTE*>(&record);
    for (size_t i = 0; i < sizeof record; ++i) {
        // Two digits and the NUL; the 44 bytes of a record give 88 digits.
        char two[3];
        std::snprintf(two, sizeof two, mode == StatusReply::LowerCase ? "%02x" : "%02X", bytes[i]);
        digits += two;
    }
    // 40 digits cover only the first 20 bytes of the record.
    if (mode == StatusReply::Truncated) digits.resize(40);
    std::string body = std::string(JOB_UEL) + "@PJL INFO CURRENT_STATUS\r\n" +
                       (mode == StatusReply::NoKey ? "" : "VQSTATUS=") + digits + "\r\n" + JOB_UEL;
    return mode == StatusReply::UelFirst ? body : echo + body;
}

// Runs under the lock OnWrite holds. Cancel and resume are confirmed whatever the script says and
// use up none of its entries.
void FakePrinter::Answer(Kind kind, const std::string& request, bool spoolerThread) {
    // The echo line comes back as the printer received it.
    std::string echo;
    size_t at = request.find("@PJL ECHO");
    if (at != std::string::npos) {
        size_t end = request.find("\r\n", at);
        // The + 2 keeps the line's CR LF in the echo.
        if (end != std::string::npos) echo = request.substr(at, end + 2 - at);
    }
    if (kind == Cancel || kind == Resume) {
        m_pending.push_back(echo + JOB_UEL +
                            (kind == Cancel ? "@PJL CANCEL_JOB\r\n" : "@PJL RESUME_JOB\r\n") +
                            JOB_UEL);
        return;
    }
    // The reply for the job thread; the block below replaces it when the spooler's thread is
    // asking.
    StatusReply reply = m_afterJobEnd && m_jobEndSeen ? *m_afterJobEnd : m_threadReply;
    if (spoolerThread) {
        if (!m_spoolerReplies.empty()) {
            reply = m_spoolerReplies.front();
            m_spoolerReplies.pop_front();
        } else {
            reply = m_spoolerDefault;
        }
    }
    // The script entry is used up all the same; with nothing queued, the next read reports a
    // timeout.
    if (reply.mode == StatusReply::Silent) return;
    if (reply.mode == StatusReply::Flood) {
        // 8000 bytes in all, well beyond the 1024 that the monitor's reply buffer holds.
        for (int i = 0; i < 8; ++i) m_pending.push_back(std::string(1000, 'Z'));
        return;
    }
    std::string bytes = MakeStatusReply(echo, MakeRecord(reply), reply.mode);
    if (reply.mode == StatusReply::Split) {
        // A read never takes from more than one chunk, so the reader gets at most 7 bytes at a
        // time.
        for (size_t i = 0; i < bytes.size(); i += 7) m_pending.push_back(bytes.substr(i, 7));
    } else {
        m_pending.push_back(bytes);
    }
}

BOOL FakePrinter::OnWrite(const BYTE* data, DWORD size, LPDWORD written) {
    std::lock_guard<std::mutex> g(m_lock);
    ++m_attempts;
    *written = 0;
    DWORD error = m_broken;
    if (error == 0 && !m_writeErrors.empty()) {
        error = m_writeErrors.front();
        m_writeErrors.pop_front();
    }
    if (error != 0) {
        ++m_generation;
        m_changed.notify_all();
        SetLastError(error);
        return FALSE;
    }
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Kind kind = Data;
    // Status requests have "@PJL" alone on the line after the UEL, while cancel and resume go
    // straight on with "@PJL ECHO". The job header and the end of job match neither and stay Data.
    if (StartsWith(bytes, std::string(JOB_UEL) + "@PJL\r\n") &&
        bytes.find("@PJL INFO CURRENT_STATUS") != std::string::npos) {
        kind = Status;
    } else if (StartsWith(bytes, std::string(JOB_UEL) + "@PJL ECHO")) {
        if (bytes.find("@PJL CANCEL_JOB") != std::string::npos) kind = Cancel;
        if (bytes.find("@PJL RESUME_JOB") != std::string::npos) kind = Resume;
    }
    bool spoolerThread = GetCurrentThreadId() == m_spoolerThread;
    // Requests pass by without using up a stall, so status can still be asked while data is stuck.
    if (kind == Data && !m_dataStalls.empty()) {
        // The port stalls after taking part of the buffer: what it took went.
        DWORD taken = std::min(size, m_stallTakes);
        if (taken > 0) m_writes.push_back({Data, bytes.substr(0, taken), spoolerThread});
        *written = taken;
        ++m_generation;
        m_changed.notify_all();
        SetLastError(m_dataStalls.front());
        m_dataStalls.pop_front();
        return FALSE;
    }
    // A new request finds no stale reply waiting.
    if (kind != Data) {
        m_pending.clear();
        Answer(kind, bytes, spoolerThread);
    } else if (bytes == JOB_END) {
        // Seen only when the whole sequence arrives in one write of its own; a stalled write has
        // already returned above.
        m_jobEndSeen = true;
    }
    m_writes.push_back({kind, bytes, spoolerThread});
    *written = size;
    ++m_generation;
    m_changed.notify_all();
    return TRUE;
}

BOOL FakePrinter::OnRead(BYTE* data, DWORD size, LPDWORD read) {
    std::lock_guard<std::mutex> g(m_lock);
    *read = 0;
    // Reports the timeout at once without waiting, so tests of a silent printer aren't slowed
    // here.
    if (m_pending.empty()) {
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    std::string& chunk = m_pending.front();
    DWORD n = std::min<DWORD>(size, static_cast<DWORD>(chunk.size()));
    std::memcpy(data, chunk.data(), n);
    // What didn't fit stays for the next read: a 1000-byte chunk read with room for 300 leaves
    // 700.
    chunk.erase(0, n);
    if (chunk.empty()) m_pending.pop_front();
    *read = n;
    return TRUE;
}
