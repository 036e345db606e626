// A language monitor for the runner tests: it passes everything through to the
// port monitor it is given and reports each call to the debugger output as
// "TLM <call>", so a test sees the order the spooler calls it in. A script set by
// the test makes it report writes that take nothing (with an error, as when it
// cannot reach the printer, or without, as when the printer asks to wait), or
// cancel its own job from inside WritePort through the spooler's API (or through
// the machine-root tool, as another process of the machine); a probe name
// makes StartDocPort signal the events the test made, by the names a monitor uses,
// to show where the monitor's names lie.
#include <spawn.h>
#include <sys/wait.h>
#include <windows.h>

#include <string>
#include <vector>

#include "win32/monitor.h"

namespace {

struct LmPort {
    HANDLE port = nullptr;
    LPMONITOR2 pm2 = nullptr;
    LPMONITOR pm9x = nullptr;
    std::u16string printer;
    DWORD jobId = 0;
    int writes = 0;
};

int gZeroWrites = 0;        // writes that take nothing before data passes
int gCancelAtWrite = 0;     // the write that cancels the job (0: none)
DWORD gZeroWriteError = 0;  // the last error those writes leave
DWORD gZeroWriteTime = 0;   // how long each of them takes (layer clock), as a wait does
std::string gProbe;         // StartDocPort signals "<probe>.Call" and "Local\<probe>.Thread"
// The machine-root tool, its root and the printer's name, when the job is cancelled
// by the tool (delete-job) rather than in the monitor's own process.
std::vector<std::string> gCancelTool;

void Log(const std::string& text) { OutputDebugStringA(("TLM " + text).c_str()); }

LmPort* Of(HANDLE h) { return static_cast<LmPort*>(h); }

BOOL WINAPI OpenPortEx(HANDLE, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName,
                       PHANDLE pHandle, LPMONITOR2 pMonitor2) {
    Log("OpenPortEx");
    auto* p = new LmPort;
    p->pm2 = pMonitor2;
    p->printer = pPrinterName;
    if (!pMonitor2->pfnOpenPort(hMonitorPort, pPortName, &p->port)) {
        delete p;
        return FALSE;
    }
    *pHandle = p;
    return TRUE;
}

BOOL WINAPI OpenPortEx9x(LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle,
                         LPMONITOR pMonitor) {
    Log("OpenPortEx9x");
    auto* p = new LmPort;
    p->pm9x = pMonitor;
    p->printer = pPrinterName;
    if (!pMonitor->pfnOpenPort(pPortName, &p->port)) {
        delete p;
        return FALSE;
    }
    *pHandle = p;
    return TRUE;
}

// The port monitor's entry of either table.
#define PM(p, entry) ((p)->pm2 ? (p)->pm2->entry : (p)->pm9x->entry)

void Signal(const std::string& name) {
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name.c_str());
    if (!event) return;
    SetEvent(event);
    CloseHandle(event);
}

DWORD WINAPI SignalFromThread(LPVOID) {
    Signal("Local\\" + gProbe + ".Thread");
    return 0;
}

// From the spooler's call, and from a thread the monitor starts in it, as a
// monitor's job thread would.
void Probe() {
    Signal(gProbe + ".Call");
    HANDLE thread = CreateThread(nullptr, 0, SignalFromThread, nullptr, 0, nullptr);
    if (!thread) return;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

BOOL WINAPI StartDocPort(HANDLE h, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
    Log("StartDocPort");
    if (!gProbe.empty()) Probe();
    Of(h)->jobId = JobId;
    return PM(Of(h), pfnStartDocPort)(Of(h)->port, pPrinterName, JobId, Level, pDocInfo);
}

void DeleteByTool(DWORD jobId) {
    std::vector<std::string> args{gCancelTool[0], "--root",       gCancelTool[1],
                                  "delete-job",   gCancelTool[2], std::to_string(jobId)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return;
    int status = 0;
    waitpid(pid, &status, 0);
    Log(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "delete-job" : "delete-job failed");
}

void CancelOwnJob(const LmPort& p) {
    if (!gCancelTool.empty()) return DeleteByTool(p.jobId);
    HANDLE printer = nullptr;
    std::u16string name = p.printer;
    if (OpenPrinterW(name.data(), &printer, nullptr)) {
        SetJobW(printer, p.jobId, 0, nullptr, JOB_CONTROL_CANCEL);
        ClosePrinter(printer);
    }
}

BOOL WINAPI WritePort(HANDLE h, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
    LmPort& p = *Of(h);
    ++p.writes;
    *pcbWritten = 0;
    if (p.writes == gCancelAtWrite) {
        Log("WritePort cancel");
        CancelOwnJob(p);
        return TRUE;
    }
    if (p.writes <= gZeroWrites) {
        Log("WritePort 0");
        if (gZeroWriteTime) Sleep(gZeroWriteTime);
        SetLastError(gZeroWriteError);
        return TRUE;
    }
    Log("WritePort");
    return PM(&p, pfnWritePort)(p.port, pBuffer, cbBuf, pcbWritten);
}

BOOL WINAPI ReadPort(HANDLE h, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
    return PM(Of(h), pfnReadPort)(Of(h)->port, pBuffer, cbBuffer, pcbRead);
}

BOOL WINAPI EndDocPort(HANDLE h) {
    Log("EndDocPort");
    return PM(Of(h), pfnEndDocPort)(Of(h)->port);
}

BOOL WINAPI ClosePort(HANDLE h) {
    Log("ClosePort");
    BOOL ok = PM(Of(h), pfnClosePort)(Of(h)->port);
    delete Of(h);
    return ok;
}

VOID WINAPI Shutdown(HANDLE) { Log("Shutdown"); }

MONITOR2 gTable = [] {
    MONITOR2 t{};
    t.cbSize = MONITOR2_SIZE_FULL_32;
    t.pfnOpenPortEx = OpenPortEx;
    t.pfnStartDocPort = StartDocPort;
    t.pfnWritePort = WritePort;
    t.pfnReadPort = ReadPort;
    t.pfnEndDocPort = EndDocPort;
    t.pfnClosePort = ClosePort;
    t.pfnShutdown = Shutdown;
    return t;
}();

int gMonitorHandle;

}  // namespace

extern "C" PLATFORM_API LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT init,
                                                                  PHANDLE phMonitor) {
    Log(init && init->hckRegistryRoot ? "InitializePrintMonitor2" : "InitializePrintMonitor2 bad");
    *phMonitor = &gMonitorHandle;
    return &gTable;
}

extern "C" PLATFORM_API BOOL WINAPI InitializeMonitorEx(LPWSTR, LPMONITOR pMonitor) {
    Log("InitializeMonitorEx");
    pMonitor->pfnOpenPortEx = OpenPortEx9x;
    pMonitor->pfnStartDocPort = StartDocPort;
    pMonitor->pfnWritePort = WritePort;
    pMonitor->pfnReadPort = ReadPort;
    pMonitor->pfnEndDocPort = EndDocPort;
    pMonitor->pfnClosePort = ClosePort;
    return TRUE;
}

extern "C" PLATFORM_API void TestMonitorScript(int zeroWrites, int cancelAtWrite) {
    gZeroWrites = zeroWrites;
    gCancelAtWrite = cancelAtWrite;
}

extern "C" PLATFORM_API void TestMonitorProbe(const char* name) { gProbe = name ? name : ""; }

extern "C" PLATFORM_API void TestMonitorZeroWriteError(DWORD error) { gZeroWriteError = error; }

extern "C" PLATFORM_API void TestMonitorZeroWriteTime(DWORD ms) { gZeroWriteTime = ms; }

// Cancels by the machine-root tool from now on (a null tool: in this process again).
extern "C" PLATFORM_API void TestMonitorCancelByTool(const char* tool, const char* root,
                                                     const char* printer) {
    gCancelTool.clear();
    if (tool) gCancelTool = {tool, root, printer};
}
