// The utility library at work, run by the demo as a program of its own: it is
// built on BasewerkU, which stands on the wide framework, while the demo holds the
// agent's 8-bit one, and one process holds only one of them. A list of printer
// records goes to an XML file and to an archive file in the product's data folder,
// comes back from each equal to what was saved, and the product's identity names
// a kernel object. The XML form then goes through each of the library's three XML
// kernels, and kernel 1's XPath and XSLT read the records. Then the library's
// helpers: the product's folders, today's date packed and back, the system's
// version and language on each emulated Windows, and the debug-filter file the
// stage wrote, which switches on a text and an HTML log. Last the system helpers:
// the process list, INI files, the registry and input masks.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BasewerkLibrary.h"
#include "BasewerkLan.h"
#include "BasewerkWorkers.h"
#include "Container.h"
#include "DebugFilter.h"
#include "Utility.h"
#include "XMLDocumentAbstract.h"
#include "XMLNodeRef.h"
#include "XMLTransformAbstract.h"
#include "machine/Root.h"
#include "machine/Unicode.h"

namespace {

// The program's application object: the library finds the program's folder, and
// so Cfg\Product.id, through it.
CWinApp theApp(_T("suite-demo-basewerk"));

using demo::Text;

// One printer as the suite remembers it: its name, the pages it printed and
// whether it is the default printer.
class CPrinterRecord : public CElement {
public:
    CPrinterRecord() { _SetClassName(_T("Printer")); }
    CPrinterRecord(LPCTSTR name, int pages, bool isDefault) : CPrinterRecord() {
        m_Name = name;
        m_nPages = pages;
        m_bDefault = isDefault;
    }

    void Serialize(CArchive& ar) override {
        CElement::Serialize(ar);
        if (ar.IsStoring()) {
            CUtility::ArStoreString(ar, m_Name);
            CUtility::ArStoreInt(ar, m_nPages);
            CUtility::ArStoreBool(ar, m_bDefault);
        } else {
            m_Name = CUtility::ArLoadString(ar);
            m_nPages = CUtility::ArLoadInt(ar);
            m_bDefault = CUtility::ArLoadBool(ar);
        }
    }
    // Records are not localized: their element is told by its "Class" alone.
    bool LoadFromXML(CXMLNodeAbstract* element) override {
        if (!element || !element->ContainsAttribute(_T("Class"), _GetClassName())) return false;
        m_Name = element->GetAttributeString(_T("Name"), _T(""));
        m_nPages = element->GetAttributeInteger(_T("Pages"), 0);
        m_bDefault = element->GetAttributeBool(_T("Default"), false);
        return true;
    }
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override {
        CXMLNodeAbstract* element = CElement::SaveToXML(parent);
        if (element) {
            element->AddAttributeString(_T("Name"), m_Name);
            element->AddAttributeInteger(_T("Pages"), m_nPages);
            element->AddAttributeBool(_T("Default"), m_bDefault);
        }
        return element;
    }

    CString m_Name;
    int m_nPages = 0;
    bool m_bDefault = false;
};

class CPrinterList : public CContainer {
public:
    CPrinterList() { _SetClassName(_T("PrinterList")); }
    CPrinterRecord* Printer(int index) const {
        return static_cast<CPrinterRecord*>(GetCustomObject(index));
    }

protected:
    CCustomObject* CreateCustomObject() override { return new CPrinterRecord(); }
};

// The lines of a text, indented under the stage's, without their carriage returns.
void PrintLines(const CString& text) {
    const std::string all = Text(text);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        size_t stop = end > start && all[end - 1] == '\r' ? end - 1 : end;
        std::printf("    %.*s\n", static_cast<int>(stop - start), all.data() + start);
        start = end + 1;
    }
}

// Sixteen bytes a line: offset, the bytes in hexadecimal, then those that are
// printable.
void PrintHex(const std::vector<BYTE>& bytes) {
    for (size_t row = 0; row < bytes.size(); row += 16) {
        std::string hex, shown;
        for (size_t i = row; i < row + 16; ++i) {
            char cell[4] = "   ";
            if (i < bytes.size()) {
                std::snprintf(cell, sizeof cell, "%02X ", bytes[i]);
                shown += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
            }
            hex += cell;
        }
        std::printf("    %04zX  %s %s\n", row, hex.c_str(), shown.c_str());
    }
}

std::vector<BYTE> FileBytes(const CString& path) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return {};
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    if (!bytes.empty()) bytes.resize(file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    return bytes;
}

// Loads an archive file; false when it cannot be opened or its bytes are refused.
bool LoadArchive(CPrinterList& list, const CString& path) {
    try {
        return list.LoadFromFile(path);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

// Shows a list loaded back and whether it equals the saved one.
bool ShowLoaded(const char* from, bool loaded, CPrinterList& list, CPrinterList& saved) {
    const bool equal = loaded && list.IsEqual(&saved);
    std::printf("  loaded from the %s: %d records, %s\n", from, list.GetCount(),
                equal ? "equal to the saved ones" : "NOT equal to the saved ones");
    return equal;
}

struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// A mutex named with the product's prefix, then made again: the second finds the
// first by its name.
bool ShowKernelObjectName() {
    const CString name = CUtility::AddPrefixToStr(_T("Printers"));
    std::printf("  kernel-object name: %s\n", Text(name).c_str());
    Handle first(::CreateMutex(nullptr, FALSE, name));
    Handle second(::CreateMutex(nullptr, FALSE, name));
    const bool found = first && second && ::GetLastError() == ERROR_ALREADY_EXISTS;
    std::printf("  a mutex of that name made twice: %s\n",
                found ? "the second finds the first" : "not found again");
    return found;
}

// ---- the library's helpers

// The folders the suite's programs keep their files in, named after the product
// that Cfg\Product.id gives.
bool ShowProductFolders() {
    std::printf("  the product's folders (from Cfg\\Product.id):\n");
    const struct {
        const char* what;
        CString path;
    } rows[] = {
        {"configuration", CUtility::GetCfgPath()},
        {"product configuration", CUtility::GetCfgProductPath()},
        {"common data", CUtility::GetDataComPath()},
        {"product data", CUtility::GetDataProductPath()},
    };
    bool named = true;
    for (const auto& row : rows) {
        std::printf("    %-22s %s\n", row.what, Text(row.path).c_str());
        if (row.path.IsEmpty()) named = false;
    }
    return named;
}

// Today's date as the packed number the library stores in its files, and back.
bool ShowTodayPacked() {
    const COleDateTime now = COleDateTime::GetCurrentTime();
    const COleDateTime today(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
    const int packed = CUtility::DateToInt(&today);
    const COleDateTime back = CUtility::IntToDate(packed);
    const bool same = back == today;
    std::printf("  today %04d-%02d-%02d packed: %u, back: %04d-%02d-%02d %02d:%02d:%02d (%s)\n",
                today.GetYear(), today.GetMonth(), today.GetDay(), static_cast<unsigned>(packed),
                back.GetYear(), back.GetMonth(), back.GetDay(), back.GetHour(), back.GetMinute(),
                back.GetSecond(), same ? "the same date" : "NOT the same date");
    return same;
}

const char* VersionName(TOSVersion version) {
    switch (version) {
        case Win95:
            return "Windows 95";
        case Win98:
            return "Windows 98";
        case WinMe:
            return "Windows Me";
        case WinNT:
            return "Windows NT";
        case Win2000:
            return "Windows 2000";
        case WinXP:
            return "Windows XP";
        case WinVista:
            return "Windows Vista";
        default:
            return "unknown";
    }
}

// The version and the installed system's language the library detects, on each
// emulated Windows with a system language of its own; the machine is set back
// afterwards.
bool ShowSystemPerWindows() {
    const std::string version = plat::GetSetting("version", "xpsp2");
    const std::string language = plat::GetSetting("syslangid", "");
    const struct {
        const char* version;
        const char* language;
        TOSVersion expected;
    } machines[] = {
        {"98", "0x040C", Win98},
        {"2000", "0x0407", Win2000},
        {"xpsp2", "0x0409", WinXP},
        {"vista", "0x0410", WinVista},
    };
    std::printf("  the system the library detects, per emulated Windows:\n");
    bool all = true;
    for (const auto& machine : machines) {
        plat::SetSetting("version", machine.version);
        plat::SetSetting("syslangid", machine.language);
        const TOSVersion detected = CUtility::GetVersion();
        const DWORD id = CUtility::GetOsLanguageId();
        const CString name = CUtility::GetLocalizeName(CUtility::GetSystemSettings());
        std::printf("    %-6s -> %s (%d), system language 0x%04X %s\n", machine.version,
                    VersionName(detected), static_cast<int>(detected), static_cast<unsigned>(id),
                    Text(name).c_str());
        if (detected != machine.expected) all = false;
    }
    plat::SetSetting("version", version);
    plat::SetSetting("syslangid", language);
    return all;
}

// The first lines of a log file, as written so far.
void ShowFirstLines(const CString& path, int count) {
    const std::vector<BYTE> bytes = FileBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    std::printf("  %s, first lines:\n", Text(path).c_str());
    size_t start = 0;
    for (int line = 0; line < count && start < text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
        std::printf("    %.*s\n", static_cast<int>(stop - start), text.data() + start);
        start = end + 1;
    }
}

// The stage wrote this program's debug-filter file before starting it, so the
// library loaded it at start-up: the filter "Demo" writes a text and an HTML log
// in the program's folder.
bool ShowDebugFilterLogs() {
    CDebugFilterArray* filters = CBasewerkLibrary::GetDebugFilters();
    CDebugFilter* demo = filters ? filters->GetDebugFilter(CString(_T("Demo"))) : nullptr;
    std::printf("  debug-filter file %s: %s\n",
                Text(CUtility::GetModuleName() + _T("_Logs.xml")).c_str(),
                demo && demo->IsActivated() ? "the filter \"Demo\" is on" : "NO filter \"Demo\"");
    if (!demo) return false;
    demo->Print(CDebug::DEBUG_ERROR, _T("paper out on %s"), _T("Tessaro 200"));
    demo->Print(CDebug::DEBUG_WARNING, _T("ribbon low: %d%% left"), 5);
    demo->Print(CDebug::DEBUG_IMPORTANT, _T("job <1> & <2> printed"));
    demo->Print(_T("status polled"));
    const CString name = CUtility::GetModuleName() + _T("_Demo");
    ShowFirstLines(CUtility::GetModulePath(name + _T(".txt")), 4);
    ShowFirstLines(CUtility::GetModulePath(name + _T(".htm")), 9);
    return true;
}

// ---- the records through the three XML kernels ----

using Kernel = CXMLDocumentAbstract::XMLKernel;
const Kernel kKernels[] = {CXMLDocumentAbstract::XML_KERNEL_OWN,
                           CXMLDocumentAbstract::XML_KERNEL_MSXML,
                           CXMLDocumentAbstract::XML_KERNEL_BASE};

CString KernelFile(int kernel) {
    CString name;
    name.Format(_T("Printers.kernel%d.xml"), kernel);
    return CUtility::GetDataProductPath(name);
}

// An element's children as kernel 1 reads them: elements by name, text that is only
// white space as such.
std::string ChildKinds(CXMLNodeAbstract* element) {
    std::string kinds;
    for (int i = 0; i < element->NodeCount(); ++i) {
        CXMLNodeRef child(element->At(i));
        if (!child.p) continue;
        if (!kinds.empty()) kinds += ", ";
        if (child.p->GetNodeType() == XML_NODE_ELEMENT) {
            kinds += Text(child.p->GetNodeName());
        } else {
            CString text = child.p->NodeValue();
            kinds += text.Trim().IsEmpty() ? "white space" : "text";
        }
    }
    return kinds;
}

// Kernel 1's XPath over its document: the printers that printed.
bool ShowXPath(CXMLNodeAbstract* document) {
    const LPCTSTR query = _T("/PrinterList/Printer[@Pages > 0]");
    CArray<CXMLNodeAbstract*, CXMLNodeAbstract*> nodes;
    const bool ran = document->selectNodes(query, &nodes);
    std::string names;
    for (int i = 0; i < nodes.GetSize(); ++i) {
        names += (i ? ", " : "") + Text(nodes[i]->GetAttribute(_T("Name")));
        nodes[i]->Release();
    }
    std::printf("  XPath %s (kernel 1): %d printers: %s\n", Text(query).c_str(),
                static_cast<int>(nodes.GetSize()), names.c_str());
    return ran && nodes.GetSize() == 2;
}

// Kernel 1's XSLT: the style sheet shipped beside the program makes a text table.
bool ShowStyleSheet(CXMLDocumentAbstract* document) {
    std::unique_ptr<CXMLTransformAbstract> xslt(CXMLDocumentAbstract::CreateXSLT());
    const CString sheet = CUtility::GetModulePath(_T("PrinterTable.xsl"));
    if (!xslt || !xslt->LoadStyleSheetFromFile(sheet)) {
        std::printf("  XSLT: cannot load the style sheet %s\n", Text(sheet).c_str());
        return false;
    }
    xslt->SetInputDoc(document);
    const bool ran = xslt->Transform();
    std::printf("  XSLT %s (kernel 1) makes the table:\n", Text(sheet).c_str());
    PrintLines(xslt->GetStringResult());
    return ran;
}

// The records saved by each kernel and loaded by each: every kernel reads back what it
// wrote, and kernels 0 and 2 read each other's and kernel 1's files whole. Kernel 1
// keeps the white space that kernels 0 and 2 indent their files with as text nodes,
// and a list that is not localized takes as many of its element's first children as
// its Count says, so kernel 1 reads only the first record of those files.
bool ShowXmlKernels(CPrinterList& saved) {
    std::printf("  the records through each XML kernel (rows: saved by, columns: loaded by):\n");
    std::printf("              kernel 0  kernel 1  kernel 2\n");
    bool expected = true;
    for (Kernel writer : kKernels) {
        CXMLDocumentAbstract::SetXMLKernel(writer);
        saved.SaveToXMLFile(KernelFile(writer));
        std::string row;
        for (Kernel reader : kKernels) {
            CXMLDocumentAbstract::SetXMLKernel(reader);
            CPrinterList loaded;
            const bool read = loaded.LoadFromXMLFile(KernelFile(writer));
            const bool equal = read && loaded.IsEqual(&saved);
            char cell[16];
            if (equal)
                std::snprintf(cell, sizeof cell, "%d equal", loaded.GetCount());
            else
                std::snprintf(cell, sizeof cell, "%d of %d", loaded.GetCount(), saved.GetCount());
            row += std::string(cell) + std::string(10 - std::string(cell).size(), ' ');
            const bool whiteSpaceCut = reader == CXMLDocumentAbstract::XML_KERNEL_MSXML &&
                                       writer != CXMLDocumentAbstract::XML_KERNEL_MSXML;
            expected = expected && (whiteSpaceCut ? read && loaded.GetCount() == 1 : equal);
        }
        row.erase(row.find_last_not_of(' ') + 1);
        std::printf("    kernel %d  %s\n", static_cast<int>(writer), row.c_str());
    }

    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_MSXML);
    CXMLNodeAbstract* documentNode = nullptr;
    {
        std::unique_ptr<CXMLDocumentAbstract> indented(CXMLDocumentAbstract::CreateDoc(nullptr));
        indented->LoadFromFile(KernelFile(CXMLDocumentAbstract::XML_KERNEL_OWN), false);
        CXMLNodeRef root(indented->Root());
        std::printf("  kernel 1 keeps the indentation of kernel 0's file as white-space nodes:\n");
        std::printf("    <%s> holds: %s\n", root.p ? Text(root.p->GetNodeName()).c_str() : "",
                    root.p ? ChildKinds(root.p).c_str() : "nothing");
        std::printf(
            "  the list is not localized: its first Count (3) children are its records,\n"
            "    so kernel 1 loads only the first record of kernel 0's and kernel 2's "
            "files\n");
    }
    std::unique_ptr<CXMLDocumentAbstract> document(CXMLDocumentAbstract::CreateDoc(&documentNode));
    document->LoadFromFile(KernelFile(CXMLDocumentAbstract::XML_KERNEL_MSXML), false);
    const bool selected = ShowXPath(documentNode);
    const bool transformed = ShowStyleSheet(document.get());
    document.reset();
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN);
    return expected && selected && transformed;
}

}  // namespace

// 0 when both forms came back equal, the kernels behaved as they are meant to, the
// product named the kernel object and the library's workers did their part.
int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "peer") return demo::RunSharedBlockPeer(argv[2]);
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN);
    std::printf("  product: %s (\"%s\")\n", Text(CUtility::GetProductID()).c_str(),
                Text(CUtility::GetProductName()).c_str());

    CPrinterList saved;
    saved.Add(new CPrinterRecord(_T("Tessaro 200"), 340, true));
    saved.Add(new CPrinterRecord(_T("Glimora 500"), 12, false));
    saved.Add(new CPrinterRecord(_T("Tessaro LAN"), 0, false));

    const CString xmlPath = CUtility::GetDataProductPath(_T("Printers.xml"));
    saved.SaveToXMLFile(xmlPath);
    std::printf("  %d printer records saved as XML: %s\n", saved.GetCount(), Text(xmlPath).c_str());
    PrintLines(CUtility::LoadStringFromFile(xmlPath));

    const CString archivePath = CUtility::GetDataProductPath(_T("Printers.dat"));
    const bool archived = saved.SaveToFile(archivePath);
    const std::vector<BYTE> bytes = FileBytes(archivePath);
    std::printf("  saved as an archive: %s, %zu bytes\n", Text(archivePath).c_str(), bytes.size());
    PrintHex(bytes);

    CPrinterList fromXml;
    const bool xmlEqual = ShowLoaded("XML file", fromXml.LoadFromXMLFile(xmlPath), fromXml, saved);
    CPrinterList fromArchive;
    const bool archiveEqual = ShowLoaded(
        "archive", archived && LoadArchive(fromArchive, archivePath), fromArchive, saved);
    for (int i = 0; i < fromArchive.GetCount(); ++i) {
        const CPrinterRecord* printer = fromArchive.Printer(i);
        std::printf("    %s: %d pages%s\n", Text(printer->m_Name).c_str(), printer->m_nPages,
                    printer->m_bDefault ? ", the default printer" : "");
    }

    const bool kernels = ShowXmlKernels(saved);
    const bool named = ShowKernelObjectName();
    // Each stage runs, in this order, whatever the one before it showed.
    const bool folders = ShowProductFolders();
    const bool today = ShowTodayPacked();
    const bool perWindows = ShowSystemPerWindows();
    const bool filterLogs = ShowDebugFilterLogs();
    const bool helpers = folders && today && perWindows && filterLogs;
    const bool arrayed = demo::ShowArrayFile();
    const bool tasked = demo::ShowTask();
    const bool shared = demo::ShowSharedBlock();
    const bool processes = demo::ShowProcesses();
    const bool iniAndRegistry = demo::ShowIniAndRegistry();
    const bool inputMask = demo::ShowInputMask();
    const bool system = processes && iniAndRegistry && inputMask;
    const bool probed = demo::ShowLanguageProbe();
    return xmlEqual && archiveEqual && kernels && named && helpers && arrayed && tasked && shared &&
                   system && probed
               ? 0
               : 1;
}
