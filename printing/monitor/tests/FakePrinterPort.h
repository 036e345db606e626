// A port monitor for the tests: MONITOR2 and MONITOR tables of functions over a
// scripted printer held in memory. It stands where the port monitor below the
// language monitor stands: it records every byte written and answers the status,
// cancel and resume requests in the printer's reply format.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DeviceStatusRecord.h"

// How the printer answers one status request.
struct StatusReply {
    enum Mode {
        Normal,
        Silent,     // no reply at all
        Split,      // the reply arrives a few bytes per read
        LowerCase,  // hexadecimal digits in lower case
        UelFirst,   // no echo line: the first UEL at byte 0
        NoKey,      // the frame without "VQSTATUS="
        Truncated,  // fewer than 88 digits before the closing UEL
        Flood,      // kilobytes of bytes without a frame
    };
    BYTE state = VQ_READY;
    DWORD status = 0;
    DWORD room = 1u << 20;
    Mode mode = Normal;
};

class FakePrinter {
public:
    enum Kind { Data, Status, Cancel, Resume };
    struct Write {
        Kind kind;
        std::string bytes;
        bool spoolerThread;  // written by the thread that started the job
    };

    FakePrinter();
    ~FakePrinter();
    FakePrinter(const FakePrinter&) = delete;
    FakePrinter& operator=(const FakePrinter&) = delete;

    // ---- the script (set before or while the job runs) -------------------------
    // Answers to the status requests of the job's starting thread, in order; when
    // they run out, spoolerDefault answers.
    void ScriptSpooler(std::vector<StatusReply> replies);
    void SetSpoolerDefault(StatusReply reply);
    // The answer to every status request of any other thread (the job thread).
    void SetThreadReply(StatusReply reply);
    // Once the end-of-job sequence has been written (from now on), this answers the
    // job thread instead: a printer that prints on until it hears the job is over.
    void SetThreadReplyAfterJobEnd(StatusReply reply);
    // Each entry fails one write attempt with that error, in order.
    void FailWrites(std::vector<DWORD> errors);
    // Each entry fails one write attempt of job data (not of a request) with that
    // error, after the port took up to `taken` bytes of it.
    void StallDataWrites(std::vector<DWORD> errors, DWORD taken);
    // From now on every write fails with the error (0: writes work again).
    void Break(DWORD error);
    void SetIdentity(const std::string& serial, const std::string& firmware);
    // No StartDocPort at the port: fails with the error.
    void FailStartDoc(DWORD error);

    // ---- what happened ---------------------------------------------------------
    std::vector<Write> Writes() const;
    // Everything but the requests, in order: job header, data, end of job.
    std::string Stream() const;
    int WriteAttempts() const;
    int Count(Kind kind, bool spoolerThreadOnly = false) const;
    // Waits (bounded) until pred() holds under the printer's lock.
    bool WaitUntil(const std::function<bool()>& pred, int seconds = 30);
    bool Started() const;
    bool Ended() const;
    bool Closed() const;

    // ---- the tables ------------------------------------------------------------
    // hMonitorPort to pass to OpenPortEx with Table2().
    HANDLE MonitorHandle() { return this; }
    static MONITOR2 Table2();
    // The 9x table opens the printer made current here.
    static MONITOR Table9x(FakePrinter* current);

    // Entry implementations.
    BOOL OnWrite(const BYTE* data, DWORD size, LPDWORD written);
    BOOL OnRead(BYTE* data, DWORD size, LPDWORD read);
    BOOL OnStartDoc();
    BOOL OnEndDoc();
    BOOL OnClose();

    // The reply bytes the printer sends for a status request.
    static std::string MakeStatusReply(const std::string& echo, const DeviceStatusRecord& record,
                                       StatusReply::Mode mode);

private:
    DeviceStatusRecord MakeRecord(const StatusReply& reply) const;
    void Answer(Kind kind, const std::string& request, bool spoolerThread);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    unsigned m_generation = 0;
    std::deque<StatusReply> m_spoolerReplies;
    StatusReply m_spoolerDefault;
    StatusReply m_threadReply;
    std::optional<StatusReply> m_afterJobEnd;
    bool m_jobEndSeen = false;
    std::deque<DWORD> m_writeErrors;
    DWORD m_broken = 0;
    std::deque<DWORD> m_dataStalls;
    DWORD m_stallTakes = 0;
    DWORD m_startDocError = 0;
    std::string m_serial = "SN0000000042";
    std::string m_firmware = "1.07";
    std::vector<Write> m_writes;
    std::deque<std::string> m_pending;  // reply chunks waiting to be read
    int m_attempts = 0;
    DWORD m_spoolerThread = 0;
    bool m_started = false, m_ended = false, m_closed = false;
};
