// Installs and removes the spooler printer of a LAN device. Installing probes the
// printer for its languages, lets the host application's user choose between PCL
// and the raster language when it offers several, takes the printer description
// that fits, names the printer and runs the installation steps of the running
// system. Removing deletes the printer found by its port, its driver or its name.
//
// The host application hears the language question as WM_USER + 82 posted to its
// main window and answers by setting one of two named events.
#pragma once

#include <afx.h>

#include <memory>

#include "LogPrinter.h"
#include "PrinterDescList.h"
#include "Setup.h"

class BASEWERK_API CLanPrinterInstaller {
public:
    static constexpr UINT kLanguageQuestion = WM_USER + 82;
    static constexpr LPCTSTR kPclEventName = _T("__TovaMessageBox_Result_PCL__");
    static constexpr LPCTSTR kRasterEventName = _T("__TovaMessageBox_Result_GDI__");
    // How long the question waits for its answer before taking the raster language.
    static constexpr DWORD kLanguageAnswerTimeout = 10 * 60 * 1000;

    // Opens the log, loads "Lanvor.xml" of the product configuration and takes its
    // first description.
    CLanPrinterInstaller();
    CLanPrinterInstaller(const CLanPrinterInstaller&) = delete;
    CLanPrinterInstaller& operator=(const CLanPrinterInstaller&) = delete;
    ~CLanPrinterInstaller();

    // "%u-%u-%u-%u" from a new GUID; empty when none can be made.
    static CString NewPortName();
    void SetPortName(LPCTSTR portName) { m_PortName = portName ? portName : _T(""); }
    const CString& GetPortName() const { return m_PortName; }

    // 1 when the printer was installed, 0 when it was not (no address, no
    // description, or a failed step).
    int Install(LPCTSTR address, LPCTSTR networkName, LPCTSTR netbiosName2);
    // By port: the printer on that port; by driver: the driver, then a printer on
    // it; else the printer of that name. A printer with pending jobs stays.
    bool RemovePrinter(LPCTSTR text, bool byDriver, bool byPort);
    // Whether a description of the list has that language (ignoring case).
    bool HasLanguage(LPCTSTR language) const;

    // The description Install chose, and what its steps reported.
    CPrinterDesc* GetChosen() const { return m_pChosen; }
    const CSetupError& GetSetupError() const { return m_SetupError; }
    const CPrinterDescList& GetDescriptions() const { return m_Descriptions; }
    const CLogPrinter& GetLog() const { return m_Log; }

    static bool MyDeletePrinter(LPCTSTR name);
    static bool MyDeletePrinterDriver(LPCTSTR name);

private:
    CString AskForLanguage() const;
    CString PrinterNameFor(const CPrinterDesc& desc, LPCTSTR networkName) const;

    CLogPrinter m_Log;
    CPrinterDescList m_Descriptions;
    CPrinterDesc* m_pChosen = nullptr;
    std::unique_ptr<CSetup> m_pSetup;
    CString m_PortName;
    CSetupError m_SetupError;
};
