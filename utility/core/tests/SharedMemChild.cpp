// The two processes of the shared-memory tests, one program in two roles, so that
// both run in the test's machine root from their start:
//   host <program>   makes the block (unnamed: a GUID names it), greets, starts
//                    the guest role of <program> with the block's name, pings it
//                    until it hears, and waits for its pong;
//   guest <name>     opens the block, checks the greeting and answers the ping.
// Each exits with 0 when everything was as expected; another code names the
// first check that failed (the host adds 100 to a failed guest's code).
#include <afx.h>

#include <string>

#include "SharedMemFile.h"
#include "SharedMemPeer.h"

namespace {

int Guest(const CString& name) {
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

int Host(const std::string& program) {
    CSharedMem mem(peer::kSize);
    if (!mem.IsInitialized()) return 20;
    if (!mem.GetOwner()) return 21;
    const CString name = mem.GetName();
    if (name.GetLength() != 38 || name[0] != _T('{') || name[37] != _T('}')) return 22;
    char block[peer::kSize];
    DWORD done = 0;
    if (!mem.SafeRead(block, peer::kSize, &done, 0) || done != peer::kSize) return 23;
    for (char byte : block)
        if (byte != 0) return 23;
    if (!mem.SafeWrite(peer::kGreeting, sizeof peer::kGreeting, nullptr, 0)) return 24;

    CEvent ready(FALSE, TRUE, peer::EventName(name, peer::kReady));
    CEvent heardPing(FALSE, TRUE, peer::EventName(name, peer::kHeardPing));
    CEvent heardPong(FALSE, TRUE, peer::EventName(name, peer::kHeardPong));
    peer::Listener listener(mem, 'P', heardPong);
    mem.GetCallBacks()->Add(1, &listener,
                            static_cast<TCallBackFunction>(&peer::Listener::OnChange));

    std::string line =
        "\"" + program + "\" guest \"" + std::string(CStringA(name).GetString()) + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          &pi))
        return 25;
    auto guestResult = [&] {
        DWORD code = 1;
        if (::WaitForSingleObject(pi.hProcess, peer::kTries * peer::kTryWait) != WAIT_OBJECT_0)
            ::TerminateProcess(pi.hProcess, 1);
        ::GetExitCodeProcess(pi.hProcess, &code);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
        return code;
    };
    // Ready, or ended early.
    const HANDLE readyOrEnded[2] = {ready.m_hObject, pi.hProcess};
    if (::WaitForMultipleObjects(2, readyOrEnded, FALSE, peer::kTries * peer::kTryWait) !=
        WAIT_OBJECT_0)
        return 100 + static_cast<int>(guestResult());
    const int pings = peer::WriteUntilHeard(mem, peer::kPing, heardPing);
    // The guest's callback heard the ping; its pong woke ours.
    const DWORD guest = guestResult();
    if (guest != 0) return 100 + static_cast<int>(guest);
    if (pings == 0) return 26;
    if (::WaitForSingleObject(heardPong, 0) != WAIT_OBJECT_0 || listener.other < 1) return 27;
    // Our own greeting and pings never woke our callback.
    if (listener.own != 0) return 28;
    // What the guest wrote stays in the block while this process holds it.
    char word[peer::kWordLength];
    if (!mem.SafeRead(word, peer::kWordLength, &done, peer::kTalk) ||
        std::string(word, done) != peer::kPong)
        return 29;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 10;
    const std::string role = argv[1];
    if (role == "host") return Host(argv[2]);
    if (role == "guest") return Guest(CString(argv[2]));
    return 10;
}
