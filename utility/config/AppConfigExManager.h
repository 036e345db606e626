// "Applications.xml": the settings every program of the suite shares (language,
// skin, colours, version, scanner and fax-printer settings, numbered integers,
// authorised device types) and one CAppConfigEx per application.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"
#include "Container.h"

class CAppConfigEx;

class BASEWERK_API CAppConfigExManager : public CContainer {
    DECLARE_DYNCREATE(CAppConfigExManager)

public:
    // The integers GetData and SetData reach, indices 0 to kDataCount - 1.
    static constexpr int kDataCount = 100;

    CAppConfigExManager();
    ~CAppConfigExManager() override;

    // No archive form: nothing is written or read.
    void Serialize(CArchive& ar) override;
    // Replaces the applications, reads the settings; the top element's name and
    // "Class" are not checked. Authorised devices are appended to those held.
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    // The first application whose AppName equals the name ignoring case.
    CAppConfigEx* GetApp(LPCTSTR name) const;
    CAppConfigEx* GetAppConfigEx(int index) const;
    // By object name, case-sensitive.
    CAppConfigEx* GetAppConfigEx(LPCTSTR objectName) const;

    CString GetLanguage() const { return m_Language; }
    void SetLanguage(LPCTSTR value) { m_Language = Text(value); }
    CString GetSkin() const { return m_Skin; }
    void SetSkin(LPCTSTR value) { m_Skin = Text(value); }
    CString GetColor() const { return m_Color; }
    void SetColor(LPCTSTR value) { m_Color = Text(value); }
    CString GetVersion() const { return m_Version; }
    void SetVersion(LPCTSTR value) { m_Version = Text(value); }
    CString GetTwainDriverName() const { return m_TwainDriverName; }
    void SetTwainDriverName(LPCTSTR value) { m_TwainDriverName = Text(value); }
    CString GetFaxPrinterRegistryNT() const { return m_FaxPrinterRegistryNT; }
    void SetFaxPrinterRegistryNT(LPCTSTR value) { m_FaxPrinterRegistryNT = Text(value); }
    CString GetFaxPrinterRegistry9x() const { return m_FaxPrinterRegistry9x; }
    void SetFaxPrinterRegistry9x(LPCTSTR value) { m_FaxPrinterRegistry9x = Text(value); }

    // True: release mode, the resources come from ".dat" array files.
    bool GetMode() const { return m_bMode; }
    void SetMode(bool value) { m_bMode = value; }
    bool GetLangUpdate() const { return m_bLangUpdate; }
    void SetLangUpdate(bool value) { m_bLangUpdate = value; }
    bool GetAllowStanby() const { return m_bAllowStandby; }
    void SetAllowStandby(bool value) { m_bAllowStandby = value; }
    bool GetTwainStdAlone() const { return m_bTwainStdAlone; }
    void SetTwainStdAlone(bool value) { m_bTwainStdAlone = value; }

    // Another index reads 0, and setting it changes nothing.
    int GetData(int index) const;
    void SetData(int index, int value);

    // The array's content is replaced by a copy of the list, and the reverse.
    void GetAuthorizedDevices(CStringArray& devices) const;
    void SetAuthorizedDevices(const CStringArray& devices);

protected:
    CCustomObject* CreateCustomObject() override;

private:
    static CString Text(LPCTSTR value) { return value ? CString(value) : CString(); }

    CString m_Skin;
    CString m_Language;
    CString m_Color;
    CString m_Version;
    CString m_TwainDriverName;
    CString m_FaxPrinterRegistryNT;
    CString m_FaxPrinterRegistry9x;
    bool m_bMode = false;
    bool m_bLangUpdate = false;
    bool m_bAllowStandby = false;
    // The file's own default, so that a manager never loaded agrees with one
    // loaded from a file that leaves the setting out.
    bool m_bTwainStdAlone = true;
    int m_Data[kDataCount] = {};
    CStringArray m_AuthorizedDevices;
};
