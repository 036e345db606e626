// One tag of a tag script: "<NAME key=value key=value>", kept as its name and its
// parameters in file order.
#pragma once

#include <afx.h>

#include <memory>

#include "BasewerkApi.h"
#include "Dictionary.h"

class BASEWERK_API CScriptItem : public CObject {
    DECLARE_DYNAMIC(CScriptItem)

public:
    CScriptItem();
    explicit CScriptItem(LPCTSTR text);
    CScriptItem(const CScriptItem&) = delete;
    CScriptItem& operator=(const CScriptItem&) = delete;
    ~CScriptItem() override;

    // The names in case-sensitive order: 0 when they are equal.
    virtual int Equals(CScriptItem* other);
    // The tag written back; the same as GetData.
    virtual CString Script();
    // "<", the name, " key=value" per parameter, ">". Values are written as held:
    // a blank read from "#20" is not encoded again.
    virtual CString GetData();
    virtual CDictionary* GetDictionary();
    virtual CString& GetName();
    virtual void SetName(LPCTSTR name);
    // Reads a tag. The parameters are always emptied; text that is not a tag
    // (null, or not from "<" to ">") leaves the name as it was.
    virtual void SetData(LPCTSTR text);

private:
    std::unique_ptr<CString> m_pName;
    std::unique_ptr<CDictionary> m_pDictionary;
};
