// CArchive: buffered binary serialisation over a CFile, and the object and class
// tags of the framework's archive format (see framework/Archive.h).
#include "framework/Archive.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "plat/CodePages.h"

// Stores and loads values, strings and object graphs through a buffer over a CFile. An archive
// works in one direction, and Write and Read carry the bytes that the typed operators copy in host
// order. Objects and classes share one run of indices from 1; the first occurrence is written out
// and later ones as a tag with the index. Loading must therefore make the matching calls in the
// same order as storing, or indices and bytes stop agreeing. Close, or the destructor, hands
// buffered bytes to the file, while Abort drops them.
static_assert(std::endian::native == std::endian::little,
              "archives are little-endian and stored as the host keeps them");

namespace {

// A smaller buffer is raised to this size, so a value or a peeked character fits in it.
constexpr UINT kMinBufSize = 128;
// Index 0 is reserved for the null pointer, which is why the map count starts at 1.
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
// The top bit marks a class index; without it the tag is an object index.
constexpr WORD kClassTag = 0x8000;
constexpr DWORD kBigClassTag = 0x80000000;
// Announces a 32-bit tag, so indices of 0x7FFF and above cannot use the short form.
constexpr WORD kBigObjectTag = 0x7FFF;
// Indices must leave the class flag of a big tag free.
constexpr DWORD kMaxMapCount = 0x3FFFFFFE;
// Class names longer than this are not ours.
constexpr WORD kMaxClassName = 64;
// Strings are read in steps of this many bytes, so that a wild length runs into
// the end of the file before it can claim much memory.
constexpr ULONGLONG kStringStep = 64 * 1024;
// ReadObject recurses once for each nested object; this bound stops a deeply nested file from
// using up the stack.
constexpr UINT kMaxLoadDepth = 1024;

}  // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_nMode(nMode),
      m_pFile(pFile),
      m_nBufSize(nBufSize < static_cast<int>(kMinBufSize) ? kMinBufSize
                                                          : static_cast<UINT>(nBufSize)),
      m_nObjectSchema(static_cast<UINT>(-1)),
      m_nLoadDepth(0),
      m_nMapCount(1) {
    if (!pFile) AfxThrowInvalidArgException();
    // The caller's buffer is used only if it has the minimum size, and it must then outlive the
    // archive. Otherwise the archive allocates its own.
    if (lpBuf && nBufSize >= static_cast<int>(kMinBufSize)) {
        m_lpBufStart = static_cast<BYTE*>(lpBuf);
    } else {
        m_ownBuffer.resize(m_nBufSize);
        m_lpBufStart = m_ownBuffer.data();
    }
    m_lpBufCur = m_lpBufStart;
    // When loading, the end pointer marks the end of the bytes read so far, none yet; when
    // storing, it marks the end of the room.
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
    m_loadArray.push_back(LoadEntry{nullptr, nullptr, 0});  // the null tag
    // The name is copied because exceptions still report it after Close has dropped the file
    // pointer.
    m_strFileName = pFile->GetFilePath();
}

CArchive::~CArchive() {
    if (!m_pFile) return;
    if (m_nMode & bNoFlushOnDelete) {
        Abort();
        return;
    }
    // No exception may leave a destructor, so a failed final write goes unreported here. A caller
    // that needs to know must call Close itself.
    try {
        Close();
    } catch (CException* e) {
        e->Delete();
        m_pFile = nullptr;
    }
}

void CArchive::Throw(int cause) const { AfxThrowArchiveException(cause, m_strFileName); }

// The mode is tested before the file, so a call in the wrong direction is reported as such even on
// a closed archive.
void CArchive::CheckLoading() const {
    if (!IsLoading()) Throw(CArchiveException::writeOnly);
    if (!m_pFile) Throw(CArchiveException::genericException);
}

void CArchive::CheckStoring() const {
    if (!IsStoring()) Throw(CArchiveException::readOnly);
    if (!m_pFile) Throw(CArchiveException::genericException);
}

UINT CArchive::GetObjectSchema() {
    // The schema can be fetched once for each object: it is set to -1 here, and a second call gets
    // that.
    UINT schema = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return schema;
}

// ---- buffer
void CArchive::Write(const void* lpBuf, UINT nMax) {
    CheckStoring();
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    while (nMax > 0) {
        UINT room = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
        if (room == 0) {
            Flush();
            // A large block goes to the file as it is.
            if (nMax >= m_nBufSize) {
                m_pFile->Write(in, nMax);
                return;
            }
            room = m_nBufSize;
        }
        UINT n = std::min(room, nMax);
        std::memcpy(m_lpBufCur, in, n);
        m_lpBufCur += n;
        in += n;
        nMax -= n;
    }
}

// Makes at least nAtLeast bytes available without consuming them, unless the file ends first; the
// caller must check how many there are. The request must not exceed the buffer size.
void CArchive::FillBuffer(UINT nAtLeast) {
    UINT unread = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    if (unread >= nAtLeast) return;
    // The unread tail moves to the front to make room behind it. Source and target may overlap,
    // hence memmove.
    std::memmove(m_lpBufStart, m_lpBufCur, unread);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + unread;
    while (static_cast<UINT>(m_lpBufMax - m_lpBufStart) < nAtLeast) {
        // Asks for as much as fits rather than only what is needed, which keeps file reads few.
        UINT n =
            m_pFile->Read(m_lpBufMax, m_nBufSize - static_cast<UINT>(m_lpBufMax - m_lpBufStart));
        if (n == 0) break;
        m_lpBufMax += n;
    }
}

UINT CArchive::Read(void* lpBuf, UINT nMax) {
    CheckLoading();
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT total = 0;
    while (total < nMax) {
        UINT buffered = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
        if (buffered == 0) {
            UINT left = nMax - total;
            // Only an empty buffer may be bypassed, or the bytes in it would come out after later
            // ones.
            if (left >= m_nBufSize) {
                // A large block comes from the file straight.
                UINT n = m_pFile->Read(out + total, left);
                if (n == 0) break;
                total += n;
                continue;
            }
            FillBuffer(1);
            buffered = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
            if (buffered == 0) break;
        }
        UINT n = std::min(buffered, nMax - total);
        std::memcpy(out + total, m_lpBufCur, n);
        m_lpBufCur += n;
        total += n;
    }
    // Fewer than nMax means the file ended; it is no error here, and ReadExact turns it into an
    // exception.
    return total;
}

void CArchive::ReadExact(void* p, UINT n) {
    if (Read(p, n) != n) Throw(CArchiveException::endOfFile);
}

void CArchive::Flush() {
    if (!m_pFile) return;
    if (IsStoring()) {
        UINT n = static_cast<UINT>(m_lpBufCur - m_lpBufStart);
        // The buffer is marked empty before the write, so if that throws, a later Flush does not
        // send the same bytes again.
        m_lpBufCur = m_lpBufStart;
        if (n) m_pFile->Write(m_lpBufStart, n);
    } else {
        UINT unread = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
        // Moves the file back to where the reader has got to: with 128 bytes buffered and 100
        // used, by 28. The cast comes before the minus because negating a UINT would wrap to a
        // large positive number.
        if (unread) m_pFile->Seek(-static_cast<LONGLONG>(unread), CFile::current);
    }
}

void CArchive::Close() {
    Flush();
    // Only the pointer is dropped; the CFile stays open and remains the caller's.
    m_pFile = nullptr;
}

// Drops whatever is buffered and lets go of the file without touching it, so nothing here can
// throw.
void CArchive::Abort() {
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
    m_pFile = nullptr;
}

// ---- values
template <typename T>
void CArchive::WriteLE(T v) {
    BYTE bytes[sizeof(T)];
    // The width of T is the width in the file, so changing an operator's type changes the format.
    // Copying bytes avoids any alignment demand.
    std::memcpy(bytes, &v, sizeof(T));
    Write(bytes, sizeof(T));
}

template <typename T>
T CArchive::ReadLE() {
    BYTE bytes[sizeof(T)];
    ReadExact(bytes, sizeof(T));
    T v;
    std::memcpy(&v, bytes, sizeof(T));
    return v;
}

// The comma runs the write first and then yields the archive, so that calls can be chained.
CArchive& CArchive::operator<<(BYTE by) { return WriteLE(by), *this; }
CArchive& CArchive::operator<<(WORD w) { return WriteLE(w), *this; }
CArchive& CArchive::operator<<(LONG l) { return WriteLE(l), *this; }
CArchive& CArchive::operator<<(DWORD dw) { return WriteLE(dw), *this; }
CArchive& CArchive::operator<<(float f) { return WriteLE(f), *this; }
CArchive& CArchive::operator<<(double d) { return WriteLE(d), *this; }
CArchive& CArchive::operator<<(LONGLONG dwdw) { return WriteLE(dwdw), *this; }
CArchive& CArchive::operator<<(ULONGLONG dwdw) { return WriteLE(dwdw), *this; }
CArchive& CArchive::operator<<(short w) { return WriteLE(w), *this; }
CArchive& CArchive::operator<<(char ch) { return WriteLE(ch), *this; }
CArchive& CArchive::operator<<(signed char ch) { return WriteLE(ch), *this; }
// Stored as 16 bits by way of WORD, which the matching reader expects.
CArchive& CArchive::operator<<(WCHAR ch) { return WriteLE(static_cast<WORD>(ch)), *this; }
CArchive& CArchive::operator<<(bool b) { return WriteLE(static_cast<BYTE>(b ? 1 : 0)), *this; }

// The read throws at the end of the file before the assignment takes place, so the target then
// keeps its old value.
CArchive& CArchive::operator>>(BYTE& by) { return by = ReadLE<BYTE>(), *this; }
CArchive& CArchive::operator>>(WORD& w) { return w = ReadLE<WORD>(), *this; }
CArchive& CArchive::operator>>(LONG& l) { return l = ReadLE<LONG>(), *this; }
CArchive& CArchive::operator>>(DWORD& dw) { return dw = ReadLE<DWORD>(), *this; }
CArchive& CArchive::operator>>(float& f) { return f = ReadLE<float>(), *this; }
CArchive& CArchive::operator>>(double& d) { return d = ReadLE<double>(), *this; }
CArchive& CArchive::operator>>(LONGLONG& dwdw) { return dwdw = ReadLE<LONGLONG>(), *this; }
CArchive& CArchive::operator>>(ULONGLONG& dwdw) { return dwdw = ReadLE<ULONGLONG>(), *this; }
CArchive& CArchive::operator>>(short& w) { return w = ReadLE<short>(), *this; }
CArchive& CArchive::operator>>(char& ch) { return ch = ReadLE<char>(), *this; }
CArchive& CArchive::operator>>(signed char& ch) { return ch = ReadLE<signed char>(), *this; }
CArchive& CArchive::operator>>(WCHAR& ch) { return ch = static_cast<WCHAR>(ReadLE<WORD>()), *this; }
// Any byte other than zero reads as true, though the writer produces only 0 and 1.
CArchive& CArchive::operator>>(bool& b) { return b = ReadLE<BYTE>() != 0, *this; }

// ---- strings
void CArchive::WriteStringLength(ULONGLONG nLength, bool bWide) {
    // The marker FF FE FF says that 16-bit units follow, so a wide string of 5 units starts with
    // FF FE FF 05.
    if (bWide) {
        WriteLE<BYTE>(0xFF);
        WriteLE<WORD>(0xFFFE);
    }
    // Each form escapes to the next by its highest value: 254 is one byte, while 300 is FF 2C 01.
    // The word form stops below 0xFFFE because that value is the wide marker.
    if (nLength < 0xFF) {
        WriteLE(static_cast<BYTE>(nLength));
    } else if (nLength < 0xFFFE) {
        WriteLE<BYTE>(0xFF);
        WriteLE(static_cast<WORD>(nLength));
    } else if (nLength < 0xFFFFFFFF) {
        WriteLE<BYTE>(0xFF);
        WriteLE<WORD>(0xFFFF);
        WriteLE(static_cast<DWORD>(nLength));
    } else {
        WriteLE<BYTE>(0xFF);
        WriteLE<WORD>(0xFFFF);
        WriteLE<DWORD>(0xFFFFFFFF);
        WriteLE(nLength);
    }
}

ULONGLONG CArchive::ReadStringLength(bool& bWide) {
    bWide = false;
    for (;;) {
        BYTE b = ReadLE<BYTE>();
        if (b < 0xFF) return b;
        WORD w = ReadLE<WORD>();
        // The marker is accepted once, so the loop runs at most twice; a second 0xFFFE is taken as
        // a length.
        if (w == 0xFFFE && !bWide) {
            bWide = true;  // the length follows
            continue;
        }
        if (w < 0xFFFF) return w;
        DWORD dw = ReadLE<DWORD>();
        if (dw < 0xFFFFFFFF) return dw;
        return ReadLE<ULONGLONG>();
    }
}

void CArchive::ReadUnits(std::string& out, ULONGLONG nBytes) {
    out.clear();
    while (nBytes > 0) {
        // Memory grows only after the step before has arrived in full, and ReadExact throws if the
        // file ends within a step.
        UINT step = static_cast<UINT>(std::min(nBytes, kStringStep));
        size_t at = out.size();
        out.resize(at + step);
        ReadExact(out.data() + at, step);
        nBytes -= step;
    }
}

CArchive& CArchive::operator<<(const CStringA& str) {
    WriteStringLength(static_cast<ULONGLONG>(str.GetLength()), false);
    Write(str.GetString(), static_cast<UINT>(str.GetLength()));
    return *this;
}

CArchive& CArchive::operator<<(const CStringW& str) {
    // The length counts 16-bit units, not bytes; the reader doubles it.
    WriteStringLength(static_cast<ULONGLONG>(str.GetLength()), true);
    const WCHAR* p = str.GetString();
    for (int i = 0; i < str.GetLength(); ++i) WriteLE(static_cast<WORD>(p[i]));
    return *this;
}

CArchive& CArchive::operator<<(LPCSTR psz) { return *this << CStringA(psz); }
CArchive& CArchive::operator<<(LPCWSTR psz) { return *this << CStringW(psz); }

namespace {

std::u16string UnitsToWide(const std::string& bytes) {
    // The units are copied because a byte string need not be aligned for 16-bit access.
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text;
}

}  // namespace

CArchive& CArchive::operator>>(CStringA& str) {
    CheckLoading();
    bool wide = false;
    ULONGLONG length = ReadStringLength(wide);
    // The check comes before the doubling below, so the 64-bit product cannot overflow and the
    // length fits CString's int.
    if (length > static_cast<ULONGLONG>(INT_MAX)) Throw(CArchiveException::genericException);
    std::string bytes;
    ReadUnits(bytes, length * (wide ? 2 : 1));
    // The stored marker decides how the bytes are read, not the target's type, so a string written
    // wide can be read into a narrow one.
    if (wide) {
        std::string ansi = plat::WideToMultiByte(UnitsToWide(bytes), CP_ACP);
        str = CStringA(ansi.data(), static_cast<int>(ansi.size()));
    } else {
        str = CStringA(bytes.data(), static_cast<int>(bytes.size()));
    }
    return *this;
}

CArchive& CArchive::operator>>(CStringW& str) {
    CheckLoading();
    bool wide = false;
    ULONGLONG length = ReadStringLength(wide);
    if (length > static_cast<ULONGLONG>(INT_MAX)) Throw(CArchiveException::genericException);
    std::string bytes;
    ReadUnits(bytes, length * (wide ? 2 : 1));
    // Narrow text is widened with the ANSI code page of the machine that reads it.
    std::u16string text = wide ? UnitsToWide(bytes) : plat::MultiByteToWide(bytes, CP_ACP);
    str = CStringW(text.data(), static_cast<int>(text.size()));
    return *this;
}

void CArchive::WriteCount(DWORD_PTR dwCount) {
    // The highest value of each width is the escape to the next: 0xFFFE fits the word, while
    // 0xFFFF is written as FF FF followed by the 32-bit count.
    if (dwCount < 0xFFFF) {
        WriteLE(static_cast<WORD>(dwCount));
        return;
    }
    WriteLE<WORD>(0xFFFF);
    if (dwCount < 0xFFFFFFFF) {
        WriteLE(static_cast<DWORD>(dwCount));
        return;
    }
    WriteLE<DWORD>(0xFFFFFFFF);
    WriteLE(static_cast<ULONGLONG>(dwCount));
}

DWORD_PTR CArchive::ReadCount() {
    WORD w = ReadLE<WORD>();
    if (w != 0xFFFF) return w;
    DWORD dw = ReadLE<DWORD>();
    if (dw != 0xFFFFFFFF) return dw;
    return static_cast<DWORD_PTR>(ReadLE<ULONGLONG>());
}

// ---- text lines
void CArchive::WriteString(LPCTSTR lpsz) {
    if (!lpsz) AfxThrowInvalidArgException();
    std::basic_string_view<TCHAR> text(lpsz);
    // Neither a terminator nor a line end is written; the caller adds "\n" if ReadString is to
    // find the end of the line.
    for (TCHAR c : text) WriteLE(c);
}

BOOL CArchive::ReadString(CString& rString) {
    CheckLoading();
    rString.Empty();
    bool any = false;
    for (;;) {
        TCHAR c;
        if (Read(&c, sizeof(c)) != sizeof(c)) break;
        any = true;
        if (c == TEXT('\n')) break;
        if (c == TEXT('\r')) {
            // Looks one character ahead, across the end of the buffer if need be. Only a line feed
            // is consumed; anything else stays for the next line.
            FillBuffer(sizeof(TCHAR));
            TCHAR next;
            if (static_cast<UINT>(m_lpBufMax - m_lpBufCur) >= sizeof(TCHAR)) {
                std::memcpy(&next, m_lpBufCur, sizeof(next));
                if (next == TEXT('\n')) m_lpBufCur += sizeof(TCHAR);
            }
            break;
        }
        rString.AppendChar(c);
    }
    // An empty line gives TRUE with an empty string; FALSE means the file had ended before
    // anything was read.
    return any ? TRUE : FALSE;
}

LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax) {
    CheckLoading();
    if (!lpsz || nMax == 0) return nullptr;
    UINT n = 0;
    bool any = false;
    // One place is kept for the terminator. With nMax 4 and the line "abc", three characters are
    // taken and the line end is left for the next call, which returns an empty string.
    while (n + 1 < nMax) {
        TCHAR c;
        if (Read(&c, sizeof(c)) != sizeof(c)) break;
        any = true;
        if (c == TEXT('\n')) break;
        if (c == TEXT('\r')) {
            FillBuffer(sizeof(TCHAR));
            TCHAR next;
            if (static_cast<UINT>(m_lpBufMax - m_lpBufCur) >= sizeof(TCHAR)) {
                std::memcpy(&next, m_lpBufCur, sizeof(next));
                if (next == TEXT('\n')) m_lpBufCur += sizeof(TCHAR);
            }
            break;
        }
        lpsz[n++] = c;
    }
    lpsz[n] = 0;
    // With nMax 1 there is room for the terminator only, so nothing is read and the empty string
    // is not a sign of the file's end.
    return (any || nMax == 1) ? lpsz : nullptr;
}

// ---- classes and objects
DWORD CArchive::NextIndex() {
    if (m_nMapCount >= kMaxMapCount) Throw(CArchiveException::badIndex);
    return m_nMapCount++;
}

void CRuntimeClass::Store(CArchive& ar) const {
    WORD nLen = static_cast<WORD>(std::strlen(m_lpszClassName));
    // The cast to 16 bits leaves the versionable flag out of the file; ReadClass masks it off
    // before it compares.
    ar << static_cast<WORD>(m_wSchema) << nLen;
    ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* PASCAL CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum) {
    WORD schema = 0, nLen = 0;
    ar >> schema >> nLen;
    char name[kMaxClassName + 1];
    // The length is tested before the read, so name has room for the terminator; the longest name
    // accepted has 63 characters.
    if (nLen >= kMaxClassName || ar.Read(name, nLen) != nLen) return nullptr;
    name[nLen] = 0;
    // A zero inside the name would make the lookup use only its first part, so such a name is
    // refused.
    if (std::strlen(name) != nLen) return nullptr;
    if (pwSchemaNum) *pwSchemaNum = schema;
    return FromName(name);
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
    CheckStoring();
    if (!pClassRef) AfxThrowInvalidArgException();
    // Schema 0xFFFF marks a class without serialisation support, which could not be created again
    // on loading.
    if (pClassRef->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();
    auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        // Index 1 gives 0x8001. Index 0x7FFF would give 0xFFFF, the tag of a new class, so the
        // 32-bit form starts there.
        if (it->second < kBigObjectTag) {
            WriteLE(static_cast<WORD>(kClassTag | it->second));
        } else {
            WriteLE(kBigObjectTag);
            WriteLE(kBigClassTag | it->second);
        }
        return;
    }
    WriteLE(kNewClassTag);
    pClassRef->Store(*this);
    // The class takes its index before the object does. The first object of a new class thus gets
    // 2 where the class got 1, and if it writes no others, the next of that class starts with
    // 0x8001 and gets 3.
    m_storeMap.emplace(pClassRef, NextIndex());
}

void CArchive::WriteObject(const CObject* pOb) {
    CheckStoring();
    if (!pOb) {
        WriteLE(kNullTag);
        return;
    }
    // Objects are known by their address, so they must stay alive until storing is done; another
    // object at a reused address would be written as a reference to the first.
    auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        if (it->second < kBigObjectTag) {
            WriteLE(static_cast<WORD>(it->second));
        } else {
            WriteLE(kBigObjectTag);
            WriteLE(it->second);
        }
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    // Counted before its contents, so that it may refer to itself.
    m_storeMap.emplace(pOb, NextIndex());
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema,
                                   DWORD* pObTag) {
    CheckLoading();
    WORD wTag = ReadLE<WORD>();
    DWORD obTag = 0;
    // A short tag is widened to the 32-bit layout by moving its class bit to the top: 0x8001
    // becomes 0x80000001, and 0x0002 stays 2.
    if (wTag == kBigObjectTag)
        obTag = ReadLE<DWORD>();
    else if (wTag != kNewClassTag)
        obTag = (static_cast<DWORD>(wTag & kClassTag) << 16) | (wTag & ~kClassTag);

    CRuntimeClass* pClass = nullptr;
    UINT schema = 0;
    if (wTag == kNewClassTag) {
        pClass = CRuntimeClass::Load(*this, &schema);
        if (!pClass || pClass->m_wSchema == 0xFFFF) Throw(CArchiveException::badClass);
        // A versionable class accepts any stored schema and sorts it out through GetObjectSchema;
        // for the others it must be equal.
        if ((pClass->m_wSchema & ~VERSIONABLE_SCHEMA) != schema &&
            !(pClass->m_wSchema & VERSIONABLE_SCHEMA))
            Throw(CArchiveException::badSchema);
        DWORD index = NextIndex();
        m_loadArray.resize(index + 1, LoadEntry{nullptr, nullptr, 0});
        m_loadArray[index] = LoadEntry{pClass, nullptr, schema};
        obTag = kBigClassTag | index;
    } else if (obTag & kBigClassTag) {
        DWORD index = obTag & ~kBigClassTag;
        // The index must name an earlier class entry: 0 is the null tag, and an object's entry has
        // no class.
        if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].pClass)
            Throw(CArchiveException::badIndex);
        pClass = m_loadArray[index].pClass;
        schema = m_loadArray[index].nSchema;
    } else {
        // An object tag: the caller reads an object reference.
        if (!pObTag) Throw(CArchiveException::badClass);
        *pObTag = obTag;
        return nullptr;
    }
    // The class is checked before ReadObject creates anything, so a refused class leaves no object
    // to delete.
    if (pClassRefRequested && !pClass->IsDerivedFrom(pClassRefRequested))
        Throw(CArchiveException::badClass);
    if (pSchema) *pSchema = schema;
    if (pObTag) *pObTag = obTag;
    return pClass;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef);
}

// Gives an object an index without writing it, so that later references to it resolve. The loading
// side must map its counterpart at the same point; null takes no index on either side.
void CArchive::MapObject(const CObject* pOb) {
    if (!pOb) return;
    if (IsStoring()) {
        if (m_storeMap.find(pOb) == m_storeMap.end()) m_storeMap.emplace(pOb, NextIndex());
        return;
    }
    DWORD index = NextIndex();
    m_loadArray.resize(index + 1, LoadEntry{nullptr, nullptr, 0});
    m_loadArray[index] = LoadEntry{nullptr, const_cast<CObject*>(pOb), 0};
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
    CheckLoading();
    UINT schema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClass = ReadClass(pClassRefRequested, &schema, &obTag);
    if (!pClass) {
        // A null class means the tag was an object index, 0 being the null pointer.
        if (obTag == kNullTag) return nullptr;
        // Class entries and objects whose loading failed hold no pointer here, so a reference to
        // either is refused.
        if (obTag >= m_loadArray.size() || !m_loadArray[obTag].pObject)
            Throw(CArchiveException::badIndex);
        CObject* pOb = m_loadArray[obTag].pObject;
        if (pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
            Throw(CArchiveException::badClass);
        // The same pointer comes back for every reference to an object, so a caller that deletes a
        // loaded graph must delete each object once.
        return pOb;
    }
    if (m_nLoadDepth >= kMaxLoadDepth) Throw(CArchiveException::badIndex);
    CObject* pOb = pClass->CreateObject();
    if (!pOb) AfxThrowMemoryException();
    DWORD index = 0;
    try {
        index = NextIndex();
    } catch (...) {
        // The object is not in the load array yet, so nothing else could free it.
        delete pOb;
        throw;
    }
    m_loadArray.resize(index + 1, LoadEntry{nullptr, nullptr, 0});
    // Entered before its contents are read, in step with WriteObject, so that a reference back to
    // it finds the pointer.
    m_loadArray[index] = LoadEntry{nullptr, pOb, 0};
    // Serialize may read further objects with schemas of their own, so the outer value is kept and
    // put back on both ways out.
    UINT saved = m_nObjectSchema;
    m_nObjectSchema = schema;
    ++m_nLoadDepth;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        // A half-read object is no use to anyone; it goes, and so does its index.
        --m_nLoadDepth;
        m_nObjectSchema = saved;
        m_loadArray[index].pObject = nullptr;
        delete pOb;
        throw;
    }
    --m_nLoadDepth;
    m_nObjectSchema = saved;
    return pOb;
}

CObject* AFXAPI AfxReadObjectOfClass(CArchive& ar, const CRuntimeClass* pClass) {
    return ar.ReadObject(pClass);
}

CArchive& AFXAPI operator<<(CArchive& ar, const CObject* pOb) {
    ar.WriteObject(pOb);
    return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, CObject*& pOb) {
    // No class is asked for, so an object of any serialisable class is accepted;
    // AfxReadObjectOfClass is the checked way.
    pOb = ar.ReadObject(nullptr);
    return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, const CObject*& pOb) {
    pOb = ar.ReadObject(nullptr);
    return ar;
}
