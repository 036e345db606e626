// The language monitor of one port: frames each job for the printer, follows its
// pages, holds the data at each page boundary until the printer has room, polls the
// printer's status during the job and hands it to its observers, and carries out
// the agent's cancel and resume requests.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "GdiParser.h"
#include "JobLanguage.h"
#include "PortMonitor.h"
#include "PrinterAccess.h"
#include "PrinterPort.h"
#include "StatusSubject.h"

class CLanguageMonitor : public CStatusSubject {
public:
    // Budgets against a printer that answers but never becomes ready or never has
    // room; each ends the wait as a failed exchange would.
    static constexpr int MAX_READY_WAITS = 60;   // UpdatePrinterProperties, 1000 ms apart
    static constexpr int MAX_HOLD_POLLS = 60;    // one WritePort's flow-control hold
    static constexpr int MAX_FINAL_POLLS = 600;  // the job thread once asked to stop
    static constexpr DWORD JOB_POLL_INTERVAL = 4000;
    static constexpr DWORD STOP_POLL_INTERVAL = 1000;
    static constexpr DWORD HOLD_PAUSE = 1000;
    static constexpr DWORD READY_PAUSE = 1000;
    // Read budgets of an exchange: the counter grows by READ_STEP per attempt.
    static constexpr DWORD READ_STEP = 50;
    static constexpr DWORD STATUS_READ_LIMIT = 2500;
    static constexpr DWORD COMMAND_READ_LIMIT = 500;

    CLanguageMonitor();
    ~CLanguageMonitor() override;

    virtual BOOL OpenPortEx(LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle,
                            LPMONITOR pMonitor);
    virtual BOOL OpenPortEx(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pPortName,
                            LPWSTR pPrinterName, PHANDLE pHandle, LPMONITOR2 pMonitor2);
    virtual BOOL StartDocPort(CPrinterPort* pPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level,
                              LPBYTE pDocInfo);
    virtual BOOL ReadPort(CPrinterPort* pPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
    virtual BOOL WritePort(CPrinterPort* pPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
    // FALSE, with the error of its last exchange, when the printer stopped answering
    // before it reported the job done: the job may not have been printed.
    virtual BOOL EndDocPort(CPrinterPort* pPort);
    virtual BOOL ClosePort(CPrinterPort* pPort);
    virtual BOOL GetPrinterDataFromPort(CPrinterPort* pPort, DWORD ControlID, LPWSTR pValueName,
                                        LPWSTR lpInBuffer, DWORD cbInBuffer, LPWSTR lpOutBuffer,
                                        DWORD cbOutBuffer, LPDWORD lpcbReturned);

    // The port this monitor opened (the last of its list), or null.
    CPrinterPort* GetPort() const;

    void GetAccess();
    void ReleaseAccess();

    // ---- the status channel --------------------------------------------------------
    BOOL StartJobThread(CPrinterPort* pPort);
    void StopJobThread();
    // One status exchange under the access mutex the caller holds. FALSE with
    // ERROR_TIMEOUT when no complete reply came, with 0 when a reply came that holds
    // no record, or with the write's error (the unreachable record then published).
    BOOL GetStatus(CPrinterPort* pPort, DeviceStatusRecord& record);
    void CancelJob(CPrinterPort* pPort);
    void ResumeJob(CPrinterPort* pPort);
    void UpdatePrinterProperties(CPrinterPort* pPort, LPCTSTR pszPrinterName);

    // What the printer data values live under for a printer.
    static std::basic_string<TCHAR> PrinterDataKey(LPCTSTR pszPrinterName);

private:
    struct ThreadArgument {
        CLanguageMonitor* pMonitor;
        CPrinterPort* pPort;
    };
    static DWORD WINAPI ThreadProc(LPVOID pArgument);
    void RunJobThread(CPrinterPort* pPort);

    BOOL WriteRequest(CPrinterPort* pPort, const std::string& request);
    // Reads until the reply holds two UELs or the budget is spent.
    BOOL ReadReply(CPrinterPort* pPort, CReplyBuffer& reply, DWORD limit, LPCTSTR pszTrace);
    void SendCommand(CPrinterPort* pPort, TJobRequest request);
    // The end-of-job sequence, under the access mutex; its result is not looked at.
    void SendJobEnd(CPrinterPort* pPort);
    void PublishUnreachable(DeviceStatusRecord& record);
    // The job was cancelled (by the agent or in the queue) while it was being written.
    BOOL IsJobCancelled();
    void CleanUpFailedStart(CPrinterPort* pPort);

    std::unique_ptr<CPrinterAccess> m_pPrinterAccess;
    std::unique_ptr<CPortMonitor> m_pPortMonitor;
    std::vector<std::unique_ptr<CPrinterPort>> m_Ports;
    CGdiParser m_Parser;
    BOOL m_bBetweenPages = TRUE;
    // The last write was cut to the room of a printer whose input buffer is smaller
    // than the write: the rest, offered next, is held like the write it comes from.
    bool m_bHoldRest = false;
    std::basic_string<TCHAR> m_PrinterName;
    DWORD m_ThreadId = 0;
    // The job thread's own record, kept for the whole job.
    DeviceStatusRecord m_ThreadRecord = {};
    HANDLE m_hThread = nullptr;
    std::atomic<bool> m_bRun{false};
    std::atomic<DWORD> m_PollInterval{JOB_POLL_INTERVAL};
    std::atomic<bool> m_bCancelled{false};
    // Why the printer did not confirm the end of the job: the error of the job
    // thread's failed exchange once asked to stop (0 while it has not failed). Such a
    // job may not have been printed, and EndDocPort says so.
    std::atomic<DWORD> m_EndError{ERROR_SUCCESS};
    HANDLE m_hAccess = nullptr;
    // The job start's hand-over, one event per direction: the thread tells that it
    // owns the status mutex, StartDocPort tells that it has finished.
    HANDLE m_hThreadReady = nullptr;
    HANDLE m_hHandOver = nullptr;
    // Set once when the thread is asked to stop, so that its first poll after the
    // request comes at once instead of at the end of the running poll interval.
    HANDLE m_hStopRequest = nullptr;
    // The last record read into the hold's buffer, so that an unreachable record
    // keeps what the printer said before.
    DeviceStatusRecord m_HoldRecord = {};
};
