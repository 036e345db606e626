// The HTTP exports' argument and handle checks, without a device: the checks
// come before any request is made.
#include <string>

#include "LoadedNettrove.h"
#include "machine/DebugSink.h"

namespace {

// Adds a shortcut for opening connections. Loading the library and looking up its exports is left
// to the base fixture, so every call here goes through api.
class HttpExports : public LoadedNettrove {
protected:
    // Opens a connection that is expected to succeed. The check is an EXPECT, so the test goes on
    // after a failure and the caller gets back whatever the handle holds, null if the export wrote
    // nothing.
    TROVIX_HTTP_HANDLE Connect(const char* link) {
        TROVIX_HTTP_HANDLE handle = nullptr;
        EXPECT_EQ(0u, api.HttpConnect(CString(link), &handle));
        return handle;
    }
};

}  // namespace

TEST_F(HttpExports, ConnectChecksBothArgumentsAndKeepsOneConnectionPerLink) {
    {
        // The capture is compared as a whole text, so it sits in its own block around a single
        // call. Both lines appear, which shows that an empty link doesn't stop the check of the
        // handle pointer.
        plat::DebugCapture capture;
        EXPECT_EQ(8u, api.HttpConnect(CString(), nullptr));
        EXPECT_EQ(
            "HttpConnect() : strLink parameter is empty\nHttpConnect() : phConnection is NULL\n",
            capture.Text());
    }
    // The variable's own address serves as a marker: it isn't null and no connection has it, so a
    // refused call that wrote null or anything else to the handle would show.
    TROVIX_HTTP_HANDLE untouched = &untouched;
    TROVIX_HTTP_HANDLE handle = untouched;
    EXPECT_EQ(8u, api.HttpConnect(CString(), &handle));
    EXPECT_EQ(untouched, handle);
    EXPECT_EQ(8u, api.HttpConnect(CString("10.0.0.7"), nullptr));

    TROVIX_HTTP_HANDLE first = Connect("10.0.0.7");
    ASSERT_NE(nullptr, first);
    TROVIX_HTTP_HANDLE second = nullptr;
    {
        // A second connect to the same link answers 2, not 0, but still hands out the handle of
        // the existing connection. That is why second starts as null and is compared with first
        // below.
        plat::DebugCapture capture;
        EXPECT_EQ(2u, api.HttpConnect(CString("10.0.0.7"), &second));
        EXPECT_EQ("HttpConnect() : 10.0.0.7 already connected\n", capture.Text());
    }
    EXPECT_EQ(first, second);
    TROVIX_HTTP_HANDLE other = Connect("10.0.0.8");
    EXPECT_NE(first, other);

    CString link;
    EXPECT_EQ(0u, api.HttpGetDevice(other, link));
    EXPECT_EQ(CString("10.0.0.8"), link);
    // The address of a local string is a readable pointer that HttpConnect never handed out. It is
    // answered with 4, the status for an unknown handle.
    EXPECT_EQ(4u, api.HttpGetDevice(&link, link));

    EXPECT_EQ(0u, api.HttpDisconnect(first));
    // A closed handle counts as unknown from then on, for a second close as well as for a lookup.
    EXPECT_EQ(4u, api.HttpDisconnect(first));
    EXPECT_EQ(4u, api.HttpGetDevice(first, link));
    // Any closing export removes whatever connection its handle names.
    EXPECT_EQ(0u, api.PnpUnregister(other));
    EXPECT_EQ(4u, api.HttpDisconnect(other));
    // The link is free again.
    EXPECT_NE(nullptr, Connect("10.0.0.7"));
}

TEST_F(HttpExports, OptionsAreCheckedInOrderAndTheTimeoutsReadBack) {
    TROVIX_HTTP_HANDLE handle = Connect("10.0.0.9");
    // The address of this variable stands for a handle that no connect returned.
    int stranger = 0;
    DWORD value = 100;

    struct SetCase {
        const char* what;
        TROVIX_HTTP_HANDLE handle;
        int option;
        LPVOID buffer;
        DWORD length;
        TROVIX_STATUS status;
    };
    // The second row has a wrong handle, a wrong option and a null buffer at once and still
    // expects 4, so the handle is checked before the rest. Options 2 and -1 lie just outside the
    // valid 0 and 1, and length 3 is one byte short of a DWORD.
    const SetCase sets[] = {
        {"stranger handle", &stranger, 0, &value, 4, 4},
        {"stranger handle and bad option", &stranger, 2, nullptr, 0, 4},
        {"option 2", handle, 2, &value, 4, 8},
        {"option -1", handle, -1, &value, 4, 8},
        {"null buffer", handle, 0, nullptr, 4, 8},
        {"short length", handle, 1, &value, 3, 8},
    };
    for (const SetCase& c : sets)
        EXPECT_EQ(c.status, api.HttpSetOption(c.handle, c.option, c.buffer, c.length)) << c.what;

    struct GetCase {
        const char* what;
        TROVIX_HTTP_HANDLE handle;
        int option;
        bool buffer;
        bool lengthPointer;
        DWORD length;
        TROVIX_STATUS status;
        // What the caller's length must hold afterwards. A given 2 becomes 4 although the call
        // fails, so the caller learns the size needed, and a given 8 becomes the 4 bytes really
        // written. With a null buffer the 9 stays as it was.
        DWORD lengthAfter;
    };
    const GetCase gets[] = {
        {"stranger handle", &stranger, 0, true, true, 4, 4, 4},
        {"option 2", handle, 2, true, true, 4, 8, 4},
        {"null buffer", handle, 0, false, true, 9, 8, 9},
        {"null length", handle, 0, true, false, 0, 8, 0},
        {"2-byte length", handle, 0, true, true, 2, 8, 4},
        {"8-byte length", handle, 1, true, true, 8, 0, 4},
    };
    for (const GetCase& c : gets) {
        DWORD out = 0xABABABAB;
        // A copy, because the export writes to the length and the table is const. When no length
        // pointer is passed, the copy must simply keep its value.
        DWORD length = c.length;
        EXPECT_EQ(c.status, api.HttpGetOption(c.handle, c.option, c.buffer ? &out : nullptr,
                                              c.lengthPointer ? &length : nullptr))
            << c.what;
        EXPECT_EQ(c.lengthAfter, length) << c.what;
    }

    auto get = [&](int option) {
        DWORD out = 0;
        DWORD length = sizeof(out);
        EXPECT_EQ(0u, api.HttpGetOption(handle, option, &out, &length));
        return out;
    };
    // A new connection starts with 7000 for both.
    EXPECT_EQ(7000u, get(TROVIX_HTTP_SEND_TIMEOUT));
    EXPECT_EQ(7000u, get(TROVIX_HTTP_RECEIVE_TIMEOUT));
    EXPECT_EQ(0u, api.HttpSetOption(handle, TROVIX_HTTP_SEND_TIMEOUT, &value, sizeof(value)));
    DWORD receive = 2500;
    // A length above the 4 bytes needed is accepted, unlike the 3 in the table above. The value
    // reads back as 2500 below.
    EXPECT_EQ(0u, api.HttpSetOption(handle, TROVIX_HTTP_RECEIVE_TIMEOUT, &receive, 8));
    EXPECT_EQ(100u, get(TROVIX_HTTP_SEND_TIMEOUT));
    EXPECT_EQ(2500u, get(TROVIX_HTTP_RECEIVE_TIMEOUT));
    // Opened after the other connection's timeouts were changed to 100 and 2500. Reading 7000 here
    // shows that a timeout belongs to one connection and doesn't alter the default for later ones.
    EXPECT_EQ(7000u, [&] {
        TROVIX_HTTP_HANDLE fresh = Connect("10.0.0.10");
        DWORD out = 0;
        DWORD length = sizeof(out);
        EXPECT_EQ(0u, api.HttpGetOption(fresh, TROVIX_HTTP_SEND_TIMEOUT, &out, &length));
        return out;
    }());

    EXPECT_EQ(0u, api.HttpResetLink(handle));
    EXPECT_EQ(4u, api.HttpResetLink(&stranger));
}

TEST_F(HttpExports, OpenURLRefusesBadArgumentsBeforeAnyRequest) {
    TROVIX_HTTP_HANDLE handle = Connect("10.0.0.11");
    int stranger = 0;
    char body[] = "<a/>";
    struct Case {
        const char* what;
        TROVIX_HTTP_HANDLE handle;
        int verb;
        DWORD size;
        LPVOID buffer;
        TROVIX_STATUS status;
        // The first trace line expected, or null where it isn't compared.
        const char* firstTrace;
    };
    const Case cases[] = {
        {"PUT without its buffer", handle, 3, 4, nullptr, 8,
         "HttpOpenURL(verb=3(PUT), nBufferSize=4, pBuffer=0x00000000) : Invalid parameter\n"},
        {"POST without its buffer", handle, 0, 4, nullptr, 8,
         "HttpOpenURL(verb=0(POST), nBufferSize=4, pBuffer=0x00000000) : Invalid parameter\n"},
        {"PUT without its buffer, stranger handle", &stranger, 3, 4, nullptr, 8,
         "HttpOpenURL(verb=3(PUT), nBufferSize=4, pBuffer=0x00000000) : Invalid parameter\n"},
        {"HEAD", handle, 2, 0, nullptr, 8, "HttpOpenURL(verb=2(HEAD)) : Not implemented\n"},
        {"LINK", handle, 4, 0, nullptr, 8, "HttpOpenURL(verb=4(LINK)) : Not implemented\n"},
        {"DELETE", handle, 5, 0, nullptr, 8, "HttpOpenURL(verb=5(DELETE)) : Not implemented\n"},
        {"UNLINK", handle, 6, 0, nullptr, 8, "HttpOpenURL(verb=6(UNLINK)) : Not implemented\n"},
        {"verb 9", handle, 9, 0, nullptr, 8, "HttpOpenURL(verb=9(\?\?\?)) : Not implemented\n"},
        {"verb -1", handle, -1, 0, nullptr, 8, "HttpOpenURL(verb=-1(\?\?\?)) : Not implemented\n"},
        {"HEAD, stranger handle", &stranger, 2, 0, nullptr, 4,
         "HttpOpenURL(verb=2(HEAD)) : Not implemented\n"},
        {"GET, stranger handle", &stranger, 1, 0, nullptr, 4, nullptr},
        {"PUT, stranger handle", &stranger, 3, 4, body, 4, nullptr},
    };
    for (const Case& c : cases) {
        CXmlData xml;
        // Filled beforehand, so the check after the call can tell that a refused request leaves
        // the caller's data alone.
        xml.m_Data.Copy(reinterpret_cast<const BYTE*>("kept"), 4);
        plat::DebugCapture capture;
        EXPECT_EQ(c.status, api.HttpOpenURL(c.handle, c.verb, "/status.xml", c.size, c.buffer, xml))
            << c.what;
        EXPECT_TRUE(xml.m_Data.StrnCmp(reinterpret_cast<const BYTE*>("kept"), 4)) << c.what;
        const std::vector<std::string> lines = capture.Lines();
        // Must be fatal, since front() and back() below are undefined on an empty vector.
        ASSERT_FALSE(lines.empty()) << c.what;
        if (c.firstTrace) {
            EXPECT_EQ(c.firstTrace, lines.front()) << c.what;
        }
        const std::string last = lines.back();
        // The closing trace line carries the elapsed time, which differs from run to run. Only the
        // text before it, such as "HttpOpenURL(/status.xml) : 8 (", and the " ms" ending after it
        // are compared.
        const std::string start = "HttpOpenURL(/status.xml) : " + std::to_string(c.status) + " (";
        EXPECT_EQ(start, last.substr(0, start.size())) << c.what;
        EXPECT_EQ(" ms\n", last.substr(last.size() - 4)) << c.what;
    }
}
