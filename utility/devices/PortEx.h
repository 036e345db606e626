// A serial port with whole-text transfers: overlapped reads that collect what
// arrives, and overlapped writes. A derived class receives each transferred block
// in FileIOCompletionRoutine when it asks to be notified.
#pragma once

#include "PortBufferEx.h"
#include "SerialPort.h"

class BASEWERK_API CPortEx : public CSerialPort {
public:
    // A read keeps collecting at most this many bytes, however long the device
    // goes on sending.
    static constexpr DWORD kMaxReadBytes = 1024 * 1024;
    // How long a read waits for one block.
    static constexpr DWORD kBlockWaitMs = 2500;

    CPortEx();
    ~CPortEx() override;

    // Writes the text (nothing for an empty text); with notify the block goes to
    // FileIOCompletionRoutine.
    CString PortWrite(LPCSTR text, BOOL notify);
    // Empty when nothing arrives within the time-out; else every block that
    // arrives while bytes wait, each handed to FileIOCompletionRoutine with notify.
    CString PortRead(BOOL notify, DWORD timeout);
    // The completion-routine forms: each block goes to FileIOCompletionRoutine while
    // the call sleeps alertably. Both answer an empty text; the flags and the
    // time-out are not used. A write gets the time PortWrite gives it, a read
    // kBlockWaitMs; then the transfer is cancelled and its routine still runs.
    CString PortWriteEx(LPCSTR text, BOOL unused);
    CString PortReadEx(BOOL unused, DWORD unusedTimeout);

protected:
    // The base frees the block (the buffer in the structure's event field) and
    // the structure.
    virtual void FileIOCompletionRoutine(DWORD errorCode, DWORD count, LPOVERLAPPED overlapped);
    static void WINAPI _FileIOCompletionRoutine(DWORD errorCode, DWORD count,
                                                LPOVERLAPPED overlapped);

private:
    // The block goes to the completion routine, or is freed.
    void Deliver(CPortBufferEx* buffer, OVERLAPPED* overlapped, DWORD count, BOOL notify);
    // Sleeps alertably until the transfer's routine ran, cancelling it after limit.
    void AwaitCompletion(OVERLAPPED* overlapped, DWORD limit);
    static DWORD WriteLimit(DWORD bytes) { return 5000 + 10 * bytes; }
};
