// Printer data: values under the printer's registry key (PrinterDriverData for
// the plain forms), read and written through the registry API so the A forms get
// the registry's ANSI conversion of text values.
#include "SpoolCore.h"

namespace plat::spool {
namespace {

constexpr const WCHAR* kDriverData = u"PrinterDriverData";
// Capacity in characters, terminator included, of the buffer in which EnumData receives a value
// name.
constexpr DWORD kMaxNameChars = 16384;

// The overload pairs from here to RegInfo let the templates below be written once: the character
// type of the name picks the A or W registry call. They return the registry's own error code, so
// callers must not consult GetLastError after them. Data sizes are in bytes in both widths.
LONG RegQuery(HKEY k, const char* n, LPDWORD t, LPBYTE d, LPDWORD c) {
    return RegQueryValueExA(k, n, nullptr, t, d, c);
}
LONG RegQuery(HKEY k, const WCHAR* n, LPDWORD t, LPBYTE d, LPDWORD c) {
    return RegQueryValueExW(k, n, nullptr, t, d, c);
}
LONG RegSet(HKEY k, const char* n, DWORD t, const BYTE* d, DWORD c) {
    return RegSetValueExA(k, n, 0, t, d, c);
}
LONG RegSet(HKEY k, const WCHAR* n, DWORD t, const BYTE* d, DWORD c) {
    return RegSetValueExW(k, n, 0, t, d, c);
}
LONG RegDelete(HKEY k, const char* n) { return RegDeleteValueA(k, n); }
LONG RegDelete(HKEY k, const WCHAR* n) { return RegDeleteValueW(k, n); }
// `cn` counts characters, not bytes: on entry the buffer's capacity with the terminator, on return
// the name's length without it.
LONG RegEnum(HKEY k, DWORD i, char* n, LPDWORD cn, LPDWORD t, LPBYTE d, LPDWORD cd) {
    return RegEnumValueA(k, i, n, cn, nullptr, t, d, cd);
}
LONG RegEnum(HKEY k, DWORD i, WCHAR* n, LPDWORD cn, LPDWORD t, LPBYTE d, LPDWORD cd) {
    return RegEnumValueW(k, i, n, cn, nullptr, t, d, cd);
}
// No argument here carries a string, so the unnamed character parameter exists only to select the
// overload; EnumData passes `Ch{}`.
LONG RegInfo(HKEY k, char, LPDWORD maxName, LPDWORD maxData) {
    return RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            maxName, maxData, nullptr, nullptr);
}
LONG RegInfo(HKEY k, WCHAR, LPDWORD maxName, LPDWORD maxData) {
    return RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            maxName, maxData, nullptr, nullptr);
}

// The printer's data key named `keyName` (relative to the printer's key).
template <class Ch>
DWORD OpenDataKey(HANDLE hPrinter, const Ch* keyName, bool write, bool create, Key& key) {
    // Either width of key name is turned into UTF-16 here, so the path is the same for A and W
    // callers; only the value calls made on the opened key differ by width.
    auto h = LivePrinter(hPrinter);
    if (!h) return GetLastError();
    // Checked before the registry is touched, so a handle opened without administer access can
    // neither create the key nor change a value in it.
    if (write && !(h->access & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
    std::u16string sub = FromWidth(keyName);
    // An empty name would leave a path ending in a backslash instead of naming a subkey of the
    // printer.
    if (sub.empty()) return ERROR_INVALID_PARAMETER;
    std::u16string path = PrinterPath(h->printer) + u"\\" + sub;
    // Only SetData asks for creation. Reads and deletes on a key that does not exist get the error
    // from OpenKey and leave no empty key behind.
    LONG rc = create ? CreateKey(path, key) : OpenKey(path, write ? KEY_ALL_ACCESS : KEY_READ, key);
    return static_cast<DWORD>(rc);
}

// Queries twice: first for type and size alone, then for the data once the caller's buffer is
// known to be large enough. For a 12-byte value and nSize 8, the first pass sets *pcbNeeded to 12
// and returns ERROR_MORE_DATA with pData untouched; a second call with 12 bytes gets the data.
template <class Ch>
DWORD GetData(HANDLE hPrinter, const Ch* keyName, const Ch* valueName, LPDWORD pType, LPBYTE pData,
              DWORD nSize, LPDWORD pcbNeeded) {
    if (!pcbNeeded) return ERROR_INVALID_PARAMETER;
    Key key;
    if (DWORD rc = OpenDataKey(hPrinter, keyName, false, false, key); rc != ERROR_SUCCESS)
        return rc;
    DWORD type = 0, size = 0;
    LONG rc = RegQuery(key.get(), valueName, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    if (pType) *pType = type;
    *pcbNeeded = size;
    // Type and size are already stored, so a call with a null pData serves as a size query, though
    // it returns ERROR_MORE_DATA and not success.
    if (!pData || size > nSize) return ERROR_MORE_DATA;
    DWORD got = nSize;
    rc = RegQuery(key.get(), valueName, &type, pData, &got);
    // The value can grow between the two queries; the caller then gets the newer size to retry
    // with.
    if (rc == ERROR_MORE_DATA) *pcbNeeded = got;
    if (pType) *pType = type;
    return static_cast<DWORD>(rc);
}

template <class Ch>
DWORD SetData(HANDLE hPrinter, const Ch* keyName, const Ch* valueName, DWORD type, LPBYTE pData,
              DWORD cbData) {
    // A null pData is accepted only with a zero count, which stores an empty value.
    if (!pData && cbData) return ERROR_INVALID_PARAMETER;
    Key key;
    if (DWORD rc = OpenDataKey(hPrinter, keyName, true, true, key); rc != ERROR_SUCCESS) return rc;
    return static_cast<DWORD>(RegSet(key.get(), valueName, type, pData, cbData));
}

template <class Ch>
DWORD EnumData(HANDLE hPrinter, DWORD index, Ch* pValueName, DWORD cbValueName,
               LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData) {
    if (!pcbValueName || !pcbData) return ERROR_INVALID_PARAMETER;
    Key key;
    // Spelled out character by character so that one initializer serves both widths; the closing 0
    // is the terminator, needed because only a pointer is passed on.
    const Ch driverData[] = {'P', 'r', 'i', 'n', 't', 'e', 'r', 'D', 'r',
                             'i', 'v', 'e', 'r', 'D', 'a', 't', 'a', 0};
    // A printer with no data key yet has nothing to enumerate, so a caller's loop ends normally at
    // index 0. The sizing call below gets the same answer in that case.
    if (DWORD rc = OpenDataKey(hPrinter, driverData, false, false, key); rc != ERROR_SUCCESS)
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_NO_MORE_ITEMS : rc;
    // With both sizes zero the index is ignored and the largest name and data sizes under the key
    // are returned, enough for buffers that fit any one value. A longest name of 9 characters
    // gives (9 + 1) * 2 = 20 bytes in the W form and 10 in the A form.
    if (cbValueName == 0 && cbData == 0) {
        DWORD maxName = 0, maxData = 0;
        LONG rc = RegInfo(key.get(), Ch{}, &maxName, &maxData);
        if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
        *pcbValueName = (maxName + 1) * sizeof(Ch);
        *pcbData = maxData;
        return ERROR_SUCCESS;
    }
    std::basic_string<Ch> name(kMaxNameChars, Ch{});
    DWORD nameLength = kMaxNameChars, type = 0, size = 0;
    // The name goes to a local buffer and the data is only measured, so the caller's buffers stay
    // untouched until both are known to fit.
    LONG rc = RegEnum(key.get(), index, name.data(), &nameLength, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    name.resize(nameLength);
    DWORD nameBytes = (nameLength + 1) * sizeof(Ch);
    *pcbValueName = nameBytes;
    *pcbData = size;
    if (pType) *pType = type;
    // Both required sizes are already reported, so one retry can fix either shortage. A value
    // without data needs no pData.
    if (!pValueName || nameBytes > cbValueName || (size && (!pData || size > cbData)))
        return ERROR_MORE_DATA;
    std::copy(name.c_str(), name.c_str() + nameLength + 1, pValueName);
    DWORD got = cbData;
    // The data is fetched by the name just found, not by index, so it belongs to the name already
    // copied out.
    rc = RegQuery(key.get(), name.c_str(), &type, pData, &got);
    *pcbData = got;
    return static_cast<DWORD>(rc);
}

template <class Ch>
DWORD DeleteData(HANDLE hPrinter, const Ch* valueName) {
    Key key;
    const Ch driverData[] = {'P', 'r', 'i', 'n', 't', 'e', 'r', 'D', 'r',
                             'i', 'v', 'e', 'r', 'D', 'a', 't', 'a', 0};
    // Opened for writing but not created: deleting from a missing key reports the open error.
    if (DWORD rc = OpenDataKey(hPrinter, driverData, true, false, key); rc != ERROR_SUCCESS)
        return rc;
    return static_cast<DWORD>(RegDelete(key.get(), valueName));
}

const char* DriverDataA() { return "PrinterDriverData"; }

}  // namespace
}  // namespace plat::spool

using namespace plat::spool;

DWORD WINAPI GetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, LPDWORD pType, LPBYTE pData,
                             DWORD nSize, LPDWORD pcbNeeded) {
    return GetData<char>(hPrinter, DriverDataA(), pValueName, pType, pData, nSize, pcbNeeded);
}
DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData,
                             DWORD nSize, LPDWORD pcbNeeded) {
    return GetData<WCHAR>(hPrinter, kDriverData, pValueName, pType, pData, nSize, pcbNeeded);
}
DWORD WINAPI SetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, DWORD Type, LPBYTE pData,
                             DWORD cbData) {
    return SetData<char>(hPrinter, DriverDataA(), pValueName, Type, pData, cbData);
}
DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData,
                             DWORD cbData) {
    return SetData<WCHAR>(hPrinter, kDriverData, pValueName, Type, pData, cbData);
}
DWORD WINAPI GetPrinterDataExA(HANDLE hPrinter, LPCSTR pKeyName, LPCSTR pValueName, LPDWORD pType,
                               LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
    return GetData<char>(hPrinter, pKeyName, pValueName, pType, pData, nSize, pcbNeeded);
}
DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                               LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
    return GetData<WCHAR>(hPrinter, pKeyName, pValueName, pType, pData, nSize, pcbNeeded);
}
DWORD WINAPI SetPrinterDataExA(HANDLE hPrinter, LPCSTR pKeyName, LPCSTR pValueName, DWORD Type,
                               LPBYTE pData, DWORD cbData) {
    return SetData<char>(hPrinter, pKeyName, pValueName, Type, pData, cbData);
}
DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                               LPBYTE pData, DWORD cbData) {
    return SetData<WCHAR>(hPrinter, pKeyName, pValueName, Type, pData, cbData);
}
DWORD WINAPI EnumPrinterDataA(HANDLE hPrinter, DWORD dwIndex, LPSTR pValueName, DWORD cbValueName,
                              LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData,
                              LPDWORD pcbData) {
    return EnumData<char>(hPrinter, dwIndex, pValueName, cbValueName, pcbValueName, pType, pData,
                          cbData, pcbData);
}
DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                              LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData,
                              LPDWORD pcbData) {
    return EnumData<WCHAR>(hPrinter, dwIndex, pValueName, cbValueName, pcbValueName, pType, pData,
                           cbData, pcbData);
}
DWORD WINAPI DeletePrinterDataA(HANDLE hPrinter, LPSTR pValueName) {
    return DeleteData<char>(hPrinter, pValueName);
}
DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
    return DeleteData<WCHAR>(hPrinter, pValueName);
}
