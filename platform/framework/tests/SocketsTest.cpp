// The framework's sockets over real loopback sockets: events delivered through the
// test thread's message queue, and blocking calls that keep delivering them.
#include <afxsock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Width.h"
#include "machine/Clock.h"
#include "plat/MessageQueue.h"

namespace {

// Drives the framework's asynchronous and blocking socket classes over loopback, mostly on the
// test's own thread, where an event reaches its object only while that thread takes messages.
// Recorder keeps the events and text it is given, and RunUntil supplies the message loop for the
// asynchronous tests; the blocking classes run their own loop inside a call. The fixture starts
// socket support and empties the queue before each test, so events left over from one test do not
// reach the next. The blocking exchange puts its peer on a second thread and gets the peer's
// findings back through a future.
std::string Show(const CString& s) { return std::string(CStringA(s).GetString()); }

// Takes the thread's messages, socket events to their sockets, until done() holds
// or 10 s of the layer's clock have gone by. Whether done() held.
template <class Done>
bool RunUntil(Done done) {
    // An absolute time, so a steady flow of messages does not push the limit back.
    uint64_t deadline = plat::ClockNowMs() + 10000;
    for (;;) {
        // Tested before each message is taken, so events queued behind the one that satisfied the
        // condition stay for the next call.
        if (done()) return true;
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Messages that are not socket notifications are refused here and go the ordinary way.
            if (!AfxDispatchSocketMessage(&msg)) DispatchMessage(&msg);
            continue;
        }
        // The time is looked at only once the queue is empty. Returning at the deadline also keeps
        // the unsigned subtraction below from wrapping.
        uint64_t now = plat::ClockNowMs();
        if (now >= deadline) return false;
        // MWMO_INPUTAVAILABLE ends the wait for messages already in the queue too, not just for
        // new arrivals. The result is not needed, since the loop looks at the condition, queue and
        // clock again.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now),
                                    QS_ALLPOSTMESSAGE, MWMO_INPUTAVAILABLE);
    }
}

// Records its events; takes what arrives (with its sender for datagrams).
class Recorder : public CAsyncSocket {
public:
    // In order of arrival, with repeats kept.
    std::vector<std::pair<int, int>> events;  // (event, error)
    std::string received;
    CString from;
    UINT fromPort = 0;
    // Runs after the data and sender are stored, so a handler can answer using from and fromPort.
    std::function<void()> onReceive;

    bool Has(int event) const { return ErrorOf(event) >= 0; }
    // The error of the first such event, 0 for success, or -1 if none has come. That is why Has
    // tests for >= 0: a failed connect still counts as an event.
    int ErrorOf(int event) const {
        for (const auto& [e, error] : events)
            if (e == event) return error;
        return -1;
    }

    void OnReceive(int nErrorCode) override {
        // Noted before the read, so the event counts even if the read yields nothing.
        events.push_back({FD_READ, nErrorCode});
        char buf[256];
        // Works for streams as well as datagrams. A stream may split its text over several events,
        // so the pieces are appended.
        int n = ReceiveFrom(buf, sizeof buf, from, fromPort);
        if (n > 0) received.append(buf, static_cast<size_t>(n));
        if (onReceive) onReceive();
    }
    void OnSend(int nErrorCode) override { events.push_back({FD_WRITE, nErrorCode}); }
    void OnAccept(int nErrorCode) override { events.push_back({FD_ACCEPT, nErrorCode}); }
    void OnConnect(int nErrorCode) override { events.push_back({FD_CONNECT, nErrorCode}); }
    void OnClose(int nErrorCode) override { events.push_back({FD_CLOSE, nErrorCode}); }
};

// Sockets here are created with port 0, which lets the system pick a free one; this finds out
// which. 0 means the name could not be read.
UINT PortOf(CAsyncSocket& s) {
    CString address;
    UINT port = 0;
    return s.GetSockName(address, port) ? port : 0;
}

class WIDTH_SUITE(Sockets) : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AfxSocketInit());
        plat::EnsureThreadQueue();
        MSG msg;
        // Takes and drops what is queued without dispatching it.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
};

TEST_F(WIDTH_SUITE(Sockets), StreamEventsFromConnectToClose) {
    // The second pass needs a name lookup, yet must reach the same listener bound to 127.0.0.1.
    for (LPCTSTR host : {_T("127.0.0.1"), _T("localhost")}) {
        Recorder listener, client, server;
        ASSERT_TRUE(listener.Create(0, SOCK_STREAM, FD_ACCEPT | FD_READ | FD_WRITE | FD_CLOSE,
                                    _T("127.0.0.1")));
        ASSERT_TRUE(listener.Listen());
        CString address;
        UINT port = 0;
        ASSERT_TRUE(listener.GetSockName(address, port));
        EXPECT_EQ(Show(address), "127.0.0.1");

        ASSERT_TRUE(client.Create());
        // A non-blocking connect may finish at once or still be under way; both are accepted, and
        // the outcome is read from OnConnect.
        if (!client.Connect(host, port)) {
            ASSERT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
        }
        // Both ends live on this thread, so one loop serves them both.
        ASSERT_TRUE(RunUntil([&] { return listener.Has(FD_ACCEPT) && client.Has(FD_WRITE); }))
            << Show(host);
        EXPECT_EQ(client.ErrorOf(FD_CONNECT), 0);
        EXPECT_EQ(listener.ErrorOf(FD_ACCEPT), 0);

        ASSERT_TRUE(listener.Accept(server));
        EXPECT_EQ(CAsyncSocket::FromHandle(server.m_hSocket), &server);
        UINT peerPort = 0;
        ASSERT_TRUE(server.GetPeerName(address, peerPort));
        EXPECT_EQ(Show(address), "127.0.0.1");
        // The server's view of the peer port matches the client's own port, so this is the
        // client's connection and no other.
        EXPECT_EQ(peerPort, PortOf(client));
        // Nothing is waiting to be accepted any more.
        Recorder second;
        EXPECT_FALSE(listener.Accept(second));
        EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);

        EXPECT_EQ(client.Send("hello", 5), 5);
        ASSERT_TRUE(RunUntil([&] { return server.received == "hello"; }));
        EXPECT_EQ(server.Send("world", 5), 5);
        ASSERT_TRUE(RunUntil([&] { return client.received == "world"; }));
        char buf[8];
        // OnReceive has already taken "world", so the stream is open but empty: an error with
        // WSAEWOULDBLOCK. The ended stream further down gives 0 instead.
        EXPECT_EQ(client.Receive(buf, sizeof buf), SOCKET_ERROR);
        EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);

        // The end of the client's sending is the end of the server's receiving.
        ASSERT_TRUE(client.ShutDown(CAsyncSocket::sends));
        ASSERT_TRUE(RunUntil([&] { return server.Has(FD_CLOSE); }));
        EXPECT_EQ(server.ErrorOf(FD_CLOSE), 0);
        EXPECT_EQ(server.Receive(buf, sizeof buf), 0);
        client.Close();
        EXPECT_EQ(client.m_hSocket, INVALID_SOCKET);
        EXPECT_EQ(CAsyncSocket::FromHandle(client.m_hSocket), nullptr);
    }
}

TEST_F(WIDTH_SUITE(Sockets), ConnectToAClosedPortEndsInOnConnectWithTheRefusal) {
    // Bound but not listening: the port refuses, and nobody else can take it.
    CAsyncSocket holder;
    ASSERT_TRUE(holder.Create(0, SOCK_STREAM, 0, _T("127.0.0.1")));
    Recorder client;
    ASSERT_TRUE(client.Create());
    // The refusal is not known yet when Connect returns; it arrives as the error of the connect
    // event.
    ASSERT_FALSE(client.Connect(_T("127.0.0.1"), PortOf(holder)));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(RunUntil([&] { return client.Has(FD_CONNECT); }));
    EXPECT_EQ(client.ErrorOf(FD_CONNECT), WSAECONNREFUSED);
}

TEST_F(WIDTH_SUITE(Sockets), DatagramsCarryTheirSender) {
    Recorder a, b;
    ASSERT_TRUE(a.Create(0, SOCK_DGRAM, FD_READ, _T("127.0.0.1")));
    ASSERT_TRUE(b.Create(0, SOCK_DGRAM, FD_READ | FD_WRITE, _T("127.0.0.1")));
    // Socket a is already bound, so the datagram waits there until the loop below delivers its
    // event.
    EXPECT_EQ(b.SendTo("ping", 4, PortOf(a), _T("127.0.0.1")), 4);
    ASSERT_TRUE(RunUntil([&] { return a.received == "ping" && b.Has(FD_WRITE); }));
    EXPECT_EQ(Show(a.from), "127.0.0.1");
    EXPECT_EQ(a.fromPort, PortOf(b));
}

TEST_F(WIDTH_SUITE(Sockets), CreateFailsCleanlyAndHandlesMoveBetweenObjects) {
    CAsyncSocket taken;
    ASSERT_TRUE(taken.Create(0, SOCK_STREAM, FD_ACCEPT, _T("127.0.0.1")));
    ASSERT_TRUE(taken.Listen());
    struct Case {
        UINT port;
        LPCTSTR address;
        int error;
    } cases[] = {
        {PortOf(taken), _T("127.0.0.1"), WSAEADDRINUSE},
        {0, _T("not an address"), WSAEINVAL},
    };
    // The second case uses port 0, so only the address can make it fail.
    for (const Case& c : cases) {
        CAsyncSocket s;
        EXPECT_FALSE(s.Create(c.port, SOCK_STREAM, FD_ACCEPT, c.address));
        EXPECT_EQ(CAsyncSocket::GetLastError(), c.error);
        EXPECT_EQ(s.m_hSocket, INVALID_SOCKET);
    }
    // Options go through as Winsock lays them out.
    BOOL on = TRUE;
    ASSERT_TRUE(taken.SetSockOpt(SO_KEEPALIVE, &on, sizeof on));
    BOOL read = FALSE;
    int len = sizeof read;
    ASSERT_TRUE(taken.GetSockOpt(SO_KEEPALIVE, &read, &len));
    EXPECT_TRUE(read);
    // Starts nonzero so that the 0 expected below must have been written by the call; read starts
    // as FALSE for the same reason.
    DWORD pending = 7;
    ASSERT_TRUE(taken.IOCtl(FIONREAD, &pending));
    EXPECT_EQ(pending, 0u);

    // Detach hands the handle over; the object no longer owns it.
    CAsyncSocket owner, heir;
    ASSERT_TRUE(owner.Create(0, SOCK_DGRAM, FD_READ, _T("127.0.0.1")));
    // Asked before Detach, after which the object has no handle to ask. The same port seen through
    // heir shows that the socket itself was passed on.
    UINT port = PortOf(owner);
    SOCKET h = owner.Detach();
    EXPECT_EQ(owner.m_hSocket, INVALID_SOCKET);
    EXPECT_EQ(CAsyncSocket::FromHandle(h), nullptr);
    ASSERT_TRUE(heir.Attach(h, FD_READ));
    EXPECT_EQ(CAsyncSocket::FromHandle(h), &heir);
    EXPECT_EQ(PortOf(heir), port);
}

// The server side of the blocking exchange, on a thread of its own: takes a
// request, sends a datagram to the client's thread and waits for its answer
// before replying, so the reply can only come after the client's thread delivered
// a datagram event in the middle of its blocking Receive.
struct ServerResult {
    std::string request;
    std::string answer;
    // Stays -1 if the exchange stops early; 0 is an orderly close by the client.
    int endOfStream = -1;
};

// Sets portOut once on either path and before its first wait, because the client's thread is
// blocked on that value. A port of 0 reports that setup failed.
ServerResult Serve(std::promise<UINT>& portOut, UINT notifyPort) {
    ServerResult r;
    AfxSocketInit();
    CSocket listener, conn, udp;
    // Listening starts before the port is handed out, so the client cannot connect too early and
    // be refused.
    if (!listener.Create(0, SOCK_STREAM, _T("127.0.0.1")) || !listener.Listen() ||
        !udp.Create(0, SOCK_DGRAM, _T("127.0.0.1"))) {
        portOut.set_value(0);
        return r;
    }
    portOut.set_value(PortOf(listener));
    if (!listener.Accept(conn)) return r;
    char buf[64];
    // 7 is the length of "request", which a stream may deliver in parts.
    while (r.request.size() < 7) {
        int n = conn.Receive(buf, sizeof buf);
        if (n <= 0) return r;
        r.request.append(buf, static_cast<size_t>(n));
    }
    udp.SendTo("ping", 4, notifyPort, _T("127.0.0.1"));
    CString from;
    UINT fromPort = 0;
    int n = udp.ReceiveFrom(buf, sizeof buf, from, fromPort);
    if (n > 0) r.answer.assign(buf, static_cast<size_t>(n));
    conn.Send("reply", 5);
    // Returns only when the client closes or the connection fails.
    r.endOfStream = conn.Receive(buf, sizeof buf);
    return r;
}

TEST_F(WIDTH_SUITE(Sockets), BlockingExchangeKeepsOtherEventsComing) {
    Recorder notified;
    ASSERT_TRUE(notified.Create(0, SOCK_DGRAM, FD_READ, _T("127.0.0.1")));
    notified.onReceive = [&] { notified.SendTo("go", 2, notified.fromPort, notified.from); };
    std::promise<UINT> port;
    std::future<UINT> portReady = port.get_future();
    std::future<ServerResult> served =
        std::async(std::launch::async, [&] { return Serve(port, PortOf(notified)); });
    // Takes no messages while it waits, which is fine as Serve needs nothing from this thread
    // before it sets the port.
    UINT serverPort = portReady.get();
    ASSERT_NE(serverPort, 0u);

    CSocket client;
    ASSERT_TRUE(client.Create());
    // Unlike the asynchronous class, this waits for the outcome, so success can be asserted
    // directly.
    ASSERT_TRUE(client.Connect(_T("127.0.0.1"), serverPort));
    EXPECT_EQ(client.Send("request", 7), 7);
    std::string reply;
    char buf[64];
    while (reply.size() < 5) {
        // The "ping" event is handled inside this call and its handler sends "go". If the wait did
        // not deliver events, each thread would be waiting for the other.
        int n = client.Receive(buf, sizeof buf);
        ASSERT_GT(n, 0);
        reply.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(reply, "reply");
    EXPECT_EQ(notified.received, "ping");
    EXPECT_FALSE(client.IsBlocking());
    // Must come before served.get(), because Serve's last Receive waits for this close.
    client.Close();

    ServerResult r = served.get();
    EXPECT_EQ(r.request, "request");
    EXPECT_EQ(r.answer, "go");
    EXPECT_EQ(r.endOfStream, 0);
}

// A blocked Receive ends with WSAEINTR when cancelled, from a handler that runs
// during the wait or from OnMessagePending.
class PendingCanceller : public CSocket {
public:
    bool cancelOnPending = false;
    bool sawBlocking = false;

protected:
    BOOL OnMessagePending() override {
        MSG msg;
        // Takes only WM_APP, leaving other messages to the normal wait. With cancelOnPending off,
        // the test stops before PeekMessage and nothing is removed.
        if (!cancelOnPending || !PeekMessage(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE))
            return FALSE;
        // Read before the cancel, while the call is still waiting.
        sawBlocking = IsBlocking();
        CancelBlockingCall();
        return TRUE;
    }
};

TEST_F(WIDTH_SUITE(Sockets), CancelBlockingCallEndsTheWait) {
    CSocket listener;
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, _T("127.0.0.1")));
    ASSERT_TRUE(listener.Listen());
    // The first pass cancels from the trigger's event handler, the second from OnMessagePending.
    // The server never sends, so no data can end the Receive.
    for (bool fromPending : {false, true}) {
        PendingCanceller client;
        CSocket server, other;
        ASSERT_TRUE(client.Create());
        ASSERT_TRUE(client.Connect(_T("127.0.0.1"), PortOf(listener)));
        // Connect can finish before Accept on a single thread, because the listening socket's
        // backlog completes the connection.
        ASSERT_TRUE(listener.Accept(server));
        ASSERT_TRUE(other.Create(0, SOCK_DGRAM, _T("127.0.0.1")));

        Recorder trigger;
        ASSERT_TRUE(trigger.Create(0, SOCK_DGRAM, FD_READ, _T("127.0.0.1")));
        int nestedError = 0;
        if (fromPending) {
            client.cancelOnPending = true;
            // Posted ahead of the Receive, so it is already queued when the wait begins.
            ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_APP, 0, 0));
        } else {
            trigger.onReceive = [&] {
                client.sawBlocking = client.IsBlocking();
                // One blocking call per thread at a time.
                char b;
                if (other.Receive(&b, 1) == SOCKET_ERROR) nestedError = other.GetLastError();
                client.CancelBlockingCall();
            };
            // The trigger sends to itself; its event stays undelivered until the client's Receive
            // takes messages.
            ASSERT_EQ(trigger.SendTo("x", 1, PortOf(trigger), _T("127.0.0.1")), 1);
        }
        char buf[8];
        EXPECT_EQ(client.Receive(buf, sizeof buf), SOCKET_ERROR);
        EXPECT_EQ(CSocket::GetLastError(), WSAEINTR);
        EXPECT_TRUE(client.sawBlocking);
        EXPECT_FALSE(client.IsBlocking());
        if (!fromPending) {
            EXPECT_EQ(nestedError, WSAEINPROGRESS);
        }
    }
}

}  // namespace
