// The library's hidden window: the system tells windows, not libraries, of
// suspend, resume and device changes, so the library keeps one on the thread
// that loaded it and relays those messages to its connections and to the
// caller's power registration.
#pragma once

#include <afxwin.h>

class CConnectionList;

class CPnpWnd : public CDialog {
public:
    // pForget is cleared when the window object deletes itself, so that its
    // owner never destroys it twice.
    CPnpWnd(CConnectionList* pConnectionsList, CPnpWnd** pForget);

    // Asks the window to destroy itself on its own thread (a library unloaded on
    // another thread cannot destroy it).
    static constexpr UINT kDestroyMessage = WM_APP + 0x104;

    // Makes the hidden window from its template, owned by pParent (may be null), on
    // the calling thread.
    BOOL Create(CWnd* pParent);
    // The thread the window was made on.
    DWORD GetCreatorThreadId() const { return m_dwThreadId; }

    // A modal prompt of the library's would disable its window meanwhile.
    void BeginModalState();
    void EndModalState();

    BOOL IsSuspended() const { return m_bSuspended; }

protected:
    BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    UINT OnPowerBroadcast(UINT nPowerEvent, LPARAM nEventData);
    void PostNcDestroy() override;
    LRESULT OnDestroyRequest(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    UINT OnQuerySuspend();
    void OnQuerySuspendFailed();
    void OnSuspend();
    void OnResumeSuspend();

    BOOL m_bSuspended;
    CConnectionList* m_pConnectionsList;
    CPnpWnd** m_pForget;
    DWORD m_dwThreadId;
};
