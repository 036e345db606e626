/*
 * Reads a script file into one text buffer and turns the tags found there into script items.
 * SetPath only stores the path; Build and AdvancedBuild read the file anew on each call and then
 * append to the scripts they are given. Build takes every tag of the buffer, while AdvancedBuild
 * moves one position forward through it and cuts section after section.
 */
#include "ScriptFactory.h"

#include <vector>

#include "Script.h"
#include "ScriptItem.h"

CScriptMarker::CScriptMarker() = default;

CScriptMarker::CScriptMarker(const CScriptMarker& source) : m_Buffer(source.m_Buffer) {}

CScriptMarker& CScriptMarker::operator=(const CScriptMarker& source) {
    m_Buffer = source.m_Buffer;
    return *this;
}

CScriptMarker::~CScriptMarker() = default;

void CScriptMarker::Assign(LPCTSTR text) { m_Buffer = text ? text : _T(""); }

int CScriptMarker::GetNextMarker(int& position, CString& out) {
    if (position < 0) return -1;
    const int open = m_Buffer.Find(_T('<'), position);
    if (open < 0) return -1;
    const int close = m_Buffer.Find(_T('>'), open);
    if (close < 0) return -1;
    out = m_Buffer.Mid(open, close - open + 1);
    // Resting on the ">" is enough, as the next search looks for a "<" from there. In "<A><B x=1>"
    // the first call gives "<A>" and 2, the second "<B x=1>" and 9.
    position = close;
    return position;
}

const CString& CScriptMarker::Str() const { return m_Buffer; }

IMPLEMENT_DYNAMIC(CScriptFactory, CObject)

CScriptFactory::CScriptFactory()
    : m_pMarker(std::make_unique<CScriptMarker>()), m_pPath(std::make_unique<CString>()) {}

CScriptFactory::~CScriptFactory() = default;

void CScriptFactory::SetBuffer() {
    try {
        CFile file;
        if (!file.Open(*m_pPath, CFile::modeRead | CFile::shareDenyWrite)) return;
        const ULONGLONG length = file.GetLength();
        // Checked before the vector is sized; the limit also keeps the length within the casts to
        // UINT and int below.
        if (length > kMaxFileBytes) return;
        std::vector<TCHAR> text(static_cast<size_t>(length / sizeof(TCHAR)));
        const UINT wanted = static_cast<UINT>(text.size() * sizeof(TCHAR));
        const UINT read = wanted ? file.Read(text.data(), wanted) : 0;
        // Taken as the build's characters; a last odd byte of a wide build is
        // no character.
        m_pMarker->Assign(CString(text.data(), static_cast<int>(read / sizeof(TCHAR))));
    } catch (CException* e) {
        e->Delete();
    }
}

void CScriptFactory::_Build(CScript* script, CScriptMarker& marker) {
    int position = 0;
    CString tag;
    while (marker.GetNextMarker(position, tag) >= 0) script->Add(new CScriptItem(tag));
}

void CScriptFactory::Build(CScript* script) {
    SetBuffer();
    if (script) _Build(script, *m_pMarker);
}

bool CScriptFactory::CutSection(LPCTSTR open, LPCTSTR close, int& position, CScript* into) {
    const CString& text = m_pMarker->Str();
    const int start = text.Find(open, position);
    const int end = text.Find(close, position);
    if (end < 0) return false;
    if (start < 0) {
        position = end;
        return false;
    }
    // The section keeps both of its tags: in "<HEAD><A></HEAD>" start is 0, end 9 and after 16,
    // which makes three items, the last named "/HEAD". A closing tag ahead of the opening one
    // gives an empty section, and the position still moves past it.
    const int after = end + CString(close).GetLength();
    CScriptMarker section;
    section.Assign(start < after ? text.Mid(start, after - start) : CString());
    _Build(into, section);
    position = after;
    return true;
}

void CScriptFactory::AdvancedBuild(CScript* header, CScript* data, CScriptArray* scripts) {
    SetBuffer();
    // One position serves all three searches and only moves forward, so sections are found in the
    // order header, data, scripts. Script sections that lie before the end of a data section
    // already cut are passed over.
    int position = 0;
    if (header) CutSection(_T("<HEAD"), _T("</HEAD>"), position, header);
    if (data) CutSection(_T("<DATA"), _T("</DATA>"), position, data);
    if (!scripts) return;
    const CString& text = m_pMarker->Str();
    for (;;) {
        // With both tags known to be ahead, CutSection succeeds and moves the position past a
        // closing tag, so the loop ends.
        if (text.Find(_T("<SCRIPT"), position) < 0 || text.Find(_T("</SCRIPT>"), position) < 0)
            return;
        auto script = std::make_unique<CScript>();
        CutSection(_T("<SCRIPT"), _T("</SCRIPT>"), position, script.get());
        scripts->Add(script.release());
    }
}

void CScriptFactory::Store(CScript* script) {
    if (script) script->SaveToScript(*m_pPath);
}

LPCTSTR CScriptFactory::GetBuffer() { return m_pMarker ? m_pMarker->Str().GetString() : nullptr; }

CString CScriptFactory::GetPath() { return *m_pPath; }

void CScriptFactory::SetPath(LPCTSTR path) { *m_pPath = path ? path : _T(""); }
