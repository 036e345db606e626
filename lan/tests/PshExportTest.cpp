// The push exports as a caller loads the library: a stored mail sent to a
// scripted device mail server on loopback and to the emulated device's mailbox, a
// busy device, a device that cannot be reached, and the argument, handle and
// file checks.
#include <winsock2.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DeviceMail.h"
#include "LoadedNettrove.h"
#include "MailTestSupport.h"
#include "ScriptedMailPeer.h"
#include "Utility.h"
#include "machine/Clock.h"
#include "machine/DebugSink.h"
#include "machine/Paths.h"

namespace fs = std::filesystem;
using mailtest::Hear;
using mailtest::Say;

namespace {

namespace fn {
using PshStartSend = decltype(&::PshStartSend);
using PshClose = decltype(&::PshClose);
using PshGetCompletionResult = decltype(&::PshGetCompletionResult);
}  // namespace fn

// Pushes a stored mail through the library's exports and checks what the device hears, what the
// caller gets back and what happens to the file. The fixture looks the exports up by name, and the
// tests call them through the pointers it fills. A push follows one path: the mail is written to
// disk, the peer's port goes into the registry, the send is started, its event is waited for, the
// result is read and the handle is closed. The port has to be in the registry before the start,
// and the result has to be read before the close, because a closed handle is refused.
const char kFile[] = "C:\\outbox\\push.eml";
// The line before From is not sent. The ENVID text after the sender's address moves into the MAIL
// command, the lone dot has to be doubled on the wire, and the last line has no line end of its
// own.
const char kMail[] =
    "X-Queued: by the PC\r\n"
    "From: <box@pc.lan> ENVID=e1\r\n"
    "To: <dev@lan>\r\n"
    "MIME-Version: 1.0\r\n"
    "\r\n"
    ".\r\n"
    "end";

using Event = mailtest::TestEvent;

// A loopback port nothing listens on.
int DeadPort() {
    // Binding to port 0 lets the system pick a free port, and getsockname reads back which one.
    // The socket never listens, so a connection to that port has nothing to accept it.
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof at;
    bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    closesocket(fd);
    WSACleanup();
    // The address structure outlives the socket, and its port is in network byte order.
    return ntohs(at.sin_port);
}

class PshExports : public LoadedNettrove {
protected:
    // The directory is made before the file because an ofstream does not create missing
    // directories and would fail without a word.
    void SetUp() override {
        LoadedNettrove::SetUp();
        Find(psh.StartSend, "PshStartSend");
        Find(psh.Close, "PshClose");
        Find(psh.GetCompletionResult, "PshGetCompletionResult");
        fs::create_directories(plat::WindowsToHostPath(u"C:\\outbox"));
        WriteFile(kMail);
    }

    // The same file as kFile, seen from the host side. The two paths must change together, or the
    // existence checks would look at a file the library never touches.
    static fs::path HostFile() { return plat::WindowsToHostPath(u"C:\\outbox\\push.eml"); }
    // Opening truncates, so earlier contents are replaced. The stream is a temporary that closes
    // at the end of the statement, so the file is complete before a push reads it.
    static void WriteFile(const std::string& bytes) {
        std::ofstream(HostFile(), std::ios::binary) << bytes;
    }

    // A failed ASSERT here leaves only this helper; the calling test goes on.
    static void SetRemotePort(int port) {
        HKEY key = nullptr;
        const CString path = "SOFTWARE\\" + CUtility::GetProductName(GetModuleHandleA(
                                                CUtility::MultiCompilLibrary("Basewerk.dll")));
        // Creates the key when it is missing and opens it otherwise, so the loops can call this
        // again for each new peer.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE,
                                                 nullptr, &key, nullptr));
        const DWORD value = static_cast<DWORD>(port);
        RegSetValueExA(key, "RemoteSMTPPort", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
        RegCloseKey(key);
    }

    // The pointers are null until SetUp fills them, and their types come from the header's own
    // declarations, so a changed signature shows up at compile time.
    struct {
        fn::PshStartSend StartSend;
        fn::PshClose Close;
        fn::PshGetCompletionResult GetCompletionResult;
    } psh{};
};

}  // namespace

TEST_F(PshExports, AStoredMailReachesTheDeviceOrTheFailureIsItsResult) {
    using Script = std::vector<mailtest::PeerStep>;
    // The first thing heard is the client's hello, so the MAIL command is entry 1 of what the peer
    // records.
    const Script welcome = {Say("220 device\r\n"), Hear(), Say("250 device\r\n")};
    Script stored = welcome;
    // These replies answer MAIL, RCPT and DATA in turn.
    for (const char* reply : {"250 ok\r\n", "250 ok\r\n", "354 go\r\n"}) {
        stored.push_back(Hear());
        stored.push_back(Say(reply));
    }
    // Seven lines follow DATA: From, To, MIME-Version, the empty line, the doubled dot, "end" and
    // the closing dot. The count must change with kMail, or the "250 stored" reply would come at
    // the wrong moment.
    for (int i = 0; i < 7; ++i) stored.push_back(Hear());
    stored.push_back(Say("250 stored\r\n"));
    stored.push_back(Hear());
    stored.push_back(Say("221 bye\r\n"));
    Script saturated = welcome;
    // The busy answer is given to MAIL, so no recipient or data follows and the next line heard is
    // the QUIT.
    saturated.push_back(Hear());
    saturated.push_back(Say("421 saturation\r\n"));
    saturated.push_back(Hear());
    saturated.push_back(Say("221 bye\r\n"));

    struct Case {
        const char* name;
        Script script;
        TROVIX_STATUS result;
    };
    const Case cases[] = {{"stored", stored, 0}, {"busy", saturated, 6}};
    for (const Case& c : cases) {
        // Written again for each case because closing the previous push deleted the file.
        WriteFile(kMail);
        mailtest::ScriptedMailPeer device(c.script);
        SetRemotePort(device.Port());
        Event done;
        TROVIX_PSH_HANDLE handle = nullptr;
        // A return of 0 only says that the push has started; how it ended comes from
        // PshGetCompletionResult after the event.
        ASSERT_EQ(0u, psh.StartSend("127.0.0.1", kFile, done.get(), &handle)) << c.name;
        ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(done.get(), 60000));
        // Neither case expects 99, so a result that was never written fails the comparison.
        TROVIX_STATUS result = 99;
        EXPECT_EQ(0u, psh.GetCompletionResult(handle, &result));
        EXPECT_EQ(c.result, result) << c.name;
        const std::vector<std::string>& heard = device.Heard();
        ASSERT_GE(heard.size(), 2u) << c.name;
        EXPECT_EQ("MAIL FROM:<box@pc.lan> ENVID=e1", heard[1]) << c.name;
        if (c.result == 0) {
            // Entries 0 and 1 are the hello and MAIL. The rest shows X-Queued left out, "." sent
            // as "..", and "end" closed with a line end before the final dot.
            EXPECT_EQ((std::vector<std::string>{"RCPT TO:<dev@lan>", "DATA",
                                                "From: <box@pc.lan> ENVID=e1", "To: <dev@lan>",
                                                "MIME-Version: 1.0", "", "..", "end", ".", "QUIT"}),
                      std::vector<std::string>(heard.begin() + 2, heard.end()));
        }
        // A finished push still has its file; the close removes it, after the busy result as well
        // as after success.
        EXPECT_TRUE(fs::exists(HostFile()));
        EXPECT_EQ(0u, psh.Close(handle));
        EXPECT_FALSE(fs::exists(HostFile())) << "closing the push deletes its file";
    }
}

TEST_F(PshExports, TheEmulatedDeviceShowsThePushedMailOrAnswersAsScripted) {
    struct Case {
        emu::MailboxMode mode;
        TROVIX_STATUS result;
    };
    const Case cases[] = {{emu::MailboxMode::kAccept, 0},
                          {emu::MailboxMode::kSaturated, 6},
                          {emu::MailboxMode::kRefuse, 12}};
    for (const Case& c : cases) {
        emu::DeviceMailbox device;
        std::string error;
        ASSERT_TRUE(device.Start("127.0.0.1", 0, &error)) << error;
        device.SetMode(c.mode);
        SetRemotePort(device.Port());
        WriteFile(kMail);
        Event done;
        TROVIX_PSH_HANDLE handle = nullptr;
        ASSERT_EQ(0u, psh.StartSend("127.0.0.1", kFile, done.get(), &handle));
        ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(done.get(), 60000));
        TROVIX_STATUS result = 99;
        EXPECT_EQ(0u, psh.GetCompletionResult(handle, &result));
        EXPECT_EQ(c.result, result) << static_cast<int>(c.mode);
        EXPECT_EQ(0u, psh.Close(handle));
        // The comparison gives 1 for the accepted case and 0 for the others, which is the number
        // of mails to expect.
        const std::vector<emu::ReceivedMail> mails = device.WaitForMails(c.result == 0, 60000);
        if (c.result != 0) {
            EXPECT_TRUE(mails.empty());
            continue;
        }
        ASSERT_EQ(1u, mails.size());
        EXPECT_EQ("box@pc.lan", mails[0].from);
        EXPECT_EQ("dev@lan", mails[0].to);
        // The mailbox shows the mail after the wire format is undone: the doubled dot is single
        // again, and "end" has gained a line end.
        EXPECT_EQ(
            "From: <box@pc.lan> ENVID=e1\r\nTo: <dev@lan>\r\nMIME-Version: 1.0\r\n\r\n.\r\nend\r\n",
            mails[0].mail);
    }
}

TEST_F(PshExports, ADeviceThatCannotBeReachedEndsThePushWithItsError) {
    SetRemotePort(DeadPort());
    Event done;
    TROVIX_PSH_HANDLE handle = nullptr;
    // The start still succeeds, since the failed connection is reported through the event and the
    // completion result.
    ASSERT_EQ(0u, psh.StartSend("127.0.0.1", kFile, done.get(), &handle));
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(done.get(), 60000));
    // Starts at 0 so that the check for a nonzero result also proves that it was written.
    TROVIX_STATUS result = 0;
    EXPECT_EQ(0u, psh.GetCompletionResult(handle, &result));
    EXPECT_NE(0u, result);
    EXPECT_NE(11u, result);
    EXPECT_EQ(0u, psh.Close(handle));
}

TEST_F(PshExports, ArgumentsHandlesAndFilesAreCheckedFirst) {
    Event done;
    TROVIX_PSH_HANDLE handle = nullptr;
    {
        // The capture lives only in this block, so the text compared comes from this one call.
        plat::DebugCapture capture;
        // Checking does not stop at the first bad argument: one call reports all four and returns
        // a single code.
        EXPECT_EQ(8u, psh.StartSend("", "", nullptr, nullptr));
        EXPECT_EQ(
            "PshStartSend() : strLink parameter is empty\n"
            "PshStartSend() : strLink parameter is empty\n"
            "PshStartSend() : hCompletionEvent is not valid : 0x00000000\n"
            "PshStartSend() : phHandle is NULL\n",
            capture.Text());
    }
    EXPECT_EQ(8u, psh.StartSend("127.0.0.1", kFile, INVALID_HANDLE_VALUE, &handle));
    // A missing file is reported by the start itself, not through the event.
    EXPECT_EQ(5u, psh.StartSend("127.0.0.1", "C:\\outbox\\none.eml", done.get(), &handle));
    // The header ends at MIME-Version without a To line, so the start refuses the mail.
    WriteFile("From: <box@pc.lan>\r\nSubject: no recipient\r\nMIME-Version: 1.0\r\n");
    EXPECT_EQ(12u, psh.StartSend("127.0.0.1", kFile, done.get(), &handle));
    EXPECT_TRUE(fs::exists(HostFile())) << "a push that never started leaves its file";

    // A device that keeps the push waiting on its greeting: a second push to it
    // is refused, and closing the first ends it.
    // The client's time-outs pass quickly.
    plat::SetClockSpeed(20);
    mailtest::ScriptedMailPeer silent({mailtest::Stall()});
    SetRemotePort(silent.Port());
    WriteFile(kMail);
    ASSERT_EQ(0u, psh.StartSend("127.0.0.1", kFile, done.get(), &handle));
    // A handle of its own keeps the refused start from touching the first push's handle, which is
    // still needed below.
    TROVIX_PSH_HANDLE second = nullptr;
    EXPECT_EQ(2u, psh.StartSend("127.0.0.1", kFile, done.get(), &second));
    TROVIX_STATUS result = 0;
    EXPECT_EQ(8u, psh.GetCompletionResult(handle, nullptr));
    // The address of a local variable is not null but is no push handle either. The result call
    // answers 8 to it and the close answers 4.
    EXPECT_EQ(8u, psh.GetCompletionResult(&result, &result));
    EXPECT_EQ(4u, psh.Close(&result));
    silent.Release();
    EXPECT_EQ(0u, psh.Close(handle));
    // The first close ended the handle's life, so a second one gets the same answer as an unknown
    // handle.
    EXPECT_EQ(4u, psh.Close(handle));
    // The clock speed is set outside this test's own objects, so it is put back for whatever runs
    // next.
    plat::SetClockSpeed(1);
}
