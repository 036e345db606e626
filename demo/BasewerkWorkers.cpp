/*
 * Runs three demonstrations of the utility library that print what they see and return whether it
 * matched. One packs two text files into an array file and reads a member back; one lets a task
 * count timer ticks in a worker thread and signal an event after enough of them. The third shares
 * memory with a second process: the peer writes repeatedly, the notify thread here copies the text
 * and wakes the main thread, and a named event tells the peer to stop. The waits on events and on
 * the process have time limits, so a missing answer becomes a failed result.
 */
#include "BasewerkWorkers.h"

#include <afx.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include <string>
#include <vector>

#include "ArrayFile.h"
#include "EventObject.h"
#include "SharedMem.h"
#include "Task.h"
#include "machine/Unicode.h"

namespace demo {

std::string Text(const CString& text) { return plat::Utf16ToUtf8(plat::WideView(text)); }

namespace {

constexpr unsigned int kTickMs = 20;
constexpr int kTicks = 5;
constexpr unsigned long kPatienceMs = 10000;

// ---- array file

constexpr LPCTSTR kFolder = _T("c:\\Demo\\");

// Writes the characters without their terminating zero, so the file is exactly as long as the
// text.
bool WriteSmallFile(const CString& path, const char* text) {
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
    file.Write(text, static_cast<UINT>(std::strlen(text)));
    return true;
}

// ---- shared block

constexpr LPCTSTR kBlockName = _T("TessaroDemoBlock");
constexpr DWORD kBlockSize = 64;
constexpr char kPeerText[] = "written by the second process";
constexpr DWORD kTryWaitMs = 50;
constexpr int kTries = 200;

// Both processes derive the event's name from the block's name, here "TessaroDemoBlock_Heard", so
// the peer needs only the one argument.
CString HeardName(const CString& block) { return block + _T("_Heard"); }

// Called in this process's notify thread when another process wrote the block.
class CBlockListener : public CObject {
public:
    explicit CBlockListener(CSharedMem** block) : m_ppBlock(block) {}
    bool OnChange(long, unsigned int) {
        // One byte more than is read, all zero, keeps the text terminated even when the block is
        // full.
        char text[kBlockSize + 1] = {};
        DWORD done = 0;
        if (*m_ppBlock) (*m_ppBlock)->SafeRead(text, kBlockSize, &done, 0);
        // An empty read is not reported; the peer keeps writing until it is answered, so a later
        // change can still bring the text.
        if (std::strlen(text) == 0) return true;
        // The text is stored before the event is set, because the main thread reads it after
        // waking.
        seen = text;
        told.SetEvent();
        return true;
    }
    std::string seen;
    CEventObject told;

private:
    CSharedMem** m_ppBlock;
};

// Counts the ticks of a timer it makes in its worker thread; says so once it has
// counted enough.
class CTickCounter : public CTask {
public:
    CTickCounter() { _SetObjectName(_T("TickCounter")); }
    // Stop belongs in this destructor: in a base class's destructor the events, the counters and
    // the overrides the worker uses would already be gone.
    ~CTickCounter() override { Stop(); }

    CEventObject counted;
    std::atomic<int> ticks{0};
    std::atomic<bool> quitHeard{false};
    std::atomic<DWORD> worker{0};

protected:
    bool InitInstance() override {
        // Stored before the timer exists, so the id is in place by the time the ticks have been
        // counted.
        worker = GetCurrentThreadId();
        m_nTimer = CreateTimer(kTickMs);
        return m_nTimer != 0;
    }
    bool OnTimer(unsigned int) override {
        // Equality signals once, on the fifth tick; the timer goes on and later ticks only raise
        // the count.
        if (++ticks == kTicks) counted.SetEvent();
        return true;
    }
    bool OnQuit(unsigned int, LONG) override {
        quitHeard = true;
        return true;
    }
    int ExitInstance() override {
        // Zero means CreateTimer gave no timer, so there is nothing to destroy.
        if (m_nTimer) DestroyTimer(m_nTimer);
        return 0;
    }
    CString GetDescription() override { return _T("timer ticks"); }

private:
    unsigned int m_nTimer = 0;
};

}  // namespace

bool ShowArrayFile() {
    const CString first = CString(kFolder) + _T("Hello.txt");
    const CString second = CString(kFolder) + _T("Notes.txt");
    const CString built = CString(kFolder) + _T("Demo.dat");
    ::CreateDirectory(kFolder, nullptr);
    // The result of CreateDirectory is ignored since it also fails when the folder exists; a
    // folder that is really missing shows up here, when the file cannot be opened.
    if (!WriteSmallFile(first, "Hello from an array file") ||
        !WriteSmallFile(second, "two members, one file")) {
        std::printf("  cannot write the array file's sources\n");
        return false;
    }
    CArrayFile builder;
    builder.Add(first);
    builder.Add(second);
    builder.Compile(built, nullptr);
    CArrayFile file;
    // Compile's outcome is judged here, by whether the built file opens.
    if (!file.Open(built, CFile::modeRead)) {
        std::printf("  array file %s: NOT compiled\n", Text(built).c_str());
        return false;
    }
    CArrayFileContainer& directory = file.GetDirectory();
    // The qualified call asks CFile itself for the length, which is that of the whole compiled
    // file and not of one member.
    std::printf("  array file compiled from two files: %s, %llu bytes, %d members\n",
                Text(built).c_str(), static_cast<unsigned long long>(file.CFile::GetLength()),
                directory.GetCount());
    for (int i = 0; i < directory.GetCount(); ++i) {
        const CArrayFileItem* item = directory.GetItem(i);
        std::printf("    %-10s %3d bytes at offset %d\n", Text(item->GetFileName()).c_str(),
                    item->GetSize(), item->GetOffset());
    }
    char text[64] = {};
    // At most 63 bytes are read, which leaves a final zero; an unknown member counts as 0 bytes
    // read.
    UINT read = file.Select(_T("Notes.txt")) ? file.Read(text, sizeof text - 1) : 0;
    std::printf("  member Notes.txt read back: \"%s\"\n", text);
    // "two members, one file" has 21 characters, so the read must end with the member although 63
    // bytes were asked for.
    return directory.GetCount() == 2 && read == 21;
}

bool ShowTask() {
    CTickCounter task;
    task.Run();
    const bool ran = task.IsRunning() && task.GetThreadID() != GetCurrentThreadId();
    std::printf("  task \"TickCounter\" running in a worker thread of its own: %s\n",
                ran ? "yes" : "no");
    // Five ticks of 20 ms take about 100 ms; the ten-second limit only matters when the ticks do
    // not come.
    const bool counted = task.counted.WaitFor(kPatienceMs) == ewrSignaled;
    std::printf("  its timer (every %u ms) ticked %d times in the worker%s\n", kTickMs, kTicks,
                counted && task.worker != GetCurrentThreadId() ? "" : ": NOT SEEN");
    task.Stop();
    const bool stopped = !task.IsRunning() && task.quitHeard;
    std::printf("  stopped: %s\n", stopped ? "the worker heard the quit message and ended"
                                           : "NOT ended by its quit message");
    return ran && counted && stopped;
}

bool ShowSharedBlock() {
    // The pointer and the listener are declared before the block and so are destroyed after it.
    // The pointer stays null until the block is constructed, which is why OnChange tests it.
    CSharedMem* block = nullptr;
    CBlockListener listener(&block);
    CSharedMem made(kBlockSize, kBlockName);
    block = &made;
    // Registered before the second process starts, so that its first write can already find a
    // listener.
    made.GetCallBacks()->Add(1, &listener,
                             static_cast<TCallBackFunction>(&CBlockListener::OnChange));
    // Manual reset: once set, the event stays set, so the peer finds it signalled even if it was
    // not waiting at that moment.
    CEvent heard(FALSE, TRUE, HeardName(kBlockName));
    std::printf("  shared block \"%s\" (%lu bytes): made by this process (owner: %s)\n",
                Text(kBlockName).c_str(), static_cast<unsigned long>(made.GetSize()),
                made.GetOwner() ? "yes" : "no");

    // The second process is this program again, found in this program's folder.
    std::fflush(stdout);
    std::u16string line =
        u"suite-demo-basewerk.exe peer " + std::u16string(plat::WideView(CString(kBlockName)));
    // CreateProcessW may modify the command line, so it gets a writable, zero-terminated copy.
    std::vector<WCHAR> commandLine(line.begin(), line.end());
    commandLine.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        std::printf("  cannot start the second process: error %lu\n",
                    static_cast<unsigned long>(::GetLastError()));
        return false;
    }
    // Waiting on the process as well ends the wait early if the peer dies. The event comes first
    // because the lowest signalled index is returned: when both are signalled, the result still
    // counts as told.
    const HANDLE toldOrEnded[2] = {listener.told.GetHandle(), process.hProcess};
    const bool told = ::WaitForMultipleObjects(2, toldOrEnded, FALSE, kPatienceMs) == WAIT_OBJECT_0;
    // Set even when nothing was heard, so that the peer can stop writing before its exit is
    // awaited.
    heard.SetEvent();
    // Starts as a failure, so an exit code that cannot be fetched does not pass for success.
    DWORD code = 1;
    if (::WaitForSingleObject(process.hProcess, kPatienceMs) != WAIT_OBJECT_0)
        ::TerminateProcess(process.hProcess, 1);
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    block = nullptr;

    char text[kBlockSize + 1] = {};
    DWORD done = 0;
    made.SafeRead(text, kBlockSize, &done, 0);
    std::printf("  the second process opened it (not its owner) and wrote: \"%s\"\n", text);
    std::printf("  this process was told of the change in its notify thread: %s\n",
                told ? ("\"" + listener.seen + "\"").c_str() : "NOT told");
    std::printf("  the second process exited with %lu\n", static_cast<unsigned long>(code));
    return told && code == 0 && listener.seen == kPeerText;
}

int RunSharedBlockPeer(const char* name) {
    const CString blockName(name);
    CSharedMem block(kBlockSize, blockName);
    if (!block.IsInitialized()) return 2;
    // Owning the block means this process created it, so there was no first process to share it
    // with.
    if (block.GetOwner()) return 3;
    CEvent heard(FALSE, TRUE, HeardName(blockName));
    // The other process's notify thread hears a write only while it waits: write
    // until it says it heard.
    for (int tries = 0; tries < kTries; ++tries) {
        block.SafeWrite(kPeerText, sizeof kPeerText, nullptr, 0);
        // The wait is also the pause between writes: 200 tries of 50 ms give about ten seconds, as
        // long as the first process waits to be told.
        if (::WaitForSingleObject(heard, kTryWaitMs) == WAIT_OBJECT_0) return 0;
    }
    return 4;
}

}  // namespace demo
