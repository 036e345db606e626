/*
 * Keeps a tag section as a pointer array that owns its items, and the sections of a file as an
 * array that owns the scripts. Both classes hide members of CPtrArray with their own, so the
 * storage itself is reached through qualified calls. The searches run front to back and give an
 * index, which GetItem turns into the item or null. Replace and Script work on the tag text that
 * each item writes back.
 */
#include "Script.h"

#include <vector>

#include "Dictionary.h"
#include "ScriptItem.h"

IMPLEMENT_DYNAMIC(CScript, CPtrArray)

CScript::CScript() = default;

CScript::~CScript() { Clear(); }

void CScript::Clear() {
    // Taken out at once and deleted front to back: removing one by one from the
    // front costs the square of a long script.
    const INT_PTR count = CPtrArray::GetCount();
    std::vector<CScriptItem*> taken;
    taken.reserve(static_cast<size_t>(count));
    for (INT_PTR i = 0; i < count; ++i)
        taken.push_back(static_cast<CScriptItem*>(CPtrArray::GetAt(i)));
    // The qualified call is needed: this class's own RemoveAll calls Clear, so an unqualified one
    // would recurse without end.
    CPtrArray::RemoveAll();
    for (CScriptItem* item : taken) delete item;
}

int CScript::GetCount() { return static_cast<int>(CPtrArray::GetCount()); }

int CScript::FindKeyPosition(LPCTSTR key) {
    if (!key) return -1;
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->GetDictionary()->KeyExists(key)) return i;
    return -1;
}

// A search without a hit gives -1, and GetItem answers that with null.
CScriptItem* CScript::FindKey(LPCTSTR key) { return GetItem(FindKeyPosition(key)); }

int CScript::FindItemPosition(LPCTSTR name) {
    // A null name is searched as the empty one, so it finds the first item without a name.
    const LPCTSTR wanted = name ? name : _T("");
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->GetName().CompareNoCase(wanted) == 0) return i;
    return -1;
}

CScriptItem* CScript::FindItem(LPCTSTR name) { return GetItem(FindItemPosition(name)); }

int CScript::FindValuePosition(LPCTSTR value) {
    if (!value) return -1;
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->GetDictionary()->ValueExists(value)) return i;
    return -1;
}

CScriptItem* CScript::FindValue(LPCTSTR value) { return GetItem(FindValuePosition(value)); }

void CScript::RemoveAll() { Clear(); }

void CScript::Replace(CScript* target, CDictionary* dictionary) {
    if (!target || !dictionary || GetCount() == 0) return;
    // Counted first: a script replaced into itself reads only its own items.
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        CString text = GetItem(i)->GetData();
        // The pairs run one after another over the whole tag, name and keys included, so a later
        // pair also sees what an earlier one put in: with A to B and then B to C, "<A>" ends as
        // "<C>".
        for (int k = 0; k < dictionary->GetCount(); ++k) {
            CDictionaryItem* pair = dictionary->GetItem(k);
            const CString key = pair->GetKey();
            if (!key.IsEmpty()) text.Replace(key, pair->GetValue());
        }
        target->Add(new CScriptItem(text));
    }
}

void CScript::SaveToScript(LPCTSTR path) {
    if (!path) return;
    const CString text = Script();
    try {
        CFile file;
        if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) return;
        // Raw characters without a byte order mark or a terminating null, the form in which the
        // factory's SetBuffer reads a file.
        file.Write(text.GetString(), static_cast<UINT>(text.GetLength() * sizeof(TCHAR)));
        file.Close();
    } catch (CException* e) {
        e->Delete();
    }
}

CString CScript::Script() {
    CString text;
    for (int i = 0; i < GetCount(); ++i) text += GetItem(i)->GetData() + _T("\r\n");
    return text;
}

CScriptItem* CScript::GetItem(int index) {
    if (index < 0 || index >= GetCount()) return nullptr;
    return static_cast<CScriptItem*>(CPtrArray::GetAt(index));
}

void CScript::SetItem(int index, CScriptItem* item) {
    CScriptItem* old = GetItem(index);
    // A null old item means a place outside the list or a place that holds null. Only the first is
    // refused, and the caller then still owns the item.
    if (!old && (index < 0 || index >= GetCount())) return;
    CPtrArray::SetAt(index, item);
    // Putting the same pointer back must not delete it, since the array still holds it.
    if (old != item) delete old;
}

int CScript::Add(CScriptItem* item) { return static_cast<int>(CPtrArray::Add(item)); }

IMPLEMENT_DYNAMIC(CScriptArray, CPtrArray)

CScriptArray::CScriptArray() = default;

CScriptArray::~CScriptArray() { Clear(); }

void CScriptArray::Clear() {
    // Taken out at once and deleted front to back: removing one by one from the
    // front costs the square of a long script.
    const INT_PTR count = CPtrArray::GetCount();
    std::vector<CScript*> taken;
    taken.reserve(static_cast<size_t>(count));
    for (INT_PTR i = 0; i < count; ++i) taken.push_back(static_cast<CScript*>(CPtrArray::GetAt(i)));
    CPtrArray::RemoveAll();
    for (CScript* script : taken) delete script;
}

void CScriptArray::RemoveAll() { Clear(); }

int CScriptArray::Add(CScript* script) { return static_cast<int>(CPtrArray::Add(script)); }

int CScriptArray::GetCount() { return static_cast<int>(CPtrArray::GetCount()); }

CScript* CScriptArray::GetScript(int index) {
    if (index < 0 || index >= GetCount()) return nullptr;
    return static_cast<CScript*>(CPtrArray::GetAt(index));
}

CScript* CScriptArray::GetScript(LPCTSTR name) {
    const LPCTSTR wanted = name ? name : _T("");
    for (int i = 0; i < GetCount(); ++i) {
        CScript* script = GetScript(i);
        // A script without items has no first tag to ask. The factory adds such a script when a
        // closing tag comes before the opening one.
        if (!script || script->GetCount() == 0) continue;
        CDictionary* parameters = script->GetItem(0)->GetDictionary();
        const int index = parameters->KeyIndex(_T("Name"));
        if (index >= 0 && parameters->GetItem(index)->GetValue().CompareNoCase(wanted) == 0)
            return script;
    }
    return nullptr;
}
