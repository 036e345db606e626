// Thread messages: their targets, their archive form in global memory blocks,
// and their way to a worker thread's queue and back into message objects.
#include <gtest/gtest.h>
#include <tchar.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CollectionsTestSupport.h"
#include "ThreadMsg.h"
#include "machine/Prompts.h"
#include "machine/Trace.h"

namespace {

// A message that carries a text after the base's id.
class CNoteMsg : public CThreadMsg {
    DECLARE_SERIAL(CNoteMsg)

public:
    CNoteMsg() = default;
    void Serialize(CArchive& ar) override {
        CThreadMsg::Serialize(ar);
        if (ar.IsStoring())
            ar << m_Note;
        else
            ar >> m_Note;
    }
    CString m_Note;
};
IMPLEMENT_SERIAL(CNoteMsg, CThreadMsg, 0)

// The block a sender makes for a message.
Bytes BlockBytes(HGLOBAL block) {
    const BYTE* data = static_cast<const BYTE*>(::GlobalLock(block));
    Bytes bytes(data, data + ::GlobalSize(block));
    ::GlobalUnlock(block);
    return bytes;
}

TEST(WIDTH_SUITE(ThreadMsg), KeepsOneKindOfTarget) {
    CThreadMsg message(7);
    EXPECT_EQ(message.GetMsgId(), 7u);
    EXPECT_EQ(message.SetTargetThread(static_cast<DWORD>(0)), 0);
    EXPECT_EQ(message.SetTargetWindow(nullptr), 0);
    EXPECT_EQ(message.SetTargetThread(static_cast<CWinThread*>(nullptr)), 0);
    EXPECT_EQ(message.SetTargetThread(static_cast<DWORD>(42)), 1);
    EXPECT_EQ(message.SetTargetThread(static_cast<DWORD>(43)), 1);  // the same kind again
    EXPECT_EQ(message.SetTargetWindow(reinterpret_cast<HWND>(0x10)), 0);
    EXPECT_EQ(message.SetTargetThread(::AfxGetThread()), 0);
    EXPECT_EQ(message.SetMsgId(9), 1);
    EXPECT_EQ(message.SetMsgType(WM_USER + 5), 1);
    EXPECT_EQ(message.GetMsgType(), static_cast<DWORD>(WM_USER + 5));

    // Without a target nothing is posted.
    CThreadMsg lost(3);
    EXPECT_EQ(CThreadMsg::Send(lost), 0);
    // The archive form is the id alone.
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { message.Serialize(ar); }), (Bytes{9, 0, 0, 0}));
}

// A worker thread with a message queue (and, when asked, a window of its own)
// that takes one message and loads it.
struct Receiver {
    CEvent queueMade{FALSE, TRUE};
    DWORD threadId = 0;
    HWND window = nullptr;
    UINT message = 0;
    HWND to = nullptr;
    Bytes block;
    DWORD id = 0;
    std::thread thread;

    explicit Receiver(bool withWindow = false) {
        thread = std::thread([this, withWindow] {
            MSG msg;
            ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
            threadId = ::GetCurrentThreadId();
            if (withWindow)
                window = ::CreateWindowEx(0, _T("Static"), _T("receiver"), WS_OVERLAPPED, 0, 0, 10,
                                          10, nullptr, nullptr, nullptr, nullptr);
            queueMade.SetEvent();
            const BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
            if (window != nullptr) ::DestroyWindow(window);
            if (got <= 0) return;
            message = msg.message;
            to = msg.hwnd;
            block = BlockBytes(reinterpret_cast<HGLOBAL>(msg.lParam));
            CThreadMsg received;
            if (received.ReceiveFromHandle(msg.lParam) == 1) id = received.GetMsgId();
        });
        ::WaitForSingleObject(queueMade, INFINITE);
    }
    ~Receiver() {
        if (thread.joinable()) thread.join();
    }
};

// The lines of the machine's trace log that tell of a send.
std::vector<std::string> SendTraces() {
    std::ifstream in(plat::TraceLogPath(), std::ios::binary);
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find("CThreadMsg::Send: ");
        if (at != std::string::npos) found.push_back(line.substr(at));
    }
    return found;
}

TEST(WIDTH_SUITE(ThreadMsg), TravelsToAThreadInAGlobalBlock) {
    std::remove(plat::TraceLogPath().c_str());
    DWORD tracedThread = 0;
    {
        Receiver receiver;
        CThreadMsg message(0xA1B2C3D4);
        message.SetMsgType(WM_USER + 7);
        ASSERT_EQ(message.SetTargetThread(receiver.threadId), 1);
        tracedThread = receiver.threadId;
        EXPECT_EQ(CThreadMsg::Send(message), 1);
        receiver.thread.join();
        EXPECT_EQ(receiver.message, static_cast<UINT>(WM_USER + 7));
        EXPECT_EQ(receiver.id, 0xA1B2C3D4u);
        // The block holds the id, then whatever its growth step left.
        ASSERT_GE(receiver.block.size(), 4u);
        EXPECT_EQ(Bytes(receiver.block.begin(), receiver.block.begin() + 4),
                  (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));
    }

    // To a framework thread object, by its thread id.
    {
        Receiver receiver;
        CWinThread target;
        target.m_nThreadID = receiver.threadId;
        CThreadMsg message(&target, 5);
        message.SetMsgType(WM_USER + 1);
        EXPECT_EQ(CThreadMsg::Send(message), 1);
        receiver.thread.join();
        EXPECT_EQ(receiver.id, 5u);
    }

    // To a window, through its thread's queue.
    {
        Receiver receiver(true);
        ASSERT_NE(receiver.window, nullptr);
        CThreadMsg message(6);
        message.SetMsgType(WM_USER + 2);
        ASSERT_EQ(message.SetTargetWindow(receiver.window), 1);
        EXPECT_EQ(CThreadMsg::Send(message), 1);
        receiver.thread.join();
        EXPECT_EQ(receiver.to, receiver.window);
        EXPECT_EQ(receiver.message, static_cast<UINT>(WM_USER + 2));
        EXPECT_EQ(receiver.id, 6u);
    }

    // A thread without a queue: not posted, and the block is not left behind.
    CThreadMsg nowhere(1);
    nowhere.SetTargetThread(static_cast<DWORD>(0x7FFFFFF0));
    EXPECT_EQ(CThreadMsg::Send(nowhere), 0);

    // A send to a thread id is traced on the library's output, the others not.
    std::vector<std::string> traces = SendTraces();
    ASSERT_EQ(traces.size(), 2u);
    const std::string first =
        "CThreadMsg::Send: ThreadId=" + std::to_string(static_cast<int>(tracedThread)) +
        ",MsgType=" + std::to_string(WM_USER + 7) + ",hGlob=";
    EXPECT_EQ(traces[0].rfind(first, 0), 0u) << traces[0];
    EXPECT_EQ(traces[1].rfind("CThreadMsg::Send: ThreadId=2147483632,", 0), 0u) << traces[1];
}

TEST(WIDTH_SUITE(ThreadMsg), LoadsWholeObjectsAndShowsArchiveErrors) {
    // A whole object, class first, as a sender for Receive writes it.
    CNoteMsg note;
    note.SetMsgId(11);
    note.m_Note = _T("paper out");
    CSharedFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(&note);
        ar.Close();
    }
    std::unique_ptr<CThreadMsg> received(
        CThreadMsg::Receive(reinterpret_cast<LPARAM>(file.Detach())));
    ASSERT_NE(received, nullptr);
    ASSERT_TRUE(received->IsKindOf(RUNTIME_CLASS(CNoteMsg)));
    EXPECT_EQ(received->GetMsgId(), 11u);
    EXPECT_TEXT(static_cast<CNoteMsg*>(received.get())->m_Note, _T("paper out"));
    EXPECT_EQ(CThreadMsg::Receive(0), nullptr);

    // A block too short for the id: the error is shown, the block freed.
    plat::ResetPrompts();
    HGLOBAL shortBlock = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, 2);
    CThreadMsg message(99);
    EXPECT_EQ(message.ReceiveFromHandle(reinterpret_cast<LPARAM>(shortBlock)), 1);
    EXPECT_EQ(message.ReceiveFromHandle(0), 0);
    std::vector<plat::PromptRecord> shown = plat::PromptRecords();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, u"Info");
    EXPECT_EQ(shown[0].text.rfind(u"m_cause=3 ", 0), 0u);
    EXPECT_NE(shown[0].style & MB_ICONERROR, 0u);

    // Plain bytes are no object for Receive.
    HGLOBAL plain = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, 4);
    EXPECT_EQ(CThreadMsg::Receive(reinterpret_cast<LPARAM>(plain)), nullptr);
    plat::ResetPrompts();
}

}  // namespace
