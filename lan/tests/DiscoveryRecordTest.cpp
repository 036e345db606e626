// The discovery datagrams byte for byte, a device's fields from an answer, and
// answers of every size taken from a loopback socket.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Device.h"
#include "DeviceMessages.h"

namespace {

using Bytes = std::vector<BYTE>;

// Copies the record as it lies in memory, so padding between fields would show as a difference.
// Meant for plain records without pointers.
template <class T>
Bytes BytesOf(const T& record) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&record);
    return Bytes(p, p + sizeof record);
}

// The characters without a zero byte at the end, as a completely filled field has them.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// An answer as a device sends it, every text field filled to its last byte.
Bytes FullAnswer() {
    // 4 + 2 + 15 + 6 + 4 + 20 + 1 + 16 + 16 = 84 bytes. The serial number thus starts at offset 6,
    // the mnemo at 31 and the registered byte at 51, which the tests below use to change single
    // fields.
    return Cat({{9, 9, 9, 9},
                {0x03, 0x02},
                Text("SERIAL-56789012"),  // 15 bytes, no terminator
                {'A', 0, 'C', 'D', 'E', 'F'},
                {192, 168, 1, 20},
                Text("MnemoMnemoMnemoMnemo"),  // 20
                {7},
                Text("NETBIOS-NAME-016"),  // 16
                Text("NETBIOS-NAME-TWO")});
}

TEST(DatagramLayout, RequestsAreTheirBytes) {
    // The name is filled up with zeros to 16 bytes, while a null name gives spaces. The parameter
    // goes out low byte first: 0xBEEF as EF BE.
    EXPECT_EQ(BytesOf(MakeDiscoverRequest("PC-7", 0xBEEF)),
              Cat({{1, 1, ' ', ' '}, Text("PC-7"), Bytes(12, 0), {0xEF, 0xBE, ' ', ' '}}));
    // A name that did not fit the system's 16-byte buffer.
    EXPECT_EQ(BytesOf(MakeDiscoverRequest(nullptr, 1)),
              Cat({{1, 1, ' ', ' '}, Bytes(16, ' '), {1, 0, ' ', ' '}}));
    // Fifteen characters are the most the field holds with its zero byte.
    EXPECT_EQ(BytesOf(MakeDiscoverRequest("ABCDEFGHIJKLMNO", 0)),
              Cat({{1, 1, ' ', ' '}, Text("ABCDEFGHIJKLMNO"), {0}, {0, 0, ' ', ' '}}));

    // Unlike the host name above, this text is filled up with spaces, and one that is too long is
    // cut: 20 characters leave the first 16, with no zero byte.
    EXPECT_EQ(BytesOf(MakeHelloRequest("abc")),
              Cat({{1, 3, ' ', ' '}, Text("abc"), Bytes(13, ' ')}));
    EXPECT_EQ(BytesOf(MakeHelloRequest("0123456789ABCDEFGHIJ")),
              Cat({{1, 3, ' ', ' '}, Text("0123456789ABCDEF")}));
    EXPECT_EQ(BytesOf(MakeHelloRequest("")), Cat({{1, 3, ' ', ' '}, Bytes(16, ' ')}));
}

TEST(DatagramLayout, TheAnswerRecordReadsEachFieldAtItsOffset) {
    const Bytes bytes = FullAnswer();
    // Must hold before the copy below, which reads as many bytes as the record has.
    ASSERT_EQ(bytes.size(), sizeof(MESSAGE_QZHELLO));
    MESSAGE_QZHELLO answer;
    std::memcpy(&answer, bytes.data(), sizeof answer);
    // The bytes 03 02 are read low byte first.
    EXPECT_EQ(answer.DeviceType, 0x0203);
    EXPECT_EQ(DottedAddress(answer.IP), "192.168.1.20");
    // The record keeps the raw 7; it becomes "1" when a CDevice lists its fields.
    EXPECT_EQ(answer.IsRegistered, 7);
    // The length is given because a full field has no zero byte to end it.
    EXPECT_EQ(std::string(answer.NetBIOSName2, 16), "NETBIOS-NAME-TWO");
    EXPECT_EQ(BytesOf(answer), bytes);
}

// Stops at the first call that does not succeed, whatever the reason, so a device without
// information gives an empty list.
std::vector<std::pair<std::string, std::string>> Fields(const CDevice& device) {
    std::vector<std::pair<std::string, std::string>> fields;
    CString name, value;
    for (UINT i = 0; device.DevEnumInfo(i, name, value) == ERROR_SUCCESS; ++i)
        fields.emplace_back(static_cast<LPCSTR>(name), static_cast<LPCSTR>(value));
    return fields;
}

TEST(DeviceInfo, EightFieldsEachReadWithinItsBytes) {
    struct Case {
        const char* what;
        Bytes answer;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    Bytes zeros(84, 0);
    Bytes terminated = FullAnswer();
    // Zeroes the fourth byte of the serial number. The old characters behind it stay in place and
    // must not appear in the field.
    terminated[6 + 3] = 0;  // serial "SER"
    terminated[51] = 0;     // not registered
    terminated[31] = 0;     // empty mnemo
    const Case cases[] = {
        {"every field full",
         FullAnswer(),
         {{"DeviceType", "515"},
          {"SerialNumber", "SERIAL-56789012"},
          {"IEEEAddress", "A"},  // a zero second byte ends it
          {"IP", "192.168.1.20"},
          {"Mnemo", "MnemoMnemoMnemoMnemo"},
          {"IsRegistered", "1"},
          {"NetBIOSName1", "NETBIOS-NAME-016"},
          {"NetBIOSName2", "NETBIOS-NAME-TWO"}}},
        {"terminated texts",
         terminated,
         {{"DeviceType", "515"},
          {"SerialNumber", "SER"},
          {"IEEEAddress", "A"},
          {"IP", "192.168.1.20"},
          {"Mnemo", ""},
          {"IsRegistered", "0"},
          {"NetBIOSName1", "NETBIOS-NAME-016"},
          {"NetBIOSName2", "NETBIOS-NAME-TWO"}}},
        {"all zero",
         zeros,
         {{"DeviceType", "0"},
          {"SerialNumber", ""},
          {"IEEEAddress", ""},
          {"IP", "0.0.0.0"},
          {"Mnemo", ""},
          {"IsRegistered", "0"},
          {"NetBIOSName1", ""},
          {"NetBIOSName2", ""}}},
    };
    for (const Case& c : cases) {
        MESSAGE_QZHELLO answer;
        std::memcpy(&answer, c.answer.data(), sizeof answer);
        CDevice device("192.168.1.20");
        ASSERT_EQ(device.SetInfo(answer), 0u) << c.what;
        EXPECT_EQ(Fields(device), c.fields) << c.what;
    }
}

TEST(DeviceInfo, IndexesPastTheFieldsAndDevicesWithoutThem) {
    CDevice device("10.0.0.1");
    // Both start with a text of their own, so a call that fails but still writes its outputs can
    // be noticed.
    CString name = "kept", value = "kept";
    // Before SetInfo even index 0 fails, and with another error than an index past the end.
    EXPECT_EQ(device.DevEnumInfo(0, name, value), static_cast<DWORD>(ERROR_GEN_FAILURE));
    MESSAGE_QZHELLO answer{};
    ASSERT_EQ(device.SetInfo(answer), 0u);
    // The eight fields have the indexes 0 to 7, so 8 is the first one past them. The largest UINT
    // must be refused too and not be taken for -1.
    EXPECT_EQ(device.DevEnumInfo(8, name, value), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_EQ(device.DevEnumInfo(0xFFFFFFFF, name, value), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_EQ(std::string(name), "kept");
    EXPECT_EQ(device.DevEnumInfo(5, name, value), 0u);
    EXPECT_EQ(std::string(name), "IsRegistered");
    EXPECT_EQ(device.GetLink(), "10.0.0.1");
}

// Gives a receiving CAsyncSocket and a plain sending socket, both on loopback, so that datagrams
// of any size can be put before ReceiveDiscoverResponse.
class DiscoverResponse : public testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        // Port 0 lets the system choose a free one; Send asks the receiver for it each time.
        ASSERT_TRUE(receiver.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
        sender = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr("127.0.0.1");
        // Binding fixes the source address, which the test expects to get back as 127.0.0.1.
        ASSERT_EQ(bind(sender, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    void TearDown() override {
        // Both sockets are closed before WSACleanup, which ends the use of Winsock begun in SetUp.
        receiver.Close();
        closesocket(sender);
        WSACleanup();
    }
    // The result of sendto is not checked here. A datagram that was not sent shows in the test as
    // WSAEWOULDBLOCK in place of the expected result.
    void Send(const Bytes& b) {
        CString address;
        UINT port = 0;
        receiver.GetSockName(address, port);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<USHORT>(port));
        to.sin_addr.s_addr = inet_addr("127.0.0.1");
        sendto(sender, reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()), 0,
               reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    CAsyncSocket receiver;
    SOCKET sender = INVALID_SOCKET;
};

TEST_F(DiscoverResponse, ShortAnswersAreDroppedAndLongOnesCut) {
    BYTE from[4] = {};
    MESSAGE_QZHELLO answer{};
    // Nothing has been sent yet: the call returns at once instead of waiting.
    EXPECT_EQ(CDevice::ReceiveDiscoverResponse(receiver, answer, from),
              static_cast<DWORD>(WSAEWOULDBLOCK));
    // The sizes lie on both sides of the two limits: 83 and 84 around a whole record, 4096 and
    // 4097 around the largest datagram taken. An empty datagram counts as invalid data, unlike no
    // datagram at all.
    struct Case {
        size_t size;
        DWORD result;
    } cases[] = {{0, ERROR_INVALID_DATA}, {1, ERROR_INVALID_DATA}, {83, ERROR_INVALID_DATA},
                 {84, ERROR_SUCCESS},     {100, ERROR_SUCCESS},    {4096, ERROR_SUCCESS},
                 {4097, WSAEMSGSIZE}};
    for (const Case& c : cases) {
        Bytes datagram = FullAnswer();
        // Cuts or lengthens the answer: 83 loses the last byte of the second NetBIOS name, while
        // 100 gains 16 bytes of 0xAA that must not reach the record.
        datagram.resize(c.size, 0xAA);
        Send(datagram);
        MESSAGE_QZHELLO got{};
        // Hides the socket of the same name from here on, so Send has to come first.
        BYTE sender[4] = {};
        // The datagram is on loopback before sendto returns.
        EXPECT_EQ(CDevice::ReceiveDiscoverResponse(receiver, got, sender), c.result) << c.size;
        // A refused datagram must still have been taken from the socket, or the next case would
        // receive it instead of its own.
        if (c.result != ERROR_SUCCESS) continue;
        EXPECT_EQ(BytesOf(got), FullAnswer()) << c.size;
        EXPECT_EQ(DottedAddress(sender), "127.0.0.1");
    }
}

}  // namespace
