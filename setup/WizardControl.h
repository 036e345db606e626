// The wizard's walk: a fixed table of pages and actions, and the path of the steps
// that the user's choices select. Next moves along the path running the actions it
// passes until it reaches a page; Back returns to the previous page running nothing.
#pragma once

#include <afx.h>

#include <array>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "GlxParam.h"

class CPrinterDescList;
class CPrinterParameter;
class CSetupError;
class CWinThread;

// One step of the table: a page (its dialog identifier) or an action.
class CWizardStep {
public:
    using Action = std::function<int()>;

    explicit CWizardStep(Action action) : m_Action(std::move(action)) {}
    explicit CWizardStep(UINT dialogId) : m_bPage(TRUE), m_nDialogId(dialogId) {}

    BOOL IsAction() const { return !m_bPage; }
    // Runs the action; a page runs nothing. The result is nobody's concern.
    int Run() const { return m_Action ? m_Action() : 0; }
    // 0 for an action.
    UINT GetDialogId() const { return m_nDialogId; }

private:
    BOOL m_bPage = FALSE;
    Action m_Action;
    UINT m_nDialogId = 0;
};

class CWizardControl {
public:
    // Thrown by an action; code 30: the printer's parameters cannot be read over USB.
    class CExcept {
    public:
        explicit CExcept(int32_t code) : m_nCode(code) {}
        int32_t GetCode() const { return m_nCode; }

    private:
        int32_t m_nCode;
    };

    static constexpr int kStepCount = 27;
    static constexpr int32_t kPrinterUnreadable = 30;
    static constexpr int kFieldFlagCount = 12;

    // The message the install thread posts to the notify window when it ends.
    static constexpr UINT kInstallEndMessage = WM_USER + 100;

    // The actions reach the printer model given; the install thread installs the
    // current printer of the set-up parameters and leaves its result in the install
    // result. All must outlive the control; without set-up parameters or install
    // result the install thread is not started.
    explicit CWizardControl(CPrinterParameter& printer, CPrinterDescList* setupParams = nullptr,
                            CSetupError* installResult = nullptr);
    // Waits for an install thread still running: it writes the install result and
    // posts to the notify window.
    ~CWizardControl();
    CWizardControl(const CWizardControl&) = delete;
    CWizardControl& operator=(const CWizardControl&) = delete;

    // The dialog identifier of the page to show, or -1 to stay on the current page.
    // An action's CExcept leaves through here; the current step is then back on the
    // page where Next was pressed, so the next Next runs the same actions again.
    int Next(UINT pageId = 0);
    // The dialog identifier of the previous page on the path (the first page stays).
    int Back(UINT pageId = 0);

    // Rebuild the path behind the welcome page (step 0), the installation-type page
    // (step 10) and the installation-mode page (step 6).
    void SetInstallExpert(BOOL expert);
    void SetInstallAdhoc(BOOL adhoc);
    void SetInstallUsb(BOOL usb);

    // The window to which the install thread posts its end.
    static void SetNotifyWindow(HWND window);
    static HWND GetNotifyWindow();

    // ---- what the pages read ----
    BOOL IsInstallWithCable() const { return m_bWithCable; }
    BOOL IsInstallAdhoc() const { return m_bAdhoc; }
    // Flags 1 to 12 as the layout actions set them; another number reads 0.
    int GetFieldFlag(int number) const;
    const CString& GetTitleSuffix() const { return m_strTitleSuffix; }

    // The path as step numbers, first step 0, and the current step's number.
    std::vector<int> GetPathSteps() const;
    int GetCurrentStep() const;

private:
    using Path = std::list<CWizardStep*>;

    void Truncate(int anchorStep);
    void KeepCurrentOnPath(int anchorStep);
    void Append(std::initializer_list<int> steps);
    int StepNumber(const CWizardStep* step) const;

    int ReadPrinter();
    int ReadPc();
    int SetPrinterIp();
    int SetPrinterAutoIp();
    int ConfigurePc();
    int Layout(LPCSTR suffix, const std::array<int, kFieldFlagCount>& flags);
    int StartInstall();
    static UINT InstallThread(LPVOID control);
    void WaitForInstallThread();
    int ResetPrinter();
    int RestoreWirelessService();

    CPrinterParameter& m_Printer;
    CPrinterDescList* m_pSetupParams;
    CSetupError* m_pInstallResult;
    std::unique_ptr<CWinThread> m_pInstallThread;
    GlxParam m_InstallRecord{};  // the record as the install thread started
    std::array<std::unique_ptr<CWizardStep>, kStepCount + 1> m_Steps;  // the last stays empty
    Path m_Path;
    CWizardStep* m_pCurrent = nullptr;  // a step of the table
    std::array<int, kFieldFlagCount> m_FieldFlags{};
    CString m_strTitleSuffix;
    BOOL m_bWithCable = FALSE;
    BOOL m_bAdhoc = FALSE;
};
