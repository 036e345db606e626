// Localised keyboard accelerators: a key named as a virtual key, a command named
// as in the program's dictionary of command identifiers, and modifier flags; the
// list builds the system's accelerator table from them.
#pragma once

#include <windows.h>

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"

class CDictionary;

class BASEWERK_API CLocalizeAccelerator : public CElement {
    DECLARE_DYNAMIC(CLocalizeAccelerator)

public:
    CLocalizeAccelerator();
    CLocalizeAccelerator(LPCTSTR command, LPCTSTR key, DWORD flags);
    CLocalizeAccelerator(const CLocalizeAccelerator& source);
    CLocalizeAccelerator& operator=(const CLocalizeAccelerator&) = delete;
    ~CLocalizeAccelerator() override;

    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    // Null without a parent.
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetKey() const { return m_Key; }
    CString GetCommand() const { return m_Command; }
    DWORD GetFlags() const { return m_Flags; }

    // The entry of the system's table. The lowest set bit of the flags chooses
    // the modifiers: bit 0 Control, bit 1 no inversion, bit 2 Shift, bit 3 none
    // (the first and the last with a virtual key).
    ACCEL GetAccel(CDictionary* dictionary) const;

    // The virtual-key code of a key name, ignoring case; 0 for any other text.
    static WORD GetKeyCode(LPCTSTR name);
    // The identifier the dictionary keeps under the command name (the first
    // match, ignoring case), cut to 16 bits; 0 when there is none.
    static WORD GetCommandCode(CDictionary* dictionary, LPCTSTR name);

private:
    DWORD m_Flags = 0;
    CString m_Key;
    CString m_Command;
};

class BASEWERK_API CLocalizeAccelerators : public CContainer {
    DECLARE_DYNAMIC(CLocalizeAccelerators)

public:
    CLocalizeAccelerators();
    // Deep: the copy owns copies of the accelerators.
    CLocalizeAccelerators(const CLocalizeAccelerators& source);
    CLocalizeAccelerators& operator=(const CLocalizeAccelerators&) = delete;
    ~CLocalizeAccelerators() override;

    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    // Appends and takes ownership; the new index.
    int AddAccelerator(CLocalizeAccelerator* accelerator);
    int AddAccelerator(LPCTSTR command, LPCTSTR key, DWORD flags);
    // Null past the end or when no accelerator has the name (case-sensitive).
    CLocalizeAccelerator* GetAccelerator(int index) const;
    CLocalizeAccelerator* GetAccelerator(LPCTSTR name) const;

    // The system's table of one entry per accelerator, in list order; the caller
    // destroys it. Null when the system refuses (an empty list among others).
    HACCEL CreateAcceleratorTableW(CDictionary* dictionary) const;

protected:
    CCustomObject* CreateCustomObject() override;
};
