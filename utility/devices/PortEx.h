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

protected:
    // The base frees the block (the buffer in the structure's event field) and
    // the structure.
    virtual void FileIOCompletionRoutine(DWORD errorCode, DWORD count, LPOVERLAPPED overlapped);
    static void WINAPI _FileIOCompletionRoutine(DWORD errorCode, DWORD count,
                                                LPOVERLAPPED overlapped);

private:
    // The block goes to the completion routine, or is freed.
    void Deliver(CPortBufferEx* buffer, OVERLAPPED* overlapped, DWORD count, BOOL notify);
};
