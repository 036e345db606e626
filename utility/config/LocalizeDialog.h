// A localised dialog: a resource with a background, a title, a subtitle, a client
// size and its opening and closing effects; and the list of them.
#pragma once

#include "BasewerkApi.h"
#include "LocalizeResource.h"

class BASEWERK_API CLocalizeDialog : public CLocalizeResource {
    DECLARE_DYNAMIC(CLocalizeDialog)

public:
    explicit CLocalizeDialog(LPCTSTR name);
    CLocalizeDialog(const CLocalizeDialog& source);
    CLocalizeDialog& operator=(const CLocalizeDialog&) = delete;
    ~CLocalizeDialog() override;

    // Height, width, open time and effect, close time and effect; no base part,
    // no sub-objects.
    void Serialize(CArchive& ar) override;
    // The sub-objects' files, with the dialog's name as the path.
    int InventoryFiles(CDictionary* list, LPCTSTR tag) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;

    CLocalizeBitmap* GetBackground() const;
    // Null once a description renamed it ("TITLE"): lookups by name are
    // case-sensitive.
    CLocalizeString* GetTitle() const;
    CLocalizeString* GetSubTitle() const;
    int GetHeight() const { return m_nHeight; }
    int GetWidth() const { return m_nWidth; }
    DWORD GetOpenTime() const { return m_dwOpenTime; }
    DWORD GetOpenEffect() const { return m_dwOpenEffect; }
    DWORD GetCloseTime() const { return m_dwCloseTime; }
    DWORD GetCloseEffect() const { return m_dwCloseEffect; }

private:
    int m_nHeight = -1;
    int m_nWidth = -1;
    DWORD m_dwCloseTime = 1000;
    DWORD m_dwCloseEffect = 0;
    DWORD m_dwOpenTime = 1000;
    DWORD m_dwOpenEffect = 0;
};

class BASEWERK_API CLocalizeDialogs : public CContainer {
public:
    explicit CLocalizeDialogs(LPCTSTR name);
    CLocalizeDialogs(const CLocalizeDialogs& source);
    CLocalizeDialogs& operator=(const CLocalizeDialogs&) = delete;
    ~CLocalizeDialogs() override;

    // Null past the end, or when no item has the name (case-sensitive).
    CLocalizeDialog* GetLocalizeDialog(int index) const;
    CLocalizeDialog* GetLocalizeDialog(LPCTSTR name) const;

protected:
    CCustomObject* CreateCustomObject() override;
};
