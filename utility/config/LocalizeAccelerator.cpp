/*
 * Keeps keyboard shortcuts as a key name, a command name and flag bits, and turns a list of them
 * into a Windows accelerator table. CreateAcceleratorTableW walks the list and has GetAccel
 * translate each item: the flags through FlagByte, the key through the KeyNames list, the command
 * through the caller's dictionary. Names are resolved only then, so the dictionary must be filled
 * beforehand. A name that cannot be resolved becomes 0 and raises no error.
 */
#include "LocalizeAccelerator.h"

#include <vector>

#include "Dictionary.h"
#include "LocalizeSupport.h"
#include "Utility.h"
#include "XMLNodeAbstract.h"

namespace {

// The name is an owned CString because many names are formatted at run time in one reused
// variable.
struct KeyName {
    CString name;
    WORD code;
};

// Every key name an accelerator file may use, in the order they are looked up.
const std::vector<KeyName>& KeyNames() {
    // Built once, on the first call, and deliberately kept on the heap without a delete, so the
    // returned reference stays valid until the process ends.
    static const std::vector<KeyName>* names = [] {
        auto* all = new std::vector<KeyName>{
            {_T("VK_LBUTTON"), VK_LBUTTON},
            {_T("VK_RBUTTON"), VK_RBUTTON},
            {_T("VK_CANCEL"), VK_CANCEL},
            {_T("VK_MBUTTON"), VK_MBUTTON},
            {_T("VK_BACK"), VK_BACK},
            {_T("VK_TAB"), VK_TAB},
            {_T("VK_CLEAR"), VK_CLEAR},
            {_T("VK_RETURN"), VK_RETURN},
            {_T("VK_SHIFT"), VK_SHIFT},
            {_T("VK_CONTROL"), VK_CONTROL},
            {_T("VK_MENU"), VK_MENU},
            {_T("VK_PAUSE"), VK_PAUSE},
            {_T("VK_CAPITAL"), VK_CAPITAL},
            {_T("VK_KANA"), VK_KANA},
            {_T("VK_HANGEUL"), VK_HANGEUL},
            {_T("VK_HANGUL"), VK_HANGUL},
            {_T("VK_JUNJA"), VK_JUNJA},
            {_T("VK_FINAL"), VK_FINAL},
            {_T("VK_HANJA"), VK_HANJA},
            {_T("VK_KANJI"), VK_KANJI},
            {_T("VK_ESCAPE"), VK_ESCAPE},
            {_T("VK_CONVERT"), VK_CONVERT},
            {_T("VK_NONCONVERT"), VK_NONCONVERT},
            {_T("VK_ACCEPT"), VK_ACCEPT},
            {_T("VK_MODECHANGE"), VK_MODECHANGE},
            {_T("VK_SPACE"), VK_SPACE},
            {_T("VK_PRIOR"), VK_PRIOR},
            {_T("VK_NEXT"), VK_NEXT},
            {_T("VK_END"), VK_END},
            {_T("VK_HOME"), VK_HOME},
            {_T("VK_LEFT"), VK_LEFT},
            {_T("VK_UP"), VK_UP},
            {_T("VK_RIGHT"), VK_RIGHT},
            {_T("VK_DOWN"), VK_DOWN},
            {_T("VK_SELECT"), VK_SELECT},
            {_T("VK_PRINT"), VK_PRINT},
            {_T("VK_EXECUTE"), VK_EXECUTE},
            {_T("VK_SNAPSHOT"), VK_SNAPSHOT},
            {_T("VK_INSERT"), VK_INSERT},
            {_T("VK_DELETE"), VK_DELETE},
            {_T("VK_HELP"), VK_HELP},
            {_T("VK_LWIN"), VK_LWIN},
            {_T("VK_RWIN"), VK_RWIN},
            {_T("VK_APPS"), VK_APPS},
            {_T("VK_MULTIPLY"), VK_MULTIPLY},
            {_T("VK_ADD"), VK_ADD},
            {_T("VK_SEPARATOR"), VK_SEPARATOR},
            {_T("VK_SUBTRACT"), VK_SUBTRACT},
            {_T("VK_DECIMAL"), VK_DECIMAL},
            {_T("VK_DIVIDE"), VK_DIVIDE},
        };
        CString name;
        // Windows gives the digit keys the codes of their characters, so "VK_7" gets '7', which is
        // 0x37.
        for (int digit = 0; digit <= 9; ++digit) {
            name.Format(_T("VK_%d"), digit);
            all->push_back({name, static_cast<WORD>('0' + digit)});
        }
        // Letter keys likewise use the capital's character code: "VK_A" gets 0x41.
        for (TCHAR letter = 'A'; letter <= 'Z'; ++letter) {
            name.Format(_T("VK_%c"), letter);
            all->push_back({name, static_cast<WORD>(letter)});
        }
        for (int digit = 0; digit <= 9; ++digit) {
            name.Format(_T("VK_NUMPAD%d"), digit);
            all->push_back({name, static_cast<WORD>(VK_NUMPAD0 + digit)});
        }
        // The function key codes are consecutive and counted from 1, hence the - 1: "VK_F5" gets
        // 0x70 + 5 - 1 = 0x74.
        for (int key = 1; key <= 24; ++key) {
            name.Format(_T("VK_F%d"), key);
            all->push_back({name, static_cast<WORD>(VK_F1 + key - 1)});
        }
        const KeyName tail[] = {
            {_T("VK_NUMLOCK"), VK_NUMLOCK},
            {_T("VK_SCROLL"), VK_SCROLL},
            {_T("VK_LSHIFT"), VK_LSHIFT},
            {_T("VK_RSHIFT"), VK_RSHIFT},
            {_T("VK_LCONTROL"), VK_LCONTROL},
            {_T("VK_RCONTROL"), VK_RCONTROL},
            {_T("VK_LMENU"), VK_LMENU},
            {_T("VK_RMENU"), VK_RMENU},
            {_T("VK_PROCESSKEY"), VK_PROCESSKEY},
            {_T("VK_ATTN"), VK_ATTN},
            {_T("VK_CRSEL"), VK_CRSEL},
            {_T("VK_EXSEL"), VK_EXSEL},
            {_T("VK_EREOF"), VK_EREOF},
            {_T("VK_PLAY"), VK_PLAY},
            {_T("VK_ZOOM"), VK_ZOOM},
            {_T("VK_NONAME"), VK_NONAME},
            {_T("VK_PA1"), VK_PA1},
            {_T("VK_OEM_CLEAR"), VK_OEM_CLEAR},
        };
        all->insert(all->end(), std::begin(tail), std::end(tail));
        return all;
    }();
    return *names;
}

// The bits are tested in this order and the first one set decides alone: 0x9 gives FVIRTKEY |
// FCONTROL through bit 0x1, and bit 0x8 is not looked at. Without one of these four bits the
// result is 0.
BYTE FlagByte(DWORD flags) {
    if (flags & 0x1) return FVIRTKEY | FCONTROL;
    if (flags & 0x2) return FNOINVERT;
    if (flags & 0x4) return FSHIFT;
    if (flags & 0x8) return FVIRTKEY;
    return 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CLocalizeAccelerator, CElement)

CLocalizeAccelerator::CLocalizeAccelerator() : m_Key(_T("VK_A")) {
    _SetClassName(_T("Accelerator"));
    _Localize(_T("Accelerator"));
}

// The delegated constructor sets the class name first. A null key becomes an empty text here, not
// the default "VK_A", and an empty key later resolves to code 0.
CLocalizeAccelerator::CLocalizeAccelerator(LPCTSTR command, LPCTSTR key, DWORD flags)
    : CLocalizeAccelerator() {
    m_Flags = flags;
    m_Key = key ? key : _T("");
    m_Command = command ? command : _T("");
}

// CElement is default-constructed, not copied, and CopyState then receives both objects. A field
// added to the class must be added to this list too, or copies lose it.
CLocalizeAccelerator::CLocalizeAccelerator(const CLocalizeAccelerator& source)
    : CElement(), m_Flags(source.m_Flags), m_Key(source.m_Key), m_Command(source.m_Command) {
    CLocalizeSupport::CopyState(*this, source);
}

CLocalizeAccelerator::~CLocalizeAccelerator() = default;

// CElement::Serialize is not called, so these three untagged values are the whole archive form,
// and both halves must keep their order.
void CLocalizeAccelerator::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CLocalizeSupport::StoreString(ar, m_Key);
        CLocalizeSupport::StoreString(ar, m_Command);
        CLocalizeSupport::StoreInt(ar, static_cast<int>(m_Flags));
        return;
    }
    m_Key = CLocalizeSupport::LoadString(ar);
    m_Command = CLocalizeSupport::LoadString(ar);
    // The casts through int keep all 32 bits: 0xFFFFFFFF is stored as -1 and comes back as
    // 0xFFFFFFFF.
    m_Flags = static_cast<DWORD>(CLocalizeSupport::LoadInt(ar));
}

bool CLocalizeAccelerator::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    // Key, command and flags are read with the Read calls that pair with the Write calls of
    // SaveToXML; the names and the kind of call must match on both sides.
    m_Key = element->ReadString(_T("Key"), _T("VK_A"));
    m_Command = element->ReadString(_T("Command"), _T("!Untitled!"));
    m_Flags = static_cast<DWORD>(element->ReadInteger(_T("Flags"), 0));
    return true;
}

CXMLNodeAbstract* CLocalizeAccelerator::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CElement::SaveToXML(parent);
    if (!element) return nullptr;
    element->WriteString(_T("Key"), m_Key);
    element->WriteString(_T("Command"), m_Command);
    element->WriteInteger(_T("Flags"), static_cast<int>(m_Flags));
    return element;
}

// Starts from a zeroed ACCEL and fills its three fields independently, so an unknown command still
// leaves a valid key in the entry, with command 0.
ACCEL CLocalizeAccelerator::GetAccel(CDictionary* dictionary) const {
    ACCEL accel{};
    accel.fVirt = FlagByte(m_Flags);
    accel.key = GetKeyCode(m_Key);
    accel.cmd = GetCommandCode(dictionary, m_Command);
    return accel;
}

// A linear search that ignores case and wants the full name: "vk_f5" gives 0x74, while "F5" gives
// 0. Since 0 also stands for not found, a caller cannot tell a null name from an unknown one.
WORD CLocalizeAccelerator::GetKeyCode(LPCTSTR name) {
    if (!name) return 0;
    for (const KeyName& key : KeyNames())
        if (key.name.CompareNoCase(name) == 0) return key.code;
    return 0;
}

// The dictionary maps the command name to its number as text. A missing dictionary, a null name
// and an unlisted name all give 0.
WORD CLocalizeAccelerator::GetCommandCode(CDictionary* dictionary, LPCTSTR name) {
    if (!dictionary || !name) return 0;
    const int index = dictionary->KeyIndex(name);
    if (index < 0) return 0;
    const CString value = dictionary->GetItem(index)->GetValue();
    // ACCEL holds a 16-bit command, so only the low 16 bits survive: 65537 would become 1.
    return static_cast<WORD>(CUtility::StrToInteger(value));
}

IMPLEMENT_DYNAMIC(CLocalizeAccelerators, CContainer)

CLocalizeAccelerators::CLocalizeAccelerators() {
    _SetClassName(_T("Accelerators"));
    _Localize(_T("Accelerators"));
}

CLocalizeAccelerators::CLocalizeAccelerators(const CLocalizeAccelerators& source) : CContainer() {
    CLocalizeSupport::CopyList<CLocalizeAccelerator>(*this, source);
}

CLocalizeAccelerators::~CLocalizeAccelerators() = default;

void CLocalizeAccelerators::Serialize(CArchive& ar) { CContainer::Serialize(ar); }

bool CLocalizeAccelerators::LoadFromXML(CXMLNodeAbstract* element) {
    return CContainer::LoadFromXML(element);
}

CXMLNodeAbstract* CLocalizeAccelerators::SaveToXML(CXMLNodeAbstract* parent) {
    return CContainer::SaveToXML(parent);
}

int CLocalizeAccelerators::AddAccelerator(CLocalizeAccelerator* accelerator) {
    return Add(accelerator);
}

// The only pointer to the new item goes to the container; the caller gets back just the result of
// Add.
int CLocalizeAccelerators::AddAccelerator(LPCTSTR command, LPCTSTR key, DWORD flags) {
    return Add(new CLocalizeAccelerator(command, key, flags));
}

// Checks the range itself, unlike CFontTable::GetFontItem, and also gives null when the entry is
// of another class.
CLocalizeAccelerator* CLocalizeAccelerators::GetAccelerator(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return dynamic_cast<CLocalizeAccelerator*>(GetCustomObject(index));
}

CLocalizeAccelerator* CLocalizeAccelerators::GetAccelerator(LPCTSTR name) const {
    return dynamic_cast<CLocalizeAccelerator*>(GetCustomObject(name));
}

// The caller owns the returned handle and frees it with DestroyAcceleratorTable. Windows reports
// failure with a null handle, which is passed on unchanged.
HACCEL CLocalizeAccelerators::CreateAcceleratorTableW(CDictionary* dictionary) const {
    std::vector<ACCEL> entries;
    entries.reserve(static_cast<size_t>(GetCount()));
    for (int i = 0; i < GetCount(); ++i) {
        const CLocalizeAccelerator* accelerator = GetAccelerator(i);
        // An entry that is not an accelerator still takes a zeroed slot, so position i in the
        // table stays position i in the list.
        entries.push_back(accelerator ? accelerator->GetAccel(dictionary) : ACCEL{});
    }
    // An empty vector need not have a usable data pointer, so null is passed together with the
    // count 0.
    return ::CreateAcceleratorTableW(entries.empty() ? nullptr : entries.data(),
                                     static_cast<int>(entries.size()));
}

// The new item starts with the key "VK_A" from the default constructor, the same value LoadFromXML
// uses for a missing key.
CCustomObject* CLocalizeAccelerators::CreateCustomObject() { return new CLocalizeAccelerator(); }
