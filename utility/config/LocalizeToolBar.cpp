/*
 * Holds a toolbar description and its buttons, and moves them between memory, XML and a compact
 * archive form. The toolbar is the container and makes its own buttons through the factory method
 * at the end. Reading and writing are paired: each archive form has a fixed field order, and the
 * XML names used for loading are those used for saving. The image size is never stored; it is
 * worked out from the button size after each load.
 */
#include "LocalizeToolBar.h"

#include "LocalizeSupport.h"
#include "XMLNodeAbstract.h"

namespace {

const TCHAR kUntitled[] = _T("!Untitled!");
const TCHAR kNoFile[] = _T("!No File Description!");
const TCHAR kNotImplemented[] = _T("not implemented");

// The position of a name is its TButtonStyle value, and both conversions below rely on it:
// "CheckBox" at index 2 is bsCheckBox. Reordering the names or the enum alone would change the
// meaning of loaded styles.
const LPCTSTR kButtonStyles[] = {_T("Separator"), _T("Button"), _T("CheckBox"), _T("Group"),
                                 _T("CheckGroup")};
constexpr int kButtonStyleCount =
    static_cast<int>(sizeof(kButtonStyles) / sizeof(kButtonStyles[0]));

}  // namespace

IMPLEMENT_DYNAMIC(CLocalizeToolBarButton, CElement)

CLocalizeToolBarButton::CLocalizeToolBarButton() : m_IconFileName(kNoFile), m_Command(kUntitled) {
    // The caption starts empty here, whereas loading XML without a "String" value gives the
    // untitled text.
    _SetClassName(_T("ToolBarButton"));
    _Localize(_T("ToolBarButton"));
}

CLocalizeToolBarButton::CLocalizeToolBarButton(const CLocalizeToolBarButton& source)
    : CElement(),
      m_IconFileName(source.m_IconFileName),
      m_String(source.m_String),
      m_Command(source.m_Command),
      m_ButtonStyle(source.m_ButtonStyle),
      m_bEnable(source.m_bEnable),
      m_Index(source.m_Index) {
    // The base is default-constructed above, so the names and flags have to be brought over
    // separately.
    CLocalizeSupport::CopyState(*this, source);
}

CLocalizeToolBarButton::~CLocalizeToolBarButton() = default;

// The form has no field names or version mark, so loading must read in exactly the order of
// storing. The base part is not written, so the object's name is not in the form.
void CLocalizeToolBarButton::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CLocalizeSupport::StoreString(ar, m_String);
        CLocalizeSupport::StoreString(ar, m_IconFileName);
        CLocalizeSupport::StoreString(ar, m_Command);
        CLocalizeSupport::StoreInt(ar, m_bEnable ? 1 : 0);
        CLocalizeSupport::StoreInt(ar, m_ButtonStyle);
        CLocalizeSupport::StoreInt(ar, m_Index);
        return;
    }
    // LoadString throws when the data ends early; fields read before that point keep their new
    // values.
    m_String = CLocalizeSupport::LoadString(ar);
    m_IconFileName = CLocalizeSupport::LoadString(ar);
    m_Command = CLocalizeSupport::LoadString(ar);
    m_bEnable = CLocalizeSupport::LoadInt(ar) != 0;
    // The number is not checked against the enum: a stored 7 stays 7, is stored again as 7, and
    // goes to XML as "Separator".
    m_ButtonStyle = static_cast<TButtonStyle>(CLocalizeSupport::LoadInt(ar));
    m_Index = CLocalizeSupport::LoadInt(ar);
}

int CLocalizeToolBarButton::InventoryFiles(CDictionary*, LPCTSTR) {
    ::MessageBox(nullptr, kNotImplemented, nullptr, MB_OK);
    return 0;
}

bool CLocalizeToolBarButton::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    // A missing attribute and an unknown name differ: no "Style" gives bsButton through the
    // default text, while "Radio" matches nothing and gives bsSeparator.
    m_ButtonStyle = ButtonStyle(element->GetAttributeString(_T("Style"), _T("Button")));
    m_String = element->ReadString(_T("String"), kUntitled);
    m_IconFileName = element->ReadString(_T("FileName"), kNoFile);
    m_Command = element->ReadString(_T("Command"), kUntitled);
    m_bEnable = element->ReadBool(_T("Enable"), true);
    m_Index = element->ReadInteger(_T("Index"), 0);
    return true;
}

CXMLNodeAbstract* CLocalizeToolBarButton::SaveToXML(CXMLNodeAbstract* parent) {
    // The base makes the element that the fields are written into; without one there is nothing to
    // fill, and null is passed on.
    CXMLNodeAbstract* element = CElement::SaveToXML(parent);
    if (!element) return nullptr;
    element->AddAttribute(_T("Style"), ButtonStyleString(m_ButtonStyle));
    element->WriteString(_T("String"), m_String);
    element->WriteString(_T("FileName"), m_IconFileName);
    element->WriteString(_T("Command"), m_Command);
    element->WriteBool(_T("Enable"), m_bEnable);
    element->WriteInteger(_T("Index"), m_Index);
    return element;
}

TButtonStyle CLocalizeToolBarButton::ButtonStyle(LPCTSTR name) {
    if (!name) return bsSeparator;
    // The first match wins, and its index is cast to the style: "group" matches "Group" at index
    // 3, which is bsGroup.
    for (int i = 0; i < kButtonStyleCount; ++i)
        if (CString(kButtonStyles[i]).CompareNoCase(name) == 0) return static_cast<TButtonStyle>(i);
    return bsSeparator;
}

CString CLocalizeToolBarButton::ButtonStyleString(int style) {
    // The range test keeps the array access within bounds; -1 and 5 both fall back to index 0.
    return kButtonStyles[style >= 0 && style < kButtonStyleCount ? style : 0];
}

IMPLEMENT_DYNAMIC(CLocalizeToolBar, CContainer)

CLocalizeToolBar::CLocalizeToolBar() : m_CtrlColor(_T("#00C0C0C0")), m_TextColor(_T("#00000000")) {
    _SetClassName(_T("ToolBar"));
    _Localize(_T("ToolBar"));
}

CLocalizeToolBar::CLocalizeToolBar(const CLocalizeToolBar& source)
    : CContainer(),
      m_ControlStyle(source.m_ControlStyle),
      m_ButtonWidth(source.m_ButtonWidth),
      m_ButtonHeight(source.m_ButtonHeight),
      m_ImageWidth(source.m_ImageWidth),
      m_ImageHeight(source.m_ImageHeight),
      m_CtrlColor(source.m_CtrlColor),
      m_TextColor(source.m_TextColor) {
    // Copies the names, the flags and the buttons. The sizes, image size included, were already
    // copied above, so no recalculation is needed.
    CLocalizeSupport::CopyList<CLocalizeToolBarButton>(*this, source);
}

CLocalizeToolBar::~CLocalizeToolBar() = default;

// Takes 10 from the width and 24 from the height: a button of 80 by 51 gives an image of 70 by 27,
// matching the initial member values. Call it after every change of the button size.
void CLocalizeToolBar::UpdateImageSize() {
    m_ImageWidth = m_ButtonWidth - 10;
    m_ImageHeight = m_ButtonHeight - 24;
}

// Only the look of the bar is in this form, not its buttons. Width comes before height, and
// loading must keep that order.
void CLocalizeToolBar::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CLocalizeSupport::StoreInt(ar, m_ControlStyle);
        CLocalizeSupport::StoreInt(ar, m_ButtonWidth);
        CLocalizeSupport::StoreInt(ar, m_ButtonHeight);
        CLocalizeSupport::StoreString(ar, m_CtrlColor);
        CLocalizeSupport::StoreString(ar, m_TextColor);
        return;
    }
    m_ControlStyle = static_cast<TControlStyle>(CLocalizeSupport::LoadInt(ar));
    m_ButtonWidth = CLocalizeSupport::LoadInt(ar);
    m_ButtonHeight = CLocalizeSupport::LoadInt(ar);
    m_CtrlColor = CLocalizeSupport::LoadString(ar);
    m_TextColor = CLocalizeSupport::LoadString(ar);
    UpdateImageSize();
}

int CLocalizeToolBar::InventoryFiles(CDictionary* list, LPCTSTR tag) {
    ::MessageBox(nullptr, kNotImplemented, nullptr, MB_OK);
    return CContainer::InventoryFiles(list, tag);
}

bool CLocalizeToolBar::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CContainer::LoadFromXML(element)) return false;
    m_ControlStyle =
        CUtility::ControlStyle(element->GetAttributeString(_T("Style"), _T("Standard")));
    m_ButtonHeight = element->GetAttributeInteger(_T("Height"), 51);
    m_ButtonWidth = element->GetAttributeInteger(_T("Width"), 80);
    m_CtrlColor = element->GetAttributeString(_T("CtrlColor"), _T("#00C0C0C0"));
    m_TextColor = element->GetAttributeString(_T("TextColor"), _T("#00000000"));
    // Must follow both size reads, or the image would keep the size of the previous description.
    UpdateImageSize();
    return true;
}

CXMLNodeAbstract* CLocalizeToolBar::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CContainer::SaveToXML(parent);
    if (!element) return nullptr;
    element->AddAttribute(_T("Style"), CUtility::ControlStyleString(m_ControlStyle));
    // The image size is left out because loading derives it again.
    element->AddAttributeInteger(_T("Height"), m_ButtonHeight);
    element->AddAttributeInteger(_T("Width"), m_ButtonWidth);
    element->AddAttribute(_T("CtrlColor"), m_CtrlColor);
    element->AddAttribute(_T("TextColor"), m_TextColor);
    return element;
}

CLocalizeToolBarButton* CLocalizeToolBar::GetToolBarButton(int index) const {
    // Checked here so that the container is only asked for positions it holds; an item of another
    // type also gives null, through the cast.
    if (index < 0 || index >= GetCount()) return nullptr;
    return dynamic_cast<CLocalizeToolBarButton*>(GetCustomObject(index));
}

CLocalizeToolBarButton* CLocalizeToolBar::GetToolBarButton(LPCTSTR name) const {
    return dynamic_cast<CLocalizeToolBarButton*>(GetCustomObject(name));
}

CCustomObject* CLocalizeToolBar::CreateCustomObject() { return new CLocalizeToolBarButton(); }
