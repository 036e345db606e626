// Reading tag scripts: the marker cuts a text into tags ("<" to the next ">"),
// the factory reads a script file and cuts it into one script or into its
// header, data and script sections.
#pragma once

#include <afx.h>

#include <memory>

#include "BasewerkApi.h"

class CScript;
class CScriptArray;

class BASEWERK_API CScriptMarker {
public:
    CScriptMarker();
    CScriptMarker(const CScriptMarker& source);
    CScriptMarker& operator=(const CScriptMarker& source);
    virtual ~CScriptMarker();

    virtual void Assign(LPCTSTR text);
    // The next tag from the position: out from its "<" to its ">" inclusive, the
    // position on the ">", which is returned. -1 with nothing changed when no
    // "<" with a later ">" follows.
    virtual int GetNextMarker(int& position, CString& out);
    virtual const CString& Str() const;

private:
    CString m_Buffer;
};

class BASEWERK_API CScriptFactory : public CObject {
    DECLARE_DYNAMIC(CScriptFactory)

public:
    // Larger files are not read (the buffer keeps what it held, as for a file
    // that does not open): a script file is outside input.
    static constexpr ULONGLONG kMaxFileBytes = 1024 * 1024;

    CScriptFactory();
    CScriptFactory(const CScriptFactory&) = delete;
    CScriptFactory& operator=(const CScriptFactory&) = delete;
    ~CScriptFactory() override;

    // Reads the file and appends every tag of it to the script.
    virtual void Build(CScript* script);
    // Reads the file and cuts it into its sections; each target may be null,
    // and each is appended to. A section found without its closing tag is
    // skipped and the next one is searched from where this one's search began.
    virtual void AdvancedBuild(CScript* header, CScript* data, CScriptArray* scripts);
    // The script written to the factory's path.
    virtual void Store(CScript* script);
    virtual LPCTSTR GetBuffer();
    virtual CString GetPath();
    virtual void SetPath(LPCTSTR path);

private:
    void SetBuffer();
    static void _Build(CScript* script, CScriptMarker& marker);
    // The section from the opening tag through the closing one, searched from
    // position; moves position past it. False when the closing tag is missing
    // (position unchanged) or the opening one (position on the closing tag).
    bool CutSection(LPCTSTR open, LPCTSTR close, int& position, CScript* into);

    std::unique_ptr<CScriptMarker> m_pMarker;
    std::unique_ptr<CString> m_pPath;
};
