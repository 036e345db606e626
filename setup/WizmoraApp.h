// The wizard's application object: the set-up parameters read from "Wizmora.xml",
// the application's string table, the install result and the one printer model
// of the run, which every page, action and thread reaches through it.
#pragma once

#include <afxwin.h>

#include <memory>

#include "PrinterDescList.h"
#include "SetupError.h"
#include "Utility.h"

class CPrinterParameter;
class CStringTable;

class CWizmoraApp : public CWinApp {
public:
    // Reads "Wizmora.xml" from the product's configuration folder (a missing or bad
    // file leaves the defaults and no printer description) and logs the start: the
    // banner, the system and the product version of "version.txt".
    CWizmoraApp();
    ~CWizmoraApp() override;
    CWizmoraApp(const CWizmoraApp&) = delete;
    CWizmoraApp& operator=(const CWizmoraApp&) = delete;

    // The text of the key in the application string table, each "\n" pair made a
    // line break; without a table the key between percent signs.
    CString GetText(LPCTSTR key) const;

    // The printer model; null until one is given.
    CPrinterParameter* GetPrinterParameter() { return m_pPrinterParameter.get(); }
    // Takes the model (deleting the one it held); null deletes it.
    void SetPrinterParameter(CPrinterParameter* printer);

    // The set-up parameters ("Params"): the printer descriptions, the language and
    // the run-time address texts the install thread writes.
    CPrinterDescList& GetSetupParams() { return m_SetupParams; }
    // The description being installed; null when the parameters name none.
    CPrinterDesc* GetCurrentPrinterDesc() { return m_SetupParams.GetCurrent(); }
    CSetupError& GetInstallResult() { return m_InstallResult; }
    // The language of every string table of the run ("Language", English by default;
    // a number no language has gives llDefault).
    TLocalizeLanguage GetLanguage() const;

    // Makes the application string table in the set-up language and loads
    // "Wizmora\Wizmora.StringTable" below the product's data folder. FALSE when it
    // could not be made or loaded (logged; the texts are then the keys between
    // percent signs, or what an empty table gives).
    BOOL LoadStringTable();
    // The table, or null before LoadStringTable or when it could not be made.
    CStringTable* GetStringTable() const { return m_pStringTable.get(); }

    // The full path of "Wizmora.xml".
    static CString GetSetupParamsPath();

    // The wizard's run: sockets and the application string table; a second start
    // brings the first wizard (the window titled "Caption") to the front and ends;
    // else the status agents are stopped, the printer model made (which stops the
    // wireless configuration service) and the wizard sheet shown modally as the main
    // window. Always FALSE: the program ends through ExitInstance once the sheet
    // has closed (or at once without a network interface).
    BOOL InitInstance() override;
    // Starts the status agent again with its command line, deletes the string table
    // and the printer model (the wireless configuration service comes back).
    int ExitInstance() override;

    // The status agent's command line: the value "VqAgent" of the machine's Run key
    // (at most 260 characters). FALSE when it cannot be read (logged).
    BOOL RetrieveVqAgentPath();
    // Starts "<command line> -DestroyAll", which ends every running status agent,
    // without waiting for it (a failure is logged).
    void StopVqAgent();
    // The agent's command line as read at start; empty when it was not read.
    const CString& GetVqAgentPath() const { return m_strVqAgentPath; }

protected:
    std::unique_ptr<CStringTable> m_pStringTable;
    CPrinterDescList m_SetupParams;
    CSetupError m_InstallResult;
    std::unique_ptr<CPrinterParameter> m_pPrinterParameter;
    // The status agent's command line (its Run value), kept for its restart.
    CString m_strVqAgentPath;

private:
    void LogStart();
};

// The running application; null when there is none or it is not the wizard.
CWizmoraApp* GetWizmoraApp();
