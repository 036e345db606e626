// The status agent's application object: its start-up and shut-down, one agent
// per logon session, the machine-wide stop signal, the user's open-on-error and
// open-when-printing settings, and the program's version information.
#pragma once

#include <afxwin.h>
#include <afxsock.h>

#include "AgentIdentity.h"

// The agent's named events: one per logon session (the session rule) and one per
// machine (the stop signal of "-DestroyAll").
#define VQAGENT_SESSION_EVENT "GlimoraVqAgent01"
#define VQAGENT_STOP_EVENT "GlimoraVqAgent02"

class CVqAgentApp : public CWinApp {
public:
    CVqAgentApp();
    ~CVqAgentApp() override;
    CVqAgentApp(const CVqAgentApp&) = delete;
    CVqAgentApp& operator=(const CVqAgentApp&) = delete;

    // The agent's application object, null in a process without one.
    static CVqAgentApp* GetAgent();

    // The whole life of the agent; always FALSE, so ExitInstance follows at once.
    BOOL InitInstance() override;
    int ExitInstance() override;

    CAsyncSocket* FirstCallOfIsReachable();
    BOOL CreateGlobalDestructionEvent(BOOL bSet);
    BOOL IsAlreadyRunningInCurrentCession();
    void DestroyAllInstances();
    BOOL IsDestructionEventSignaled();

    // What the agent's information texts and dialogs say of it: this application's
    // product name, its version block and the user's colour settings.
    static CAgentIdentity GetIdentity();

    static BOOL GetVersionInformation(LPCSTR name, CString& value);
    CString GetProductName();
    static BOOL GetProductVersion(WORD* a, WORD* b, WORD* c, WORD* d);

    BOOL GetOpenOnError() const { return m_bOpenOnError; }
    BOOL GetOpenWhenPrinting() const { return m_bOpenWhenPrinting; }
    BOOL GetUseVqStatusMonitor() const { return m_bUseVqStatusMonitor; }
    void SetOpenOnError(BOOL value) { m_bOpenOnError = value; }
    void SetOpenWhenPrinting(BOOL value) { m_bOpenWhenPrinting = value; }

    // Reads the three settings (start-up step 8); from then on the agent owns them
    // and writes the two flags back when it ends.
    void ReadSettings();
    // Writes the flags back when this agent read them.
    void SaveSettings();

    // Closes the session and stop events (the end of the agent).
    void CloseEvents();

    // The names of the events on this system ("Local\" and "Global\" where there
    // are logon sessions).
    static CString SessionEventName();
    static CString StopEventName();

private:
    // Never deleted: the socket is meant to stay open as long as the process runs.
    CAsyncSocket* m_pDummySocket = nullptr;
    BOOL m_bDummySocketCreated = 0;
    BOOL m_bOpenOnError = 1;
    BOOL m_bOpenWhenPrinting = 1;
    BOOL m_bUseVqStatusMonitor = 0;
    BOOL m_bSettingsRead = 0;
    HANDLE m_hSessionEvent = nullptr;
    HANDLE m_hStopEvent = nullptr;
    CString m_strProductName;
    BOOL m_bProductNameRead = 0;
};
