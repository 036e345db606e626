// Web links of an application: each an identifier, a path, a display name and
// whether the status monitor shows it; and the list of them.
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"

class BASEWERK_API WebLink : public CElement {
    DECLARE_DYNAMIC(WebLink)

public:
    WebLink();
    WebLink(const WebLink& source);
    WebLink& operator=(const WebLink&) = delete;
    ~WebLink() override;

    // No archive form.
    void Serialize(CArchive& ar) override;
    // Always true: the list has checked the class. The identifier is the "ID"
    // attribute, the texts the children "display" and "path".
    bool LoadFromXML(CXMLNodeAbstract* element) override;

    CString GetID() const { return _GetObjectName(); }
    CString& GetPath() { return m_Path; }
    CString& GetDisplayName() { return m_DisplayName; }
    int MustDisplay() const { return m_ShowInMonitor; }

private:
    CString m_Path;
    CString m_DisplayName;
    int m_ShowInMonitor = 0;
};

class BASEWERK_API WebLinks : public CContainer {
    DECLARE_DYNAMIC(WebLinks)

public:
    WebLinks();
    // Deep: the copy owns copies of the links.
    WebLinks(const WebLinks& source);
    WebLinks& operator=(const WebLinks&) = delete;
    ~WebLinks() override;

    // Null past the end or when no link has the identifier (case-sensitive).
    WebLink* GetWebLink(int index) const;
    WebLink* GetWebLink(LPCTSTR id) const;

protected:
    CCustomObject* CreateCustomObject() override;
};
