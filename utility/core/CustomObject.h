// The root of Basewerk's persistent objects: a class name and an object name,
// saved to and loaded from an XML element and an archive stream, deep-copied and
// compared through the archive form.
//
// Archive form: [class name, when the store-class-name flag is set] [object name,
// when the localize flag is set], each as CUtility::ArStoreString writes it, then
// what derived classes add. The flags are not stored: reader and writer agree on
// them.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"
#include "Utility.h"
#include "XMLDocumentAbstract.h"
#include "XMLNodeAbstract.h"

class CDictionary;

class BASEWERK_API CCustomObject : public CObject {
    DECLARE_DYNAMIC(CCustomObject)

public:
    CCustomObject();
    // Takes the source's flags, then loads this object's base part from the
    // source's archive form.
    CCustomObject(const CCustomObject& source);
    CCustomObject& operator=(const CCustomObject&) = delete;
    ~CCustomObject() override;

    void Serialize(CArchive& ar) override;
    // Derived classes add one item per file they refer to and give 1; the base
    // adds nothing.
    virtual int InventoryFiles(CDictionary* list, LPCTSTR tag);
    // "class.object".
    virtual CString ToString();
    // Ordinal comparison of the object names.
    virtual int Compare(CCustomObject* other);
    virtual bool LoadFromXML(CXMLNodeAbstract* element) = 0;
    // The object's element, detached: the caller appends and releases it.
    virtual CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) = 0;

    void DeepCopy(CCustomObject* source);
    bool IsEqual(CCustomObject* other);

    void LoadFromBinary(const BYTE* bytes, UINT size);
    // The buffer does not grow: a larger form throws the memory exception.
    void SaveToBinary(BYTE* buffer, UINT size);
    void SaveToXMLBinary(BYTE* buffer, UINT size);
    // False when the file (or the array file's member) cannot be opened; the
    // object is then left as it was. False too when the form is damaged or cut
    // short (the framework's archive or file exception); what the object holds then
    // is up to its Serialize.
    bool LoadFromFile(LPCTSTR path, bool fromArchive = false);
    bool SaveToFile(LPCTSTR path);
    bool LoadFromXMLFile(LPCTSTR path, bool fromArchive = false);
    void LoadFromXMLString(LPCTSTR text);
    void LoadFromXMLBinary(const BYTE* bytes, UINT size);
    void SaveToXMLFile(LPCTSTR path, LPCTSTR unused = nullptr);
    CString ToXMLString(bool unused = true);

    static void _SetXMLKernel(CXMLDocumentAbstract::XMLKernel kernel);

    CString _GetClassName() const { return m_ClassName; }
    void _SetClassName(LPCTSTR name) { m_ClassName = name ? name : _T(""); }
    CString _GetObjectName() const { return m_ObjectName; }
    void _SetObjectName(LPCTSTR name) { m_ObjectName = name ? name : _T(""); }
    bool _GetPackedXMLFormat() const { return m_bPackedXMLFormat; }
    void _SetPackedXMLFormat(bool packed) { m_bPackedXMLFormat = packed; }
    bool _GetLocalizeEnable() const { return m_bLocalize; }
    void _SetLocalize(bool localize) { m_bLocalize = localize; }
    void EnableLocalize() { m_bLocalize = true; }
    void DisableLocalize() { m_bLocalize = false; }

    // Outside 0..24: "Default"; an unknown name: 24.
    static CString GetLocalizeName(TLocalizeLanguage language);
    static TLocalizeLanguage GetLocalizeCode(LPCTSTR name);

protected:
    void _Localize(LPCTSTR name);
    // Written to "c:\utility.txt" only while "C:\DEBUG" exists.
    void DebugTrace(LPCTSTR format, LPCTSTR argument);

    static bool _Compare(CObject* a, CObject* b);
    static void _DeepCopy(CObject* from, CObject* to);

    // Derived classes whose archive form has no class name clear it.
    bool m_bStoreClassName = true;

private:
    static CXMLDocumentAbstract* CreateDoc(CXMLNodeAbstract** documentNode);

    bool m_bLocalize = false;
    CString m_ObjectName;
    CString m_ClassName;
    bool m_bPackedXMLFormat = true;
};
