// The tests' hold on Flashwick's application object.
#include "FlashwickAppProbe.h"

#include <fstream>
#include <iterator>

#include "AppStringTable.h"
#include "FwfSigning.h"
#include "SplitPath.h"
#include "Utility.h"

// Brings the application object into a known state and makes the files it reads. Configure writes
// the configuration, loads it into a new manager and only then drops the string table, so the next
// text is looked up under the new language. Start empties the message queue and runs InitInstance,
// so configuration and string table have to be in place before it. The helpers read the build's
// files through standard streams and write to the machine's Windows paths through CFile.
void CFlashwickAppProbe::Configure(LPCTSTR language) {
    CStringA xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<AppConfigManager Class=\"AppConfigManager\">\n";
    if (language) xml += "  <Language>" + CStringA(language) + "</Language>\n";
    xml += "</AppConfigManager>\n";
    CFile file;
    if (file.Open(CUtility::GetCfgProductPath(_T("Applications.xml"), nullptr, false),
                  CFile::modeCreate | CFile::modeWrite)) {
        file.Write(xml.GetString(), static_cast<UINT>(xml.GetLength()));
        file.Close();
    }
    m_pAppConfig = std::make_unique<CAppConfigExManager>();
    LoadConfiguration();
    CAppStringTable::Release();
}

BOOL CFlashwickAppProbe::Start(LPCTSTR commandLine) {
    // Each start is a program of its own with an empty queue: the quit message that
    // the end of an earlier start's main dialog posted belongs to that start.
    MSG message;
    while (::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    m_commandLine = commandLine;
    // Points into the member's buffer, which is why the text is kept in a member: it must outlive
    // this call, until the next Start replaces it.
    m_lpCmdLine = m_commandLine.GetBuffer();
    return InitInstance();
}

namespace flashwick_test {

namespace {

// A file that cannot be opened gives an empty vector, which InstallStringTable takes as failure.
std::vector<unsigned char> ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

bool InstallStringTable(LPCTSTR program) {
    const std::vector<unsigned char> bytes = ReadHostFile(FLASHWICK_STRINGS);
    if (bytes.empty()) return false;
    TCHAR path[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, path, MAX_PATH);
    const CString name = program ? CString(program) : CString(CSplitPath(path).GetFilename());
    const CString folder = CUtility::GetDataComPath(name, nullptr);
    ::CreateDirectory(folder, nullptr);
    // Without this a table already in memory would go on giving its old texts after the new file
    // is written.
    CAppStringTable::Release();
    return WriteMachineFile(folder + _T("\\") + name + _T(".StringTable"), bytes);
}

CString Text(LPCTSTR key) { return CAppStringTable::Instance()->GetString(key); }

std::vector<unsigned char> SignedFirmware(const std::vector<unsigned>& deviceTypes,
                                          unsigned imageVersion, size_t imageSize,
                                          unsigned char imageType) {
    fwf::KeyPair keys;
    keys.algorithm = 2;
    keys.privateKey = ReadHostFile(FWF_BUILD_KEYS "/2.private");
    keys.publicKey = fwf::PublicKeyOf(keys.algorithm, keys.privateKey);
    fwf::CompatibilityFields fields;
    fields.imageType = imageType;
    fields.imageVersion = imageVersion;
    for (unsigned type : deviceTypes) {
        fields.deviceTypes.push_back(type);
        // The name takes the low byte of the type: 0x80506 gives "Tessaro 6".
        fields.names.push_back("Tessaro " + std::to_string(type & 0xFF));
    }
    fields.versionText = "2.3.0";
    fields.image.resize(imageSize);
    // The cast wraps at 256: i = 24 gives 264, stored as 8.
    for (size_t i = 0; i < imageSize; ++i) fields.image[i] = static_cast<unsigned char>(i * 11);
    return fwf::SignedFile(fields, keys);
}

bool WriteMachineFile(LPCTSTR path, const std::vector<unsigned char>& bytes) {
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    return true;
}

}  // namespace flashwick_test
