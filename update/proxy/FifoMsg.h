// A thread-safe queue of device messages between the proxy's side and an
// emulated device's thread: a lock guards the list, an event wakes a waiting
// reader.
#pragma once

#include <afx.h>

#include "DeviceMessage.h"
#include "Fifo.h"
#include "KernelHandle.h"

class CFifoMsg : public CFifo {
public:
    // The event's name is made unique per queue and per process, so that two
    // queues (of one process or of two) never wake each other's readers.
    CFifoMsg();
    // Deletes the messages still queued: the queue owns what it holds.
    ~CFifoMsg() override;

    // Appends the message (the queue owns it from then on) and wakes a reader;
    // false for none.
    bool AddMsg(CDeviceMessage* message);
    // Takes the first message, waiting up to timeout ms for one (INFINITE:
    // without limit). Null when the wait ends without a message: the time-out,
    // or a Wake.
    CDeviceMessage* GetMsg(DWORD timeout = INFINITE);
    // Wakes a waiting reader without a message.
    void Wake();

private:
    CDeviceMessage* TakeFirst();

    CKernelHandle m_lock;
    CKernelHandle m_event;
};
