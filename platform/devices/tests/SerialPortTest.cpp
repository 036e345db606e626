// The virtual serial port over a real pseudo-terminal: the device's end
// (SerialPortPeer) against "\\.\COM<n>", and the port's time-outs.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <windows.h>

#include <string>
#include <vector>

#include "SerialPeerFixture.h"
#include "machine/Clock.h"
#include "machine/Devices.h"
#include "win32/devio.h"

namespace {

using serialtest::Bytes;

// Runs the Win32 serial calls on one end of a pseudo-terminal and checks them against raw reads
// and writes on the other. SetUp attaches the peer as port 7 before it opens COM7, because the
// open fails while no device is there. Tests then send from one side, receive on the other and
// compare whole byte vectors, while the base fixture closes the port and resets the clock.
class SerialPortTest : public serialtest::SerialPeerFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(peer_.Open(7), 0u);
        port_ = CreateFileA("\\\\.\\COM7", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(port_, INVALID_HANDLE_VALUE);
    }
    void SetTimeouts(COMMTIMEOUTS t) { ASSERT_TRUE(SetCommTimeouts(port_, &t)); }
    // A read of `size` bytes: its result and the bytes it got.
    BOOL Read(DWORD size, Bytes* got) {
        // The buffer is first grown to the size asked so ReadFile has room, then cut to the count
        // delivered, so a short read can be compared directly with the expected bytes.
        got->assign(size, 0);
        DWORD done = 0;
        BOOL ok = ReadFile(port_, got->data(), size, &done, nullptr);
        got->resize(done);
        return ok;
    }
};

TEST_F(SerialPortTest, BytesPassBothWaysUnchanged) {
    // Includes line ends and control bytes that a terminal in its usual mode would translate or
    // act on, such as 0x03 for interrupt, so equality shows that the line passes raw data.
    const Bytes command = {'l', '2', 't', 's', 't', 'W', '\n', '\r', 0x03, 0x7F};
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(port_, command.data(), DWORD(command.size()), &done, nullptr));
    EXPECT_EQ(done, command.size());
    EXPECT_EQ(DeviceReceives(command.size()), command);

    const Bytes answer = {0x02, 0x00, 'O', 'K', '\r', '\n', 0x04};
    DeviceSends(answer);
    Bytes got;
    // Without time-outs a read waits for all its bytes.
    ASSERT_TRUE(Read(2, &got));
    EXPECT_EQ(got, (Bytes{0x02, 0x00}));
    ASSERT_TRUE(Read(5, &got));
    EXPECT_EQ(got, (Bytes{'O', 'K', '\r', '\n', 0x04}));
    EXPECT_EQ(GetFileType(port_), DWORD(FILE_TYPE_CHAR));
}

TEST_F(SerialPortTest, ReadsKeepToThePortsTimeouts) {
    // At fifty times the normal speed, a 5000 ms time-out passes in about 100 ms of real time.
    plat::SetClockSpeed(50);
    struct Case {
        const char* name;
        COMMTIMEOUTS timeouts;
        Bytes waiting;
        DWORD asked;
        Bytes expected;
    };
    // The time-outs are in field order: read interval, read multiplier, read constant, write
    // multiplier, write constant. The multiplier case allows 100 * 3 + 0 = 300 ms for three bytes.
    // No case sends more than it asks for, so nothing is left over for the next one.
    const Case cases[] = {
        {"total time-out, short answer", {0, 0, 5000, 0, 0}, {1, 2}, 4, {1, 2}},
        {"total time-out, nothing", {0, 0, 5000, 0, 0}, {}, 4, {}},
        {"multiplier", {0, 100, 0, 0, 0}, {9}, 3, {9}},
        {"at once with what is there", {MAXDWORD, 0, 0, 0, 0}, {5, 6}, 8, {5, 6}},
        {"at once, nothing", {MAXDWORD, 0, 0, 0, 0}, {}, 8, {}},
        {"first byte ends it", {MAXDWORD, MAXDWORD, 5000, 0, 0}, {7}, 8, {7}},
        {"first byte, nothing", {MAXDWORD, MAXDWORD, 1000, 0, 0}, {}, 8, {}},
        {"interval after the first byte", {200, 0, 0, 0, 0}, {1, 2, 3}, 8, {1, 2, 3}},
        {"all there before the time-out", {0, 0, 5000, 0, 0}, {1, 2, 3, 4}, 4, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTimeouts(c.timeouts);
        DeviceSends(c.waiting);
        Bytes got;
        // A read that runs out of time still succeeds; the short count is the sole sign of it.
        EXPECT_TRUE(Read(c.asked, &got));
        EXPECT_EQ(got, c.expected);
    }
    COMMTIMEOUTS back{};
    ASSERT_TRUE(GetCommTimeouts(port_, &back));
    EXPECT_EQ(back.ReadIntervalTimeout, 0u);
    EXPECT_EQ(back.ReadTotalTimeoutConstant, 5000u);
}

TEST_F(SerialPortTest, TheDeviceGoingAwayFailsTheTransfers) {
    plat::SetClockSpeed(50);
    // Both directions get a finite limit, so the errors below must come from the lost device and
    // not from a time-out, which would report success.
    SetTimeouts({0, 0, 5000, 0, 5000});
    peer_.Close();
    Bytes got;
    EXPECT_FALSE(Read(2, &got));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_GEN_FAILURE));
    DWORD done = 0;
    EXPECT_FALSE(WriteFile(port_, "l2tstU", 6, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_GEN_FAILURE));
    // Without a device the port does not open.
    EXPECT_EQ(CreateFileA("\\\\.\\COM7", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(SerialPortTest, CommTimeoutsTakeOnlySerialPorts) {
    EXPECT_EQ(CreateFileA("COM8", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    HANDLE file =
        CreateFileA("C:\\plain.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The same structure is refused on a plain file and accepted on the port below, so the
    // handle's kind decides the result.
    COMMTIMEOUTS t{0, 0, 5000, 0, 0};
    EXPECT_FALSE(SetCommTimeouts(file, &t));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(file);
    // The bare name is the same port.
    HANDLE again = CreateFileA("com7", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetCommTimeouts(again, &t));
    CloseHandle(again);
}

}  // namespace
