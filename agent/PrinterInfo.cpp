#include "PrinterInfo.h"

#include <cstring>
#include <new>
#include <utility>

#include "Trace.h"

namespace {

std::unique_ptr<BYTE[]> AllocateCleared(DWORD cbSize) {
    if (cbSize == 0) return nullptr;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cbSize]);
    if (buffer) std::memset(buffer.get(), 0, cbSize);
    return buffer;
}

// A pointer of the copied description moves with its block. One that does not
// point inside the source block cannot be moved safely and is cleared instead of
// being left to point at memory the copy does not own.
template <class T>
void Relocate(T*& field, const BYTE* from, DWORD cbSize, BYTE* to) {
    if (field == nullptr) return;
    const BYTE* p = reinterpret_cast<const BYTE*>(field);
    if (from == nullptr || p < from || p >= from + cbSize) {
        field = nullptr;
        return;
    }
    field = reinterpret_cast<T*>(to + (p - from));
}

// A device mode must hold at least its head (the device name and the four
// numbers up to its sizes) inside the block.
constexpr size_t kDevModeHead = 32 + 4 * sizeof(WORD);

// A text must end inside the block, or a reader would run past it.
void RelocateText(LPSTR& field, const BYTE* from, DWORD cbSize, BYTE* to) {
    Relocate(field, from, cbSize, to);
    if (field == nullptr) return;
    const BYTE* end = to + cbSize;
    if (std::memchr(field, '\0', end - reinterpret_cast<const BYTE*>(field)) == nullptr)
        field = nullptr;
}

}  // namespace

CPrinterInfo::CPrinterInfo(DWORD cbSize) {
    if (cbSize == 0) return;
    m_pBuffer = AllocateCleared(cbSize);
    if (m_pBuffer == nullptr) {
        Trace("CPrinterInfo::CPrinterInfo() : Unable to allocate m_pBuffer. Required size = %d\n",
              cbSize);
        throw CExcep(ERROR_NOT_ENOUGH_MEMORY);
    }
    m_cbSize = cbSize;
}

CPrinterInfo& CPrinterInfo::operator=(const CPrinterInfo& other) {
    if (this == &other) return *this;
    std::unique_ptr<BYTE[]> block = AllocateCleared(other.m_cbSize);
    BYTE* buffer = block.get();
    if (other.m_cbSize != 0 && buffer == nullptr) {
        Trace("CPrinterInfo::CPrinterInfo() : Unable to allocate m_pBuffer. Required size = %d\n",
              other.m_cbSize);
        throw CExcep(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (buffer) std::memcpy(buffer, other.m_pBuffer.get(), other.m_cbSize);
    if (other.m_cbSize >= sizeof(PRINTER_INFO_2A)) {
        auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer);
        const BYTE* from = other.m_pBuffer.get();
        DWORD size = other.m_cbSize;
        RelocateText(info->pServerName, from, size, buffer);
        RelocateText(info->pPrinterName, from, size, buffer);
        RelocateText(info->pShareName, from, size, buffer);
        RelocateText(info->pPortName, from, size, buffer);
        RelocateText(info->pDriverName, from, size, buffer);
        RelocateText(info->pComment, from, size, buffer);
        RelocateText(info->pLocation, from, size, buffer);
        Relocate(info->pDevMode, from, size, buffer);
        if (info->pDevMode &&
            reinterpret_cast<BYTE*>(info->pDevMode) + kDevModeHead > buffer + size)
            info->pDevMode = nullptr;
        RelocateText(info->pSepFile, from, size, buffer);
        RelocateText(info->pPrintProcessor, from, size, buffer);
        RelocateText(info->pDatatype, from, size, buffer);
        RelocateText(info->pParameters, from, size, buffer);
        Relocate(info->pSecurityDescriptor, from, size, buffer);
    }
    m_pBuffer = std::move(block);
    m_cbSize = other.m_cbSize;
    return *this;
}

const PRINTER_INFO_2A* CPrinterInfo::GetInfo() const {
    if (m_pBuffer == nullptr || m_cbSize < sizeof(PRINTER_INFO_2A)) return nullptr;
    return reinterpret_cast<const PRINTER_INFO_2A*>(m_pBuffer.get());
}
