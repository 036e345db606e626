// CArchive: the framework's binary serialisation over a CFile.
//
// Values are stored little-endian, as on Windows. Strings carry a length prefix
// of 1 byte (below 0xFF), or 0xFF and a WORD (below 0xFFFE), or 0xFF, 0xFFFF and
// a DWORD (below 0xFFFFFFFF), or 0xFF, 0xFFFF, 0xFFFFFFFF and a ULONGLONG; a
// string of UTF-16 units is preceded by the marker 0xFF 0xFFFE. Either width
// reads either form, converting through the ANSI code page.
//
// Objects: a null pointer is the WORD 0. A class met for the first time is the
// WORD 0xFFFF, its schema WORD, its name's length WORD and its ASCII name; a class
// already met is the WORD 0x8000 | index; an object already stored is the WORD of
// its index. Classes and objects share one index count starting at 1. An index
// that does not fit (0x7FFF and above) is written as the WORD 0x7FFF and a DWORD
// (with 0x80000000 set for a class). Loading refuses objects nested more than
// 1024 deep (badIndex).
//
// Misuse throws a CArchiveException*: writing to a loading archive (readOnly),
// reading from a storing one (writeOnly), reading a value past the end
// (endOfFile), an unknown or unexpected class (badClass), a bad reference
// (badIndex), a schema the class does not know (badSchema). Read alone returns
// fewer bytes at the end.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "framework/AfxDef.h"
#include "framework/Exceptions.h"
#include "framework/File.h"
#include "framework/Object.h"
#include "framework/String.h"

class AFX_API CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    // nBufSize below 128 is taken as 128. lpBuf, when given, is the buffer to use
    // (at least nBufSize bytes, the caller's).
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Closes the archive (flushing a storing one unless bNoFlushOnDelete), errors
    // ignored.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    BOOL IsBufferEmpty() const { return m_lpBufCur == m_lpBufMax; }
    CFile* GetFile() const { return m_pFile; }

    // The schema of the object being loaded, once: later calls give (UINT)-1.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    // Storing: writes the buffer to the file. Loading: gives unread buffered
    // bytes back to the file (moves its position back).
    void Flush();
    // Flushes and lets go of the file (which stays open).
    void Close();
    // Lets go of the file without flushing.
    void Abort();

    // Text lines in the build's characters: WriteString writes the characters
    // alone (no terminator, no line end added). ReadString stops at a line end
    // ("\n", "\r\n" or a lone "\r"), which it drops; it returns FALSE (nullptr)
    // at the end with nothing read. The buffer form reads at most nMax - 1
    // characters and always terminates them.
    void WriteString(LPCTSTR lpsz);
    BOOL ReadString(CString& rString);
    LPTSTR ReadString(LPTSTR lpsz, UINT nMax);

    // Element counts of collections: a WORD below 0xFFFF, else 0xFFFF and a DWORD
    // below 0xFFFFFFFF, else 0xFFFFFFFF and a ULONGLONG.
    void WriteCount(DWORD_PTR dwCount);
    DWORD_PTR ReadCount();

    // ---- objects
    void WriteObject(const CObject* pOb);
    // The object, created from its stored class; pClassRefRequested (when given)
    // must be its class or a base of it.
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
    void WriteClass(const CRuntimeClass* pClassRef);
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr,
                             UINT* pSchema = nullptr, DWORD* pObTag = nullptr);
    void SerializeClass(const CRuntimeClass* pClassRef);
    // Counts an object as stored or loaded without writing or reading it, so
    // that later references to it are written as (or read from) its index.
    void MapObject(const CObject* pOb);

    // ---- values
    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(LONG l);    // also int
    CArchive& operator<<(DWORD dw);  // also UINT
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);
    CArchive& operator<<(LONGLONG dwdw);
    CArchive& operator<<(ULONGLONG dwdw);
    CArchive& operator<<(short w);
    CArchive& operator<<(char ch);
    CArchive& operator<<(signed char ch);
    CArchive& operator<<(WCHAR ch);
    CArchive& operator<<(bool b);  // one byte, 0 or 1

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(LONG& l);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);
    CArchive& operator>>(LONGLONG& dwdw);
    CArchive& operator>>(ULONGLONG& dwdw);
    CArchive& operator>>(short& w);
    CArchive& operator>>(char& ch);
    CArchive& operator>>(signed char& ch);
    CArchive& operator>>(WCHAR& ch);
    CArchive& operator>>(bool& b);

    // Strings of either width.
    CArchive& operator<<(const CStringA& str);
    CArchive& operator<<(const CStringW& str);
    // Texts as strings of their width (and not as a bool).
    CArchive& operator<<(LPCSTR psz);
    CArchive& operator<<(LPCWSTR psz);
    CArchive& operator>>(CStringA& str);
    CArchive& operator>>(CStringW& str);

    CString m_strFileName;

protected:
    void FillBuffer(UINT nAtLeast);
    // Reads exactly n bytes or throws endOfFile.
    void ReadExact(void* p, UINT n);
    void CheckLoading() const;
    void CheckStoring() const;
    template <typename T>
    void WriteLE(T v);
    template <typename T>
    T ReadLE();
    void WriteStringLength(ULONGLONG nLength, bool bWide);
    // The length and whether the units are UTF-16.
    ULONGLONG ReadStringLength(bool& bWide);
    // The stored units of a string of nLength characters, read in steps so that a
    // wild length stops at the end of the file.
    void ReadUnits(std::string& out, ULONGLONG nBytes);
    [[noreturn]] void Throw(int cause) const;

    UINT m_nMode;
    CFile* m_pFile;
    UINT m_nBufSize;
    std::vector<BYTE> m_ownBuffer;
    BYTE* m_lpBufStart;
    BYTE* m_lpBufCur;
    BYTE* m_lpBufMax;
    UINT m_nObjectSchema;
    // Objects being loaded inside one another: bounded, so that hostile bytes
    // cannot nest objects until the stack runs out.
    UINT m_nLoadDepth;

    // Storing: class and object to index. Loading: index to class (with its
    // stored schema) or object; entry 0 is the null tag.
    struct LoadEntry {
        CRuntimeClass* pClass;
        CObject* pObject;
        UINT nSchema;
    };
    std::vector<LoadEntry> m_loadArray;
    std::unordered_map<const void*, DWORD> m_storeMap;
    DWORD m_nMapCount;
    // Takes the next index for a class or object.
    DWORD NextIndex();
};

// Objects through their base pointers; IMPLEMENT_SERIAL gives each serial class
// its own typed extraction.
AFX_API CArchive& AFXAPI operator<<(CArchive& ar, const CObject* pOb);
AFX_API CArchive& AFXAPI operator>>(CArchive& ar, CObject*& pOb);
AFX_API CArchive& AFXAPI operator>>(CArchive& ar, const CObject*& pOb);
