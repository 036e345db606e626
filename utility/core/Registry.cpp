// CRegistry: the connection, the opened key and its values.
#include "Registry.h"

#include <vector>

IMPLEMENT_DYNAMIC(CRegistry, CObject)

namespace {

// Buffer sizes of the key information and enumeration calls, in characters.
const DWORD kNameCharacters = 2047;
// The bytes a string value may fill.
const DWORD kStringBytes = 2048;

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
    m_Initialize();
}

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

int CRegistry::Result(LONG code) {
    m_ErrorCode = static_cast<DWORD>(code);
    return code == ERROR_SUCCESS ? 1 : 0;
}

int CRegistry::Close() {
    if (!m_RegistryHandle) return 1;
    LONG code = ::RegCloseKey(m_RegistryHandle);
    if (code != ERROR_SUCCESS) return Result(code);
    if (m_KeyHandle) ::RegCloseKey(m_KeyHandle);
    m_Initialize();
    return 1;
}

int CRegistry::Connect(HKEY root, LPCTSTR machine) {
    try {
        HKEY connection = nullptr;
        if (root == HKEY_CLASSES_ROOT || root == HKEY_CURRENT_USER) {
            if (machine) return Result(ERROR_INVALID_HANDLE);
            connection = root;
        } else {
            LONG code = ::RegConnectRegistry(machine, root, &connection);
            if (code != ERROR_SUCCESS) return Result(code);
        }
        if (m_RegistryHandle && m_RegistryHandle != connection) ::RegCloseKey(m_RegistryHandle);
        m_RegistryHandle = connection;
        if (machine) {
            m_ComputerName = machine;
        } else {
            TCHAR name[260] = {};
            DWORD size = 260;
            m_ComputerName = ::GetComputerName(name, &size) ? name : _T("");
        }
        m_RegistryName = RootName(root);
        return Result(ERROR_SUCCESS);
    } catch (...) {
        return Result(ERROR_EXCEPTION_IN_SERVICE);
    }
}

int CRegistry::Create(LPCTSTR subKey, LPCTSTR className, CreateOptions options,
                      CreatePermissions access, SECURITY_ATTRIBUTES* security,
                      CreationDisposition* disposition) {
    if (!subKey) return Result(ERROR_INVALID_PARAMETER);
    try {
        CString cls(className ? className : _T(""));
        HKEY key = nullptr;
        DWORD created = 0;
        LONG code = ::RegCreateKeyEx(m_RegistryHandle, subKey, 0, cls.GetBuffer(), options, access,
                                     security, &key, &created);
        cls.ReleaseBuffer();
        if (code != ERROR_SUCCESS) return Result(code);
        if (m_KeyHandle) ::RegCloseKey(m_KeyHandle);
        m_KeyHandle = key;
        if (disposition) *disposition = static_cast<CreationDisposition>(created);
        m_KeyName = subKey;
        return Result(ERROR_SUCCESS);
    } catch (...) {
        return Result(ERROR_EXCEPTION_IN_SERVICE);
    }
}

int CRegistry::EnumerateKeys(DWORD index, CString& name, CString& className) {
    TCHAR nameBuffer[kNameCharacters + 1] = {};
    TCHAR classBuffer[kNameCharacters + 1] = {};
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

void CRegistry::GetComputerNameW(CString& name) const { name = m_ComputerName; }

int CRegistry::GetDoubleWordValue(LPCTSTR name, DWORD& value) {
    KeyValueTypes type = typeDoubleWord;
    DWORD size = sizeof value;
    return QueryValue(name, type, reinterpret_cast<BYTE*>(&value), size);
}

DWORD CRegistry::GetErrorCode() const { return m_ErrorCode; }

void CRegistry::GetKeyName(CString& name) const { name = m_KeyName; }

DWORD CRegistry::GetNumberOfSubkeys() const { return m_NumberOfSubkeys; }

void CRegistry::GetRegistryName(CString& name) const { name = m_RegistryName; }

int CRegistry::GetStringValue(LPCTSTR name, CString& text) {
    // One character more than the value may fill, so that a value stored without
    // its terminator still reads as a terminated text.
    std::vector<BYTE> buffer(kStringBytes + sizeof(TCHAR), 0);
    KeyValueTypes type = typeString;
    DWORD size = kStringBytes;
    if (!QueryValue(name, type, buffer.data(), size)) {
        text.Empty();
        return 0;
    }
    text = reinterpret_cast<LPCTSTR>(buffer.data());
    return 1;
}

int CRegistry::GetValue(LPCTSTR name, CString& text) { return GetStringValue(name, text); }

int CRegistry::GetValue(LPCTSTR name, DWORD& value) { return GetDoubleWordValue(name, value); }

int CRegistry::Open(LPCTSTR subKey, CreatePermissions access) {
    try {
        HKEY key = nullptr;
        LONG code = ::RegOpenKeyEx(m_RegistryHandle, subKey, 0, access, &key);
        if (code != ERROR_SUCCESS) return Result(code);
        if (m_KeyHandle) ::RegCloseKey(m_KeyHandle);
        m_KeyHandle = key;
        QueryInfo();
        m_KeyName = subKey ? subKey : _T("");
        return Result(ERROR_SUCCESS);
    } catch (...) {
        return Result(ERROR_EXCEPTION_IN_SERVICE);
    }
}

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

int CRegistry::QueryValue(LPCTSTR name, KeyValueTypes& type, BYTE* data, DWORD& size) {
    if (!name) return Result(ERROR_INVALID_PARAMETER);
    DWORD stored = type;
    LONG code = ::RegQueryValueEx(m_KeyHandle, name, nullptr, &stored, data, &size);
    if (code == ERROR_SUCCESS) type = static_cast<KeyValueTypes>(stored);
    return Result(code);
}

int CRegistry::SetDoubleWordValue(LPCTSTR name, DWORD value) {
    return SetValue(name, typeDoubleWord, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

int CRegistry::SetStringValue(LPCTSTR name, const CString& text) {
    return SetValue(name, typeString, reinterpret_cast<const BYTE*>(text.GetString()),
                    static_cast<DWORD>((text.GetLength() + 1) * sizeof(TCHAR)));
}

int CRegistry::SetValue(LPCTSTR name, KeyValueTypes type, const BYTE* data, DWORD size) {
    if (!name || !data) return Result(ERROR_INVALID_PARAMETER);
    return Result(::RegSetValueEx(m_KeyHandle, name, 0, type, data, size));
}

int CRegistry::SetValue(LPCTSTR name, const CString& text) { return SetStringValue(name, text); }

int CRegistry::SetValue(LPCTSTR name, DWORD value) { return SetDoubleWordValue(name, value); }
