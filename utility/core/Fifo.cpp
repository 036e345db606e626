// The pointer queue.
#include "Fifo.h"

CFifo::CFifo() : m_queue(std::make_unique<CPtrArray>()) {}

CFifo::~CFifo() { Free(); }

int CFifo::Add(void* p) { return static_cast<int>(m_queue->Add(p)); }

int CFifo::Count() { return static_cast<int>(m_queue->GetSize()); }

void* CFifo::Get() {
    if (m_queue->GetSize() == 0) return nullptr;
    void* head = m_queue->GetAt(0);
    // The array moves the later pointers down, so the next head is again at index 0; the cost
    // grows with the queue's length.
    m_queue->RemoveAt(0);
    return head;
}

void CFifo::Free() { m_queue->RemoveAll(); }
