// The in-process emulator's channel.
#include "ChannelEmu.h"

#include <afx.h>

#include <Tracelor.h>

#include "TraceModule.h"

namespace {

// Loads to from the bytes that from stores; false when either side threw.
bool CopyThroughWire(CDeviceMessage& from, CDeviceMessage& to) {
    try {
        CMemFile file(200);
        {
            CArchive ar(&file, CArchive::store, 4096);
            from.Serialize(ar);
            // Close flushes the archive's buffer into the file, so the load archive below finds
            // the stored bytes there.
            ar.Close();
        }
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load, 4096);
        to.Serialize(ar);
        ar.Close();
        return true;
    } catch (CException* e) {
        // MFC throws its exceptions as pointers, so the handler must free the object with Delete.
        e->Delete();
        return false;
    }
}

}  // namespace

CChannelEmu::CChannelEmu(CDeviceEmulator* device) : m_device(device) {}

CChannelEmu::~CChannelEmu() = default;

bool CChannelEmu::Write(CDeviceMessage* message) {
    std::unique_ptr<CDeviceMessage> given(message);
    if (!given || !m_device) return false;
    // The queue gets a separate message of the same kind, rebuilt from the stored bytes; the
    // caller's own message is freed on return.
    std::unique_ptr<CDeviceMessage> copy(CreateMessage(given->GetKind()));
    if (!copy || !CopyThroughWire(*given, *copy)) return false;
    return m_device->GetInput().AddMsg(copy.release());
}

bool CChannelEmu::Read(CDeviceMessage* answer) {
    if (answer == nullptr || !m_device) return false;
    // The answer taken from the queue belongs to this method and is freed on return, after its
    // bytes were loaded into the caller's message.
    std::unique_ptr<CDeviceMessage> next(m_device->GetOutput().GetMsg(kReadTimeoutMs));
    if (!next) {
        TracePrintfA(kDeviceUpdateModule, "Emulator %s: no answer within %u ms",
                     m_device->GetName(), kReadTimeoutMs);
        return false;
    }
    return CopyThroughWire(*next, *answer);
}
