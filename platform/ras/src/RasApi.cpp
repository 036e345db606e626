// The default phone book in the machine root: "<root>/ras/entries/<name>.entry"
// holds an entry's record, "<name>.dial" its user name, domain and callback
// number, and "<root>/ras/passwords/<name>" (readable by its owner alone) the
// password, which goes nowhere else.
#include "ras.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "machine/Root.h"
#include "machine/Unicode.h"
#include "win32/errors.h"

namespace {

namespace fs = std::filesystem;

// One lock covers the book's files for the threads of this process. The mutex is never deleted, so
// calls made while static objects are being destroyed still find it alive. It is not recursive: an
// exported function that holds it must not call another one that takes it.
std::mutex& BookLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

fs::path Folder(const char* name) { return fs::path(plat::RootPath()) / "ras" / name; }

// The text of a fixed field, up to its terminator or its end.
std::u16string FieldText(const WCHAR* field, size_t capacity) {
    // The scan is bounded by capacity, so a field filled to its end without a terminator is not
    // read past.
    size_t n = 0;
    while (n < capacity && field[n]) ++n;
    return std::u16string(field, n);
}

// The entry's file stem: names match without regard to case, as the system's do.
std::string Stem(std::u16string_view name) {
    std::string stem = plat::Utf16ToUtf8(name);
    // Folding works on UTF-8 bytes. The bytes of characters outside ASCII are 0x80 or above, so
    // they pass unchanged; "SMS" becomes "sms".
    for (char& c : stem)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return stem;
}

// Guards the file paths as well as the API's rules: with separators and a leading dot refused, a
// name cannot lead out of its folder. Callers run it before they build a path from a name.
bool ValidName(LPCWSTR name) {
    if (!name || !name[0] || name[0] == u'.') return false;
    size_t n = 0;
    for (; name[n]; ++n) {
        // A character at index 256 would be the 257th, so 256 characters pass and 257 do not.
        if (n >= RAS_MaxEntryName) return false;
        const char16_t c = name[n];
        if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos)
            return false;
    }
    return true;
}

// The entry and its dial data share a folder and differ by extension; the password file has no
// extension because its folder holds nothing else.
fs::path EntryFile(LPCWSTR name) { return Folder("entries") / (Stem(name) + ".entry"); }
fs::path DialFile(LPCWSTR name) { return Folder("entries") / (Stem(name) + ".dial"); }
fs::path PasswordFile(LPCWSTR name) { return Folder("passwords") / Stem(name); }

bool WriteFile(const fs::path& path, const std::string& bytes, bool ownerOnly) {
    // A failure to make the folder is not reported here; it shows when the file cannot be opened
    // below.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ownerOnly) fs::permissions(path.parent_path(), fs::perms::owner_all, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // The file is still empty at this point. Narrowing the mode before the write keeps the
    // password out of a file with the wider default mode.
    if (ownerOnly) chmod(path.c_str(), S_IRUSR | S_IWUSR);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Scrubs a buffer that held a password before it is freed.
void Scrub(std::string& text) {
    // Writing through volatile keeps the compiler from dropping these stores as useless ones to
    // memory about to be freed.
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
}

}  // namespace

DWORD WINAPI RasValidateEntryNameW(LPCWSTR lpszPhonebook, LPCWSTR lpszEntry) {
    if (lpszPhonebook) return ERROR_CANNOT_OPEN_PHONEBOOK;
    if (!ValidName(lpszEntry)) return ERROR_INVALID_NAME;
    std::lock_guard guard(BookLock());
    return fs::exists(EntryFile(lpszEntry)) ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
}

DWORD WINAPI RasGetEntryPropertiesW(LPCWSTR lpszPhonebook, LPCWSTR lpszEntry,
                                    LPRASENTRYW lpRasEntry, LPDWORD lpdwEntryInfoSize, LPBYTE,
                                    LPDWORD lpdwDeviceInfoSize) {
    if (lpszPhonebook) return ERROR_CANNOT_OPEN_PHONEBOOK;
    if (!lpdwEntryInfoSize) return ERROR_INVALID_PARAMETER;
    if (lpdwDeviceInfoSize) *lpdwDeviceInfoSize = 0;
    // The size query ends here, before the record is touched, as lpRasEntry may be null. The name
    // has not been checked yet, so a query with any name gets 3468.
    if (!lpRasEntry || *lpdwEntryInfoSize < sizeof(RASENTRYW)) {
        *lpdwEntryInfoSize = sizeof(RASENTRYW);
        return ERROR_BUFFER_TOO_SMALL;
    }
    if (lpRasEntry->dwSize != sizeof(RASENTRYW)) return ERROR_INVALID_SIZE;
    *lpdwEntryInfoSize = sizeof(RASENTRYW);
    if (!lpszEntry || !lpszEntry[0]) {
        // Fields not set below stay zero, so the phone number, device and script texts are empty.
        RASENTRYW defaults{};
        defaults.dwSize = sizeof(RASENTRYW);
        defaults.dwCountryID = 1;
        defaults.dwCountryCode = 1;
        defaults.dwfNetProtocols = RASNP_Ip;
        defaults.dwFramingProtocol = RASFP_Ppp;
        *lpRasEntry = defaults;
        return ERROR_SUCCESS;
    }
    if (!ValidName(lpszEntry)) return ERROR_INVALID_NAME;
    std::lock_guard guard(BookLock());
    std::ifstream in(EntryFile(lpszEntry), std::ios::binary);
    if (!in) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    // Read into a local record first: a file shorter than 3468 bytes counts as no entry and leaves
    // the caller's record as it was.
    RASENTRYW stored{};
    if (!in.read(reinterpret_cast<char*>(&stored), sizeof stored))
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    stored.dwSize = sizeof(RASENTRYW);
    *lpRasEntry = stored;
    return ERROR_SUCCESS;
}

DWORD WINAPI RasSetEntryPropertiesW(LPCWSTR lpszPhonebook, LPCWSTR lpszEntry,
                                    LPRASENTRYW lpRasEntry, DWORD dwEntryInfoSize, LPBYTE, DWORD) {
    if (lpszPhonebook) return ERROR_CANNOT_OPEN_PHONEBOOK;
    if (!ValidName(lpszEntry)) return ERROR_INVALID_NAME;
    if (!lpRasEntry) return ERROR_INVALID_PARAMETER;
    if (lpRasEntry->dwSize != sizeof(RASENTRYW) || dwEntryInfoSize < sizeof(RASENTRYW))
        return ERROR_INVALID_SIZE;
    std::lock_guard guard(BookLock());
    // The file is the record's memory image, so a change to the layout of RASENTRYW would make
    // stored entries unreadable or misread.
    const std::string bytes(reinterpret_cast<const char*>(lpRasEntry), sizeof(RASENTRYW));
    return WriteFile(EntryFile(lpszEntry), bytes, false) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

DWORD WINAPI RasSetEntryDialParamsW(LPCWSTR lpszPhonebook, LPRASDIALPARAMSW lpRasDialParams,
                                    BOOL fRemovePassword) {
    if (lpszPhonebook) return ERROR_CANNOT_OPEN_PHONEBOOK;
    if (!lpRasDialParams) return ERROR_INVALID_PARAMETER;
    if (lpRasDialParams->dwSize != sizeof(RASDIALPARAMSW)) return ERROR_INVALID_SIZE;
    // A name field without a terminator gives 257 characters, which ValidName then refuses.
    const std::u16string name = FieldText(lpRasDialParams->szEntryName, RAS_MaxEntryName + 1);
    if (!ValidName(name.c_str())) return ERROR_INVALID_NAME;
    std::lock_guard guard(BookLock());
    if (!fs::exists(EntryFile(name.c_str()))) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    const std::string dial =
        "user=" + plat::Utf16ToUtf8(FieldText(lpRasDialParams->szUserName, UNLEN + 1)) +
        "\ndomain=" + plat::Utf16ToUtf8(FieldText(lpRasDialParams->szDomain, DNLEN + 1)) +
        "\ncallback=" +
        plat::Utf16ToUtf8(FieldText(lpRasDialParams->szCallbackNumber, RAS_MaxCallbackNumber + 1)) +
        "\n";
    // Written before the password store is touched, so a failure here leaves the stored password
    // as it was.
    if (!WriteFile(DialFile(name.c_str()), dial, false)) return ERROR_WRITE_FAULT;
    std::error_code ec;
    if (fRemovePassword) {
        // The error code is ignored: removing a password that was never stored also succeeds.
        fs::remove(PasswordFile(name.c_str()), ec);
        return ERROR_SUCCESS;
    }
    std::string password = plat::Utf16ToUtf8(FieldText(lpRasDialParams->szPassword, PWLEN + 1));
    // The result is kept so that the scrub runs whether or not the write succeeded.
    const bool stored = WriteFile(PasswordFile(name.c_str()), password, true);
    Scrub(password);
    return stored ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}
