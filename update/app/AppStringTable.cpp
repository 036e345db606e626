// The program's string table.
#include "AppStringTable.h"

#include <mutex>
#include <vector>

#include "FlashwickApp.h"
#include "Utility.h"

namespace {

// Keeps one string table for the process and answers key lookups from it. The first Instance call
// builds the object, which finds the program's path and language and then loads a table file;
// GetString reads that table and retries in English where the text is missing. Creation and
// Release share one lock, and pointers obtained before a Release must not be used after it.
const TCHAR kNoTable[] = _T("STRING TABLE NOT AVAILABLE");
const TCHAR kNoEntry[] = _T("STRING ENTRY NOT AVAILABLE");
const TCHAR kNoDescription[] = _T("!No String Description!");

// A local static is made on first use, so the lock is ready even when another file's static
// initialiser asks for the table.
std::mutex& InstanceLock() {
    static std::mutex lock;
    return lock;
}

CAppStringTable*& TheInstance() {
    static CAppStringTable* instance = nullptr;
    return instance;
}

// The program's own file. The buffer grows until the name fits, up to the
// longest path Windows knows.
CString ProgramFile() {
    std::vector<TCHAR> buffer;
    for (DWORD size = 255; size <= 32767 + 255; size += 255) {
        buffer.assign(size, 0);
        // A result equal to size means the name was cut off, so a larger buffer is tried. A
        // 300-character path fills 255, then fits at 510.
        DWORD n = ::GetModuleFileName(nullptr, buffer.data(), size);
        if (n == 0) return CString();
        if (n < size) return CString(buffer.data(), static_cast<int>(n));
    }
    return CString();
}

// The application's configured language. Only a program without Flashwick's
// application object (none ships) falls back to English.
TLocalizeLanguage ConfiguredLanguage() {
    auto* app = dynamic_cast<CFlashwickApp*>(AfxGetApp());
    return app ? app->GetLanguage() : llEnglish;
}

CString WithLineBreaks(CString text) {
    text.Replace(_T("\\n"), _T("\n"));
    return text;
}

}  // namespace

CAppStringTable* CAppStringTable::Instance() {
    // The constructor runs while this lock is held, and the mutex is not recursive: nothing it
    // calls may come back to Instance.
    std::lock_guard<std::mutex> guard(InstanceLock());
    CAppStringTable*& instance = TheInstance();
    if (!instance) instance = new CAppStringTable();
    return instance;
}

void CAppStringTable::Release() {
    std::lock_guard<std::mutex> guard(InstanceLock());
    delete TheInstance();
    TheInstance() = nullptr;
}

CAppStringTable::CAppStringTable()
    : m_ProgramPath(ProgramFile()), m_Language(ConfiguredLanguage()) {
    Load();
}

CAppStringTable::~CAppStringTable() = default;

void CAppStringTable::Load() {
    m_pTable.reset();
    CString name = m_ProgramPath.GetFilename();
    CString folder = CUtility::GetDataComPath(name, nullptr);
    auto table = std::make_unique<CFlashwickStringTable>(m_Language);
    CString archive;
    archive.Format(_T("%s\\%s.bin"), folder.GetString(), name.GetString());
    // The .bin file wins; the XML file is looked for only when there is none. With neither,
    // m_pTable stays null, which GetString reports as a missing table.
    if (CUtility::FileExists(archive)) {
        table->LoadFromFile(archive);
        m_pTable = std::move(table);
        return;
    }
    CFlashwickStringTable::_SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_BASE);
    CString xml;
    xml.Format(_T("%s\\%s.StringTable"), folder.GetString(), name.GetString());
    if (CUtility::FileExists(xml)) {
        table->LoadFromXMLFile(xml);
        m_pTable = std::move(table);
    }
}

CString CAppStringTable::GetString(LPCTSTR key) {
    if (!m_pTable) return kNoTable;
    CString text = m_pTable->GetData(key);
    if (!text.IsEmpty() && text != kNoDescription) return WithLineBreaks(text);
    TLocalizeLanguage language = m_pTable->GetLocalizeLanguage();
    // The language is a setting of the table itself, so it is switched for this one lookup and put
    // back before returning; otherwise later lookups would stay in English.
    m_pTable->SetLocalizeLanguage(llEnglish);
    text = m_pTable->GetData(key);
    m_pTable->SetLocalizeLanguage(language);
    if (text != kNoDescription) return WithLineBreaks(text);
    return kNoEntry;
}
