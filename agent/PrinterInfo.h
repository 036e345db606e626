// The spooler's level-2 description of one printer, owned as one block of bytes
// whose string and structure pointers point into the block itself.
#pragma once

#include <windows.h>

#include <memory>

class CPrinterInfo {
public:
    // Thrown when the block cannot be allocated.
    class CExcep {
    public:
        explicit CExcep(DWORD error) : m_dwError(error) {}
        DWORD GetError() const { return m_dwError; }

    private:
        DWORD m_dwError;
    };

    // A block of cbSize bytes, cleared; none for 0. Throws CExcep(8).
    explicit CPrinterInfo(DWORD cbSize = 0);
    CPrinterInfo(const CPrinterInfo&) = delete;

    // Replaces this block by a copy of the other's and moves every pointer of the
    // copied description to the same distance into the new block. Throws CExcep(8);
    // this object is left as it was then.
    CPrinterInfo& operator=(const CPrinterInfo& other);

    BYTE* GetBuffer() const { return m_pBuffer.get(); }
    DWORD GetSize() const { return m_cbSize; }
    // The description, or null when the block is too small to hold one.
    const PRINTER_INFO_2A* GetInfo() const;

private:
    std::unique_ptr<BYTE[]> m_pBuffer;
    DWORD m_cbSize = 0;
};
