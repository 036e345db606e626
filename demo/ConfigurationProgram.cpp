// The configuration classes at work, run by the demo as a program of its own (it
// is built on BasewerkU, on the wide framework): the set-up language decision from
// "Languages.xml" beside the program for two emulated system languages, with the
// library's own account of each step, then texts of a string table in French with
// the English fall-back.
#include <cstdio>
#include <string>
#include <vector>

#include "Debug.h"
#include "StringTable.h"
#include "Utility.h"
#include "XMLDocumentAbstract.h"
#include "machine/Root.h"
#include "machine/Unicode.h"

namespace {

// The program's application object: the library finds the program's folder, and
// so "Languages.xml", through it.
CWinApp theApp(_T("suite-demo-config"));

std::string Text(const CString& text) { return plat::Utf16ToUtf8(plat::WideView(text)); }

// Keeps the lines the library prints on its debug interface while it is installed.
class CDebugLines : public CDebug {
public:
    CDebugLines() : m_previous(CDebug::GetDebugItf()) { CDebug::SetDebugItf(this); }
    // Setting a null interface changes nothing, so the previous one comes back
    // through the reset.
    ~CDebugLines() override { CDebug::ResetStatics(m_previous); }
    std::vector<std::string> lines;

protected:
    bool PrintFormatted(DEBUG_LEVEL, CString text) override {
        lines.push_back(Text(text));
        return true;
    }

private:
    CDebug* m_previous;
};

bool ShowSetupLanguages() {
    const std::string saved = plat::GetSetting("syslangid", "");
    const struct {
        const char* syslangid;
        const char* what;
        const char* command;
        const char* language;
    } systems[] = {
        {"0x040C", "French (France), listed and authorised", "/L1036", "French"},
        {"0x0411", "Japanese, not listed: the list's defaults 0x09/0x01", "/L1033", "English"},
    };
    bool all = true;
    for (const auto& system : systems) {
        plat::SetSetting("syslangid", system.syslangid);
        std::printf("  system language %s, %s:\n", system.syslangid, system.what);
        CString command;
        CString language;
        bool read = false;
        {
            CDebugLines debug;
            read = CUtility::GetSetupLanguage(command, language);
            for (const std::string& line : debug.lines) std::printf("    | %s\n", line.c_str());
        }
        std::printf("    -> %s: set-up command \"%s\", localisation language \"%s\"\n",
                    read ? "read" : "not read", Text(command).c_str(), Text(language).c_str());
        if (!read || Text(command) != system.command || Text(language) != system.language)
            all = false;
    }
    plat::SetSetting("syslangid", saved);
    return all;
}

bool ShowFrenchTexts() {
    // The updater reads its tables through kernel 2.
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_BASE);
    const CString path = CUtility::GetModulePath(_T("Updater.StringTable"));
    CStringTable table(llFrench);
    if (!table.LoadFromXMLFile(path)) {
        std::printf("  cannot load %s\n", Text(path).c_str());
        return false;
    }
    std::printf("  string table %s: %d texts, language %s\n", Text(path).c_str(), table.GetCount(),
                Text(CUtility::GetLocalizeName(table.GetLocalizeLanguage())).c_str());
    const struct {
        LPCTSTR key;
        LPCTSTR expected;
    } lookups[] = {
        {_T("Title"), _T("Mise \u00e0 jour du micrologiciel")},
        {_T("retry"), _T("Try again")},
        {_T("Done"), _T("L'imprimante est \u00e0 jour.")},
        {_T("Cancel"), _T("!No String Description!")},
    };
    bool all = true;
    for (const auto& lookup : lookups) {
        const CString text = table.GetString(lookup.key);
        // As the updater asks for an English text: the language set to English
        // for one question and back.
        table.SetLocalizeLanguage(llEnglish);
        const CString english = table.GetString(lookup.key);
        table.SetLocalizeLanguage(llFrench);
        const char* note = text == _T("!No String Description!") ? "no such key"
                           : text == english                     ? "no French text: the English one"
                                                                 : "the French text";
        std::printf("    \"%s\" -> \"%s\" (%s)\n", Text(lookup.key).c_str(), Text(text).c_str(),
                    note);
        if (text != lookup.expected) all = false;
    }
    std::printf("  as CSV:\n");
    const CString csv = table.ToCSV();
    int start = 0;
    while (start < csv.GetLength()) {
        int end = csv.Find(_T("\r\n"), start);
        if (end < 0) end = csv.GetLength();
        std::printf("    %s\n", Text(csv.Mid(start, end - start)).c_str());
        start = end + 2;
    }
    return all;
}

}  // namespace

// 0 when both decisions and every text came out as the files say.
int main() {
    const bool languages = ShowSetupLanguages();
    const bool texts = ShowFrenchTexts();
    return languages && texts ? 0 : 1;
}
