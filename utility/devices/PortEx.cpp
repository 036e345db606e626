/*
 * Moves text through an overlapped serial port in two ways. PortRead and PortWrite wait on an
 * event and pass the finished block to Deliver, while PortReadEx and PortWriteEx name a completion
 * routine and sleep alertably until it runs. For the handler, the structure's hEvent field carries
 * the buffer, and the buffer's data pointer leads back to the port. Buffer and structure must
 * outlive the transfer, so a late one is cancelled and waited for before they are freed.
 */
#include "PortEx.h"

#include <memory>

namespace {

// A transfer's OVERLAPPED with its own manual-reset event.
std::unique_ptr<OVERLAPPED> NewOverlapped() {
    auto overlapped = std::make_unique<OVERLAPPED>();
    *overlapped = OVERLAPPED{};
    // Manual reset keeps the event signalled after a wait, so GetOverlappedResult can still see
    // that the transfer has ended.
    overlapped->hEvent = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (!overlapped->hEvent) ThrowSerialException();
    return overlapped;
}

void FreeOverlapped(std::unique_ptr<OVERLAPPED>& overlapped) {
    // The smart pointer frees only the structure, so the handle is closed here. The field must
    // still hold an event, not a buffer.
    if (overlapped && overlapped->hEvent) ::CloseHandle(overlapped->hEvent);
    overlapped.reset();
}

}  // namespace

CPortEx::CPortEx() = default;

CPortEx::~CPortEx() { Close(); }

// An override takes over both objects and must free them or call this version.
void CPortEx::FileIOCompletionRoutine(DWORD, DWORD, LPOVERLAPPED overlapped) {
    delete static_cast<CPortBufferEx*>(overlapped->hEvent);
    delete overlapped;
}

void WINAPI CPortEx::_FileIOCompletionRoutine(DWORD errorCode, DWORD count,
                                              LPOVERLAPPED overlapped) {
    auto* buffer = static_cast<CPortBufferEx*>(overlapped->hEvent);
    // Needs SetData(this) on the buffer before the transfer starts.
    auto* port = static_cast<CPortEx*>(buffer->GetData());
    port->FileIOCompletionRoutine(errorCode, count, overlapped);
}

// Takes over buffer and structure. The caller closes the event first, because hEvent is
// overwritten with the buffer here.
void CPortEx::Deliver(CPortBufferEx* buffer, OVERLAPPED* overlapped, DWORD count, BOOL notify) {
    if (!notify) {
        delete buffer;
        delete overlapped;
        return;
    }
    overlapped->hEvent = buffer;
    _FileIOCompletionRoutine(0, count, overlapped);
}

CString CPortEx::PortRead(BOOL notify, DWORD timeout) {
    CString text;
    if (!IsOpen()) return text;
    DWORD errors = 0;
    ClearError(errors);
    // The time-out covers only the wait for the first bytes; later blocks are read only while
    // bytes are waiting.
    if (!DataWaiting(timeout) || BytesWaiting() == 0) return text;
    DWORD collected = 0;
    // The limit is checked before each block, so the last one can pass it by up to 4095 bytes.
    while (collected < kMaxReadBytes && BytesWaiting() > 0) {
        ClearError(errors);
        auto buffer = std::make_unique<CPortBufferEx>(CPortBufferEx::kDefaultSize);
        buffer->SetData(this);
        std::unique_ptr<OVERLAPPED> overlapped = NewOverlapped();
        DWORD count = 0;
        if (!Read(buffer->GetBuffer(), buffer->GetBuffSize(), *overlapped, &count)) {
            if (::WaitForSingleObject(overlapped->hEvent, kBlockWaitMs) != WAIT_OBJECT_0) {
                // The read still writes into the block: cancel it and wait for
                // its end before the block and the structure go.
                ::CancelIoEx(m_hComm, overlapped.get());
                DWORD ignored = 0;
                ::GetOverlappedResult(m_hComm, overlapped.get(), &ignored, TRUE);
                FreeOverlapped(overlapped);
                // Blocks collected earlier are still returned; the cancelled one is dropped and
                // not delivered.
                return text;
            }
            GetOverlappedResult(*overlapped, count, FALSE);
        }
        // Cut to the bytes received, so the handler can take GetBuffSize as the length of the
        // data.
        buffer->SetBuffSize(count);
        text += buffer->GetText();
        collected += count;
        ::CloseHandle(overlapped->hEvent);
        overlapped->hEvent = nullptr;
        Deliver(buffer.release(), overlapped.release(), count, notify);
    }
    return text;
}

CString CPortEx::PortWrite(LPCSTR text, BOOL notify) {
    if (!IsOpen() || !text || !*text) return CString();
    auto buffer = std::make_unique<CPortBufferEx>(text);
    buffer->SetData(this);
    std::unique_ptr<OVERLAPPED> overlapped = NewOverlapped();
    DWORD count = 0;
    if (!Write(buffer->GetBuffer(), buffer->GetBuffSize(), *overlapped, &count)) {
        // A device that stops taking bytes must not hold the caller for ever: the
        // write gets time for its bytes at a slow line's pace, then is cancelled.
        const DWORD limit = WriteLimit(buffer->GetBuffSize());
        // The limit grows with the text: 100 bytes get 5000 + 10 * 100 = 6000 ms.
        if (::WaitForSingleObject(overlapped->hEvent, limit) != WAIT_OBJECT_0)
            ::CancelIoEx(m_hComm, overlapped.get());
        // TRUE waits for the real end, after a cancel as well, so the block is no longer in use
        // below. A failed write counts as 0 bytes.
        if (!::GetOverlappedResult(m_hComm, overlapped.get(), &count, TRUE)) count = 0;
    }
    buffer->SetBuffSize(count);
    ::CloseHandle(overlapped->hEvent);
    overlapped->hEvent = nullptr;
    Deliver(buffer.release(), overlapped.release(), count, notify);
    return CString();
}

void CPortEx::AwaitCompletion(OVERLAPPED* overlapped, DWORD limit) {
    // Once the routine has run, the base handler has freed the structure, so it must not be
    // touched after this return.
    if (::SleepEx(limit, TRUE) == WAIT_IO_COMPLETION) return;
    // The cancelled transfer has ended when CancelIoEx returns: its routine is due.
    ::CancelIoEx(m_hComm, overlapped);
    ::SleepEx(INFINITE, TRUE);
}

CString CPortEx::PortWriteEx(LPCSTR text, BOOL) {
    if (!IsOpen() || !text || !*text) return CString();
    auto buffer = std::make_unique<CPortBufferEx>(text);
    buffer->SetData(this);
    auto overlapped = std::make_unique<OVERLAPPED>();
    *overlapped = OVERLAPPED{};
    // WriteFileEx leaves hEvent to the caller, which lets it carry the buffer to the routine.
    overlapped->hEvent = buffer.get();
    if (!::WriteFileEx(m_hComm, buffer->GetBuffer(), buffer->GetBuffSize(), overlapped.get(),
                       _FileIOCompletionRoutine))
        return CString();
    // Worked out before the release, which leaves the smart pointer null.
    const DWORD limit = WriteLimit(buffer->GetBuffSize());
    buffer.release();  // the completion routine frees both
    AwaitCompletion(overlapped.release(), limit);
    return CString();
}

CString CPortEx::PortReadEx(BOOL, DWORD) {
    if (!IsOpen()) return CString();
    auto buffer = std::make_unique<CPortBufferEx>(CPortBufferEx::kDefaultSize);
    buffer->SetData(this);
    auto overlapped = std::make_unique<OVERLAPPED>();
    *overlapped = OVERLAPPED{};
    overlapped->hEvent = buffer.get();
    // If the read does not start, no routine will run and the smart pointers free both objects.
    if (!::ReadFileEx(m_hComm, buffer->GetBuffer(), buffer->GetBuffSize(), overlapped.get(),
                      _FileIOCompletionRoutine))
        return CString();
    buffer.release();  // the completion routine frees both
    // The bytes read reach only FileIOCompletionRoutine; the base version frees them unread.
    AwaitCompletion(overlapped.release(), kBlockWaitMs);
    return CString();
}
