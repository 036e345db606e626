// The framework's files: CFile over a Win32 file handle, CStdioFile for text
// lines, CMemFile in memory.
//
// Errors throw a CFileException* whose m_lOsError is the Win32 error code and
// whose m_cause comes from CFileException::OsErrorToException; Open alone reports
// failure by its result (and fills the optional exception instead of throwing).
// Positions and lengths are 64-bit; Seek returns the new position.
#pragma once

#include "framework/AfxDef.h"
#include "framework/Exceptions.h"
#include "framework/Object.h"
#include "framework/String.h"

#include <string>

#include "framework/Time.h"

class CFile;

// What GetStatus tells about a file. The times are local times; a time the file
// system does not keep is 0.
struct CFileStatus {
    CTime m_ctime;
    CTime m_mtime;
    CTime m_atime;
    ULONGLONG m_size;
    BYTE m_attribute;
    BYTE _m_padding;
    TCHAR m_szFullName[MAX_PATH];
};

class AFX_API CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x00000,
        modeWrite = 0x00001,
        modeReadWrite = 0x00002,
        shareCompat = 0x00000,  // as shareExclusive
        shareExclusive = 0x00010,
        shareDenyWrite = 0x00020,
        shareDenyRead = 0x00030,
        shareDenyNone = 0x00040,
        modeNoInherit = 0x00080,
        typeUnicode = 0x00400,  // for CStdioFile: lines in UTF-16LE units on disk
        modeCreate = 0x01000,
        modeNoTruncate = 0x02000,
        typeText = 0x04000,  // for CStdioFile
        typeBinary = 0x08000,
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
    };
    enum Attribute : BYTE {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20,
    };
    enum SeekPosition : UINT { begin = 0x0, current = 0x1, end = 0x2 };

    static const HANDLE hFileNull;

    CFile();
    // Takes over an open handle; the destructor does not close it.
    explicit CFile(HANDLE hFile);
    // Opens the file or throws its CFileException*.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;

    // modeCreate makes or empties the file (with modeNoTruncate it keeps an
    // existing one); without it the file must exist.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    // The position ends at the new length.
    virtual void SetLength(ULONGLONG dwNewLen);

    // Fewer bytes than asked only at the end of the file.
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual void Flush();
    virtual void Close();
    // Closes without reporting errors.
    virtual void Abort();
    // A second CFile on a duplicate of the handle (sharing the position).
    virtual CFile* Duplicate() const;

    // The name with its extension ("Job.dat"), the full path, and the name
    // without extension.
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const;
    virtual CString GetFileTitle() const;
    virtual void SetFilePath(LPCTSTR lpszNewName);

    BOOL GetStatus(CFileStatus& rStatus) const;
    static BOOL PASCAL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);

    // Both throw a CFileException* on failure.
    static void PASCAL Remove(LPCTSTR lpszFileName);
    static void PASCAL Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);

    operator HANDLE() const { return m_hFile; }

    HANDLE m_hFile;

protected:
    // Throws for the thread's last error, naming this file.
    [[noreturn]] void ThrowLastError() const;

    BOOL m_bCloseOnDelete;
    CString m_strFileName;
};

// Text lines over a file. Text mode (the default; typeText) writes "\n" as CR LF
// and reads CR LF as "\n" (a Ctrl+Z byte ends the file for reading); typeBinary
// leaves the bytes alone.
//
// The wide build keeps files in 8-bit text in text mode: strings are written
// through the ANSI code page of the machine root and read back through it. In
// binary mode the wide build writes and reads UTF-16 units as they are.
//
// typeUnicode keeps the lines in UTF-16LE units in either build and either mode
// (text mode folds the units CR LF to LF); the 8-bit build's strings go through
// the ANSI code page. So both builds read and write the same UTF-16 files.
class AFX_API CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile();
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CStdioFile() override;

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;

    // The next line without its end; FALSE at the end of the file when nothing
    // was read.
    virtual BOOL ReadString(CString& rString);
    // Up to nMax - 1 characters, stopping after a newline (which is kept);
    // nullptr at the end of the file.
    virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    virtual void WriteString(LPCTSTR lpsz);

    ULONGLONG GetPosition() const override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG dwNewLen) override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    void Flush() override;
    void Close() override;
    void Abort() override;
    CFile* Duplicate() const override;  // not supported

protected:
    // Reads one character unit of the file as stored (byte, or UTF-16 unit for
    // the wide build's binary files); false at the end.
    bool NextRawByte(BYTE& b);
    // Drops read-ahead bytes, moving the handle back to the logical position.
    void DropReadAhead();
    void WriteRaw(const void* p, UINT n);
    // One line as stored, its end included, with text-mode CR LF already folded.
    bool ReadLineBytes(std::string& line, size_t maxUnits, size_t unitSize);
    // Bytes of one character unit: 2 for UTF-16 lines, else 1.
    size_t UnitSize() const;
    // Makes at least n unread bytes present in the read-ahead; false at the end.
    bool HaveRawBytes(size_t n);

    BOOL m_bText;
    BOOL m_bUnicode;
    std::string m_readAhead;
    size_t m_readPos;
};

// A file in memory: a buffer that grows by m_nGrowBytes, or a caller's buffer of
// fixed size (grow-by 0), which refuses to grow with a CMemoryException*.
// Reading past the end returns fewer bytes. Buffers the file allocates come
// from malloc; Detach hands the buffer to the caller (free() it when it was the
// file's own).
class AFX_API CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    // Over a caller's buffer: with nGrowBytes 0 the file is the whole buffer and
    // cannot grow; otherwise it starts empty and may outgrow the buffer into
    // memory of its own.
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // The buffer, which the file no longer uses; the file is empty afterwards.
    BYTE* Detach();

    ULONGLONG GetPosition() const override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG dwNewLen) override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    void Flush() override;
    void Close() override;
    void Abort() override;
    CFile* Duplicate() const override;  // not supported

protected:
    // Makes room for at least dwNewLen bytes.
    virtual void GrowFile(SIZE_T dwNewLen);
    virtual BYTE* Alloc(SIZE_T nBytes);
    virtual BYTE* Realloc(BYTE* lpMem, SIZE_T nBytes);
    virtual void Free(BYTE* lpMem);

    UINT m_nGrowBytes;
    SIZE_T m_nPosition;
    SIZE_T m_nBufferSize;
    SIZE_T m_nFileSize;
    BYTE* m_lpBuffer;
    BOOL m_bAutoDelete;
};

// A memory file in global memory (GlobalAlloc with the file's flags), so that its
// block can travel to another thread or window: Detach hands the block's handle
// to the caller, SetHandle makes a received block the file's content.
class AFX_API CSharedFile : public CMemFile {
    DECLARE_DYNAMIC(CSharedFile)
public:
    explicit CSharedFile(UINT nAllocFlags = GMEM_DDESHARE | GMEM_MOVEABLE, UINT nGrowBytes = 4096);
    ~CSharedFile() override;

    // The block (null when the file has none); the file is empty afterwards and
    // the caller frees the block with GlobalFree.
    HGLOBAL Detach();
    // Takes the block over: its whole size is the file's content, position 0.
    // The file frees it when it is closed or destroyed; with bAllowGrow FALSE a
    // write past its size raises the memory exception.
    void SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow = TRUE);

protected:
    void GrowFile(SIZE_T dwNewLen) override;
    BYTE* Alloc(SIZE_T nBytes) override;
    BYTE* Realloc(BYTE* lpMem, SIZE_T nBytes) override;
    void Free(BYTE* lpMem) override;

    UINT m_nAllocFlags;
    HGLOBAL m_hGlobalMemory;
    BOOL m_bAllowGrow;
};
