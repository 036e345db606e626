// The buffer of one transfer of CPortEx: a zeroed heap block with its size, a
// type (1 once it holds a text) and a pointer for the user (the port).
#pragma once

#include <afx.h>

#include <memory>

#include "BasewerkApi.h"

class BASEWERK_API CPortBufferEx : public CObject {
public:
    static constexpr DWORD kDefaultSize = 4096;

    CPortBufferEx();
    explicit CPortBufferEx(DWORD size);
    explicit CPortBufferEx(LPCSTR text);
    CPortBufferEx(const CPortBufferEx&) = delete;
    CPortBufferEx& operator=(const CPortBufferEx&) = delete;
    ~CPortBufferEx() override;

    // Frees, then allocates size zeroed bytes.
    void Create(DWORD size);
    void Free();
    // Forgets everything (the buffer included, which is freed).
    void Init();
    // The bytes as 8-bit text; a zero byte ends it early.
    CString GetText() const;
    // The buffer becomes exactly the text's bytes; an empty text changes nothing.
    void SetText(LPCSTR text);
    // Keeps the first bytes (at most the old size) in a new zeroed block.
    void SetBuffSize(DWORD size);

    BYTE* GetBuffer() const { return m_pBuffer.get(); }
    DWORD GetBuffSize() const { return m_dwSize; }
    DWORD GetBuffType() const { return m_dwType; }
    void* GetData() const { return m_pData; }
    void SetData(void* data) { m_pData = data; }
    BOOL IsValid() const { return m_pBuffer != nullptr; }

private:
    std::unique_ptr<BYTE[]> m_pBuffer;
    DWORD m_dwSize = 0;
    DWORD m_dwType = 0;
    void* m_pData = nullptr;
};
