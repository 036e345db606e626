// The connection-test page: waits on a worker thread until the printer has joined
// the Wi-Fi network and answers on its raw printing port, shows the progress as a
// traffic light, a running text and the PC's signal level, and names the likely
// cause when the printer does not get ready. The thread reaches the page only by
// posted messages; Cancel or leaving the page stops it and waits for its end.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>
#include <process.h>

#include "ConnectionRules.h"
#include "SetupPropPage.h"

class CPrinterParameter;

class CConnectionTestDlg : public CSetupPropPage, public CConnectionRules {
    DECLARE_DYNAMIC(CConnectionTestDlg)

public:
    static constexpr UINT kDialogId = 150;
    static constexpr int kResultPageIndex = 10;
    static constexpr DWORD kStartWaitMs = 5000;
    static constexpr DWORD kPollMs = 1000;
    static constexpr DWORD kRetryMs = 3000;
    static constexpr DWORD kTestLimitMs = 600000;
    static constexpr DWORD kVistaReconnectMs = 15000;

    CConnectionTestDlg();
    // Stops a test still running and waits for its end.
    ~CConnectionTestDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    void OnReset() override;

    // The test threads; each ends by itself, or at the page's stop.
    static unsigned __stdcall PollingThread(void* page);
    static unsigned __stdcall TryConnect(void* page);

    int GetCurrentError() const { return m_CurrentError; }
    // The light bitmap shown (165 green, 166 orange, 167 red), 0 for none.
    UINT GetLightShown() const;
    // Whether a test thread has been started and not yet waited for.
    BOOL IsTestRunning() const;
    HANDLE GetTestThread() const { return m_hThread; }

protected:
    afx_msg void OnDiagnosis();
    afx_msg LRESULT OnInstallEnd(WPARAM, LPARAM);
    afx_msg LRESULT OnTestText(WPARAM mode, LPARAM key);
    afx_msg LRESULT OnTestLight(WPARAM light, LPARAM);
    afx_msg LRESULT OnTestError(WPARAM error, LPARAM);
    afx_msg LRESULT OnTestSignal(WPARAM level, LPARAM);
    afx_msg LRESULT OnTestClip(WPARAM play, LPARAM);
    afx_msg LRESULT OnTestButtons(WPARAM buttons, LPARAM);
    afx_msg LRESULT OnTestFailure(WPARAM error, LPARAM thread);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    class TestRun;

    void ShowLight(Light light);
    // Reads the running text, appends, writes it back and scrolls to its end.
    void AppendText(const CString& text);
    // Asks a running test to stop and waits for its end; closes the thread.
    void StopTest();

    CBitmap m_Lights[3];  // green, orange, red
    HANDLE m_hThread = nullptr;
    HANDLE m_hStop = nullptr;  // manual reset: set while no test may run on
    int m_CurrentError = NO_CONNECTION_ERROR;
    BOOL m_bAdhoc = FALSE;
    // What the running thread reads, set before it starts.
    CPrinterParameter* m_pPrinter = nullptr;
    int m_ErrorAtStart = NO_CONNECTION_ERROR;
};
