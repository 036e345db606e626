// The printer-language probe: a framework thread that asks a network printer on
// its raw port for manufacturer, model and languages, makes the printer's
// hardware identifier from the first two, and keeps the languages for which a
// printer description ("Lanvor.xml" of the product configuration) carries that
// identifier. When only the line-printer port answers, the description for that
// port is chosen without a query.
//
// The creator builds the object (not auto-deleting), creates the thread
// suspended, sets the address and the two extra texts, resumes it, waits for its
// end and then reads GetLanguageCount and m_Info. A failure (result other than 0)
// is reported to the main window of the application as WM_USER + 83.
#pragma once

#include <afx.h>
#include <afxwin.h>

#include "PrinterDescList.h"

class CPjlClient;

// What the probe learned about one printer.
class BASEWERK_API CLanPrinterInfo {
public:
    CLanPrinterInfo() = default;
    CLanPrinterInfo(const CLanPrinterInfo& other) { *this = other; }
    CLanPrinterInfo& operator=(const CLanPrinterInfo& other);
    virtual ~CLanPrinterInfo() = default;

    CString HardwareId;
    CStringArray Languages;
    CString Address;
    CString ExtraText1;
    CString ExtraText2;
    CString Manufacturer;
};

class BASEWERK_API CLanguageThread : public CWinThread {
    DECLARE_DYNCREATE(CLanguageThread)

public:
    static constexpr UINT kFailureMessage = WM_USER + 83;
    static constexpr UINT kRawPort = 9100;
    static constexpr UINT kLprPort = 9700;
    static constexpr DWORD kConnectTimeout = 10000;

    // Loads the descriptions.
    CLanguageThread();
    ~CLanguageThread() override;

    // The probe; FALSE always, so the thread ends when it is done.
    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PumpMessage() override;

    DWORD GetLanguageCount() const { return m_LanguageCount; }
    // The description the probe chose; null when none was (or the user is to).
    CPrinterDesc* GetChosen() const { return m_pChosen; }
    const CPrinterDescList& GetDescriptions() const { return m_Descriptions; }

    // 0, ERROR_NO_DATA (a query failed) or ERROR_NO_MORE_ITEMS (no description
    // matches a reported language).
    DWORD QueryPrinterLanguages(CPjlClient& client, CPrinterDescList& list);
    // The line-printer description ("GDI_RL" over "LPR"), when only that port
    // answered.
    void SelectLprDescription(CPjlClient& client, CPrinterDescList& list);
    // Waits for the handle while the thread's socket notices and the application's
    // idle work go on: 0 when signalled, ERROR_TIMEOUT after timeoutMs (INFINITE:
    // never), WAIT_TIMEOUT when a quit message came, or another wait result.
    DWORD WaitWithSocketMessages(HANDLE handle, DWORD timeoutMs);

    CLanPrinterInfo m_Info;
    CPrinterDescList m_Descriptions;
    CPrinterDesc* m_pChosen = nullptr;
    // Set by the creator before the thread runs.
    CString m_Address;
    CString m_ExtraText1;
    CString m_ExtraText2;
    DWORD m_LanguageCount = 0;

private:
    void Choose(CPrinterDesc* desc);
};
