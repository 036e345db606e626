// What the driver channels share: a message's wire bytes and back, the system's
// error texts, and names for their kernel objects.
#include "Channel.h"

#include <afx.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "DeviceMessage.h"
#include "Utility.h"

namespace {

// The archive's buffer and the memory file's growth, as the channels write.
constexpr UINT kArchiveBufferSize = 4096;
constexpr UINT kMemFileGrowBytes = 200;
// The system's message texts are fetched into a buffer of this size.
constexpr DWORD kSystemTextSize = 2048;

CStringA ExceptionText(CException* e) {
    TCHAR text[512] = {};
    e->GetErrorMessage(text, sizeof text / sizeof text[0]);
    return CStringA(text);
}

}  // namespace

void CChannel::WireBytes::Free::operator()(BYTE* p) const { std::free(p); }

bool CChannel::StoreMessage(CDeviceMessage* message, WireBytes* bytes, CStringA* error) {
    std::unique_ptr<CDeviceMessage> owned(message);
    bytes->data.reset();
    bytes->size = 0;
    error->Empty();
    if (!owned) return false;
    try {
        CMemFile file(kMemFileGrowBytes);
        {
            CArchive ar(&file, CArchive::store, kArchiveBufferSize);
            owned->Serialize(ar);
            ar.Close();
        }
        // The bytes stay where the archive stored them: an image is not copied
        // once more on its way out.
        bytes->size = static_cast<size_t>(file.GetLength());
        bytes->data.reset(file.Detach());
        return true;
    } catch (CException* e) {
        *error = ExceptionText(e);
        e->Delete();
    } catch (...) {
    }
    bytes->data.reset();
    bytes->size = 0;
    return false;
}

bool CChannel::LoadMessage(const BYTE* bytes, size_t count, CDeviceMessage* answer,
                           CStringA* error) {
    error->Empty();
    if (!answer) return false;
    try {
        // The memory file reads the bytes where they are.
        CMemFile file(const_cast<BYTE*>(bytes), static_cast<UINT>(count));
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        answer->Serialize(ar);
        ar.Close();
        return true;
    } catch (CException* e) {
        *error = ExceptionText(e);
        e->Delete();
    } catch (...) {
    }
    return false;
}

CStringA CChannel::SystemText(DWORD error) {
    char text[kSystemTextSize] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                   text, kSystemTextSize, nullptr);
    return CStringA(text);
}

CString CChannel::UniqueObjectName(LPCTSTR base) {
    static std::atomic<unsigned> count{0};
    CString name;
    name.Format(_T("%s_%lu_%u"), base, static_cast<unsigned long>(::GetCurrentProcessId()),
                ++count);
    return CUtility::AddPrefixToStr(name);
}
