// The printer status switch of the print server: one flag, "SetToDefault", kept in
// "PrinterSatus.xml" in the folder "QzPrintServer" of the common configuration
// folder. It never holds children and has no archive form.
#pragma once

#include "Container.h"

class BASEWERK_API CPrinterSatus : public CContainer {
    DECLARE_DYNCREATE(CPrinterSatus)

public:
    // Sets the path, making the folder when missing.
    CPrinterSatus();
    ~CPrinterSatus() override;

    bool Load();
    void Save();
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;
    void Serialize(CArchive& ar) override;

    bool GetDefaultFlag() const { return m_bSetToDefault; }
    void SetDefaultFlag(bool setToDefault) { m_bSetToDefault = setToDefault; }
    CString GetFilePath() const { return m_FilePath; }

protected:
    // folder + "\" + file, the folder made when missing; empty for an empty folder.
    static CString CetCfgFilePath(LPCTSTR folder, LPCTSTR fileName);

private:
    bool m_bSetToDefault = false;
    CString m_FilePath;
};
