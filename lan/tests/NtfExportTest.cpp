// The notification exports as a caller loads the library: registrations and
// their shared mail server, and device mails sent over a real SMTP exchange on
// loopback (the emulated device's own reports among them), from the caller's
// event to the XML taken out of the queue.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "DeviceMail.h"
#include "LoadedNettrove.h"
#include "LoopbackAddress.h"
#include "MailTestSupport.h"
#include "Utility.h"
#include "machine/DebugSink.h"
#include "machine/Paths.h"

namespace fs = std::filesystem;

namespace {

namespace fn {
using NtfRegister = decltype(&::NtfRegister);
using NtfUnregister = decltype(&::NtfUnregister);
using NtfEnumInfo = decltype(&::NtfEnumInfo);
using NtfGetDevice = decltype(&::NtfGetDevice);
using NtfQueueIsEmpty = decltype(&::NtfQueueIsEmpty);
using NtfQueueRemoveHead = decltype(&::NtfQueueRemoveHead);
using NtfQueueRemoveAll = decltype(&::NtfQueueRemoveAll);
}  // namespace fn

// A socket closed on every path.
class Socket {
public:
    Socket() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {}
    ~Socket() {
        // A failed socket() leaves -1 here, and 0 is a valid descriptor, so the test is for zero
        // or more.
        if (fd_ >= 0) close(fd_);
    }
    // A copy would close the same descriptor a second time, and by then the number may belong to
    // another socket.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Whether something listens on the loopback port.
bool Listening(int port) {
    Socket s;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A successful connect is the whole answer. The socket closes on return, so the server sees a
    // session that ends without a word. If socket() failed, connect fails on -1 and the port
    // counts as silent.
    return connect(s.fd(), reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
}

// One SMTP client session from a loopback address of its own.
class Sender {
public:
    // The socket is bound to the given address before it connects, because the server tells
    // devices apart by the address a mail comes from. Failures are kept in ok_ and show up as -1
    // from Send. The receive limit of 60 seconds makes a silent server end Reply with -1 instead
    // of hanging the test.
    Sender(const std::string& from, int port) {
        timeval limit{60, 0};
        setsockopt(socket_.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in me{};
        me.sin_family = AF_INET;
        // sin_port stays 0, so the system picks a free local port and several senders can use one
        // address in turn.
        inet_pton(AF_INET, from.c_str(), &me.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The bind has to come first: a connect on an unbound socket would let the system choose
        // the source address, and the mail would be filed under another device.
        ok_ = bind(socket_.fd(), reinterpret_cast<sockaddr*>(&me), sizeof me) == 0 &&
              connect(socket_.fd(), reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }

    // The mail sent whole; the code of the reply to its end mark.
    int Send(const std::string& mail) {
        // The greeting is read before anything is said. Left unread, it would be taken for the
        // reply to HELO, and each later reply would be matched to the wrong command.
        if (!ok_ || Reply() != 220) return -1;
        if (Say("HELO device\r\n") != 250 || Say("MAIL FROM:<device@lan>\r\n") != 250 ||
            Say("RCPT TO:<pc@lan>\r\n") != 250 || Say("DATA\r\n") != 354)
            return -1;
        // The end mark is a dot on a line of its own. Dots at the start of a line are not doubled
        // here, so a mail passed in must not have such a line.
        const int code = Say(mail + "\r\n.\r\n");
        // The reply to QUIT is read and dropped; the caller gets the code for the mail itself.
        Say("QUIT\r\n");
        return code;
    }

private:
    // send may take just part of the text, so the loop goes on from the first unsent byte.
    // MSG_NOSIGNAL turns a connection closed by the server into an error result, where SIGPIPE
    // would end the test program.
    int Say(const std::string& text) {
        for (size_t sent = 0; sent < text.size();) {
            const ssize_t n =
                send(socket_.fd(), text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return -1;
            sent += static_cast<size_t>(n);
        }
        return Reply();
    }

    // The code of the next whole reply (its last line has a space after the code).
    int Reply() {
        // Bytes after the first line end stay in input_ for the next call, as one recv may bring
        // half a line or several replies. With "250-a\r\n250 b\r\n" the first line is skipped for
        // its dash and the second gives 250.
        for (;;) {
            const size_t end = input_.find("\r\n");
            if (end != std::string::npos) {
                const std::string line = input_.substr(0, end);
                input_.erase(0, end + 2);
                if (line.size() >= 4 && line[3] == '-') continue;
                return line.size() >= 3 ? std::stoi(line.substr(0, 3)) : -1;
            }
            char buffer[512];
            const ssize_t n = recv(socket_.fd(), buffer, sizeof buffer, 0);
            if (n <= 0) return -1;
            input_.append(buffer, static_cast<size_t>(n));
        }
    }

    Socket socket_;
    bool ok_ = false;
    std::string input_;
};

// Auto-reset, as a caller of the notification exports makes it.
class Event : public mailtest::TestEvent {
public:
    Event() : TestEvent(false) {}
};

std::string Text(const CXmlData& xml) {
    return std::string(reinterpret_cast<const char*>(static_cast<const BYTE*>(xml.m_Data)),
                       xml.m_Data.StrLen());
}

class NtfExports : public LoadedNettrove {
protected:
    // The port is set before the base class's SetUp and so before any registration, since the
    // first registration is what starts the mail server.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(mailtest::UseFreeSmtpPort());

        LoadedNettrove::SetUp();
        Find(ntf.Register, "NtfRegister");
        Find(ntf.Unregister, "NtfUnregister");
        Find(ntf.EnumInfo, "NtfEnumInfo");
        Find(ntf.GetDevice, "NtfGetDevice");
        Find(ntf.QueueIsEmpty, "NtfQueueIsEmpty");
        Find(ntf.QueueRemoveHead, "NtfQueueRemoveHead");
        Find(ntf.QueueRemoveAll, "NtfQueueRemoveAll");

        // The library keeps its mails in its own folder.
        char name[MAX_PATH] = {};
        ASSERT_NE(0u, GetModuleFileNameA(module, name, MAX_PATH));
        std::string windows = name;
        // Cutting at the last backslash leaves the folder: "C:\\x\\y.dll" becomes "C:\\x".
        windows.erase(windows.rfind('\\'));
        folder_ = plat::WindowsToHostPath(std::u16string(windows.begin(), windows.end()));
        fs::create_directories(folder_);
        // Without the mails, kept or set aside, that the tests before left there.
        for (const auto& entry : fs::directory_iterator(folder_)) {
            // A left-over .eml would make a queue look filled before its test sends anything, and
            // a left-over .bad would show up in Files.
            const std::string extension = entry.path().extension().string();
            if (extension == ".eml" || extension == ".bad") fs::remove(entry.path());
        }
    }

    TROVIX_NTF_HANDLE Register(const std::string& ip, HANDLE event) {
        TROVIX_NTF_HANDLE handle = nullptr;
        // A failed check does not stop the test here, because the ASSERT macros cannot be used in
        // a function that returns a value. The caller gets whatever handle was written, or null.
        EXPECT_EQ(0u, ntf.Register(CString(ip.c_str()), event, &handle)) << ip;
        return handle;
    }

    // Entry 1 of the registration's information is the port of the shared server; -1 means the
    // handle was refused.
    int Port(TROVIX_NTF_HANDLE handle) {
        CString name, value;
        if (ntf.EnumInfo(handle, 1, name, value) != 0) return -1;
        return std::stoi(static_cast<LPCSTR>(value));
    }

    // The names in the mail folder that begin with the device's file prefix.
    std::set<std::string> Files(const std::string& ip) {
        in_addr address{};
        inet_pton(AF_INET, ip.c_str(), &address);
        const auto* b = reinterpret_cast<const unsigned char*>(&address.s_addr);
        char prefix[9];
        std::snprintf(prefix, sizeof prefix, "%02x%02x%02x%02x", b[3], b[2], b[1], b[0]);
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string file = entry.path().filename().string();
            // What is kept is the name from its first dot on, so a matching name must have one.
            // Two mails of one device both become ".eml" and count once in the set: it tells which
            // kinds of file exist, not how many.
            if (file.rfind(prefix, 0) == 0) names.insert(file.substr(file.find('.')));
        }
        return names;
    }

    struct {
        fn::NtfRegister Register;
        fn::NtfUnregister Unregister;
        fn::NtfEnumInfo EnumInfo;
        fn::NtfGetDevice GetDevice;
        fn::NtfQueueIsEmpty QueueIsEmpty;
        fn::NtfQueueRemoveHead QueueRemoveHead;
        fn::NtfQueueRemoveAll QueueRemoveAll;
    } ntf{};
    fs::path folder_;
};

// The headers the XML is checked against: the type shows in the root element, the "&" must come
// out escaped, and the Message-ID must lose its angle brackets.
const char kFaxReport[] =
    "From: device@lan\r\n"
    "MIME-Version: 1.0\r\n"
    "X-WexType: crfax\r\n"
    "X-WexJobid: 7\r\n"
    "X-WexNomCor: Smith & Sons\r\n"
    "Message-ID: <r1@device>\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "done";

}  // namespace

TEST_F(NtfExports, RegistrationChecksItsArgumentsAndKeepsOnePerDevice) {
    Event event;
    // Its own address serves as a value that is not null and that no registration can return, so a
    // refused call that writes to the handle is noticed.
    TROVIX_NTF_HANDLE untouched = &untouched;
    TROVIX_NTF_HANDLE handle = untouched;
    {
        plat::DebugCapture capture;
        EXPECT_EQ(8u, ntf.Register(CString(), event.get(), &handle));
        EXPECT_EQ(8u, ntf.Register(CString("10.0.0.9"), nullptr, &handle));
        EXPECT_EQ("NtfRegister() : strDeviceIp is empty\nNtfRegister() : Event handle is NULL\n",
                  capture.Text());
    }
    EXPECT_EQ(untouched, handle);

    TROVIX_NTF_HANDLE first = Register("10.0.0.9", event.get());
    ASSERT_NE(nullptr, first);
    {
        plat::DebugCapture capture;
        // The address alone makes it a duplicate: the same device is refused even with the same
        // event.
        EXPECT_EQ(2u, ntf.Register(CString("10.0.0.9"), event.get(), &handle));
        EXPECT_EQ("NtfRegister() : DLL is already registered\n", capture.Text());
    }
    CString link;
    EXPECT_EQ(0u, ntf.GetDevice(first, link));
    EXPECT_EQ(CString("10.0.0.9"), link);

    CString name, value;
    EXPECT_EQ(0u, ntf.EnumInfo(first, 0, name, value));
    EXPECT_EQ(CString("Address"), name);
    EXPECT_EQ(CString("0.0.0.0"), value);
    EXPECT_EQ(0u, ntf.EnumInfo(first, 1, name, value));
    EXPECT_EQ(CString("Port"), name);
    EXPECT_TRUE(Listening(std::stoi(static_cast<LPCSTR>(value))));
    // Index 2 is past the last entry, and the answer 1 is what ends a caller's walk through the
    // entries.
    EXPECT_EQ(1u, ntf.EnumInfo(first, 2, name, value));

    // Handles of no registration, or of another kind of connection.
    TROVIX_HTTP_HANDLE http = nullptr;
    ASSERT_EQ(0u, api.HttpConnect(CString("10.0.0.9"), &http));
    // One handle is the address of a live object that was never registered, the other an open HTTP
    // connection to the same device. Both must be told from a registration: taking the head gives
    // 4 for them, but 1 for a registration whose queue is empty.
    for (TROVIX_NTF_HANDLE other : {static_cast<TROVIX_NTF_HANDLE>(&link), http}) {
        EXPECT_EQ(8u, ntf.EnumInfo(other, 0, name, value));
        EXPECT_TRUE(ntf.QueueIsEmpty(other));
        CXmlData xml;
        EXPECT_EQ(4u, ntf.QueueRemoveHead(other, xml));
        ntf.QueueRemoveAll(other);
    }
    CXmlData xml;
    EXPECT_TRUE(ntf.QueueIsEmpty(first));
    EXPECT_EQ(1u, ntf.QueueRemoveHead(first, xml));

    EXPECT_EQ(0u, ntf.Unregister(first));
    {
        plat::DebugCapture capture;
        EXPECT_EQ(4u, ntf.Unregister(first));
        EXPECT_EQ("NtfUnregister() : Registration is not found\n", capture.Text());
    }
    EXPECT_EQ(4u, ntf.GetDevice(first, link));
}

TEST_F(NtfExports, RegistrationsShareOneServerThatStopsWithTheLast) {
    Event event;
    TROVIX_NTF_HANDLE first = Register("10.0.0.1", event.get());
    TROVIX_NTF_HANDLE second = Register("10.0.0.2", event.get());
    const int port = Port(first);
    ASSERT_GT(port, 0);
    EXPECT_EQ(port, Port(second));
    EXPECT_EQ(0u, ntf.Unregister(first));
    EXPECT_EQ(port, Port(second));
    EXPECT_TRUE(Listening(port));
    EXPECT_EQ(0u, ntf.Unregister(second));
    // The first Unregister had to leave the server running for the second registration; the last
    // one must have closed the port by the time it returns.
    EXPECT_FALSE(Listening(port));
    // The next registration starts a server again.
    TROVIX_NTF_HANDLE third = Register("10.0.0.3", event.get());
    EXPECT_TRUE(Listening(Port(third)));
}

TEST_F(NtfExports, AMailedReportReachesTheCallersEventAndComesOutAsXml) {
    const std::string device = OwnLoopbackAddress(0);
    const std::string neighbour = OwnLoopbackAddress(1);
    Event event, other;
    TROVIX_NTF_HANDLE handle = Register(device, event.get());
    TROVIX_NTF_HANDLE quiet = Register(neighbour, other.get());
    const int port = Port(handle);

    // The emulated device mails its report from its own address.
    emu::DeviceReport report;
    report.mail = kFaxReport;
    std::string error;
    ASSERT_EQ(250, emu::MailReport(device, port, report, 60000, &error)) << error;
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(event.get(), 60000));
    // A wait of 0 just looks at the event. It comes after the device's own event was set, so a
    // receipt passed to both registrations would already be likely to show.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(other.get(), 0));
    EXPECT_EQ((std::set<std::string>{".eml"}), Files(device));
    EXPECT_FALSE(ntf.QueueIsEmpty(handle));
    EXPECT_TRUE(ntf.QueueIsEmpty(quiet));

    CXmlData xml;
    ASSERT_EQ(0u, ntf.QueueRemoveHead(handle, xml));
    const std::string text = Text(xml);
    EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\r\n"
                            "<CRFAX_NOTIFICATION>\r\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find(">7</JOBID>"));
    EXPECT_NE(std::string::npos, text.find(">Smith &amp; Sons</MNEMOCOR>"));
    EXPECT_NE(std::string::npos, text.find(">r1@device</MESSAGE_ID>"));
    EXPECT_TRUE(Files(device).empty()) << "the mail taken is deleted";
    EXPECT_TRUE(ntf.QueueIsEmpty(handle));
    EXPECT_EQ(1u, ntf.QueueRemoveHead(handle, xml));
}

TEST_F(NtfExports, AMailThatCannotBeConvertedIsSetAsideOnceAndTheQueueMovesOn) {
    const std::string device = OwnLoopbackAddress(0);
    Event event;
    TROVIX_NTF_HANDLE handle = Register(device, event.get());
    const int port = Port(handle);

    // The body is XML whose element is not closed, so the mail is stored and announced but fails
    // when it is taken out.
    ASSERT_EQ(250, Sender(device, port).Send("Subject: broken\r\n\r\n<?xml version=\"1.0\"?><R>"));
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(event.get(), 60000));
    CXmlData xml;
    EXPECT_EQ(12u, ntf.QueueRemoveHead(handle, xml));
    EXPECT_EQ(0u, xml.m_Data.StrLen());
    // The mail changes its extension, which takes it out of the queue; otherwise it would stay at
    // the head and block later mails.
    EXPECT_EQ((std::set<std::string>{".bad"}), Files(device));
    EXPECT_TRUE(ntf.QueueIsEmpty(handle));

    ASSERT_EQ(250,
              Sender(device, port).Send("Subject: good\r\n\r\n<?xml version=\"1.0\"?><R>x</R>"));
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(event.get(), 60000));
    ASSERT_EQ(0u, ntf.QueueRemoveHead(handle, xml));
    // A body that is already XML comes out unchanged, without the notification elements built for
    // the fax report.
    EXPECT_EQ("<?xml version=\"1.0\"?><R>x</R>", Text(xml));

    // Mails outlive the registration; RemoveAll deletes those of the device.
    ASSERT_EQ(250, Sender(device, port).Send("plain words"));
    // The wait makes sure the mail is stored before the registration that announces it goes away.
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(event.get(), 60000));
    EXPECT_EQ(0u, ntf.Unregister(handle));
    handle = Register(device, event.get());
    EXPECT_FALSE(ntf.QueueIsEmpty(handle));
    ntf.QueueRemoveAll(handle);
    EXPECT_TRUE(ntf.QueueIsEmpty(handle));
    // RemoveAll leaves the mail set aside earlier in its place.
    EXPECT_EQ((std::set<std::string>{".bad"}), Files(device));
}
