// A free, named parameter of a localised description: a value with a comment and
// a type, read from any child element whose "Class" is "Param".
#pragma once

#include "BasewerkApi.h"
#include "Element.h"

class BASEWERK_API CLocalizeParam : public CElement {
    DECLARE_DYNAMIC(CLocalizeParam)

public:
    // Of a fixed width: values read from files or passed by callers beyond the
    // listed ones stay values of the type, handled as unknown.
    enum TParamType : int {
        ptString = 1,
        ptInteger = 2,
        ptBoolean = 3,
        ptFile = 4,
        ptColor = 5,
    };

    explicit CLocalizeParam(LPCTSTR name);
    CLocalizeParam(const CLocalizeParam& source);
    CLocalizeParam& operator=(const CLocalizeParam&) = delete;
    ~CLocalizeParam() override;

    // The form is empty: an archived description keeps no parameter values.
    void Serialize(CArchive& ar) override;
    // Only a parameter of type File names a file.
    int InventoryFiles(CDictionary* list, LPCTSTR tag) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetValue() const { return m_strValue; }
    void SetValue(LPCTSTR value) { m_strValue = value ? value : _T(""); }
    CString GetComment() const { return m_strComment; }
    TParamType GetType() const { return m_eType; }

    // Names ignoring case; a null or unknown name gives String, an unknown value
    // "String".
    static TParamType StringToParamType(LPCTSTR name);
    static CString ParamTypeToString(TParamType type);

private:
    CString m_strValue;
    CString m_strComment;
    TParamType m_eType;
};
