// CRegistry: one connection to a registry and one key opened in it, with typed
// reads and writes of its values. Failures never throw: each operation answers 1
// or 0 and keeps the error code in the object (GetErrorCode).
#pragma once

#include <afx.h>
#include <windows.h>

#include <vector>

#include "BasewerkApi.h"

class BASEWERK_API CRegistry : public CObject {
    DECLARE_DYNAMIC(CRegistry)

public:
    // The registry's own numbers, handed to the system unchanged.
    enum CreateOptions : DWORD {
        optionsNonVolatile = REG_OPTION_NON_VOLATILE,
        optionsVolatile = REG_OPTION_VOLATILE,
        optionsBackupRestore = REG_OPTION_BACKUP_RESTORE,
    };
    enum CreatePermissions : DWORD {
        permissionAllAccess = KEY_ALL_ACCESS,
        permissionCreateLink = KEY_CREATE_LINK,
        permissionCreateSubKey = KEY_CREATE_SUB_KEY,
        permissionEnumerateSubKeys = KEY_ENUMERATE_SUB_KEYS,
        permissionExecute = KEY_EXECUTE,
        permissionNotify = KEY_NOTIFY,
        permissionQueryValue = KEY_QUERY_VALUE,
        permissionRead = KEY_READ,
        permissionSetValue = KEY_SET_VALUE,
        permissionWrite = KEY_WRITE,
    };
    enum CreationDisposition : DWORD {
        dispositionCreatedNewKey = REG_CREATED_NEW_KEY,
        dispositionOpenedExistingKey = REG_OPENED_EXISTING_KEY,
    };
    enum KeyValueTypes : DWORD {
        typeBinary = REG_BINARY,
        typeDoubleWord = REG_DWORD,
        typeDoubleWordLittleEndian = REG_DWORD_LITTLE_ENDIAN,
        typeDoubleWordBigEndian = REG_DWORD_BIG_ENDIAN,
        typeUnexpandedString = REG_EXPAND_SZ,
        typeSymbolicLink = REG_LINK,
        typeMultipleString = REG_MULTI_SZ,
        typeNone = REG_NONE,
        typeResourceList = REG_RESOURCE_LIST,
        typeString = REG_SZ,
    };
    enum NotifyChangeFilter : DWORD {
        changeKeyAndSubkeys = REG_NOTIFY_CHANGE_NAME,
        changeAttributes = REG_NOTIFY_CHANGE_ATTRIBUTES,
        changeSecurity = REG_NOTIFY_CHANGE_SECURITY,
        changeValue = REG_NOTIFY_CHANGE_LAST_SET,
    };

    CRegistry();
    ~CRegistry() override;

    // The virtual operations keep the order in which derived classes of other
    // modules expect them.
    virtual int Close();
    // HKEY_CLASSES_ROOT and HKEY_CURRENT_USER are only reachable on this computer.
    virtual int Connect(HKEY root = HKEY_CURRENT_USER, LPCTSTR machine = nullptr);
    virtual int Create(LPCTSTR subKey, LPCTSTR className = nullptr,
                       CreateOptions options = optionsNonVolatile,
                       CreatePermissions access = permissionAllAccess,
                       SECURITY_ATTRIBUTES* security = nullptr,
                       CreationDisposition* disposition = nullptr);
    // A name with backslashes opens its parent from the connection's root first,
    // which then stays the opened key.
    virtual int DeleteKey(LPCTSTR name);
    virtual int DeleteValue(LPCTSTR name);
    virtual int EnumerateKeys(DWORD index, CString& name, CString& className);
    // data and size go to the system as they are (size in bytes, in and out).
    virtual int EnumerateValues(DWORD index, CString& name, KeyValueTypes& type, BYTE* data,
                                DWORD& size);
    virtual int Flush();
    // The buffer is as large as the largest value QueryInfo last saw: a value grown
    // since then, or any value after Create, fails with ERROR_MORE_DATA.
    virtual int GetBinaryValue(LPCTSTR name, CByteArray& bytes);
    virtual void GetClassNameW(CString& name) const;
    virtual void GetComputerNameW(CString& name) const;
    virtual int GetDoubleWordValue(LPCTSTR name, DWORD& value);
    virtual DWORD GetErrorCode() const;
    virtual void GetKeyName(CString& name) const;
    virtual DWORD GetNumberOfSubkeys() const;
    virtual DWORD GetNumberOfValues() const;
    virtual void GetRegistryName(CString& name) const;
    // size: the buffer's bytes in, the descriptor's bytes out.
    virtual int GetSecurity(DWORD information, void* descriptor, DWORD& size);
    // At most 2047 bytes of text (1023 characters in the wide build).
    virtual int GetStringValue(LPCTSTR name, CString& text);
    // Sized like GetBinaryValue; the texts up to the first empty one.
    virtual int GetStringArrayValue(LPCTSTR name, CStringArray& texts);
    virtual int GetValue(LPCTSTR name, CStringArray& texts);
    virtual int GetValue(LPCTSTR name, CString& text);
    virtual int GetValue(LPCTSTR name, DWORD& value);
    virtual int GetValue(LPCTSTR name, CByteArray& bytes);
    // A hive file as a new key right below the connection's root.
    virtual int Load(LPCTSTR subKey, LPCTSTR file);
    // event is set once after a change of the kinds in filter to the key (or with
    // watchSubtree below it), by any process.
    virtual int NotifyChange(HANDLE event, NotifyChangeFilter filter, int watchSubtree = TRUE,
                             int asynchronous = TRUE);
    virtual int Open(LPCTSTR subKey, CreatePermissions access = permissionAllAccess);
    virtual int QueryInfo();
    // size: the buffer's bytes in, the bytes read out; type: the stored type.
    virtual int QueryValue(LPCTSTR name, KeyValueTypes& type, BYTE* data, DWORD& size);
    // A loaded hive below the opened key (the connection's root) takes newFile's
    // tree; its present tree goes to oldFile.
    virtual int Replace(LPCTSTR subKey, LPCTSTR newFile, LPCTSTR oldFile);
    // The opened key's tree from / into a hive file.
    virtual int Restore(LPCTSTR file, DWORD flags = 0);
    virtual int Save(LPCTSTR file, SECURITY_ATTRIBUTES* security = nullptr);
    virtual int SetBinaryValue(LPCTSTR name, const CByteArray& bytes);
    virtual int SetDoubleWordValue(LPCTSTR name, DWORD value);
    virtual int SetSecurity(const DWORD& information, void* descriptor);
    virtual int SetStringValue(LPCTSTR name, const CString& text);
    // Each text with its terminator, then one terminator more.
    virtual int SetStringArrayValue(LPCTSTR name, const CStringArray& texts);
    virtual int SetValue(LPCTSTR name, KeyValueTypes type, const BYTE* data, DWORD size);
    virtual int SetValue(LPCTSTR name, const CString& text);
    virtual int SetValue(LPCTSTR name, const CStringArray& texts);
    virtual int SetValue(LPCTSTR name, DWORD value);
    virtual int SetValue(LPCTSTR name, const CByteArray& bytes);
    // The loaded hive below the opened key goes back to its file.
    virtual int UnLoad(LPCTSTR subKey);

    // Deletes root\path with everything below it. The path names a key below a
    // parent and fits in 259 characters; anything else is left alone, and so is a
    // key one of whose subkeys cannot be deleted. Nothing is reported.
    static void DeleteKeyAndAllSubkey(HKEY root, LPCTSTR path);

private:
    void m_Initialize();
    // Stores a call's result as the error code: 1 when it succeeded, else 0.
    int Result(LONG code);
    // Reads the named value into a buffer as long as the key's longest value (one
    // spare terminator after it); size gives the bytes read. 0 on any failure.
    int QueryLongestValue(LPCTSTR name, KeyValueTypes type, std::vector<BYTE>& buffer, DWORD& size);

    HKEY m_KeyHandle;
    HKEY m_RegistryHandle;
    DWORD m_ErrorCode;
    CString m_ClassName;
    CString m_ComputerName;
    CString m_KeyName;
    CString m_RegistryName;
    DWORD m_NumberOfSubkeys;
    DWORD m_NumberOfValues;
    DWORD m_LongestSubkeyNameLength;
    DWORD m_LongestClassNameLength;
    DWORD m_LongestValueNameLength;
    DWORD m_LongestValueDataLength;
    DWORD m_SecurityDescriptorLength;
    FILETIME m_LastWriteTime;
};
