/*
 * Turns the text of one tag into a name and a dictionary of parameters, and writes them back as a
 * tag. SetData does all the parsing, also for the constructor that takes text, and GetData
 * rebuilds the text from whatever the name and dictionary hold at that moment.
 */
#include "ScriptItem.h"

IMPLEMENT_DYNAMIC(CScriptItem, CObject)

CScriptItem::CScriptItem()
    : m_pName(std::make_unique<CString>()), m_pDictionary(std::make_unique<CDictionary>()) {}

CScriptItem::CScriptItem(LPCTSTR text) : CScriptItem() { SetData(text); }

CScriptItem::~CScriptItem() = default;

int CScriptItem::Equals(CScriptItem* other) {
    // Null counts as different, since 0 stands for equal names.
    if (!other) return 1;
    return m_pName->Compare(*other->m_pName);
}

CString CScriptItem::Script() { return GetData(); }

CString CScriptItem::GetData() { return _T("<") + *m_pName + m_pDictionary->Params() + _T(">"); }

CDictionary* CScriptItem::GetDictionary() { return m_pDictionary.get(); }

CString& CScriptItem::GetName() { return *m_pName; }

void CScriptItem::SetName(LPCTSTR name) { *m_pName = name ? name : _T(""); }

void CScriptItem::SetData(LPCTSTR text) {
    m_pDictionary->DeleteAll();
    if (!text) return;
    CString tag(text);
    if (tag.GetLength() < 1 || tag[0] != _T('<') || tag[tag.GetLength() - 1] != _T('>')) return;
    // Quotes are dropped before the split and do not hold a value together; a blank inside a value
    // has to be written as "#20".
    tag.Remove(_T('<'));
    tag.Remove(_T('>'));
    tag.Remove(_T('"'));

    const int blank = tag.Find(_T(' '));
    if (blank < 0) {
        *m_pName = tag;
        return;
    }
    *m_pName = tag.Left(blank);
    int start = blank + 1;
    for (;;) {
        const int end = tag.Find(_T(' '), start);
        CString token = end < 0 ? tag.Mid(start) : tag.Mid(start, end - start);
        const int apostrophe = token.Find(_T('\''));
        if (apostrophe >= 0) token = token.Left(apostrophe);
        const int equals = token.Find(_T('='));
        CString key;
        CString value;
        if (equals >= 0) {
            key = token.Left(equals);
            value = token.Mid(equals + 1);
            // Decoded only after the split at blanks, or the value would be cut in two: "<IMG
            // alt=My#20Cat>" gives the key "alt" with the value "My Cat".
            value.Replace(_T("#20"), _T(" "));
        }
        m_pDictionary->Add(key, value);
        if (end < 0) break;
        start = end + 1;
    }
}
