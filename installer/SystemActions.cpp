// Signals to another process, the system's restart, and the system's and the
// user's languages.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Ostrid.h"
#include "OstridLog.h"

namespace {

// A version block is counted in 16 bits: anything larger is not one.
constexpr DWORD kVersionBlockLimit = 0x10000;

// Windows NT systems refuse a restart unless this privilege is enabled in the process token.
// Failures here are not reported; they show in the result of the ExitWindowsEx call that follows.
void EnableShutdownPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
}

// The language of the first translation entry of the file's version block; 0
// when there is none.
WORD FirstTranslation(const char* path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0 || size > kVersionBlockLimit) return 0;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoA(path, 0, size, block.data())) return 0;
    LPVOID entries = nullptr;
    UINT length = 0;
    // An entry is two words, the language and then the code page, so fewer than 4 bytes hold no
    // complete entry.
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &entries, &length) ||
        length < sizeof(WORD) * 2)
        return 0;
    WORD language = 0;
    std::memcpy(&language, entries, sizeof language);
    return language;
}

}  // namespace

// Creates the named auto-reset event or opens the existing one, and sets it. Closing the last
// handle destroys an event, so the signal outlasts this call only if another holder has it open.
int WINAPI Send_Message(LPCSTR eventName) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, eventName);
    if (!event) return 0;
    const int set = SetEvent(event) ? 1 : 0;
    CloseHandle(event);
    return set;
}

int WINAPI RebootSystem() {
    EnableShutdownPrivilege();
    return ExitWindowsEx(EWX_REBOOT, 0) ? 1 : 0;
}

// The result is 0 in each case; the answer is in primaryLanguage, the low ten bits of the
// identifier.
int WINAPI GetPrimaryLangID(WORD* languageId, WORD* primaryLanguage) {
    if (!languageId || !primaryLanguage) return 0;
    *primaryLanguage = PRIMARYLANGID(*languageId);
    return 0;
}

int WINAPI GetRegionalSettings(WORD* primaryLanguage, WORD* subLanguage) {
    char text[5] = {};  // at most four hexadecimal digits
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, text, sizeof text)) {
        WriteLog("Failed to get local language !!!!");
        return 0;
    }
    // The digits "0C0A" become 0x0C0A: the low ten bits give primary language 0x0A, the upper six
    // give sublanguage 3.
    const WORD language = static_cast<WORD>(std::strtoul(text, nullptr, 16));
    if (primaryLanguage) *primaryLanguage = PRIMARYLANGID(language);
    if (subLanguage) *subLanguage = SUBLANGID(language);
    return 1;
}

// Takes the system's language from the version block of its USER.EXE. When that cannot be read the
// identifier stays 0, and is still named, logged and returned.
int WINAPI GetOsLanguageId(int* languageId, LPSTR languageName) {
    char path[MAX_PATH + 1] = {};
    const UINT folder = GetSystemDirectoryA(path, MAX_PATH);
    WORD language = 0;
    // The folder length excludes the zero and the suffix adds 9, so with 261 bytes a folder of up
    // to 251 characters fits.
    if (folder > 0 && folder + std::strlen("\\USER.EXE") < sizeof path) {
        std::strcat(path, "\\USER.EXE");
        language = FirstTranslation(path);
    }
    char name[64] = {};
    VerLanguageNameA(language, name, sizeof name);
    WriteLog("OS LANGUAGE NAME = %s  OS LANGUAGE IDENTIFIER = %d", name, language);
    if (languageId) *languageId = language;
    // The bound is the local buffer's 64 bytes, so languageName must have room for that many.
    if (languageName) std::snprintf(languageName, sizeof name, "%s", name);
    return language;
}
