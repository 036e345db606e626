// A list of name and number pairs, kept in a tab-and-semicolon text file.
#pragma once

#include <afx.h>

#include <memory>

#include "BasewerkApi.h"

// One name and one number, both texts.
class BASEWERK_API CQuadListItemEx : public CObject {
public:
    CQuadListItemEx();
    CQuadListItemEx(LPCTSTR name, LPCTSTR number);
    ~CQuadListItemEx() override;

    CString GetName();
    CString GetNumber();
    void SetName(LPCTSTR text);
    void SetNumber(LPCTSTR text);
    // "name\t;number\r\n".
    CString StringStream();

private:
    std::unique_ptr<CString> m_name;
    std::unique_ptr<CString> m_number;
};

// Owns its items.
class BASEWERK_API CQuadListEx : public CPtrArray {
public:
    CQuadListEx();
    ~CQuadListEx() override;

    // Makes an item and adds it through the virtual Add(item); its index.
    virtual int Add(LPCTSTR name, LPCTSTR number);
    // Takes ownership; the index.
    virtual int Add(CQuadListItemEx* item);

    int GetCount();
    CQuadListItemEx* GetQuadListItemEx(int index);
    // Stores the pointer; deletes nothing.
    void SetQuadListItemEx(int index, CQuadListItemEx* item);
    // The items' texts joined in order.
    CString StringStream();
    void SaveToFile(LPCTSTR path);
    // Adds the pairs of a file that SaveToFile wrote; nothing for a missing file.
    void LoadFromFile(LPCTSTR path);
};
