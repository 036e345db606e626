// Requests against the emulated LAN device over loopback, and against raw
// loopback peers for answers no web server sends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "LanDevice.h"
#include "webkell/HttpRequest.h"

namespace {

const char kAddress[] = "127.0.0.23";
const std::string kStatusXml =
    "<?xml version=\"1.0\"?>\r\n<Status>\r\n\r\n<Power>On</Power></Status>\r\n";

std::string Text(const Strovel::CStringB& bytes) {
    return std::string(reinterpret_cast<const char*>(static_cast<const BYTE*>(bytes)),
                       bytes.StrLen());
}

// The body: every byte after the first blank line.
std::string Body(const std::string& answer) {
    // The four bytes of the separator are skipped: in "A\r\n\r\nB" it is found at 1 and the body
    // starts at 5. Without a blank line the result is empty, just as for an empty body.
    size_t blank = answer.find("\r\n\r\n");
    return blank == std::string::npos ? std::string() : answer.substr(blank + 4);
}

// A loopback listener on a port of its own. With an answer, it takes one
// connection, reads the request's head and sends the answer's bytes, then closes;
// without, it never accepts, so the kernel's queue holds the connection unread.
class RawPeer {
public:
    // The address is zeroed, so bind gets port 0 and the kernel picks a free one, which
    // getsockname reads back. Listening starts here, before the answering thread exists, so an
    // early connection waits in the queue instead of being refused.
    RawPeer() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(fd_, 4), 0);
        socklen_t size = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
    }
    ~RawPeer() {
        // The thread uses fd_ and this object, so it must end before the socket is closed. A peer
        // that was given an answer must also be connected to, or accept and this join keep
        // waiting.
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    // Call it at most once for a peer: assigning to a thread that is still joinable terminates the
    // program.
    void Answer(std::string bytes) {
        thread_ = std::thread([this, bytes = std::move(bytes)] {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string head;
            char ch;
            // Reading byte by byte stops exactly behind the head; a closed or failed connection
            // ends the loop too. MSG_NOSIGNAL below turns a send to a client that has gone into an
            // error return instead of a SIGPIPE that would end the test program.
            while (head.find("\r\n\r\n") == std::string::npos && ::recv(c, &ch, 1, 0) == 1) {
                head += ch;
            }
            ::send(c, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            ::close(c);
        });
    }
    int Port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
    std::thread thread_;
};

class HttpRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = std::make_unique<emu::LanDevice>(emu::LanDeviceConfig{kAddress, 0});
        device_->SetPage("/status.xml", kStatusXml);
        std::string error;
        ASSERT_TRUE(device_->Start(&error)) << error;
    }

    std::unique_ptr<CHttpRequest> Request(int verbType) {
        return std::make_unique<CHttpRequest>(verbType, CStringA(kAddress), device_->Port());
    }

    std::unique_ptr<emu::LanDevice> device_;
};

TEST_F(HttpRequestTest, GetAnswersRawWithStatusLineHeadersAndBody) {
    auto request = Request(CHttpRequest::verbGet);
    EXPECT_EQ(request->m_dwReceiveTimeout, 7000u);
    EXPECT_EQ(request->m_dwSendTimeout, 7000u);
    ASSERT_TRUE(request->RequestFile("/status.xml")) << request->m_dwError;
    std::string answer = Text(request->GetAnswer());
    // rfind with position 0 looks at the start only, giving 0 for a match and npos otherwise; the
    // other tests check status lines in the same way.
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("Content-Type: text/xml\r\n"), std::string::npos);
    // The body is cut at the first blank line, blank lines inside it kept.
    EXPECT_EQ(Body(answer), kStatusXml);
    EXPECT_EQ(request->m_dwError, 0u);
}

TEST_F(HttpRequestTest, Port80ReachesTheDeviceWhereItsPortIsRecorded) {
    auto request = std::make_unique<CHttpRequest>(CHttpRequest::verbGet, CStringA(kAddress), 80);
    // The request names port 80 and not device_->Port(), and the path lacks its leading slash, yet
    // the page set as /status.xml must come back.
    ASSERT_TRUE(request->RequestFile("status.xml")) << request->m_dwError;
    EXPECT_EQ(Body(Text(request->GetAnswer())), kStatusXml);
    // Once the device stops, its record goes and port 80 of the address is closed.
    device_->Stop();
    request = std::make_unique<CHttpRequest>(CHttpRequest::verbGet, CStringA(kAddress), 80);
    EXPECT_FALSE(request->RequestFile("/status.xml"));
    EXPECT_EQ(request->m_dwError, static_cast<DWORD>(CHttpRequest::errConnect));
}

TEST_F(HttpRequestTest, PutAndPostBodiesReachTheDevice) {
    const std::string setting = "<Setting><Sleep>15</Sleep></Setting>";
    const struct {
        int verb;
        const char* method;
        const char* path;
    } cases[] = {{CHttpRequest::verbPut, "PUT", "/setting.xml"},
                 {CHttpRequest::verbPost, "POST", "/command.xml"}};
    for (const auto& c : cases) {
        auto request = Request(c.verb);
        request->SetBody(reinterpret_cast<const BYTE*>(setting.data()),
                         static_cast<DWORD>(setting.size()));
        ASSERT_TRUE(request->RequestFile(c.path)) << c.method;
        EXPECT_EQ(Text(request->GetAnswer()).rfind("HTTP/1.1 200", 0), 0u) << c.method;
        auto received = device_->Received();
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.back().method, c.method);
        EXPECT_EQ(received.back().path, c.path);
        EXPECT_EQ(received.back().body, setting);
    }
    // The put setting reads back.
    auto get = Request(CHttpRequest::verbGet);
    ASSERT_TRUE(get->RequestFile("/setting.xml"));
    EXPECT_EQ(Body(Text(get->GetAnswer())), setting);

    // No bytes, with or without a buffer, is an empty body.
    auto empty = Request(CHttpRequest::verbPut);
    // A null buffer goes through here because the length is 0; the argument test passes null with
    // length 5 and expects errBody.
    empty->SetBody(nullptr, 0);
    ASSERT_TRUE(empty->RequestFile("/empty.xml")) << empty->m_dwError;
    EXPECT_EQ(device_->Received().back().body, "");
}

TEST_F(HttpRequestTest, ScriptedStatusesComeBackInTheStatusLine) {
    // RequestFile succeeds for error statuses as well, since a complete answer arrived; the caller
    // reads the code from the status line. The 302 has to come back itself and not be followed.
    // The blank after the number makes the whole code match.
    for (int status : {400, 404, 408, 503, 302}) {
        const std::string path = "/s" + std::to_string(status) + ".xml";
        device_->SetStatus(path, status);
        auto request = Request(CHttpRequest::verbGet);
        ASSERT_TRUE(request->RequestFile(path.c_str())) << status << " " << request->m_dwError;
        std::string answer = Text(request->GetAnswer());
        EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(status) + " ", 0), 0u) << answer;
    }
    auto missing = Request(CHttpRequest::verbGet);
    ASSERT_TRUE(missing->RequestFile("/nothing.xml"));
    EXPECT_EQ(Text(missing->GetAnswer()).rfind("HTTP/1.1 404 ", 0), 0u);
}

TEST_F(HttpRequestTest, ASlowAnswerEndsAtTheReceiveTimeout) {
    // The device's delay is far above the time-out of 100, so the time-out is what ends the
    // request, and no part of an answer is handed out.
    device_->SetSlow("/status.xml", 60000);
    auto request = Request(CHttpRequest::verbGet);
    request->m_dwReceiveTimeout = 100;
    EXPECT_FALSE(request->RequestFile("/status.xml"));
    EXPECT_EQ(request->m_dwError, static_cast<DWORD>(CHttpRequest::errReceiveTimeout));
    EXPECT_EQ(request->GetAnswer().StrLen(), 0u);
}

TEST_F(HttpRequestTest, AnEndlessAnswerIsCutAtTheBound) {
    device_->SetEndless("/log.xml");
    auto request = Request(CHttpRequest::verbGet);
    // The time-out is raised so that the size bound and not the clock ends the request; what was
    // read up to there is dropped, not returned cut short.
    request->m_dwReceiveTimeout = 600000;
    EXPECT_FALSE(request->RequestFile("/log.xml"));
    EXPECT_EQ(request->m_dwError, static_cast<DWORD>(CHttpRequest::errAnswerTooLarge));
    EXPECT_EQ(request->GetAnswer().StrLen(), 0u);
}

TEST(HttpRequestRawPeer, AnAnswerWithoutBlankLineIsKeptAsItCame) {
    RawPeer peer;
    // There is no Content-Length and no end of head, so the peer's close marks the end, and the
    // request still counts as a success.
    const std::string bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n<Status/>";
    peer.Answer(bytes);
    CHttpRequest request(CHttpRequest::verbGet, "127.0.0.1", peer.Port());
    ASSERT_TRUE(request.RequestFile("/status.xml")) << request.m_dwError;
    EXPECT_EQ(Text(request.GetAnswer()), bytes);
}

// The cases in turn: nine body bytes against an announced 4 leave abcd; a header name in lower
// case with two blanks before the number is still read; 100 announced with 4 sent fails when the
// peer closes; a twenty-digit length above the 64-bit range fails instead of wrapping round; a
// close without one byte sent fails. A failure leaves the answer empty and m_dwError set.
TEST(HttpRequestRawPeer, BodyIsCutToTheAnnouncedLengthAndAShortOneFails) {
    const struct {
        const char* bytes;
        bool ok;
        const char* answer;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcdEXTRA", true,
         "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcd"},
        {"HTTP/1.1 200 OK\r\ncontent-length:  4\r\n\r\nabcd", true,
         "HTTP/1.1 200 OK\r\ncontent-length:  4\r\n\r\nabcd"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabcd", false, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nabcd", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        RawPeer peer;
        peer.Answer(c.bytes);
        CHttpRequest request(CHttpRequest::verbGet, "127.0.0.1", peer.Port());
        EXPECT_EQ(request.RequestFile("/"), c.ok) << c.bytes;
        EXPECT_EQ(Text(request.GetAnswer()), c.answer) << c.bytes;
        EXPECT_EQ(request.m_dwError == 0, c.ok) << c.bytes;
    }
}

TEST(HttpRequestRawPeer, APeerThatTakesNothingEndsAtTheSendTimeout) {
    RawPeer peer;  // never accepts, never reads
    // 64 MiB is more than the socket buffers on both sides take, so sending stalls once they are
    // full, though the kernel has already completed the connection.
    const std::string big(64 * 1024 * 1024, 'x');
    CHttpRequest request(CHttpRequest::verbPut, "127.0.0.1", peer.Port());
    request.SetBody(reinterpret_cast<const BYTE*>(big.data()), static_cast<DWORD>(big.size()));
    request.m_dwSendTimeout = 100;
    EXPECT_FALSE(request.RequestFile("/firmware.bin"));
    EXPECT_EQ(request.m_dwError, static_cast<DWORD>(CHttpRequest::errSendTimeout));
}

TEST(HttpRequestArguments, AreRefusedWithTheirErrorKinds) {
    RawPeer closed;  // a port with a listener, for the cases that would connect
    // A port that is bound but does not listen refuses connections.
    int unused = ::socket(AF_INET, SOCK_STREAM, 0);
    // The socket stays open until the end of the test, so that no other socket can be given this
    // port while the last case relies on it.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(unused, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t size = sizeof a;
    ::getsockname(unused, reinterpret_cast<sockaddr*>(&a), &size);
    const int refusing = ntohs(a.sin_port);

    // Each row but the last spoils one argument and leaves the rest valid, so the expected kind
    // can have just one cause. 65536 is one above the highest port, and the break in "/a\r\nX: y"
    // would end the request line and start a header of its own. The last row has valid arguments
    // and fails at connecting.
    const struct {
        int verb;
        const char* host;
        int port;
        const char* url;
        DWORD timeout;
        bool body;
        bool nullBody;
        int error;
    } cases[] = {
        {3, "127.0.0.1", closed.Port(), "/", 7000, false, false, CHttpRequest::errVerb},
        {-1, "127.0.0.1", closed.Port(), "/", 7000, false, false, CHttpRequest::errVerb},
        {0, "", closed.Port(), "/", 7000, false, false, CHttpRequest::errHost},
        {0, "bad host", closed.Port(), "/", 7000, false, false, CHttpRequest::errHost},
        {0, "127.0.0.1", 0, "/", 7000, false, false, CHttpRequest::errPort},
        {0, "127.0.0.1", 65536, "/", 7000, false, false, CHttpRequest::errPort},
        {0, "127.0.0.1", closed.Port(), "", 7000, false, false, CHttpRequest::errUrl},
        {0, "127.0.0.1", closed.Port(), "/a b", 7000, false, false, CHttpRequest::errUrl},
        {0, "127.0.0.1", closed.Port(), "/a\r\nX: y", 7000, false, false, CHttpRequest::errUrl},
        {0, "127.0.0.1", closed.Port(), "/", 0, false, false, CHttpRequest::errTimeoutValue},
        {0, "127.0.0.1", closed.Port(), "/", 7000, true, false, CHttpRequest::errBody},
        {1, "127.0.0.1", closed.Port(), "/", 7000, false, true, CHttpRequest::errBody},
        {2, "127.0.0.1", closed.Port(), "/", 7000, false, true, CHttpRequest::errBody},
        {0, "127.0.0.1", refusing, "/", 7000, false, false, CHttpRequest::errConnect},
    };
    const BYTE data[] = {'x'};
    for (const auto& c : cases) {
        CHttpRequest request(c.verb, c.host, c.port);
        request.m_dwReceiveTimeout = c.timeout;
        if (c.body) request.SetBody(data, 1);
        if (c.nullBody) request.SetBody(nullptr, 5);
        EXPECT_FALSE(request.RequestFile(c.url)) << c.host << " " << c.url;
        EXPECT_EQ(request.m_dwError, static_cast<DWORD>(c.error)) << c.verb << " " << c.url;
    }
    ::close(unused);
}

}  // namespace
