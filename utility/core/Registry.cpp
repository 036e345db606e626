// CRegistry: the connection, the opened key and its values.
#include "Registry.h"

#include <new>
#include <vector>

// Defines the run-time class data through which MFC's IsKindOf recognises the class.
IMPLEMENT_DYNAMIC(CRegistry, CObject)

namespace {

// Buffer sizes of the key information and enumeration calls, in characters.
const DWORD kNameCharacters = 2047;
// The bytes a string value may fill.
const DWORD kStringBytes = 2048;
// Name buffer of value enumeration, in characters.
const DWORD kValueNameCharacters = 2048;
// The longest key path DeleteKeyAndAllSubkey takes, in characters.
const int kLongestTreePath = 259;
// Subkey names are at most 255 characters.
const DWORD kSubkeyNameCharacters = 260;

// A buffer for a value read whose size QueryInfo recorded. It always has a
// first byte, so that the system never takes it for a question about the size.
std::vector<BYTE> ValueBuffer(DWORD bytes) { return std::vector<BYTE>(bytes + sizeof(TCHAR), 0); }

// Compares handle values and gives the text that Connect keeps as the registry name; it plays no
// part in opening keys.
LPCTSTR RootName(HKEY root) {
    if (root == HKEY_CLASSES_ROOT) return _T("HKEY_CLASSES_ROOT");
    if (root == HKEY_CURRENT_USER) return _T("HKEY_CURRENT_USER");
    if (root == HKEY_LOCAL_MACHINE) return _T("HKEY_LOCAL_MACHINE");
    if (root == HKEY_USERS) return _T("HKEY_USERS");
    if (root == HKEY_PERFORMANCE_DATA) return _T("HKEY_PERFORMANCE_DATA");
    if (root == HKEY_CURRENT_CONFIG) return _T("HKEY_CURRENT_CONFIG");
    if (root == HKEY_DYN_DATA) return _T("HKEY_DYN_DATA");
    return _T("Unknown");
}

}  // namespace

CRegistry::CRegistry() { m_Initialize(); }

CRegistry::~CRegistry() {
    if (m_RegistryHandle) Close();
    // A Close that failed leaves the key open; it is closed all the same.
    if (m_KeyHandle) ::RegCloseKey(m_KeyHandle);
    // Both handles are closed by now, so clearing the members loses nothing.
    m_Initialize();
}

// Overwrites the members and closes nothing: a handle still open must be closed before this call
// or it is lost. The error code goes back to 0 as well.
void CRegistry::m_Initialize() {
    m_KeyHandle = nullptr;
    m_RegistryHandle = nullptr;
    m_ErrorCode = 0;
    m_ClassName.Empty();
    m_ComputerName.Empty();
    m_KeyName.Empty();
    m_RegistryName.Empty();
    m_NumberOfSubkeys = 0;
    m_NumberOfValues = 0;
    m_LongestSubkeyNameLength = 0;
    m_LongestClassNameLength = 0;
    m_LongestValueNameLength = 0;
    m_LongestValueDataLength = 0;
    m_SecurityDescriptorLength = 0;
    m_LastWriteTime = FILETIME{};
}

// The common exit of the methods: keeps the Windows code for GetErrorCode and turns it into 1 or
// 0. Code 2, file not found, is kept as 2 and returned as 0.
int CRegistry::Result(LONG code) {
    m_ErrorCode = static_cast<DWORD>(code);
    return code == ERROR_SUCCESS ? 1 : 0;
}

int CRegistry::Close() {
    // Without a connection there is nothing to do, and the last error code stays as it was.
    if (!m_RegistryHandle) return 1;
    LONG code = ::RegCloseKey(m_RegistryHandle);
    // On failure nothing is reset, so the object keeps its connection and its key and Close can be
    // called again.
    if (code != ERROR_SUCCESS) return Result(code);
    if (m_KeyHandle) ::RegCloseKey(m_KeyHandle);
    m_Initialize();
    return 1;
}

// Sets the base handle that Open, Create and Load start from, so it has to come before them. A key
// that is already open is left open until Open, Create or Close replaces or closes it.
int CRegistry::Connect(HKEY root, LPCTSTR machine) {
    try {
        HKEY connection = nullptr;
        // These two roots depend on the current user and are used directly as predefined handles;
        // a machine name with them is refused. Other roots go through RegConnectRegistry, where a
        // null machine means the local one.
        if (root == HKEY_CLASSES_ROOT || root == HKEY_CURRENT_USER) {
            if (machine) return Result(ERROR_INVALID_HANDLE);
            connection = root;
        } else {
            LONG code = ::RegConnectRegistry(machine, root, &connection);
            if (code != ERROR_SUCCESS) return Result(code);
        }
        // The former connection is closed only after the new one has succeeded, so a failed
        // Connect changes nothing but the error code. The comparison keeps a repeated Connect to
        // the same predefined root from closing the handle just stored.
        if (m_RegistryHandle && m_RegistryHandle != connection) ::RegCloseKey(m_RegistryHandle);
        m_RegistryHandle = connection;
        if (machine) {
            m_ComputerName = machine;
        } else {
            TCHAR name[260] = {};
            DWORD size = 260;
            // With no machine given, the local computer's name is recorded, or an empty text when
            // the system does not supply it.
            m_ComputerName = ::GetComputerName(name, &size) ? name : _T("");
        }
        m_RegistryName = RootName(root);
        return Result(ERROR_SUCCESS);
    } catch (...) {
        // Exceptions, such as a CString running out of memory, end here as an error code, so
        // callers test just the return value.
        return Result(ERROR_EXCEPTION_IN_SERVICE);
    }
}

// Creates or opens subKey below the connection, not below the key that is currently open, and
// makes it the open key. It does not call QueryInfo, so the recorded counts and lengths remain
// those of the last query.
int CRegistry::Create(LPCTSTR subKey, LPCTSTR className, CreateOptions options,
                      CreatePermissions access, SECURITY_ATTRIBUTES* security,
                      CreationDisposition* disposition) {
    if (!subKey) return Result(ERROR_INVALID_PARAMETER);
    try {
        // RegCreateKeyEx takes the class name as a writable pointer, so it gets a copy of its own.
        CString cls(className ? className : _T(""));
        HKEY key = nullptr;
        DWORD created = 0;
        LONG code = ::RegCreateKeyEx(m_RegistryHandle, subKey, 0, cls.GetBuffer(), options, access,
                                     security, &key, &created);
        cls.ReleaseBuffer();
        if (code != ERROR_SUCCESS) return Result(code);
        // The old key is given up only once the new one exists; after a failure the object still
        // works on the former key.
        if (m_KeyHandle) ::RegCloseKey(m_KeyHandle);
        m_KeyHandle = key;
        // The system reports whether the key was newly made or already there; on failure the
        // caller's variable is not written.
        if (disposition) *disposition = static_cast<CreationDisposition>(created);
        m_KeyName = subKey;
        return Result(ERROR_SUCCESS);
    } catch (...) {
        return Result(ERROR_EXCEPTION_IN_SERVICE);
    }
}

// A plain name is deleted below the open key. A path is taken from the connection: for "A\B\C" the
// last backslash is at 3, so "A\B" is opened and "C" is deleted in it. After that the parent is
// the open key, in place of the one before. RegDeleteKey refuses a key that still has subkeys.
int CRegistry::DeleteKey(LPCTSTR name) {
    if (!name) return Result(ERROR_INVALID_PARAMETER);
    try {
        CString path(name);
        int slash = path.ReverseFind(_T('\\'));
        if (slash < 0) return Result(::RegDeleteKey(m_KeyHandle, name));
        CString keyName = m_KeyName;
        // Full access is asked for here, so a parent that grants less makes the call fail before
        // anything is deleted.
        if (!Open(path.Left(slash), permissionAllAccess)) {
            m_KeyName = keyName;
            return 0;
        }
        return Result(::RegDeleteKey(m_KeyHandle, path.Mid(slash + 1)));
    } catch (...) {
        return Result(ERROR_EXCEPTION_IN_SERVICE);
    }
}

int CRegistry::DeleteValue(LPCTSTR name) { return Result(::RegDeleteValue(m_KeyHandle, name)); }

// Deletes depth first, because RegDeleteKey refuses a key with subkeys: each call empties its key
// by recursion and then removes it through the parent. It works with handles of its own and leaves
// the object's open key and error code alone. Nothing is returned, so a caller who must know the
// outcome has to look for the key afterwards.
void CRegistry::DeleteKeyAndAllSubkey(HKEY root, LPCTSTR path) {
    if (!path) return;
    CString whole(path);
    int slash = whole.ReverseFind(_T('\\'));
    // A top-level key, or a path too long to name a key, is not touched.
    if (slash < 0 || whole.GetLength() > kLongestTreePath) return;
    HKEY key = nullptr;
    if (::RegOpenKeyEx(root, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    for (;;) {
        TCHAR name[kSubkeyNameCharacters + 1] = {};
        DWORD size = kSubkeyNameCharacters;
        // Index 0 is asked for each time, because deleting a subkey moves the next one to the
        // front.
        if (::RegEnumKeyEx(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        // The path grows with each level; beyond 259 characters the inner call returns without
        // deleting, and the check below then finds the survivor.
        DeleteKeyAndAllSubkey(root, whole + _T("\\") + name);
        // A subkey that survived would come back at index 0 for ever.
        HKEY survivor = nullptr;
        if (::RegOpenKeyEx(key, name, 0, KEY_READ, &survivor) == ERROR_SUCCESS) {
            ::RegCloseKey(survivor);
            // With a subkey left, the deletion of this key further down is refused, so the keys
            // above a survivor stay too.
            break;
        }
    }
    ::RegCloseKey(key);
    HKEY parent = nullptr;
    // The key is deleted by its last name relative to its parent: "A\B\C" opens "A\B" and deletes
    // "C".
    if (::RegOpenKeyEx(root, whole.Left(slash), 0, KEY_ALL_ACCESS, &parent) != ERROR_SUCCESS)
        return;
    ::RegDeleteKey(parent, whole.Mid(slash + 1));
    ::RegCloseKey(parent);
}

// Callers count index up from 0 until 0 comes back; ERROR_NO_MORE_ITEMS in GetErrorCode then means
// the regular end. Deleting or adding subkeys between the calls shifts the indexes.
int CRegistry::EnumerateKeys(DWORD index, CString& name, CString& className) {
    TCHAR nameBuffer[kNameCharacters + 1] = {};
    TCHAR classBuffer[kNameCharacters + 1] = {};
    // The sizes go in as characters and are one less than the arrays, which keeps room for the
    // terminator.
    DWORD nameSize = kNameCharacters;
    DWORD classSize = kNameCharacters;
    FILETIME written{};
    LONG code = ::RegEnumKeyEx(m_KeyHandle, index, nameBuffer, &nameSize, nullptr, classBuffer,
                               &classSize, &written);
    if (code == ERROR_SUCCESS) {
        name = nameBuffer;
        className = classBuffer;
    }
    return Result(code);
}

// On entry size is the capacity of data in bytes, on success the number of bytes stored. The
// outputs name and type change only on success.
int CRegistry::EnumerateValues(DWORD index, CString& name, KeyValueTypes& type, BYTE* data,
                               DWORD& size) {
    try {
        std::vector<TCHAR> nameBuffer(kValueNameCharacters + 1, 0);
        DWORD nameSize = kValueNameCharacters;
        DWORD stored = 0;
        LONG code = ::RegEnumValue(m_KeyHandle, index, nameBuffer.data(), &nameSize, nullptr,
                                   &stored, data, &size);
        if (code == ERROR_SUCCESS) {
            name = nameBuffer.data();
            type = static_cast<KeyValueTypes>(stored);
        }
        return Result(code);
    } catch (...) {
        return Result(ERROR_EXCEPTION_IN_SERVICE);
    }
}

int CRegistry::Flush() { return Result(::RegFlushKey(m_KeyHandle)); }

// Reads a value of unknown size into a buffer made for the longest value of the key. That length
// comes from the last QueryInfo, which Open calls, so after Create or after values have grown
// QueryInfo must run first; otherwise a longer value fails with ERROR_MORE_DATA.
int CRegistry::QueryLongestValue(LPCTSTR name, KeyValueTypes type, std::vector<BYTE>& buffer,
                                 DWORD& size) {
    if (!name) return Result(ERROR_INVALID_PARAMETER);
    try {
        buffer = ValueBuffer(m_LongestValueDataLength);
    } catch (const std::bad_alloc&) {
        return Result(ERROR_NOT_ENOUGH_MEMORY);
    }
    // The system is told the recorded length and not the buffer's, so the extra bytes at the end
    // stay zero.
    size = m_LongestValueDataLength;
    return QueryValue(name, type, buffer.data(), size);
}

int CRegistry::GetBinaryValue(LPCTSTR name, CByteArray& bytes) {
    std::vector<BYTE> buffer;
    DWORD size = 0;
    if (!QueryLongestValue(name, typeBinary, buffer, size)) return 0;
    // The caller's array is cleared only after a successful read and keeps its contents on
    // failure.
    bytes.RemoveAll();
    for (DWORD i = 0; i < size; ++i) bytes.Add(buffer[i]);
    return 1;
}

void CRegistry::GetClassNameW(CString& name) const { name = m_ClassName; }

void CRegistry::GetComputerNameW(CString& name) const { name = m_ComputerName; }

int CRegistry::GetDoubleWordValue(LPCTSTR name, DWORD& value) {
    KeyValueTypes type = typeDoubleWord;
    // Room for 4 bytes is offered; a longer stored value fails with ERROR_MORE_DATA.
    DWORD size = sizeof value;
    return QueryValue(name, type, reinterpret_cast<BYTE*>(&value), size);
}

DWORD CRegistry::GetErrorCode() const { return m_ErrorCode; }

void CRegistry::GetKeyName(CString& name) const { name = m_KeyName; }

// The count is the one recorded by the last QueryInfo, not a fresh question to the system.
DWORD CRegistry::GetNumberOfSubkeys() const { return m_NumberOfSubkeys; }

DWORD CRegistry::GetNumberOfValues() const { return m_NumberOfValues; }

void CRegistry::GetRegistryName(CString& name) const { name = m_RegistryName; }

// On entry size is the capacity of descriptor in bytes; when that is too small the call fails and
// size receives the number needed.
int CRegistry::GetSecurity(DWORD information, void* descriptor, DWORD& size) {
    if (!descriptor) return Result(ERROR_INVALID_PARAMETER);
    return Result(::RegGetKeySecurity(m_KeyHandle, information, descriptor, &size));
}

int CRegistry::GetStringValue(LPCTSTR name, CString& text) {
    // One character more than the value may fill, so that a value stored without
    // its terminator still reads as a terminated text.
    std::vector<BYTE> buffer(kStringBytes + sizeof(TCHAR), 0);
    KeyValueTypes type = typeString;
    DWORD size = kStringBytes;
    // Unlike the array readers, a failure empties the caller's text. A value of more than 2048
    // bytes counts as a failure.
    if (!QueryValue(name, type, buffer.data(), size)) {
        text.Empty();
        return 0;
    }
    text = reinterpret_cast<LPCTSTR>(buffer.data());
    return 1;
}

int CRegistry::GetStringArrayValue(LPCTSTR name, CStringArray& texts) {
    std::vector<BYTE> buffer;
    DWORD size = 0;
    if (!QueryLongestValue(name, typeMultipleString, buffer, size)) return 0;
    texts.RemoveAll();
    // Walked within the bytes read: a value that lacks its terminators ends there.
    const TCHAR* chars = reinterpret_cast<const TCHAR*>(buffer.data());
    const size_t count = size / sizeof(TCHAR);
    size_t at = 0;
    // The characters "ab", 0, "c", 0, 0 give two texts: the first ends at 2, the second runs from
    // 3 to 4, and the zero at 5 stops the loop. An empty text therefore ends the list.
    while (at < count && chars[at] != 0) {
        size_t end = at;
        while (end < count && chars[end] != 0) ++end;
        texts.Add(CString(chars + at, static_cast<int>(end - at)));
        at = end + 1;
    }
    return 1;
}

// The GetValue overloads choose the reader by the type of the output argument, not by the type
// stored in the registry.
int CRegistry::GetValue(LPCTSTR name, CStringArray& texts) {
    return GetStringArrayValue(name, texts);
}

int CRegistry::GetValue(LPCTSTR name, CString& text) { return GetStringValue(name, text); }

int CRegistry::GetValue(LPCTSTR name, DWORD& value) { return GetDoubleWordValue(name, value); }

int CRegistry::GetValue(LPCTSTR name, CByteArray& bytes) { return GetBinaryValue(name, bytes); }

// The file is attached below the connection handle, so Connect must come first; an open key is not
// needed.
int CRegistry::Load(LPCTSTR subKey, LPCTSTR file) {
    if (!subKey || !file) return Result(ERROR_INVALID_PARAMETER);
    return Result(::RegLoadKey(m_RegistryHandle, subKey, file));
}

// With asynchronous 0 the call blocks until a change occurs and event is not used; otherwise it
// returns at once and the change signals event.
int CRegistry::NotifyChange(HANDLE event, NotifyChangeFilter filter, int watchSubtree,
                            int asynchronous) {
    return Result(
        ::RegNotifyChangeKeyValue(m_KeyHandle, watchSubtree, filter, event, asynchronous));
}

// Opens subKey below the connection and makes it the key that the value methods work on. When the
// open fails, the former key and its name stay in place.
int CRegistry::Open(LPCTSTR subKey, CreatePermissions access) {
    try {
        HKEY key = nullptr;
        LONG code = ::RegOpenKeyEx(m_RegistryHandle, subKey, 0, access, &key);
        if (code != ERROR_SUCCESS) return Result(code);
        if (m_KeyHandle) ::RegCloseKey(m_KeyHandle);
        m_KeyHandle = key;
        // Records the sizes that the array readers depend on. Its own failure, for example with an
        // access that does not allow queries, is not reported, since the success at the end
        // replaces the error code.
        QueryInfo();
        m_KeyName = subKey ? subKey : _T("");
        return Result(ERROR_SUCCESS);
    } catch (...) {
        return Result(ERROR_EXCEPTION_IN_SERVICE);
    }
}

// Refreshes the counts and longest lengths from the open key. Name lengths are in characters, the
// longest value data in bytes. Call it again after changing values, before GetBinaryValue or
// GetStringArrayValue.
int CRegistry::QueryInfo() {
    TCHAR classBuffer[kNameCharacters + 1] = {};
    DWORD classSize = kNameCharacters;
    LONG code =
        ::RegQueryInfoKey(m_KeyHandle, classBuffer, &classSize, nullptr, &m_NumberOfSubkeys,
                          &m_LongestSubkeyNameLength, &m_LongestClassNameLength, &m_NumberOfValues,
                          &m_LongestValueNameLength, &m_LongestValueDataLength,
                          &m_SecurityDescriptorLength, &m_LastWriteTime);
    if (code == ERROR_SUCCESS) m_ClassName = classBuffer;
    return Result(code);
}

// All typed readers end here. On entry size is the capacity in bytes, afterwards the stored size;
// with a null data pointer the system reports just the size.
int CRegistry::QueryValue(LPCTSTR name, KeyValueTypes& type, BYTE* data, DWORD& size) {
    if (!name) return Result(ERROR_INVALID_PARAMETER);
    // The type passed in is no filter: the stored type replaces it on success, and a caller who
    // depends on it must compare afterwards.
    DWORD stored = type;
    LONG code = ::RegQueryValueEx(m_KeyHandle, name, nullptr, &stored, data, &size);
    if (code == ERROR_SUCCESS) type = static_cast<KeyValueTypes>(stored);
    return Result(code);
}

int CRegistry::Replace(LPCTSTR subKey, LPCTSTR newFile, LPCTSTR oldFile) {
    if (!subKey || !newFile || !oldFile) return Result(ERROR_INVALID_PARAMETER);
    return Result(::RegReplaceKey(m_KeyHandle, subKey, newFile, oldFile));
}

int CRegistry::Restore(LPCTSTR file, DWORD flags) {
    return Result(::RegRestoreKey(m_KeyHandle, file, flags));
}

// Writes the open key with its subkeys and values; RegSaveKey fails when the file already exists.
int CRegistry::Save(LPCTSTR file, SECURITY_ATTRIBUTES* security) {
    return Result(::RegSaveKey(m_KeyHandle, file, security));
}

int CRegistry::SetBinaryValue(LPCTSTR name, const CByteArray& bytes) {
    std::vector<BYTE> buffer;
    try {
        // One byte at least, so that an empty array is stored as an empty value.
        buffer.assign(static_cast<size_t>(bytes.GetSize()) + 1, 0);
    } catch (const std::bad_alloc&) {
        return Result(ERROR_NOT_ENOUGH_MEMORY);
    }
    for (INT_PTR i = 0; i < bytes.GetSize(); ++i) buffer[static_cast<size_t>(i)] = bytes[i];
    // The array's own size is passed, so the spare byte is not stored: 3 bytes use a buffer of 4
    // and store 3.
    return SetValue(name, typeBinary, buffer.data(), static_cast<DWORD>(bytes.GetSize()));
}

int CRegistry::SetDoubleWordValue(LPCTSTR name, DWORD value) {
    return SetValue(name, typeDoubleWord, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

int CRegistry::SetSecurity(const DWORD& information, void* descriptor) {
    if (!descriptor) return Result(ERROR_INVALID_PARAMETER);
    return Result(::RegSetKeySecurity(m_KeyHandle, information, descriptor));
}

// The terminator is stored as well: "abc" takes 4 characters, which is 8 bytes in a wide build.
int CRegistry::SetStringValue(LPCTSTR name, const CString& text) {
    return SetValue(name, typeString, reinterpret_cast<const BYTE*>(text.GetString()),
                    static_cast<DWORD>((text.GetLength() + 1) * sizeof(TCHAR)));
}

int CRegistry::SetStringArrayValue(LPCTSTR name, const CStringArray& texts) {
    std::vector<TCHAR> buffer;
    try {
        // Starts at 1 for the zero that closes the list. "ab" and "c" need 1 + 3 + 2 = 6
        // characters, and an empty array still stores that one zero.
        size_t chars = 1;
        for (INT_PTR i = 0; i < texts.GetSize(); ++i)
            chars += static_cast<size_t>(texts[i].GetLength()) + 1;
        buffer.assign(chars, 0);
    } catch (const std::bad_alloc&) {
        return Result(ERROR_NOT_ENOUGH_MEMORY);
    }
    size_t at = 0;
    for (INT_PTR i = 0; i < texts.GetSize(); ++i) {
        const CString& text = texts[i];
        for (int c = 0; c < text.GetLength(); ++c) buffer[at++] = text[c];
        // Ends each text; the closing zero after the last one is already there from the assign
        // above.
        buffer[at++] = 0;
    }
    return SetValue(name, typeMultipleString, reinterpret_cast<const BYTE*>(buffer.data()),
                    static_cast<DWORD>(buffer.size() * sizeof(TCHAR)));
}

// All typed setters end here, with size in bytes. A null data pointer is refused even for a size
// of 0.
int CRegistry::SetValue(LPCTSTR name, KeyValueTypes type, const BYTE* data, DWORD size) {
    if (!name || !data) return Result(ERROR_INVALID_PARAMETER);
    return Result(::RegSetValueEx(m_KeyHandle, name, 0, type, data, size));
}

// The SetValue overloads choose the registry type from the type of the argument.
int CRegistry::SetValue(LPCTSTR name, const CString& text) { return SetStringValue(name, text); }

int CRegistry::SetValue(LPCTSTR name, const CStringArray& texts) {
    return SetStringArrayValue(name, texts);
}

int CRegistry::SetValue(LPCTSTR name, DWORD value) { return SetDoubleWordValue(name, value); }

int CRegistry::SetValue(LPCTSTR name, const CByteArray& bytes) {
    return SetBinaryValue(name, bytes);
}

int CRegistry::UnLoad(LPCTSTR subKey) { return Result(::RegUnLoadKey(m_KeyHandle, subKey)); }
