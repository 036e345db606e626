/*
 * Walks the wizard along a list of pointers into a fixed step table, where steps 0 to 15 are pages
 * and 16 to 26 are actions. The SetInstall methods cut the path behind the page that asked and
 * append the steps its answer needs; Next and Back then find the current step in that list.
 * Actions share the printer model's record: it is read or filled in first, may be written to the
 * printer or the PC, and is copied for the install thread. That thread reports by a posted
 * message, and g_bGoOn keeps Next from showing another page meanwhile.
 */
#include "WizardControl.h"

#include <algorithm>
#include <iterator>

#include "PrinterParameter.h"
#include "WizardInstall.h"
#include "WizmoraLog.h"
#include "WizmoraSystem.h"

namespace {

// Written by the UI thread before the install thread starts.
BYTE g_bGoOn = 0;
// The install thread posts its end here, so the window must be set before step 24 runs; a message
// posted to a null window reaches no window.
HWND g_hNotifyWindow = nullptr;

// There is no pause after the last try, so an unreadable printer costs 30 pauses of 2 seconds, one
// minute, plus the time of the reads themselves.
constexpr int kReadTries = 31;
constexpr DWORD kReadRetryDelayMs = 2000;

// The pages in table order: steps 0 to 15.
constexpr UINT kPageIds[] = {129, 144, 161, 160, 162, 159, 143, 157,
                             151, 150, 142, 149, 147, 168, 169, 170};

}  // namespace

CWizardControl::CWizardControl(CPrinterParameter& printer, CPrinterDescList* setupParams,
                               CSetupError* installResult)
    : m_Printer(printer), m_pSetupParams(setupParams), m_pInstallResult(installResult) {
    int step = 0;
    for (UINT id : kPageIds) m_Steps[step++] = std::make_unique<CWizardStep>(id);
    // Binds a member function to this control. The steps keep the raw this pointer, which stays
    // valid because the control cannot be copied and owns the steps.
    auto action = [this](int (CWizardControl::*function)()) {
        return std::make_unique<CWizardStep>([this, function] { return (this->*function)(); });
    };
    m_Steps[16] = action(&CWizardControl::ReadPrinter);
    m_Steps[17] = action(&CWizardControl::ReadPc);
    m_Steps[18] = action(&CWizardControl::SetPrinterIp);
    m_Steps[19] = action(&CWizardControl::SetPrinterAutoIp);
    m_Steps[20] = action(&CWizardControl::ConfigurePc);
    m_Steps[21] = std::make_unique<CWizardStep>([this] {
        Log("Mise en page des Fen\xEAtres en mode EXPERT\n");
        return Layout(" (Tessaro Gamma)", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    });
    // Besides the layout, this fixes the record's network type, since the path without the cable
    // has no step that reads the record from the printer. Fields 2 and 8 to 11 get flag 0.
    m_Steps[22] = std::make_unique<CWizardStep>([this] {
        Log("Mise en page des Fen\xEAtres en mode SIMPLE/AdHoc\n");
        m_Printer.GetRecord().networkType = GLX_NT_ADHOC;
        return Layout(" (PC)", {1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1});
    });
    m_Steps[23] = std::make_unique<CWizardStep>([this] {
        Log("Mise en page des Fen\xEAtres en mode SIMPLE/Infrastructure\n");
        m_Printer.GetRecord().networkType = GLX_NT_INFRASTRUCTURE;
        return Layout(" (Tessaro Gamma)", {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    });
    m_Steps[24] = action(&CWizardControl::StartInstall);
    m_Steps[25] = action(&CWizardControl::ResetPrinter);
    m_Steps[26] = action(&CWizardControl::RestoreWirelessService);

    // Step 0 stays on the path for good, because Truncate keeps its anchor and what stands before
    // it.
    m_Path.push_back(m_Steps[0].get());
    m_pCurrent = m_Steps[0].get();
}

CWizardControl::~CWizardControl() {
    WaitForInstallThread();
    m_Path.clear();
}

int CWizardControl::Next(UINT) {
    g_bGoOn = 1;
    // Kept for the catch below: by the time an action throws, m_pCurrent already points to that
    // action.
    CWizardStep* const pressedOn = m_pCurrent;
    Path::iterator element = std::find(m_Path.begin(), m_Path.end(), m_pCurrent);
    try {
        bool moved = false;
        do {
            moved = element != m_Path.end() && std::next(element) != m_Path.end();
            if (moved) {
                m_pCurrent = *++element;
                // The action's return value is dropped, so an action that must stop the walk has
                // to throw CExcept. On the expert path, Next on page 1 runs 16 and 21 and ends on
                // page 2.
                if (m_pCurrent->IsAction()) m_pCurrent->Run();
            }
        } while (moved && m_pCurrent->IsAction());
    } catch (const CExcept&) {
        // Going on behind a failed action would let later actions work on what it
        // did not do (a record never read, written back to the printer).
        m_pCurrent = pressedOn;
        throw;
    }
    // After StartInstall the result is -1 although the walk has gone on: Next on page 9 runs step
    // 24 and makes 8 the current step, while the sheet still shows page 9.
    return g_bGoOn == 1 ? static_cast<int>(m_pCurrent->GetDialogId()) : -1;
}

int CWizardControl::Back(UINT) {
    Path::iterator element = std::find(m_Path.begin(), m_Path.end(), m_pCurrent);
    // Actions are stepped over without being run or undone: from page 2 on the expert path, Back
    // passes 21 and 16 and stops at page 1.
    while (element != m_Path.end() && element != m_Path.begin()) {
        m_pCurrent = *--element;
        if (!m_pCurrent->IsAction()) break;
    }
    return static_cast<int>(m_pCurrent->GetDialogId());
}

// The anchor itself stays. If it is not on the path, nothing is erased.
void CWizardControl::Truncate(int anchorStep) {
    auto anchor = std::find(m_Path.begin(), m_Path.end(), m_Steps[anchorStep].get());
    if (anchor != m_Path.end()) m_Path.erase(std::next(anchor), m_Path.end());
}

// For example, with page 1 current on the infrastructure path, a change to ad hoc leaves 0, 10, 6;
// page 1 is gone, so step 10 becomes current.
void CWizardControl::KeepCurrentOnPath(int anchorStep) {
    // A page behind the anchor may rebuild the path (the interface-selection page
    // does): it stays current when the new path holds it, else the walk goes on
    // from the anchor.
    if (std::find(m_Path.begin(), m_Path.end(), m_pCurrent) == m_Path.end())
        m_pCurrent = m_Steps[anchorStep].get();
}

void CWizardControl::Append(std::initializer_list<int> steps) {
    for (int step : steps) {
        CWizardStep* pointer = m_Steps[step].get();
        // A step may stand on the path only once, because Next and Back look up their position by
        // pointer and would find the first of two.
        if (std::find(m_Path.begin(), m_Path.end(), pointer) == m_Path.end())
            m_Path.push_back(pointer);
    }
}

void CWizardControl::SetInstallExpert(BOOL expert) {
    Log("CWizardControl::SetInstallExpert\n");
    Truncate(0);
    if (expert) {
        Log("Expert Installation\n");
        // The expert path reads and writes the printer over USB: its connection
        // test follows the printer's USB status.
        m_bWithCable = TRUE;
        // The order matters: 16 reads the record before pages 2, 3 and 5 can edit it, 18 writes it
        // to the printer, and 24 copies it for the installation.
        Append({1, 16, 21, 2, 3, 5, 18, 9, 24, 8});
    } else {
        Log("Simple Installation\n");
        Append({10});
    }
    KeepCurrentOnPath(0);
}

void CWizardControl::SetInstallAdhoc(BOOL adhoc) {
    Log("CWizardControl::SetInstallAdhoc ?\n");
    Truncate(10);
    // The ad hoc branch leaves m_bWithCable alone, as SetInstallUsb settles it on the next page;
    // the infrastructure branch always sets it.
    m_bAdhoc = adhoc;
    if (adhoc) {
        Log("->Install mode is AdHoc\n");
        Append({6});
        KeepCurrentOnPath(10);
        return;
    }
    Log("->Install mode is Infrastructure with USB cable\n");
    m_bWithCable = TRUE;
    const int interfaces = m_Printer.GetInterfaceList()->GetSize();
    Log("pApp->GetPrinterParameter()->GetInterfaceList()->GetSize() = %d\n", interfaces);
    if (interfaces > 1) Append({14});
    Append({1, 16});
    // Step 17 takes the settings from the PC; where that is not possible, page 7 stands in its
    // place. With two interfaces and a wireless one current, the path is 0, 10, 14, 1, 16, 17, 13,
    // 19, 9, 24, 8.
    if (m_Printer.IsPCConfigurable() && !m_Printer.IsCurrentInterfaceWired())
        Append({17});
    else
        Append({7});
    Append({13, 19, 9, 24, 8});
    KeepCurrentOnPath(10);
}

void CWizardControl::SetInstallUsb(BOOL usb) {
    Log("CWizardControl::SetInstallUsb ?\n");
    Truncate(6);
    m_bWithCable = usb;
    if (usb) {
        Log("->Install with USB cable\n");
        // The reset comes before the read, so the record holds what the printer reports after it.
        Append({1, 25, 16});
        const CNetworkInterface* current = m_Printer.GetCurrentInterface();
        if (m_Printer.IsPCConfigurable() && current && current->GetInterfaceType() == IT_WIFI) {
            Log("->IsWifiConfigurationSupported : TRUE \n");
            Log("->GetInterfaceType()\t== IT_WIFI \n");
            Append({20, 9, 24, 8});
        } else if (IsWinVista()) {
            Log("OS is VISTA, use of \"Native Wifi API\" \n");
            Append({20, 9, 24, 8});
        } else {
            // Here the PC is not configured by step 20; the wireless service is restored and page
            // 11 is shown instead.
            Append({26, 11, 9, 24, 8});
        }
        KeepCurrentOnPath(6);
        return;
    }
    Log("->Install without USB cable\n");
    // This path leaves out the steps that reach the printer over USB: 16, 18, 19 and 25.
    Append({12, 22, 4});
    if (m_Printer.IsPCConfigurable() || IsWinVista()) {
        Log("IsWifiConfigurationSupported() = TRUE \n");
        Append({15, 13, 20});
    } else {
        Log("IsWifiConfigurationSupported() = FALSE \n");
        Append({11});
    }
    Append({9, 24, 8});
    KeepCurrentOnPath(6);
}

void CWizardControl::SetNotifyWindow(HWND window) { g_hNotifyWindow = window; }

HWND CWizardControl::GetNotifyWindow() { return g_hNotifyWindow; }

int CWizardControl::GetFieldFlag(int number) const {
    return number >= 1 && number <= kFieldFlagCount ? m_FieldFlags[number - 1] : 0;
}

int CWizardControl::StepNumber(const CWizardStep* step) const {
    for (int i = 0; i < kStepCount; ++i)
        if (m_Steps[i].get() == step) return i;
    return -1;
}

std::vector<int> CWizardControl::GetPathSteps() const {
    std::vector<int> steps;
    for (const CWizardStep* step : m_Path) steps.push_back(StepNumber(step));
    return steps;
}

int CWizardControl::GetCurrentStep() const { return StepNumber(m_pCurrent); }

// ---- the actions --------------------------------------------------------------------

int CWizardControl::ReadPrinter() {
    Log("Lecture des param\xE8tres de l'imprimante\n");
    for (int attempt = 1; attempt <= kReadTries; ++attempt) {
        if (m_Printer.ReadFromGlx()) return 1;
        // Sleeps on the thread that called Next, which stays blocked until a read succeeds or the
        // tries run out.
        if (attempt < kReadTries) ::Sleep(kReadRetryDelayMs);
    }
    throw CExcept(kPrinterUnreadable);
}

int CWizardControl::ReadPc() {
    Log("Lecture des param\xE8tres du PC\n");
    return m_Printer.ReadFromPC();
}

int CWizardControl::SetPrinterIp() {
    Log("Param\xE9trage IP de l'imprimante\n");
    if (!IsWinVista()) m_Printer.RestoreWzc();
    return m_Printer.StoreToGlx();
}

int CWizardControl::SetPrinterAutoIp() {
    Log("Param\xE9trage de l'imprimante (Config IP auto)\n");
    // Overrides the address mode read earlier. Step 19 comes before 24, so the installation gets
    // the automatic mode too.
    m_Printer.GetRecord().ipMode = GLX_IP_AUTO;
    return m_Printer.StoreToGlx();
}

int CWizardControl::ConfigurePc() {
    Log("Param\xE9trage du PC\n");
    return m_Printer.StoreToPC();
}

int CWizardControl::Layout(LPCSTR suffix, const std::array<int, kFieldFlagCount>& flags) {
    m_strTitleSuffix = suffix;
    m_FieldFlags = flags;
    return 1;
}

int CWizardControl::StartInstall() {
    // One installation at a time: a pass before this one has ended first.
    WaitForInstallThread();
    BOOL started = FALSE;
    if (m_pSetupParams && m_pInstallResult) {
        // The thread works on this copy, so later changes to the printer's record do not reach a
        // running installation. It is taken only after the previous thread has ended, as that one
        // reads the same member.
        m_InstallRecord = m_Printer.GetRecord();
        CWinThread* thread = AfxBeginThread(&CWizardControl::InstallThread, this,
                                            THREAD_PRIORITY_HIGHEST, 0, CREATE_SUSPENDED);
        if (thread) {
            // Possible only because the thread was created suspended; a running one could end and
            // delete its own object before this line.
            thread->m_bAutoDelete = FALSE;  // kept to be waited for
            m_pInstallThread.reset(thread);
            thread->ResumeThread();
            started = TRUE;
        }
    }
    // The sheet stays on the connection-test page until the thread reports.
    g_bGoOn = 0;
    return started;
}

UINT CWizardControl::InstallThread(LPVOID control) {
    CWizardControl& self = *static_cast<CWizardControl*>(control);
    CSetupError error;
    // The result is gathered in a local object and copied out before the message is posted, so
    // whoever handles the message finds it complete. Posting does not wait for the receiver, which
    // may itself be blocked in WaitForInstallThread.
    InstallWizardPrinter(*self.m_pSetupParams, self.m_InstallRecord, error);
    *self.m_pInstallResult = error;
    ::PostMessage(g_hNotifyWindow, kInstallEndMessage, 0, 0);
    return 1;
}

void CWizardControl::WaitForInstallThread() {
    if (!m_pInstallThread) return;
    ::WaitForSingleObject(m_pInstallThread->m_hThread, INFINITE);
    // Deletes the thread object, which auto-delete no longer does, and makes a further call return
    // at once.
    m_pInstallThread.reset();
}

int CWizardControl::ResetPrinter() {
    Log("R\xE9initialisation des param\xE8tres de l'imprimante\n");
    return m_Printer.ResetGlx();
}

int CWizardControl::RestoreWirelessService() {
    Log("Red\xE9marrage du Service WZC Si n\xE9"
        "cessaire.\n");
    // Needs no test of the Windows version as in SetPrinterIp, since step 26 is put on the path
    // only where IsWinVista is false.
    m_Printer.RestoreWzc();
    return 1;
}
