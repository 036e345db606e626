// CPrinterDesc: one source, built into Basewerk and BasewerkU and, in its earlier
// 8-bit form, into the set-up wizard.
#include "PrinterDesc.h"

#include "XMLNodeRef.h"

#ifndef PRINTER_DESC_WIZARD_FORM
#include "OSVersionInfo.h"
#endif

// Lets MFC create the class through its runtime information, which needs the default constructor.
IMPLEMENT_DYNCREATE(CPrinterDesc, CElement)

struct CPrinterDesc::TextKey {
    // Each row joins an XML key to the member it fills and to the value used without an element.
    // LoadFromXML walks the rows, so a further text field needs just a member and a row.
    LPCTSTR key;
    // A pointer to member names the field without an object, so one static table serves every
    // description.
    CString CPrinterDesc::*field;
    LPCTSTR defaultValue;
};

// The text keys in the order they are read; the library's form adds the system
// filter and the display flag after them.
const CPrinterDesc::TextKey CPrinterDesc::kTextKeys[] = {
    {_T("PrinterModelName"), &CPrinterDesc::m_PrinterModelName, _T("Tessaro Gamma")},
    {_T("PrinterDefaultName"), &CPrinterDesc::m_PrinterDefaultName, _T("Tessaro Gamma")},
    {_T("PrinterDriverModuleName9x"), &CPrinterDesc::m_PrinterDriverModuleName9x, _T("glimo.drv")},
    {_T("PrinterDriverHelpFile9x"), &CPrinterDesc::m_PrinterDriverHelpFile9x, _T("unidrv.hlp")},
    {_T("PrinterDriverDependentFiles9x"), &CPrinterDesc::m_PrinterDriverDependentFiles9x, _T("")},
    {_T("PrinterDriverPrintProcessor9x"), &CPrinterDesc::m_PrinterDriverPrintProcessor9x,
     _T("WinPrint")},
    {_T("PrinterDriverDataType9x"), &CPrinterDesc::m_PrinterDriverDataType9x, _T("RAW")},
    {_T("InfPath"), &CPrinterDesc::m_InfPath, _T("Tessaro.INF")},
    {_T("MonitorName"), &CPrinterDesc::m_MonitorName, _T("Corvane TCP/IP Monitor")},
    {_T("MonitorDllName"), &CPrinterDesc::m_MonitorDllName, _T("Portquill.DLL")},
    {_T("MonitorDllName9x"), &CPrinterDesc::m_MonitorDllName9x, _T("Portquill9x.DLL")},
    {_T("LanguageMonitorName9x"), &CPrinterDesc::m_LanguageMonitorName9x, _T("Monvale9x")},
    {_T("PrinterLanguage"), &CPrinterDesc::m_PrinterLanguage, _T("")},
    {_T("PrinterProtocol"), &CPrinterDesc::m_PrinterProtocol, _T("")},
    {_T("HardwareID"), &CPrinterDesc::m_HardwareID, _T("")},
};

// RebuildLists takes these names when the dependent files text is empty. The length is fixed at
// six, so adding a name means changing it here and in the declaration.
const LPCTSTR CPrinterDesc::kDefaultDependentFiles[6] = {_T("glimo.drv"),   _T("glimo.cat"),
                                                         _T("unidrv.hlp"),  _T("unidrv.dll"),
                                                         _T("iconlib.dll"), _T("dmcolor.dll")};

namespace {

#ifndef PRINTER_DESC_WIZARD_FORM
// IsSupportedOS looks for these tokens after turning the list to upper case, so "Me" is found as
// "ME".
constexpr LPCTSTR kDefaultSupportedOS = _T("98,Me,XP,2K");
#endif

bool IsSeparator(TCHAR ch) { return ch == _T('\\') || ch == _T('/') || ch == _T(','); }

// The pieces between separators, in order; an empty piece between two separators
// (or before the first) is kept, the one after the last separator is not.
std::vector<CString> Split(const CString& text) {
    std::vector<CString> pieces;
    CString piece;
    // "a,,b," gives "a", an empty piece and "b"; "a/b\c" gives three pieces, since the separators
    // may be mixed.
    for (int i = 0; i < text.GetLength(); ++i) {
        if (IsSeparator(text[i])) {
            pieces.push_back(piece);
            piece.Empty();
        } else {
            piece += text[i];
        }
    }
    // Adds the text behind the last separator. An empty text, or one that ends with a separator,
    // adds nothing here.
    if (!piece.IsEmpty()) pieces.push_back(piece);
    return pieces;
}

}  // namespace

CPrinterDesc::CPrinterDesc() {
#ifndef PRINTER_DESC_WIZARD_FORM
    // Set here so that IsSupportedOS has a list to search before anything is loaded. The fields of
    // kTextKeys get their defaults only in LoadFromXML.
    m_SupportedOS = kDefaultSupportedOS;
#endif
    _SetClassName(_T("Param"));
    EnableLocalize();
}

CPrinterDesc::~CPrinterDesc() = default;

bool CPrinterDesc::LoadFromXML(CXMLNodeAbstract* element) {
    // A description without its element still takes every default.
    for (const TextKey& k : kTextKeys)
        this->*k.field =
            element ? element->ReadString(k.key, k.defaultValue) : CString(k.defaultValue);
#ifndef PRINTER_DESC_WIZARD_FORM
    m_SupportedOS = element ? element->ReadString(_T("SupportedOS"), kDefaultSupportedOS)
                            : CString(kDefaultSupportedOS);
    // A description is shown to the end user unless its element says otherwise.
    m_bDisplayForEndUser = element ? element->ReadBool(_T("DisplayForEndUser"), true) : true;
#endif
    // Comes last because the lists are derived from the texts just read. Code that changes those
    // texts later must rebuild the lists as well.
    RebuildLists();
    return true;
}

// Writes nothing and hands the element back as it came.
CXMLNodeAbstract* CPrinterDesc::SaveToXML(CXMLNodeAbstract* element) { return element; }

void CPrinterDesc::Serialize(CArchive&) {}

void CPrinterDesc::RebuildLists() {
    // An empty text selects the built-in files; any other text replaces them completely and is not
    // added to them.
    if (m_PrinterDriverDependentFiles9x.IsEmpty())
        m_DependentFiles.assign(std::begin(kDefaultDependentFiles),
                                std::end(kDefaultDependentFiles));
    else
        m_DependentFiles = Split(m_PrinterDriverDependentFiles9x);
    m_HardwareIDs = Split(m_HardwareID);
}

// Compares whole pieces and minds the case: "ABC" matches neither "abc" nor "ABCD". An empty text
// matches only if Split kept an empty piece.
bool CPrinterDesc::HasHardwareID(LPCTSTR text) const {
    if (!text) return false;
    for (const CString& id : m_HardwareIDs)
        if (id == text) return true;
    return false;
}

#ifndef PRINTER_DESC_WIZARD_FORM
// One matching pair of running system and listed token is enough. The first two tests also take
// later systems, so Windows XP passes with "2K" alone in the list.
bool CPrinterDesc::IsSupportedOS() const {
    CString systems = m_SupportedOS;
    systems.MakeUpper();
    // Finds the token anywhere in the list, so separators and order do not matter.
    auto lists = [&systems](LPCTSTR token) { return systems.Find(token) >= 0; };
    if (IsWinXPOrLater() && lists(_T("XP"))) return true;
    if (IsWin2000OrLater() && lists(_T("2K"))) return true;
    if (IsWinMe() && lists(_T("ME"))) return true;
    if (IsWin98() && lists(_T("98"))) return true;
    return false;
}
#endif
