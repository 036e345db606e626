/*
 * Models a menu as a tree of one recursive type: each item is a container whose children are items
 * as well. Loading and saving XML let the container do its part first and then handle this item's
 * own attributes, while Serialize bypasses the container and moves only the item's values.
 * Placeholder texts mark a title, command or bitmap that was not given; the constructor and the
 * loader set them, and the saver recognises them and leaves the attribute out.
 */
#include "LocalizeMenu.h"

#include "LocalizeSupport.h"
#include "XMLNodeAbstract.h"

namespace {

// SaveToXML compares with these same constants, so a changed text makes values archived with the
// old one look like real titles or file names.
const TCHAR kUntitled[] = _T("!Untitled!");
const TCHAR kNoFile[] = _T("!No File Description!");

#ifdef UNICODE
const TCHAR kNotImplemented[] = u"non impl\u00e9ment\u00e9 !!";
#else
const TCHAR kNotImplemented[] =
    "non impl\xE9"
    "ment\xE9 !!";  // code page 1252
#endif

}  // namespace

IMPLEMENT_DYNAMIC(CLocalizeMenu, CContainer)

CLocalizeMenu::CLocalizeMenu(bool separator)
    : m_BitmapFileName(kNoFile),
      m_String(kUntitled),
      m_Command(kUntitled),
      m_MenuType(separator ? mtSeparator : mtString) {
    _SetClassName(_T("Menu"));
    _Localize(_T("Menu"));
}

// Null arguments become empty texts through the setters, not placeholders, so SaveToXML writes
// them out as empty attributes.
CLocalizeMenu::CLocalizeMenu(LPCTSTR string, LPCTSTR command) : CLocalizeMenu(false) {
    SetString(string);
    SetCommand(command);
}

// The container base is default-constructed and the fields are copied one by one; a field missing
// from this list would silently start with its default in each copy.
CLocalizeMenu::CLocalizeMenu(const CLocalizeMenu& source)
    : CContainer(),
      m_ControlStyle(source.m_ControlStyle),
      m_BitmapFileName(source.m_BitmapFileName),
      m_String(source.m_String),
      m_Command(source.m_Command),
      m_MenuOption(source.m_MenuOption),
      m_MenuType(source.m_MenuType),
      m_bEnable(source.m_bEnable),
      m_BackgroundColor(source.m_BackgroundColor),
      m_BorderColor(source.m_BorderColor),
      m_TextColor(source.m_TextColor),
      m_Font(source.m_Font) {
    CLocalizeSupport::CopyList<CLocalizeMenu>(*this, source);
}

CLocalizeMenu::~CLocalizeMenu() = default;

// The eleven values carry no tags, so the loading half must read them in exactly the order of the
// storing half. That order differs from the declaration order: the title comes before the bitmap
// name.
void CLocalizeMenu::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CLocalizeSupport::StoreInt(ar, m_ControlStyle);
        CLocalizeSupport::StoreString(ar, m_String);
        CLocalizeSupport::StoreString(ar, m_BitmapFileName);
        CLocalizeSupport::StoreString(ar, m_Command);
        CLocalizeSupport::StoreInt(ar, m_MenuOption);
        CLocalizeSupport::StoreInt(ar, m_MenuType);
        CLocalizeSupport::StoreInt(ar, m_bEnable ? 1 : 0);
        CLocalizeSupport::StoreString(ar, m_BackgroundColor);
        CLocalizeSupport::StoreString(ar, m_BorderColor);
        CLocalizeSupport::StoreString(ar, m_TextColor);
        CLocalizeSupport::StoreString(ar, m_Font);
        return;
    }
    m_ControlStyle = static_cast<TControlStyle>(CLocalizeSupport::LoadInt(ar));
    m_String = CLocalizeSupport::LoadString(ar);
    m_BitmapFileName = CLocalizeSupport::LoadString(ar);
    m_Command = CLocalizeSupport::LoadString(ar);
    m_MenuOption = static_cast<TMenuOption>(CLocalizeSupport::LoadInt(ar));
    m_MenuType = static_cast<TMenuType>(CLocalizeSupport::LoadInt(ar));
    m_bEnable = CLocalizeSupport::LoadInt(ar) != 0;
    m_BackgroundColor = CLocalizeSupport::LoadString(ar);
    m_BorderColor = CLocalizeSupport::LoadString(ar);
    m_TextColor = CLocalizeSupport::LoadString(ar);
    m_Font = CLocalizeSupport::LoadString(ar);
}

// The message box is modal and has no owner window, so the calling thread waits here until the
// user dismisses it, and only then is the sum taken.
int CLocalizeMenu::InventoryFiles(CDictionary* list, LPCTSTR tag) {
    ::MessageBox(nullptr, kNotImplemented, nullptr, MB_OK);
    return CContainer::InventoryFiles(list, tag);
}

bool CLocalizeMenu::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CContainer::LoadFromXML(element)) return false;
    // "Style" is the one attribute read without a default here; what a missing one means is left
    // to CUtility::ControlStyle. The others fall back to fixed values, so a reload also resets
    // whatever the description no longer mentions.
    m_ControlStyle = CUtility::ControlStyle(element->GetAttribute(_T("Style")));
    m_BitmapFileName = element->GetAttributeString(_T("FileName"), kNoFile);
    m_String = element->GetAttributeString(_T("String"), kUntitled);
    m_Command = element->GetAttributeString(_T("Command"), kUntitled);
    m_MenuOption = CUtility::MenuOption(element->GetAttributeString(_T("Option"), _T("Standard")));
    m_MenuType = CUtility::MenuType(element->GetAttributeString(_T("Type"), _T("String")));
    m_bEnable = element->GetAttributeBool(_T("Enable"), true);
    m_BackgroundColor = element->GetAttributeString(_T("BackgroundColor"), _T(""));
    m_BorderColor = element->GetAttributeString(_T("BorderColor"), _T(""));
    m_TextColor = element->GetAttributeString(_T("TextColor"), _T(""));
    m_Font = element->GetAttributeString(_T("Font"), _T(""));
    return true;
}

CXMLNodeAbstract* CLocalizeMenu::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CContainer::SaveToXML(parent);
    // Without an element from the base there is nothing to attach attributes to, and the caller
    // gets null as well.
    if (!element) return nullptr;
    // A title still equal to "!Untitled!" is left out, and LoadFromXML puts the same placeholder
    // back, so the round trip keeps it.
    if (m_String != kUntitled) element->AddAttribute(_T("String"), m_String);
    element->AddAttribute(_T("Style"), CUtility::ControlStyleString(m_ControlStyle));
    if (m_Command != kUntitled) element->AddAttribute(_T("Command"), m_Command);
    // An empty bitmap name is left out too, so it comes back from XML as the placeholder, not as
    // empty text.
    if (!m_BitmapFileName.IsEmpty() && m_BitmapFileName != kNoFile)
        element->AddAttribute(_T("FileName"), m_BitmapFileName);
    element->AddAttribute(_T("Option"), CUtility::MenuOptionString(m_MenuOption));
    element->AddAttribute(_T("Type"), CUtility::MenuTypeString(m_MenuType));
    element->AddAttributeBool(_T("Enable"), m_bEnable);
    element->AddAttribute(_T("BackgroundColor"), m_BackgroundColor);
    element->AddAttribute(_T("BorderColor"), m_BorderColor);
    element->AddAttribute(_T("TextColor"), m_TextColor);
    element->AddAttribute(_T("Font"), m_Font);
    return element;
}

CLocalizeMenu* CLocalizeMenu::GetMenu(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    // A child of another class gives null as well, so a null result does not prove that the index
    // is past the end; FindMenu skips such children.
    return dynamic_cast<CLocalizeMenu*>(GetCustomObject(index));
}

// Null is searched as the empty text and so finds an item whose command is empty, but not one that
// still has the placeholder. Each child's whole subtree is searched before its next sibling: if
// the first child holds a sub-item "Open" and the second child is itself "open", a search for
// "OPEN" returns the sub-item.
CLocalizeMenu* CLocalizeMenu::FindMenu(LPCTSTR command) {
    if (m_Command.CompareNoCase(command ? command : _T("")) == 0) return this;
    for (int i = 0; i < GetCount(); ++i) {
        CLocalizeMenu* menu = GetMenu(i);
        if (CLocalizeMenu* found = menu ? menu->FindMenu(command) : nullptr) return found;
    }
    return nullptr;
}

CCustomObject* CLocalizeMenu::CreateCustomObject() { return new CLocalizeMenu(false); }
