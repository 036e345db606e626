// Opening documents, folders, programs and URLs: recorded, not started.
#include <shellapi.h>

#include <mutex>

#include "plat/Ansi.h"
#include "plat/Paths.h"
#include "machine/ShellRecords.h"
#include "machine/Unicode.h"
#include "windows.h"

namespace plat {
namespace {

using Guard = std::lock_guard<std::mutex>;

// The log of ShellExecute calls, guarded by `lock`. Both entry points convert their arguments to
// one ShellExecuteRecord, Execute has Classify decide the answer and kind, and the finished record
// is added here whether it succeeded or not. It grows until ResetShellExecuteRecords.
struct Records {
    std::mutex lock;
    std::vector<ShellExecuteRecord> list;
};

// Never deleted, so it can still be used while the process exits.
Records& TheRecords() {
    static Records* records = new Records;
    return *records;
}

// What ShellExecute answers when it would have started something.
constexpr INT_PTR kStarted = 42;

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    // The length test comes first, so a text shorter than the prefix is refused without a
    // comparison.
    return text.size() >= prefix.size() && NamesEqualNoCase(text.substr(0, prefix.size()), prefix);
}

// mailto: needs its own test because such addresses have no "://".
bool IsUrl(std::u16string_view file) {
    return file.find(u"://") != std::u16string_view::npos || StartsWithNoCase(file, u"mailto:");
}

bool KnownVerb(std::u16string_view verb) {
    for (std::u16string_view known :
         {u"open", u"explore", u"print", u"edit", u"find", u"runas", u"properties"})
        if (NamesEqualNoCase(verb, known)) return true;
    // An empty verb asks for the default action and is accepted.
    return verb.empty();
}

bool IsProgram(std::u16string_view file) {
    size_t dot = file.rfind(u'.');
    if (dot == std::u16string_view::npos) return false;
    // The extension runs to the end of the text, so for C:\a.exe\readme it is ".exe\readme", which
    // matches nothing.
    std::u16string_view ext = file.substr(dot);
    for (std::u16string_view program : {u".exe", u".com", u".bat", u".cmd"})
        if (NamesEqualNoCase(ext, program)) return true;
    return false;
}

// Whether the machine gives the document's type a program for the verb, as the
// registry says: the extension's key of HKEY_CLASSES_ROOT has the verb's
// shell\<verb>\command, or names a class that has it.
bool HasViewer(std::u16string_view path, std::u16string_view verb) {
    size_t dot = path.rfind(u'.');
    size_t separator = path.find_last_of(u"\\/");
    // A dot before the last separator belongs to a folder name: in C:\v1.2\notes the dot is at 5
    // and the separator at 7, so the file has no extension.
    if (dot == std::u16string_view::npos ||
        (separator != std::u16string_view::npos && dot < separator))
        return false;
    std::u16string extension(path.substr(dot));
    std::u16string command =
        u"\\shell\\" + std::u16string(verb.empty() ? u"open" : verb) + u"\\command";
    // Only the existence of the command key counts; the command itself is not read.
    auto hasCommand = [&](const std::u16string& type) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, (type + command).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    };
    if (hasCommand(extension)) return true;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, extension.c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return false;
    // A class name is short; a longer value is no class of this machine.
    WCHAR type[256] = {};
    // The size offered is 510 of the 512 bytes. The last unit stays zero, so a value stored
    // without a terminator still ends inside the array.
    DWORD kind = 0, size = sizeof type - sizeof(WCHAR);
    LONG rc = RegQueryValueExW(key, nullptr, nullptr, &kind, reinterpret_cast<BYTE*>(type), &size);
    RegCloseKey(key);
    // A value too long for the buffer makes the query fail and ends here as well.
    if (rc != ERROR_SUCCESS || kind != REG_SZ || type[0] == 0) return false;
    return hasCommand(type);
}

// Decides the answer and the kind of what would be opened.
INT_PTR Classify(const ShellExecuteRecord& r, std::string& kind) {
    if (r.file.empty()) return SE_ERR_FNF;
    if (!KnownVerb(r.verb)) return SE_ERR_NOASSOC;
    // URLs must be caught before the path is mapped, because they name nothing on the emulated
    // drive.
    if (IsUrl(r.file)) {
        kind = "url";
        return kStarted;
    }
    std::u16string path = r.file;
    // A drive letter or a leading backslash makes the path absolute. Otherwise docs\a.txt with the
    // directory C:\work becomes C:\work\docs\a.txt.
    bool absolute = path.size() >= 2 && (path[1] == u':' || path[0] == u'\\');
    if (!absolute && !r.directory.empty()) path = r.directory + u"\\" + path;
    HostPath host;
    DWORD error = MapWindowsPath(path, host);
    if (error != ERROR_SUCCESS) return error == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : SE_ERR_FNF;
    // A missing file in an existing folder is "file not found"; if the folder is missing too, it
    // is "path not found".
    if (!host.exists) return host.parentExists ? SE_ERR_FNF : SE_ERR_PNF;
    // Folders and programs open without an association; only documents need a command in the
    // registry.
    if (!host.isDirectory && !IsProgram(path) && !HasViewer(path, r.verb)) return SE_ERR_NOASSOC;
    kind = host.isDirectory ? "folder" : IsProgram(path) ? "program" : "document";
    return kStarted;
}

HINSTANCE Execute(ShellExecuteRecord r) {
    // Classify writes the kind straight into this record, where it stays empty on an error.
    r.result = Classify(r, r.kind);
    std::string line = "ShellExecute " +
                       (r.verb.empty() ? std::string("open") : Utf16ToUtf8(r.verb)) + " \"" +
                       Utf16ToUtf8(r.file) + "\" -> " + std::to_string(r.result) +
                       (r.result > 32 ? " (recorded, not started)\n" : "\n");
    OutputDebugStringW(Utf8ToUtf16(line).c_str());
    // Taken out before the record is moved into the list.
    INT_PTR result = r.result;
    Records& records = TheRecords();
    {
        Guard guard(records.lock);
        records.list.push_back(std::move(r));
    }
    // The handle is only a number in disguise; callers compare it with 32.
    return reinterpret_cast<HINSTANCE>(result);
}

}  // namespace

std::vector<ShellExecuteRecord> ShellExecuteRecords() {
    Records& records = TheRecords();
    Guard guard(records.lock);
    // Returns a copy made under the lock, so later calls do not disturb the caller's list.
    return records.list;
}

void ResetShellExecuteRecords() {
    Records& records = TheRecords();
    Guard guard(records.lock);
    records.list.clear();
}

}  // namespace plat

extern "C" {

HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                               LPCWSTR lpDirectory, INT nShowCmd) {
    // The values follow the member order of ShellExecuteRecord. The last two, kind and result,
    // start empty and are filled in by Execute.
    return plat::Execute({hwnd,
                          std::u16string(plat::WideView(lpOperation)),
                          std::u16string(plat::WideView(lpFile)),
                          std::u16string(plat::WideView(lpParameters)),
                          std::u16string(plat::WideView(lpDirectory)),
                          nShowCmd,
                          {},
                          0});
}

HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                               LPCSTR lpDirectory, INT nShowCmd) {
    // The narrow texts are widened here, so records from both entry points look alike.
    return plat::Execute({hwnd,
                          plat::AnsiToWide(lpOperation),
                          plat::AnsiToWide(lpFile),
                          plat::AnsiToWide(lpParameters),
                          plat::AnsiToWide(lpDirectory),
                          nShowCmd,
                          {},
                          0});
}

}  // extern "C"
