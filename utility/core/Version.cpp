// CVersion and CVersionIE.
#include "Version.h"

#include "BasewerkLibrary.h"
#include "Debug.h"
#include "Registry.h"

IMPLEMENT_DYNCREATE(CVersion, CObject)

namespace {

// As the highest unsigned value it makes the plain comparisons place "not valid" above the others,
// without a special case.
const DWORD kInvalid = 0xFFFFFFFFu;

}  // namespace

// A new version is 0.0.0, which counts as valid; only SetInvalid or a stored value with all bits
// set makes it otherwise.
CVersion::CVersion() : m_dwVersion(0) {}

CVersion::CVersion(unsigned int major, unsigned int minor, unsigned int build) : m_dwVersion(0) {
    SetVersion(major, minor, build);
}

// CObject cannot be copied, so the base is built anew and only the packed number is taken over.
CVersion::CVersion(const CVersion& other) : CObject(), m_dwVersion(0) { DeepCopy(other); }

CVersion& CVersion::operator=(const CVersion& other) {
    DeepCopy(other);
    return *this;
}

void CVersion::DeepCopy(const CVersion& other) { m_dwVersion = other.m_dwVersion; }

void CVersion::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << m_dwVersion;
    else
        ar >> m_dwVersion;
}

CString CVersion::GetVersionFormatted() const {
    CString text;
    if (!IsValid()) return text;
    // The packed number 0x05010A28 gives "5.1", and its low word 0x0A28 then adds ".2600".
    text.Format(_T("%d.%d"), static_cast<int>(m_dwVersion >> 24),
                static_cast<int>((m_dwVersion >> 16) & 0xFF));
    if (m_dwVersion & 0xFFFF) text.AppendFormat(_T(".%d"), static_cast<int>(m_dwVersion & 0xFFFF));
    return text;
}

DWORD CVersion::AssembleVersionNumbers(unsigned int major, unsigned int minor, unsigned int build) {
    // Each mask keeps a field from spilling into its neighbour: a minor number of 300 (0x12C) is
    // cut to 0x2C, so it reads as 44 and leaves the major number alone.
    return (static_cast<DWORD>(major) << 24) | ((static_cast<DWORD>(minor) << 16) & 0xFFFFFF) |
           (static_cast<DWORD>(build) & 0xFFFF);
}

int CVersion::SetVersion(unsigned int major, unsigned int minor, unsigned int build) {
    // The major number is refused rather than cut, since its shift by 24 would lose the bits above
    // 255.
    if (major >= 256) return 0;
    m_dwVersion = AssembleVersionNumbers(major, minor, build);
    return 1;
}

int CVersion::SetInvalid() {
    m_dwVersion = kInvalid;
    return 1;
}

int CVersion::IsValid() const { return m_dwVersion != kInvalid ? 1 : 0; }

int CVersion::operator<(const CVersion& other) const { return m_dwVersion < other.m_dwVersion; }
int CVersion::operator<=(const CVersion& other) const { return m_dwVersion <= other.m_dwVersion; }
int CVersion::operator>(const CVersion& other) const { return m_dwVersion > other.m_dwVersion; }
int CVersion::operator>=(const CVersion& other) const { return m_dwVersion >= other.m_dwVersion; }
int CVersion::operator==(const CVersion& other) const { return m_dwVersion == other.m_dwVersion; }
int CVersion::operator!=(const CVersion& other) const { return m_dwVersion != other.m_dwVersion; }

int CVersion::GetVersionFromRegistry(CString key) {
    // The key's own values come first; the subkeys are looked at only when those give no version.
    return GetVersionFromVersionValue(key) || GetVersionFromSubKey(key) ? 1 : 0;
}

int CVersion::GetVersionFromVersionValue(CString key) {
    if (key.IsEmpty()) return 0;
    CRegistry registry;
    if (!registry.Connect(HKEY_LOCAL_MACHINE) || !registry.Open(key, CRegistry::permissionRead))
        return 0;
    int result = 0;
    DWORD version = 0, major = 0, minor = 0;
    if (registry.GetDoubleWordValue(_T("Version"), version)) {
        // "Version" is taken as already packed in this class's layout, so it skips SetVersion and
        // its range check.
        m_dwVersion = version;
        result = 1;
    } else if (registry.GetDoubleWordValue(_T("VersionMajor"), major) &&
               registry.GetDoubleWordValue(_T("VersionMinor"), minor)) {
        // The result is SetVersion's, so a major number of 256 or more counts as not found and
        // leaves the old version in place.
        result = SetVersion(major, minor, 0);
    }
    registry.Close();
    return result;
}

int CVersion::GetVersionFromSubKey(CString key) {
    // An empty key would be the root of the machine's registry, no version key.
    if (key.IsEmpty()) return 0;
    CRegistry registry;
    if (!registry.Connect(HKEY_LOCAL_MACHINE) || !registry.Open(key, CRegistry::permissionRead))
        return 0;
    const DWORD count = registry.GetNumberOfSubkeys();
    if (count == 0) return 0;
    DWORD highest = 0;
    CString name, className;
    // Bounded by the count the key reported when it was opened.
    for (DWORD index = 0; index < count && registry.EnumerateKeys(index, name, className);
         ++index) {
        // Names are compared as packed numbers, not as text, so "1.10" (0x010A0000) ranks above
        // "1.9" (0x01090000). A field that is missing or does not start with a number counts as 0.
        DWORD packed =
            AssembleVersionNumbers(ExtractValueFromString(name, 0), ExtractValueFromString(name, 1),
                                   ExtractValueFromString(name, 2));
        if (packed > highest) highest = packed;
    }
    m_dwVersion = highest;
    // One subkey is enough for success, even when its name holds no number and the version found
    // is 0.0.0.
    return 1;
}

CVersionIE::CVersionIE() {
    // Set first because the read below may find nothing, and its result is not looked at here.
    SetVersion(0, 0, 0);
    RetrieveInternetExplorerVersion();
}

bool CVersionIE::RetrieveInternetExplorerVersion() {
    const LPCTSTR key = _T("SOFTWARE\\Microsoft\\Internet Explorer");
    CRegistry registry;
    if (!registry.Connect(HKEY_LOCAL_MACHINE) || !registry.Open(key, CRegistry::permissionRead)) {
        // The debug output may be absent, in which case the failure shows only in the return
        // value.
        if (CDebug* output = CBasewerkLibrary::GetUtilityOutput())
            output->Print(CDebug::DEBUG_ERROR,
                          _T("CVersionIE::RetrieveInternetExplorerVersion() Failed to open key %s"),
                          key);
        return false;
    }
    CString text;
    // Only the first three fields count: "6.0.2900.5512" is kept as 6.0.2900, packed as
    // 0x06000B54.
    if (registry.GetStringValue(_T("Version"), text))
        m_dwVersion =
            AssembleVersionNumbers(ExtractValueFromString(text, 0), ExtractValueFromString(text, 1),
                                   ExtractValueFromString(text, 2));
    return true;
}
