// One entry of the set-up language list ("Languages.xml"): which set-up command
// and which localisation language belong to a system language. Read-only: it
// writes neither an element nor an archive form.
#pragma once

#include "Element.h"

class BASEWERK_API CLanguage : public CElement {
    DECLARE_DYNCREATE(CLanguage)

public:
    CLanguage();
    ~CLanguage() override;

    void Serialize(CArchive& ar) override;
    // The attributes "PLI", "SLI", "DESCRIPTION", "AUTHORIZED", "SetupCommand" and
    // "XmlTagLanguage"; a missing one reads empty (false).
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    // "0x" and at least two hexadecimal digits; an empty SLI stands for every
    // sub-language.
    CString GetPLI() const { return m_PLI; }
    CString GetSLI() const { return m_SLI; }
    CString GetDescription() const { return m_Description; }
    bool IsAuthorized() const { return m_bAuthorized; }
    CString GetSetupCommand() const { return m_SetupCommand; }
    CString GetXmlLanguageTag() const { return m_XmlTagLanguage; }

private:
    CString m_PLI;
    CString m_SLI;
    CString m_Description;
    bool m_bAuthorized = false;
    CString m_SetupCommand;
    CString m_XmlTagLanguage;
};
