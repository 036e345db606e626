/*
 * Probes one printer from within the thread's start-up and leaves the outcome in public members
 * for the creator to read after the thread has ended. InitInstance tries the raw port first and
 * turns to the line-printer port only when that connection fails. A query on the raw port fills
 * m_Info and the language count, and a single match also sets m_pChosen. WaitWithSocketMessages
 * keeps socket notices moving while the thread waits for a handle.
 */
#include "LanguageThread.h"

#include <memory>

#include "LanHardwareId.h"
#include "PjlClient.h"
#include "Utility.h"

namespace {

// The framework's socket notices and its wake-up of a blocked socket.
constexpr UINT kFirstSocketMessage = 0x0373;
constexpr UINT kLastSocketMessage = 0x0374;

}  // namespace

CLanPrinterInfo& CLanPrinterInfo::operator=(const CLanPrinterInfo& other) {
    // Without this test a self-assignment would empty Languages before copying it.
    if (this == &other) return *this;
    HardwareId = other.HardwareId;
    Languages.RemoveAll();
    Languages.Append(other.Languages);
    Address = other.Address;
    ExtraText1 = other.ExtraText1;
    ExtraText2 = other.ExtraText2;
    Manufacturer = other.Manufacturer;
    return *this;
}

IMPLEMENT_DYNCREATE(CLanguageThread, CWinThread)

CLanguageThread::CLanguageThread() {
    m_Descriptions.LoadFromXMLFile(CUtility::GetCfgProductPath(_T("Lanvor.xml")));
}

CLanguageThread::~CLanguageThread() = default;

BOOL CLanguageThread::InitInstance() {
    m_LanguageCount = 0;
    CPjlClient rawClient(this);
    CPjlClient lprClient(this);
    // With a single description there is nothing to pick: the count stays 0 and m_pChosen null,
    // and the installer keeps its own first description.
    if (m_Descriptions.GetPrinterDescCount() == 1) return FALSE;
    DWORD result = rawClient.Connect(m_Address, kRawPort, kConnectTimeout);
    if (result == 0) {
        result = QueryPrinterLanguages(rawClient, m_Descriptions);
        rawClient.Close();
    } else {
        result = lprClient.Connect(m_Address, kLprPort, kConnectTimeout);
        if (result == 0) {
            // The result stays 0 even when no description fits, so no failure is posted in that
            // case.
            SelectLprDescription(lprClient, m_Descriptions);
            lprClient.Close();
        }
    }
    if (result != 0) {
        CWinApp* app = AfxGetApp();
        CWnd* main = app ? app->m_pMainWnd : nullptr;
        // Posted rather than sent, because the main window's thread may itself be waiting for this
        // thread to end.
        if (main && main->GetSafeHwnd()) ::PostMessage(main->GetSafeHwnd(), kFailureMessage, 0, 0);
    }
    return FALSE;
}

int CLanguageThread::ExitInstance() { return CWinThread::ExitInstance(); }

BOOL CLanguageThread::PumpMessage() { return CWinThread::PumpMessage(); }

void CLanguageThread::Choose(CPrinterDesc* desc) {
    desc->SetAddress(m_Address);
    desc->SetExtraText1(m_ExtraText1);
    desc->SetExtraText2(m_ExtraText2);
    // Points into the list that was passed in, so the list must outlive its use.
    m_pChosen = desc;
}

DWORD CLanguageThread::QueryPrinterLanguages(CPjlClient& client, CPrinterDescList& list) {
    CString manufacturer;
    if (!client.GetManufacturer(manufacturer)) return ERROR_NO_DATA;
    // Filled step by step: when a later query fails, the parts already stored stay, while the
    // count is still 0.
    m_Info.Manufacturer = manufacturer;
    CString model;
    if (!client.GetModel(model)) return ERROR_NO_DATA;
    m_Info.HardwareId = LanHardwareId(manufacturer, model);
    m_Info.Address = m_Address;
    m_Info.ExtraText1 = m_ExtraText1;
    m_Info.ExtraText2 = m_ExtraText2;
    m_Info.Languages.RemoveAll();
    CStringArray reported;
    if (!client.GetLanguages(reported)) return ERROR_NO_DATA;

    for (INT_PTR i = 0; i < reported.GetSize(); ++i) {
        const CString& language = reported[i];
        for (int d = 0; d < list.GetPrinterDescCount(); ++d) {
            const CPrinterDesc* desc = list.GetPrinterDesc(d);
            // An entry is added per matching description. If PCL and PS are reported and only PCL
            // has a description with this identifier, the count is 1.
            if (desc->GetPrinterLanguage() == language && desc->HasHardwareID(m_Info.HardwareId) &&
                desc->GetPrinterProtocol() == _T("PJL"))
                m_Info.Languages.Add(language);
        }
    }
    m_LanguageCount = static_cast<DWORD>(m_Info.Languages.GetSize());
    if (m_LanguageCount == 0) {
        OutputDebugString(
            _T("***************  poPrinterDesc->GetLanguageCount() : 000 *************** \n"));
        return ERROR_NO_MORE_ITEMS;
    }
    // One match settles the choice here; with more, m_pChosen stays null and the creator decides.
    if (m_LanguageCount == 1) {
        for (int d = 0; d < list.GetPrinterDescCount(); ++d) {
            CPrinterDesc* desc = list.GetPrinterDesc(d);
            if (desc->HasHardwareID(m_Info.HardwareId) &&
                desc->GetPrinterLanguage() == m_Info.Languages[0]) {
                Choose(desc);
                break;
            }
        }
        OutputDebugString(
            _T("*************** poPrinterDesc->GetLanguageCount() :  1111 *************** \n"));
        return 0;
    }
    OutputDebugString(
        _T("***************  poPrinterDesc->GetLanguageCount() :  Default *************** \n"));
    return 0;
}

void CLanguageThread::SelectLprDescription(CPjlClient&, CPrinterDescList& list) {
    for (int d = 0; d < list.GetPrinterDescCount(); ++d) {
        CPrinterDesc* desc = list.GetPrinterDesc(d);
        if (desc->GetPrinterLanguage() == _T("GDI_RL") && desc->GetPrinterProtocol() == _T("LPR")) {
            Choose(desc);
            return;
        }
    }
}

DWORD CLanguageThread::WaitWithSocketMessages(HANDLE handle, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD state = WaitForSingleObject(handle, 0);
        if (state == WAIT_OBJECT_0) return 0;
        if (state != WAIT_TIMEOUT) return state;
        // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32
        // ms. The handle is tested first, so a timeout of 0 still reports one already signalled.
        if (timeoutMs != INFINITE && GetTickCount() - start >= timeoutMs) return ERROR_TIMEOUT;
        MSG msg;
        // Only looks, since PumpMessage takes the message out itself. A quit message passes the
        // filter and makes PumpMessage return FALSE; it is posted again so that the outer loop
        // sees it too.
        if (PeekMessage(&msg, nullptr, kFirstSocketMessage, kLastSocketMessage, PM_NOREMOVE) &&
            !PumpMessage()) {
            PostQuitMessage(0);
            return WAIT_TIMEOUT;
        }
        if (CWinApp* app = AfxGetApp()) {
            // Repeats until OnIdle reports no more work, and only then is the handle looked at
            // again.
            for (LONG count = 0; app->OnIdle(count); ++count) {
            }
        }
    }
}
