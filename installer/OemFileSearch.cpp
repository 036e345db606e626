// OEM INF files found by the texts they hold (8-bit or UTF-16) and by their
// driver version, and removed with their precompiled twins.
#include <cstring>
#include <string>
#include <vector>

#include "OemFiles.h"
#include "Ostrid.h"
#include "OstridLog.h"
#include "OstridStart.h"
#include "TextFileReader.h"
#include "Version.h"

namespace {

constexpr size_t kPathSize = 260;
// A file larger than this is no INF file: it is not read whole.
constexpr DWORD kMaxTextFileSize = 16 * 1024 * 1024;
// What an INF file's first bytes are read for.
constexpr DWORD kHeaderSize = 100;
// The caller's version buffer, its terminator included.
constexpr size_t kVersionSize = 260;

// The quotation marks are part of the searched text, so the file must hold the name in quotes.
constexpr const char* kPackageMarker = "\"Corvane Suite Pro LL Driver Disk\"";
// These are UTF-16 because IsWrongVarno searches the file's own characters without converting
// them. Case counts in both names.
constexpr const char16_t* kVarnoCatalog = u"VARNO.cat";
constexpr const char16_t* kVarnoProduct = u"Corvane Suite Pro LL";

// Owns one file handle, so the many early returns below need no close of their own. CreateFile
// reports failure as INVALID_HANDLE_VALUE, which valid() tests for; a check against null would
// miss it.
class CFileHandle {
public:
    explicit CFileHandle(HANDLE h) : m_h(h) {}
    ~CFileHandle() {
        if (valid()) CloseHandle(m_h);
    }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    bool valid() const { return m_h != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_h; }

private:
    HANDLE m_h;
};

// The first call counts the characters, the second converts them. Because of the -1 the count
// includes the terminator, which the last resize drops: "oem1.inf" counts 9 and ends as 8. A
// failed count gives an empty string.
std::u16string Wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0) return {};
    std::u16string wide(static_cast<size_t>(length), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

// Works as Wide does, in the other direction. Both calls take the same flags, so the counted
// length fits the converted text. The conversion ends at the first zero character.
std::string Ansi(const char16_t* text, DWORD flags) {
    const int length = WideCharToMultiByte(CP_ACP, flags, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string ansi(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, flags, text, -1, ansi.data(), length, nullptr, nullptr);
    ansi.resize(static_cast<size_t>(length - 1));
    return ansi;
}

// The whole UTF-16 file as text of the system's code page, its byte-order mark
// included; false when it cannot be opened or is too large to be an INF file.
bool ReadUnicodeText(const std::u16string& path, const std::string& shown, std::string* text) {
    // The path is opened as UTF-16, while shown is its 8-bit form and serves the log alone. An
    // empty file gives an empty text and still answers true.
    CFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        WriteLog("Pb to open file name (%s) ", shown.c_str());
        return false;
    }
    WriteLog("Open file name (%s) ", shown.c_str());
    const DWORD size = GetFileSize(file.get(), nullptr);
    WriteLog("Size of file name (%s) is (%d)", shown.c_str(), static_cast<int>(size));
    // This test has to come before the buffer is made: INVALID_FILE_SIZE is 0xFFFFFFFF, and adding
    // 2 to it would wrap around to 1.
    if (size == INVALID_FILE_SIZE || size > kMaxTextFileSize) {
        WriteLog("File name (%s) is too large to be read", shown.c_str());
        return false;
    }
    std::vector<char> bytes(size + 2, 0);
    DWORD read = 0;
    ReadFile(file.get(), bytes.data(), size, &read, nullptr);
    WriteLog("Read characters in file name (%s) is (%d)", shown.c_str(), static_cast<int>(read));
    // Zero-terminated as UTF-16 whatever the byte count.
    std::u16string wide((read + 1) / 2 + 1, u'\0');
    // For 5 bytes read, the string has (5 + 1) / 2 + 1 = 4 units, or 8 bytes. The odd byte fits,
    // and the last unit stays zero to end the conversion.
    std::memcpy(wide.data(), bytes.data(), read);
    // The last error is cleared so that the line logged below tells about the conversion and not
    // about an earlier call.
    SetLastError(ERROR_SUCCESS);
    *text = Ansi(wide.c_str(), WC_COMPOSITECHECK | WC_DEFAULTCHAR);
    WriteLog("WideCharToMultiByte : %s", GetErrorText(GetLastError()));
    return true;
}

// Sets *unicode to 1 just for a file that starts with the bytes FF FE. The return value tells
// whether the file could be opened. The callers here use the flag alone, which is 0 after a failed
// open, so such a file is then searched as 8-bit text.
bool IsUnicodeFile(const std::string& path, int* unicode) {
    *unicode = 0;
    CFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        WriteLog("Pb to open file name (%s) ", path.c_str());
        return false;
    }
    WriteLog("Open file name (%s) ", path.c_str());
    WriteLog("Size of file name (%s) is (%d)", path.c_str(),
             static_cast<int>(GetFileSize(file.get(), nullptr)));
    unsigned char header[kHeaderSize] = {};
    DWORD read = 0;
    ReadFile(file.get(), header, sizeof header, &read, nullptr);
    WriteLog("Read characters in file name (%s) is (%d)", path.c_str(), static_cast<int>(read));
    *unicode = read >= 2 && header[0] == 0xFF && header[1] == 0xFE;
    WriteLog(
        *unicode ? "File name (%s) is an Unicode file." : "File name (%s) is not an Unicode file.",
        path.c_str());
    WriteLog("File (%s) Close.", path.c_str());
    return true;
}

// The file is converted to the system's code page first, so the pattern can be an 8-bit text. Case
// counts.
bool FindPatternInUnicodeFile(const std::string& path, const char* pattern) {
    std::string text;
    if (!ReadUnicodeText(Wide(path), path, &text)) return false;
    if (text.find(pattern) != std::string::npos) {
        WriteLog("Pattern (%s) founded in file (%s).", pattern, path.c_str());
        return true;
    }
    WriteLog("Pattern (%s) NOT founded in file (%s).", pattern, path.c_str());
    return false;
}

// Reads line by line and stops at the first hit. A pattern that runs across a line end is not
// found.
bool FindPatternInTextFile(const std::string& path, const char* pattern) {
    CTextFileReader reader;
    if (!reader.Open(path.c_str())) return false;
    while (reader.ReadLine())
        if (std::strstr(reader.GetLine(), pattern)) return true;
    return false;
}

// Searches the file in its encoding and logs whether the text is in it.
bool FileHolds(const std::string& path, bool unicode, const char* text) {
    // The flag comes from IsUnicodeFile. An 8-bit search of a UTF-16 file would miss the text,
    // because a zero byte follows each plain character.
    const bool found =
        unicode ? FindPatternInUnicodeFile(path, text) : FindPatternInTextFile(path, text);
    WriteLog(found ? "String (%s) has been founded in %s file"
                   : "String (%s) has not been founded in %s file",
             text, path.c_str());
    return found;
}

// DeleteFileA refuses a read-only file, so that one attribute is cleared first and the others are
// kept. When the attributes cannot be read, the deletion is tried all the same and its error is
// logged.
bool RemoveFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
        WriteLog("Unable to access \"%s\" properties. GetLastError() = %d", path.c_str(),
                 static_cast<int>(GetLastError()));
        return false;
    }
    if (!DeleteFileA(path.c_str())) {
        WriteLog("Unable to remove \"%s\". GetLastError() = %d", path.c_str(),
                 static_cast<int>(GetLastError()));
        return false;
    }
    WriteLog("\"%s\" deleted", path.c_str());
    return true;
}

// A UTF-16 file without its byte-order mark that names the fax driver package.
bool IsWrongVarno(const std::string& path) {
    // Answers true just when the file has no byte-order mark and holds both names as UTF-16. A
    // file that cannot be opened or read, or is empty, answers false and is therefore kept by
    // SearchAndDeleteVarno.
    WriteLog("Check %s ", path.c_str());
    CFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        WriteLog("Unable to open \"%s\". GetLastError() = %d", path.c_str(),
                 static_cast<int>(GetLastError()));
        return false;
    }
    const DWORD size = GetFileSize(file.get(), nullptr);
    if (size == 0) {
        WriteLog("\"%s\" is empty.", path.c_str());
        return false;
    }
    unsigned char header[2] = {};
    DWORD read = 0;
    // A file of a single byte fails here, as both header bytes are required.
    if (!ReadFile(file.get(), header, sizeof header, &read, nullptr) || read != sizeof header) {
        WriteLog("Unable to read header in \"%s\".", path.c_str());
        return false;
    }
    // With its mark in place the file is a proper UTF-16 file, and its content does not matter.
    if (header[0] == 0xFF && header[1] == 0xFE) return false;
    if (size == INVALID_FILE_SIZE || size > kMaxTextFileSize) {
        WriteLog("Unable to allocate buffer %d", static_cast<int>(size + 2));
        return false;
    }
    // The header read has moved the file position by two bytes, so this read takes the remaining
    // size - 2 and the characters stay aligned. For 101 bytes the string has 52 units, or 104
    // bytes, and 99 are read, which leaves a zero at the end.
    std::u16string text(size / 2 + 2, u'\0');
    if (!ReadFile(file.get(), text.data(), size - sizeof header, &read, nullptr)) {
        WriteLog("Unable to read text from\"%s\".", path.c_str());
        return false;
    }
    // The view ends at the first zero character, so names behind one are not seen. In an 8-bit
    // file two letters fall into one unit, and neither name matches.
    const std::u16string_view view(text.c_str());
    return view.find(kVarnoCatalog) != std::u16string_view::npos &&
           view.find(kVarnoProduct) != std::u16string_view::npos;
}

// The catalogue an INF file names: its last three characters become "cat".
bool CatalogName(const char* caller, LPCSTR infFileName, std::string* catalog) {
    *catalog = infFileName ? infFileName : "";
    // "abc.inf" becomes "abc.cat". Just the length is tested, not the extension. A null name was
    // turned into an empty one and is refused here as too short.
    if (!ReplaceLastThree(*catalog, "cat")) {
        WriteLog("%s : INF file name too short, left out : %s", caller, catalog->c_str());
        return false;
    }
    return true;
}

// Removes the driver package through the DIFx library, which is loaded at run time because a
// system may not have it. Without it a message box appears and waits for the user. The caller gets
// no result: an error number goes to the log, and the reboot flag is not passed on.
void UninstallPackage(const std::string& path) {
    HMODULE difx = LoadLibraryA("difxapi.dll");
    if (!difx) {
        MessageBoxA(nullptr, "KO", nullptr, MB_OK);
        return;
    }
    using Uninstall = DWORD(WINAPI*)(PCSTR, DWORD, PINSTALLERINFO_A, BOOL*);
    const auto uninstall = reinterpret_cast<Uninstall>(
        reinterpret_cast<void (*)()>(GetProcAddress(difx, "DriverPackageUninstallA")));
    if (uninstall) {
        WriteLog("Nom du Fichier %s", path.c_str());
        BOOL reboot = FALSE;
        const DWORD rc = uninstall(path.c_str(), DRIVER_PACKAGE_FORCE, nullptr, &reboot);
        if (rc != 0) WriteLog("Error Number %d", static_cast<int>(rc));
    }
    FreeLibrary(difx);
}

// Deletes the INF and its twin; true when the twin was deleted.
bool DeleteInfAndTwin(const std::string& path) {
    // Clearing the attributes lets a read-only file be deleted as well. A failure for the INF is
    // logged and the twin is still tried.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileA(path.c_str()))
        WriteLog("%s has been deleted", path.c_str());
    else
        WriteLog("%s has not been deleted: %d", path.c_str(), static_cast<int>(GetLastError()));
    std::string twin = path;
    // "oem5.inf" has 8 characters, so index 5, the "i", becomes "p" and gives "oem5.pnf". The path
    // needs at least three characters, which SearchAndDelete checks before the call.
    twin[twin.size() - 3] = 'p';
    SetFileAttributesA(twin.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileA(twin.c_str())) {
        WriteLog("%s has been deleted", twin.c_str());
        return true;
    }
    WriteLog("%s has not been deleted: %d", twin.c_str(), static_cast<int>(GetLastError()));
    return false;
}

// Looks at each file that matches the pattern and removes those that name the catalogue; with
// markerToo they must hold the package marker as well. The answer is 1 when the last file passed
// to DeleteInfAndTwin lost its twin. It stays 0 when nothing matched or when packages were
// uninstalled instead.
int SearchAndDelete(LPCSTR pattern, LPCSTR infFileName, bool markerToo) {
    WriteLog(markerToo ? "SearchAndDeletePnpFiles(%s)" : "SearchAndDeletePnpFiles2(%s)",
             pattern ? pattern : "");
    std::string catalog;
    // A null infFileName is refused here, before the next line would log it.
    if (!CatalogName(markerToo ? "SearchAndDeletePnpFiles" : "SearchAndDeletePnpFiles2",
                     infFileName, &catalog))
        return 0;
    WriteLog("Catalog file (%s) to search in %s file", catalog.c_str(), infFileName);
    int result = 0;
    ForEachMatch(pattern, true, [&](const std::string& path) {
        int unicode = 0;
        IsUnicodeFile(path, &unicode);
        const bool marked = !markerToo || FileHolds(path, unicode, kPackageMarker);
        // This search runs even if the marker was missing, so the log shows both results for a
        // file.
        const bool named = FileHolds(path, unicode, catalog.c_str());
        if (!marked || !named) return;
        if (markerToo) WriteLog("File founded : %s", path.c_str());
        // On Vista the package is uninstalled as a whole instead of its files being deleted one by
        // one, and result is not changed.
        if (OstridSystemCode() == OS_VISTA) {
            UninstallPackage(path);
            return;
        }
        if (!markerToo) WriteLog("File founded : %s", path.c_str());
        // DeleteInfAndTwin counts three characters back from the end of the path.
        if (path.size() < 3) return;
        result = DeleteInfAndTwin(path) ? 1 : 0;
    });
    return result;
}

// Answers 0 for equal versions, 1 when a is higher and 2 when b is higher. The four fields are
// compared as numbers and the first difference decides: 1, 10, 0, 0 against 1, 9, 5, 0 gives 1 at
// the second field, where a text comparison would say the opposite.
int CompareFileVersion(const std::string& a, const std::string& b) {
    WriteLog("CompareFileVersion String A: %s String B: %s", a.c_str(), b.c_str());
    int result = 0;
    for (int field = 0; field < 4 && result == 0; ++field) {
        const DWORD fieldA = CVersion::ExtractValueFromString(CString(a.c_str()), field);
        const DWORD fieldB = CVersion::ExtractValueFromString(CString(b.c_str()), field);
        if (fieldA > fieldB) result = 1;
        if (fieldA < fieldB) result = 2;
    }
    WriteLog(result == 1   ? "String A: %s > String B: %s "
             : result == 2 ? "String A: %s < String B: %s "
                           : "String A: %s = String B: %s ",
             a.c_str(), b.c_str());
    WriteLog("Return CompareFileVersion Fct : %d", result);
    return result;
}

}  // namespace

// Deletes the INF files that IsWrongVarno picks out of the system's INF folder. The answer is 0 in
// each case, so the log tells what was done.
int WINAPI SearchAndDeleteVarno() {
    char root[kPathSize] = {};
    const DWORD length = GetEnvironmentVariableA("SystemRoot", root, sizeof root);
    // A length of 0 means the variable is missing or empty. A length of at least the buffer's size
    // is the room that would be needed, and the buffer then holds no usable path.
    if (length == 0 || length >= sizeof root) {
        WriteLog("Unable to read Environment Variable \"SystemRoot\"");
        return 0;
    }
    const std::string folder = std::string(root) + "\\INF";
    WriteLog("INF directory : %s", folder.c_str());
    ForEachMatch((folder + "\\oem*.inf").c_str(), false, [](const std::string& path) {
        if (!IsWrongVarno(path)) return;
        WriteLog("#### WRONG VARNO FOUND #### ");
        std::string twin = path;
        // The twin is removed just when its INF is gone, so an INF that stays keeps its
        // precompiled form.
        if (RemoveFile(path) && ReplaceLastThree(twin, "pnf")) RemoveFile(twin);
    });
    WriteLog("END Varno Treatment");
    return 0;
}

// Deletes files that hold both the package marker and the catalogue name. The third parameter is
// not used.
int WINAPI SearchAndDeletePnpFiles(LPCSTR pattern, LPCSTR infFileName, LPCSTR) {
    return SearchAndDelete(pattern, infFileName, true);
}

// Here the catalogue name alone is enough; the marker is not looked for.
int WINAPI SearchAndDeletePnpFiles2(LPCSTR pattern, LPCSTR infFileName, LPCSTR) {
    return SearchAndDelete(pattern, infFileName, false);
}

// Searches and compares but deletes nothing: the caller acts on the answer. It is 1 when at least
// one matching file has a version equal to or above the reference, otherwise 0. *found tells
// separately whether a version was read at all, and the two unnamed parameters are not used.
int WINAPI SearchVersionPnpFiles(LPCSTR pattern, LPCSTR infFileName, LPCSTR referenceVersion,
                                 LPCSTR, LPCSTR, int* found) {
    // Set before the first return, so the caller gets a defined value even when the INF name is
    // refused.
    if (found) *found = 0;
    bool varnoFound = false;
    WriteLog("bVarnoOemFileFound set to FALSE");
    const std::string reference = referenceVersion ? referenceVersion : "";
    WriteLog("Reference version (%s)", reference.c_str());
    WriteLog("SearchVersionPnpFiles(%s)", pattern ? pattern : "");
    std::string catalog;
    if (!CatalogName("SearchVersionPnpFiles", infFileName, &catalog)) return 0;
    WriteLog("Catalog file (%s) to search in %s file", catalog.c_str(), infFileName);
    bool deleteFiles = false;
    ForEachMatch(pattern, true, [&](const std::string& path) {
        int unicode = 0;
        IsUnicodeFile(path, &unicode);
        if (!FileHolds(path, unicode, catalog.c_str())) return;
        WriteLog("Inf File founded : %s", path.c_str());
        // The version reader handles UTF-16 files alone. An 8-bit file that names the catalogue is
        // logged but does not set *found.
        if (!unicode) return;
        char version[kVersionSize] = {};
        int major = 0, minor = 0, build = 0, extra = 0;
        const std::u16string wide = Wide(path);
        // The reader refuses a version of 260 characters or more, so what it copies fits this
        // buffer with its terminator.
        if (!GetOemFileVersion_UnicodeFile(reinterpret_cast<LPCWSTR>(wide.c_str()), version, &major,
                                           &minor, &build, &extra))
            return;
        WriteLog("bVarnoOemFileFound set to TRUE");
        varnoFound = true;
        if (found) *found = 1;
        // An answer of 2 means that the file's version is below the reference. The flag is never
        // reset, so one equal or higher version among several files is enough.
        if (CompareFileVersion(version, reference) != 2) {
            WriteLog("bDeletePnPFiles set to TRUE");
            deleteFiles = true;
        }
    });
    if (deleteFiles) {
        WriteLog("Varno file(s) must be deleted, update is necessary.");
        return 1;
    }
    WriteLog("Leave Varno file(s), update is NOT necessary.");
    WriteLog(varnoFound ? "One Varno oem file has been found."
                        : "Varno oem file has NOT been found.");
    return 0;
}

// Takes the version from the DriverVer line of a UTF-16 INF file and answers 1 when it was read.
// The version buffer must hold 260 bytes. Each of the output pointers may be null; on an answer of
// 0 none of them has been written.
int WINAPI GetOemFileVersion_UnicodeFile(LPCWSTR path, LPSTR version, int* major, int* minor,
                                         int* build, int* extraBuild) {
    if (!path) return 0;
    const std::u16string widePath(reinterpret_cast<const char16_t*>(path));
    const std::string shown = Ansi(widePath.c_str(), 0);
    std::string text;
    if (!ReadUnicodeText(widePath, shown, &text)) return 0;
    const char* pattern = "DriverVer=";
    // The search wants the exact letters with the equals sign directly behind them, and takes the
    // first place where they occur.
    const size_t at = text.find(pattern);
    if (at == std::string::npos) {
        WriteLog("Pattern (%s) has not been found in file !!!", pattern);
        return 0;
    }
    WriteLog("Pattern (%s) has been found in file : %d ", pattern, static_cast<int>(at));
    const size_t comma = text.find(',', at);
    if (comma == std::string::npos) {
        WriteLog("bFound KO !!!");
        return 0;
    }
    WriteLog("Find Comma offset : %d", static_cast<int>(comma));
    const size_t end = text.find("\r\n", comma + 1);
    const std::string value =
        end == std::string::npos ? std::string() : text.substr(comma + 1, end - comma - 1);
    // This has to precede the strcpy, which does not know the size of the caller's buffer.
    if (value.size() >= kVersionSize) {
        WriteLog("File version too long, refused : %d", static_cast<int>(value.size()));
        return 0;
    }
    if (version) std::strcpy(version, value.c_str());
    WriteLog("File version %s ", value.c_str());
    int fields[4];
    for (int i = 0; i < 4; ++i)
        fields[i] = static_cast<int>(CVersion::ExtractValueFromString(CString(value.c_str()), i));
    // The fields are read first and handed out afterwards, so the log line below has all four even
    // if the caller wants none.
    int* outs[4] = {major, minor, build, extraBuild};
    for (int i = 0; i < 4; ++i)
        if (outs[i]) *outs[i] = fields[i];
    WriteLog("FileVersion : (%s) => Major: (%d) Minor: (%d) Build: (%d) ExtraBuild: (%d) .",
             value.c_str(), fields[0], fields[1], fields[2], fields[3]);
    return 1;
}
