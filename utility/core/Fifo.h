// A first-in first-out queue of untyped pointers, none of which it owns.
#pragma once

#include <afx.h>

#include <memory>

#include "BasewerkApi.h"

class BASEWERK_API CFifo : public CObject {
public:
    CFifo();
    // Forgets the queued pointers; their objects are not deleted.
    ~CFifo() override;

    // Appends p (null too); the number of pointers queued before it.
    int Add(void* p);
    int Count();
    // Removes and returns the head; null when the queue is empty.
    void* Get();
    // Forgets every queued pointer.
    void Free();

private:
    std::unique_ptr<CPtrArray> m_queue;
};
