#include "BasewerkStage.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "OwnProgram.h"
#include "machine/Unicode.h"

namespace demo {
namespace {

// The folder the programs are shown in, ending in "\": the library finds
// Cfg\Product.id beside the running program, and the stage's program lies beside
// the demo.
std::u16string ProgramFolder() {
    WCHAR path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::u16string folder(path, length);
    return folder.substr(0, folder.rfind(u'\\') + 1);
}

// Makes each missing folder of the path, as set-up does for its own folders.
bool MakeFolders(const std::u16string& path) {
    for (size_t end = path.find(u'\\', 3); end != std::u16string::npos;
         end = path.find(u'\\', end + 1)) {
        std::u16string step = path.substr(0, end);
        if (!CreateDirectoryW(step.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}

// The library's program finds "<program>_Logs.xml" beside it when it starts: one
// filter, "Demo", with a text and an HTML log.
bool WriteDebugFilterFile() {
    const std::u16string path = ProgramFolder() + u"suite-demo-basewerk_Logs.xml";
    const char xml[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<DebugFilterArray Class=\"CDebugFilterArray\">\n"
        "  <DebugFilter Class=\"CDebugFilter\">\n"
        "    <LogName>Demo</LogName>\n"
        "    <IsActivated>TRUE</IsActivated>\n"
        "    <UseHtml>TRUE</UseHtml>\n"
        "    <UseTxt>TRUE</UseTxt>\n"
        "    <UseVisual>FALSE</UseVisual>\n"
        "    <UseCommon>FALSE</UseCommon>\n"
        "    <DoAppend>FALSE</DoAppend>\n"
        "  </DebugFilter>\n"
        "</DebugFilterArray>\n";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, xml, sizeof xml - 1, &written, nullptr);
    CloseHandle(file);
    if (!ok || written != sizeof xml - 1) return false;
    std::printf("  debug-filter file written: %s (filter \"Demo\": text and HTML logs)\n",
                plat::Utf16ToUtf8(path).c_str());
    return true;
}

}  // namespace

bool RunBasewerkStage() {
    std::printf("\n== Basewerk, the utility library ==\n");
    const std::u16string cfg = ProgramFolder() + u"Cfg\\";
    const std::u16string productFile = cfg + u"Product.id";
    if (cfg.size() <= 4 || !MakeFolders(cfg) ||
        !WritePrivateProfileStringW(u"PRODUCT", u"NAME", u"Tessaro", productFile.c_str()) ||
        !WritePrivateProfileStringW(u"PRODUCT", u"FRENDLYNAME", u"Tessaro Photo Suite",
                                    productFile.c_str())) {
        std::printf("cannot write the product file: error %u\n",
                    static_cast<unsigned>(GetLastError()));
        return false;
    }
    std::printf("  product file written: %s (NAME=Tessaro)\n",
                plat::Utf16ToUtf8(productFile).c_str());
    if (!WriteDebugFilterFile()) {
        std::printf("cannot write the debug-filter file: error %u\n",
                    static_cast<unsigned>(GetLastError()));
        return false;
    }
    std::printf("  (the library's UNICODE build runs as its own program, suite-demo-basewerk)\n");
    return RunOwnProgram(u"suite-demo-basewerk.exe", "library");
}

}  // namespace demo
