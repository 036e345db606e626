// One monitored printer: its device (USB, LAN or default, chosen by its port), its
// status window, and the window messages that tell the window what changed.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include <functional>
#include <memory>

#include "AgentIdentity.h"
#include "Device.h"

class CDeviceControl;
class CDeviceInformation;

// What each device control is made with, given by whoever builds the printer list
// (the agent, the demo, a test): the device and window built elsewhere, and what the
// information tree says of the agent.
struct CDeviceControlParts {
    // The LAN printer's device, for the control, printer, port and link (null when
    // none is known); null when it cannot be made. Without a maker a LAN printer
    // gets the default device with that link.
    std::function<std::unique_ptr<CDevice>(CDeviceControl* control, LPCSTR printer, LPCSTR port,
                                           LPCSTR link)>
        makeLanDevice;
    // The status window of the control, created and hidden, for the owner window;
    // null when it cannot be made. Without a maker the control has no window.
    std::function<std::unique_ptr<CWnd>(CWnd* owner, CDeviceControl* control)> makeStatusWindow;
    CAgentIdentity identity;
};

class CDeviceControl {
public:
    // Thrown when the device cannot be made; carries ERROR_NOT_ENOUGH_MEMORY.
    class CExcept {
    public:
        explicit CExcept(DWORD error) : m_dwError(error) {}
        DWORD GetError() const { return m_dwError; }

    private:
        DWORD m_dwError;
    };

    enum { PORT_NONE = 0, PORT_USB = 1, PORT_LAN = 2 };

    // The device and the status window come from parts; the control owns both.
    CDeviceControl(const CDeviceControlParts& parts, CWnd* owner, LPCSTR printer, LPCSTR port,
                   LPCSTR link);
    virtual ~CDeviceControl();
    CDeviceControl(const CDeviceControl&) = delete;
    CDeviceControl& operator=(const CDeviceControl&) = delete;

    CDevice* GetDevice() const { return m_pDevice.get(); }
    CWnd* GetStatusWindow() const { return m_pDlg.get(); }
    // What the information texts and dialogs of this printer say of the agent.
    const CAgentIdentity& GetIdentity() const { return m_identity; }
    LPCSTR GetPrinterName() const;
    LPCSTR GetPortName() const;
    DWORD GetPortType() const { return m_dwPortType; }

    BOOL IsConnected() const;
    BOOL IsInError() const;
    BOOL IsPrinting() const;
    BOOL IsIdle() const { return !IsPrinting(); }

    // The status thread's reports; each posts only while the status window exists.
    virtual void OnConnected(LPCSTR link);
    virtual void OnDisconnected();
    virtual void OnErrorBegins();
    virtual void OnErrorEnds();
    virtual void OnStatusChanged();
    virtual void OnPrintingBegins();
    virtual void OnPrintingEnds();
    virtual void Refresh();

    void OnQuerySuspendFailed(int) {}
    void OnSuspend() {}
    void OnResumeSuspend(int) {}

    // The status window's top-left corner in screen coordinates.
    void GetWindowPosition(POINT* pt) const;
    // Places the status window 20 pixels from near towards the work area's middle
    // (where it stands without near), brings it to the top and shows it.
    void ShowWindow(const POINT* near, int show);

    void ReadDeviceInformation(CDeviceInformation* info);
    // Inserts this printer's information lines under parent (the information tree).
    void FillInformationTree(CDeviceInformation* info, CTreeCtrl* tree, HTREEITEM parent);

    static DWORD GetPortType(LPCSTR port);
    // The 22 state images (icons 150 to 171) of the information tree.
    static void LoadStateIcons(CImageList& list);

protected:
    // A control without device or window, for the device layer's own tests of
    // what a device reports (they override the reports).
    CDeviceControl() = default;

private:
    void Post(UINT message) const;

    std::unique_ptr<CDevice> m_pDevice;
    std::unique_ptr<CWnd> m_pDlg;
    // Not owned: the owner window (the monitor) outlives the control.
    CWnd* m_pOwner = nullptr;
    CAgentIdentity m_identity;
    DWORD m_dwPortType = PORT_NONE;
    // The status thread posts through this handle, fixed once the window is made,
    // so that it never reads the window object the user-interface thread destroys.
    HWND m_hDlg = nullptr;
};
