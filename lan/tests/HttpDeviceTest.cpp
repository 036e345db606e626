// Requests through the exports to the emulated LAN device on port 80 of a
// loopback address, and to raw loopback peers for answers no web server sends.
#include <memory>
#include <string>
#include <thread>

#include "LanDevice.h"
#include "LoadedNettrove.h"
#include "LoopbackAddress.h"
#include "RawPeer.h"
#include "machine/DebugSink.h"

namespace {

// The body has a blank line of its own after <Status>, so a search for the last blank line instead
// of the first would lose part of it.
const std::string kStatusXml =
    "<?xml version=\"1.0\"?>\r\n<Status>\r\n\r\n<Power>On</Power></Status>\r\n";
const char kKept[] = "kept";

std::string Text(const CXmlData& xml) {
    return std::string(reinterpret_cast<const char*>(static_cast<const BYTE*>(xml.m_Data)),
                       xml.m_Data.StrLen());
}

// A holder that already has a text. After a failed call it must still read "kept"; after a
// successful one the answer has replaced it.
CXmlData Kept() {
    CXmlData xml;
    xml.m_Data.Copy(reinterpret_cast<const BYTE*>(kKept), 4);
    return xml;
}

// Runs an emulated device on port 80 with one page and a connection to it, which Open and
// SetOption use through handle.
class HttpDevice : public LoadedNettrove {
protected:
    void SetUp() override {
        LoadedNettrove::SetUp();
        // Kind 0 belongs to this device. Tests that add raw peers take kinds from 1 up, so that
        // their addresses differ from it.
        device = std::make_unique<emu::LanDevice>(emu::LanDeviceConfig{OwnLoopbackAddress(0), 80});
        device->SetPage("/status.xml", kStatusXml);
        std::string error;
        ASSERT_TRUE(device->Start(&error)) << error;
        ASSERT_EQ(0u, api.HttpConnect(CString(device->Address().c_str()), &handle));
    }
    void TearDown() override {
        // The pointer is still null if the set-up ended before the device was made.
        if (device) device->Stop();
        LoadedNettrove::TearDown();
    }

    // An empty body is passed as a null pointer with length 0. The cast is needed because the
    // export takes a buffer that is not const.
    TROVIX_STATUS Open(int verb, const char* url, CXmlData& xml, const std::string& body = "") {
        return api.HttpOpenURL(handle, verb, url, static_cast<DWORD>(body.size()),
                               body.empty() ? nullptr : const_cast<char*>(body.data()), xml);
    }
    void SetOption(int option, DWORD value) {
        EXPECT_EQ(0u, api.HttpSetOption(handle, option, &value, sizeof(value)));
    }

    std::unique_ptr<emu::LanDevice> device;
    TROVIX_HTTP_HANDLE handle = nullptr;
};

}  // namespace

TEST_F(HttpDevice, GetGivesExactlyTheBodyAfterTheFirstBlankLine) {
    CXmlData xml = Kept();
    plat::DebugCapture capture;
    EXPECT_EQ(0u, Open(TROVIX_HTTP_GET, "/status.xml", xml));
    EXPECT_EQ(kStatusXml, Text(xml));
    // Position 0 means that the trace starts with this line. What follows the last colon is left
    // open.
    EXPECT_EQ(0u, capture.Text().find("HttpOpenURL(/status.xml) : 0 (Success) : "));
}

TEST_F(HttpDevice, AnswerStatusesMapToTheirStatusesAndLeaveTheHolder) {
    struct Case {
        int http;
        TROVIX_STATUS status;
        const char* trace;
    };
    // The first four codes have a status and a trace of their own; 302 shows what happens to a
    // code that has none, which is status 12 and a trace with the number.
    const Case cases[] = {
        {400, 8, "CQzHTTP::ParseHTTP() : HTTP_STATUS_BAD_REQUEST\n"},
        {404, 5, "CXmlConnectionWS::ParseHTTP() : HTTP_STATUS_NOT_FOUND\n"},
        {408, 7, "CXmlConnectionWS::ParseHTTP() : HTTP_STATUS_REQUEST_TIMEOUT\n"},
        {503, 6, "CXmlConnectionWS::ParseHTTP() : HTTP_STATUS_SERVICE_UNAVAIL\n"},
        {302, 12, "CXmlConnectionWS::ParseHTTP() : HTTP error code = 302\n"},
    };
    for (const Case& c : cases) {
        // A path for each code, so the status set for one case cannot affect another.
        const std::string path = "/answer" + std::to_string(c.http) + ".xml";
        device->SetStatus(path, c.http);
        CXmlData xml = Kept();
        plat::DebugCapture capture;
        EXPECT_EQ(c.status, Open(TROVIX_HTTP_GET, path.c_str(), xml)) << c.http;
        EXPECT_EQ(kKept, Text(xml)) << c.http;
        const std::vector<std::string> lines = capture.Lines();
        // ASSERT, since the two lines are read by index right after.
        ASSERT_GE(lines.size(), 2u) << c.http;
        EXPECT_EQ(c.trace, lines[0]) << c.http;
        // The second trace carries the last error, which is different for each code in the table;
        // 31 is the one for 302.
        EXPECT_EQ(lines[1], "CXmlConnectionWS::OpenURL() : ParseHTTP() failed. GetLastError() = " +
                                std::to_string(c.http == 400   ? 87
                                               : c.http == 404 ? 2
                                               : c.http == 408 ? 1460
                                               : c.http == 503 ? 170
                                                               : 31) +
                                "\n");
    }
    // Nothing was set for this path, and the result is the same 5 as for the 404 above.
    CXmlData xml = Kept();
    EXPECT_EQ(5u, Open(TROVIX_HTTP_GET, "/missing.xml", xml));
}

TEST_F(HttpDevice, PutAndPostSendTheirBodiesAndAPutSettingReadsBack) {
    const std::string setting = "<Setting><Sleep>15</Sleep></Setting>";
    CXmlData put = Kept();
    EXPECT_EQ(0u, Open(TROVIX_HTTP_PUT, "/setting.xml", put, setting));
    const std::string command = "<Command>Clean</Command>";
    CXmlData post = Kept();
    EXPECT_EQ(0u, Open(TROVIX_HTTP_POST, "/command.xml", post, command));
    // The answer to a POST replaces the old text of the holder, just as for a GET.
    EXPECT_EQ("<?xml version=\"1.0\"?>\r\n<Result>OK</Result>\r\n", Text(post));

    const std::vector<emu::LanDeviceRequest> received = device->Received();
    // Exact count before the entries are read by index. The order is that of the calls.
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ("PUT", received[0].method);
    EXPECT_EQ("/setting.xml", received[0].path);
    EXPECT_EQ(setting, received[0].body);
    EXPECT_EQ("POST", received[1].method);
    EXPECT_EQ("/command.xml", received[1].path);
    EXPECT_EQ(command, received[1].body);

    // The device keeps the body of a PUT as the page of its path, so a GET brings the same text
    // back.
    CXmlData back;
    EXPECT_EQ(0u, Open(TROVIX_HTTP_GET, "/setting.xml", back));
    EXPECT_EQ(setting, Text(back));

    // A GET sends no body, whatever buffer it is given.
    char ignored[] = "ignored";
    CXmlData get;
    EXPECT_EQ(0u, api.HttpOpenURL(handle, TROVIX_HTTP_GET, "/status.xml", 7, ignored, get));
    EXPECT_EQ(kStatusXml, Text(get));
    // Still the PUT and the POST: the two GETs since then are not listed by Received.
    EXPECT_EQ(2u, device->Received().size());
}

TEST_F(HttpDevice, TheTimeoutsSetAreAppliedToSlowAndEndlessAnswers) {
    // Far below the 20000 the slow page takes, so it is the time-out that ends the call.
    SetOption(TROVIX_HTTP_RECEIVE_TIMEOUT, 300);
    device->SetSlow("/slow.xml", 20000);
    CXmlData xml = Kept();
    EXPECT_EQ(12u, Open(TROVIX_HTTP_GET, "/slow.xml", xml));
    EXPECT_EQ(kKept, Text(xml));

    // A device that sends for ever is cut off by the time-out or the size bound.
    SetOption(TROVIX_HTTP_RECEIVE_TIMEOUT, 1500);
    device->SetEndless("/endless.xml");
    EXPECT_EQ(12u, Open(TROVIX_HTTP_GET, "/endless.xml", xml));
    // Part of the answer had arrived when the call was cut off, and none of it may reach the
    // holder.
    EXPECT_EQ(kKept, Text(xml));

    // The connection still works with its time-outs.
    EXPECT_EQ(0u, Open(TROVIX_HTTP_GET, "/status.xml", xml));
    EXPECT_EQ(kStatusXml, Text(xml));
}

TEST_F(HttpDevice, RawAnswersWithoutBlankLineOrStatusLineAreRefused) {
    struct Case {
        const char* what;
        std::string answer;
        std::vector<std::string> traces;
    };
    const Case cases[] = {
        {"no blank line",
         "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n<Status/>",
         {"CXmlConnectionWS::DetachDataFileFromHTTPFile() : Unable to found new line\n",
          "CXmlConnectionWS::ReadHttpResponse() : ExtractXmlFromHTTP() failed\n"}},
        {"no status line",
         "<Status/>\r\n\r\n",
         {"CXmlConnectionWS::ParseHTTP() : Unable to found HTTP tag\n"}},
    };
    // Starts at 1 because the device of the fixture has the address of kind 0. Each case gets a
    // new peer and a new connection.
    int kind = 1;
    for (const Case& c : cases) {
        const std::string address = OwnLoopbackAddress(kind++);
        RawPeer peer(address);
        ASSERT_TRUE(peer.Bound()) << address;
        peer.Answer(c.answer);
        TROVIX_HTTP_HANDLE raw = nullptr;
        ASSERT_EQ(0u, api.HttpConnect(CString(address.c_str()), &raw));
        CXmlData xml = Kept();
        plat::DebugCapture capture;
        EXPECT_EQ(12u, api.HttpOpenURL(raw, TROVIX_HTTP_GET, "/status.xml", 0, nullptr, xml))
            << c.what;
        EXPECT_EQ(kKept, Text(xml)) << c.what;
        std::vector<std::string> lines = capture.Lines();
        // Must come before pop_back, which is undefined on an empty vector.
        ASSERT_FALSE(lines.empty());
        lines.pop_back();  // the closing line of every call
        // Just the leading traces are compared. With one expected trace and three lines left, the
        // last two are dropped; with fewer lines than expected nothing is cut and the comparison
        // fails.
        if (lines.size() > c.traces.size())
            lines.erase(lines.begin() + c.traces.size(), lines.end());
        EXPECT_EQ(c.traces, lines) << c.what;
    }
}

TEST_F(HttpDevice, RawPeersAnswerWhenPort80OfTheirAddressCannotBeHad) {
    // Port 80 of the address is taken (or, for a normal user, refused anyway):
    // the peer still answers the requests for port 80 of its address.
    const std::string address = OwnLoopbackAddress(3);
    // Has to come before peer, so that port 80 is already in use when peer looks for a port. It
    // gives no answers itself.
    RawPeer taken(address);
    RawPeer peer(address);
    ASSERT_TRUE(peer.Bound()) << address;
    EXPECT_NE(80, peer.Port());
    peer.Answer("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<Raw/>");
    TROVIX_HTTP_HANDLE raw = nullptr;
    // The connection names the address without a port, so the request is one for port 80 and still
    // has to reach peer on its other port.
    ASSERT_EQ(0u, api.HttpConnect(CString(address.c_str()), &raw));
    CXmlData xml = Kept();
    EXPECT_EQ(0u, api.HttpOpenURL(raw, TROVIX_HTTP_GET, "/raw.xml", 0, nullptr, xml));
    EXPECT_EQ("<Raw/>", Text(xml));
}
