// The second process of the shared-memory tests: opens the block the test made,
// checks what the test left in it, answers its ping with a pong and exits with
// 0 when everything was as expected (another code names the first check that
// failed).
#include <afx.h>

#include "SharedMemFile.h"
#include "SharedMemPeer.h"

int main(int argc, char** argv) {
    if (argc < 2) return 10;
    const CString name(argv[1]);
    CSharedMem mem(peer::kSize, name);
    if (!mem.IsInitialized()) return 11;
    if (mem.GetOwner()) return 12;
    {
        CSharedMemFile over(peer::kSize, name);
        if (!over.FileAlreadyExists()) return 13;
    }
    char greeting[sizeof peer::kGreeting] = {0};
    DWORD done = 0;
    if (!mem.SafeRead(greeting, sizeof greeting, &done, 0) || done != sizeof greeting ||
        std::memcmp(greeting, peer::kGreeting, sizeof greeting) != 0)
        return 14;

    CEvent ready(FALSE, TRUE, peer::EventName(name, peer::kReady));
    CEvent heardPing(FALSE, TRUE, peer::EventName(name, peer::kHeardPing));
    CEvent heardPong(FALSE, TRUE, peer::EventName(name, peer::kHeardPong));
    peer::Listener listener(mem, 'C', heardPing);
    mem.GetCallBacks()->Add(1, &listener,
                            static_cast<TCallBackFunction>(&peer::Listener::OnChange));
    ready.SetEvent();
    if (::WaitForSingleObject(heardPing, peer::kTries * peer::kTryWait) != WAIT_OBJECT_0) return 15;
    if (peer::WriteUntilHeard(mem, peer::kPong, heardPong) == 0) return 16;
    // This process's own pongs never woke its callback.
    if (listener.own != 0) return 17;
    return 0;
}
