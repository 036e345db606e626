/*
 * Fills the program folder with what the library's own program needs and then runs that program.
 * The product file, the debug-filter file and the style sheet are written in that order, and the
 * first failure prints a message and returns false before the program is started. The files must
 * come first because the program looks for them itself, the filter file as early as its start-up.
 * The stage's result is that of RunOwnProgram.
 */
#include "BasewerkStage.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "OwnProgram.h"
#include "machine/Unicode.h"

namespace demo {
namespace {

// Makes each missing folder of the path, as set-up does for its own folders.
bool MakeFolders(const std::u16string& path) {
    for (size_t end = path.find(u'\\', 3); end != std::u16string::npos;
         end = path.find(u'\\', end + 1)) {
        std::u16string step = path.substr(0, end);
        // A folder that is already there counts as made, so the stage can run again.
        if (!CreateDirectoryW(step.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}

// The library's program finds "<program>_Logs.xml" beside it when it starts: one
// filter, "Demo", with a text and an HTML log.
bool WriteDebugFilterFile() {
    // The part before _Logs.xml has to match the name of the program started at the end, since the
    // file is looked up by the module name.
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

struct FileCloser {
    void operator()(HANDLE file) const { CloseHandle(file); }
};
using File = std::unique_ptr<void, FileCloser>;

// The style sheet the demo ships beside itself, put into the program folder as set-up
// puts a program's files there: the library's program finds it beside itself.
bool InstallStyleSheet(const std::u16string& programFolder) {
    std::error_code error;
    const std::filesystem::path shipped =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "PrinterTable.xsl";
    std::ifstream in(shipped, std::ios::binary);
    // A missing file gives an empty string, which counts as a failure below before the target is
    // opened, so a copy from an earlier run is not emptied.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::u16string target = programFolder + u"PrinterTable.xsl";
    HANDLE handle = bytes.empty() ? INVALID_HANDLE_VALUE
                                  : CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr,
                                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null; turning it into null lets the
    // test below work and keeps the deleter from closing it.
    File file(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
    DWORD written = 0;
    if (!file ||
        !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        std::printf("cannot install the style sheet %s\n", shipped.string().c_str());
        return false;
    }
    std::printf("  style sheet installed: %s\n", plat::Utf16ToUtf8(target).c_str());
    return true;
}

}  // namespace

bool RunBasewerkStage() {
    std::printf("\n== Basewerk, the utility library ==\n");
    const std::u16string cfg = ProgramFolder() + u"Cfg\\";
    const std::u16string productFile = cfg + u"Product.id";
    // "Cfg\" alone is 4 characters long, so a length of 4 means ProgramFolder gave an empty text.
    // The folders come first because the profile call does not create them.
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
    if (!InstallStyleSheet(ProgramFolder())) return false;
    std::printf("  (the library's UNICODE build runs as its own program, suite-demo-basewerk)\n");
    return RunOwnProgram(u"suite-demo-basewerk.exe", "library");
}

}  // namespace demo
