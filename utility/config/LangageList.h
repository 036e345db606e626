// The set-up language list read from "Languages.xml": its entries in file order
// and the default primary and sub-language to fall back to.
#pragma once

#include "Container.h"
#include "Language.h"

class BASEWERK_API CLangageList : public CContainer {
    DECLARE_DYNCREATE(CLangageList)

public:
    // The size, in characters with the terminator, of each buffer that
    // IsInstallAuthorized fills.
    static constexpr int kBufferSize = 256;

    CLangageList();
    ~CLangageList() override;

    // The entries (appended), then the top element's "DefaultPLI" and "DefaultSLI".
    bool LoadFromXML(CXMLNodeAbstract* element) override;

    // True when an entry matches and is authorised; its set-up command and
    // language tag are then copied into the two buffers of kBufferSize characters
    // (cut to kBufferSize - 1 and terminated; a null buffer is passed over).
    bool IsInstallAuthorized(LPCTSTR primary, LPCTSTR sub, LPTSTR setupCommand, LPTSTR languageTag);

    CString GetDefaultPli() const { return m_DefaultPLI; }
    CString GetDefaultSli() const { return m_DefaultSLI; }

protected:
    CCustomObject* CreateCustomObject() override;
    // The first entry whose PLI equals the primary text and whose SLI is empty or
    // equals the sub text, both ignoring case; null.
    CLanguage* DoIsInstallAuthorized(LPCTSTR primary, LPCTSTR sub);

private:
    CString m_DefaultPLI;
    CString m_DefaultSLI;
};
