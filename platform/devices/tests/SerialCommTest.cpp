// The virtual serial port's settings, events, queues and overlapped requests,
// against the device's end of the pseudo-terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "SerialPeerFixture.h"
#include "machine/Clock.h"
#include "machine/Devices.h"
#include "win32/devio.h"

namespace {

using serialtest::Bytes;

// An OVERLAPPED with its own manual-reset event.
struct Overlapped {
    OVERLAPPED ov{};
    // Manual reset keeps the event signalled after a wait has seen it, so a later check of the
    // same request still finds it set.
    Overlapped() { ov.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr); }
    ~Overlapped() { CloseHandle(ov.hEvent); }
    // A copy would close the same event twice, and a pending request is known by the address of
    // its OVERLAPPED.
    Overlapped(const Overlapped&) = delete;
    Overlapped& operator=(const Overlapped&) = delete;
};

// The tests work on both ends of one port: peer_ is the device's side, opened for port 12 in
// SetUp, and port_ is the Windows handle each test opens with the flags it needs. The peer comes
// first because COM12 is backed by its terminal.
class SerialCommTest : public serialtest::SerialPeerFixture {
protected:
    void SetUp() override { ASSERT_EQ(peer_.Open(12), 0u); }
    // With flags 0 the calls block; with FILE_FLAG_OVERLAPPED they need an OVERLAPPED. The share
    // mode is 0, so an earlier handle has to be closed before the port is opened again.
    void OpenPort(DWORD flags) {
        port_ = CreateFileA("\\\\.\\COM12", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            flags, nullptr);
        ASSERT_NE(port_, INVALID_HANDLE_VALUE);
    }
    // The terminal's settings, read on a second opening of its published path.
    termios Line() {
        std::ifstream published(plat::SerialPortPeerPath(12));
        std::string path;
        std::getline(published, path);
        termios t{};
        // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, and
        // O_NONBLOCK keeps the open from waiting for a carrier.
        int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd, 0) << path;
        // The zeroed settings go back after a failed open; the failure is already recorded.
        if (fd < 0) return t;
        EXPECT_EQ(tcgetattr(fd, &t), 0);
        close(fd);
        return t;
    }
    // Waits (synchronously) until the port has bytes to read.
    void WaitForInput() {
        // This replaces the port's event mask. The null OVERLAPPED below makes the wait block, so
        // the helper fits only a port opened without FILE_FLAG_OVERLAPPED.
        ASSERT_TRUE(SetCommMask(port_, EV_RXCHAR));
        DWORD which = 0;
        ASSERT_TRUE(WaitCommEvent(port_, &which, nullptr));
        EXPECT_EQ(which, DWORD(EV_RXCHAR));
    }
};

// Each setting is checked twice, on the terminal itself and through GetCommState. The terminal
// doesn't keep all of it, so size, parity and the exact rate are compared only in the DCB read
// back.
TEST_F(SerialCommTest, SettingsAreTheTerminalsAndBadOnesAreRefused) {
    OpenPort(0);
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port_, &dcb));
    EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
    EXPECT_EQ(dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
    EXPECT_EQ(dcb.fDtrControl, unsigned(DTR_CONTROL_ENABLE));
    EXPECT_EQ(dcb.fOutX | dcb.fInX | dcb.fOutxCtsFlow, 0u);
    const termios initial = Line();
    EXPECT_EQ(cfgetospeed(&initial), speed_t(B9600));

    struct Row {
        const char* name;
        DWORD baud;
        BYTE size, parity, stop;
        bool cts, xon;
        speed_t speed;
        tcflag_t cflags;  // of CSTOPB and CRTSCTS: a terminal keeps no size or parity
    };
    // The rows share one open port, and the last depends on the one before it. 14400 has no speed
    // constant, so the terminal stays at the 4800 the previous row set, while GetCommState must
    // still return 14400. One and a half stop bits appear on the terminal as CSTOPB, the same as
    // two.
    const Row rows[] = {
        {"19200 7E1", 19200, 7, EVENPARITY, ONESTOPBIT, false, false, B19200, 0},
        {"115200 8O2 cts", 115200, 8, ODDPARITY, TWOSTOPBITS, true, false, B115200,
         CSTOPB | CRTSCTS},
        {"2400 5M1", 2400, 5, MARKPARITY, ONESTOPBIT, false, false, B2400, 0},
        {"4800 6S1.5 xon", 4800, 6, SPACEPARITY, ONE5STOPBITS, false, true, B4800, CSTOPB},
        {"a rate without constant", 14400, 8, NOPARITY, ONESTOPBIT, false, false, B4800, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts from the settings first read, so flow control switched on by one row doesn't
        // carry over to the next.
        DCB set = dcb;
        set.BaudRate = r.baud;
        set.ByteSize = r.size;
        set.Parity = r.parity;
        set.StopBits = r.stop;
        set.fOutxCtsFlow = r.cts;
        set.fOutX = set.fInX = r.xon;
        set.XonChar = 0x21;
        set.XoffChar = 0x23;
        ASSERT_TRUE(SetCommState(port_, &set));
        const termios t = Line();
        EXPECT_EQ(cfgetospeed(&t), r.speed);
        EXPECT_EQ(t.c_cflag & (CSTOPB | CRTSCTS), r.cflags);
        EXPECT_EQ((t.c_iflag & (IXON | IXOFF)) != 0, r.xon);
        if (r.xon) {
            EXPECT_EQ(t.c_cc[VSTART], 0x21);
        }
        DCB back{};
        ASSERT_TRUE(GetCommState(port_, &back));
        EXPECT_EQ(back.BaudRate, r.baud);
        EXPECT_EQ(back.StopBits, r.stop);
        EXPECT_EQ(back.Parity, r.parity);
        EXPECT_EQ(back.ByteSize, r.size);
    }

    // Whatever the last row left, 14400 with eight data bits, is the state each refused call must
    // preserve.
    DCB good{};
    ASSERT_TRUE(GetCommState(port_, &good));
    const struct {
        const char* name;
        void (*spoil)(DCB&);
    } bad[] = {
        {"no rate", [](DCB& d) { d.BaudRate = 0; }},
        {"4 data bits", [](DCB& d) { d.ByteSize = 4; }},
        {"9 data bits", [](DCB& d) { d.ByteSize = 9; }},
        {"parity 5", [](DCB& d) { d.Parity = 5; }},
        {"stop bits 3", [](DCB& d) { d.StopBits = 3; }},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        // A fresh copy with one bad field, so the refusal can only come from that field.
        DCB spoilt = good;
        b.spoil(spoilt);
        EXPECT_FALSE(SetCommState(port_, &spoilt));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        DCB back{};
        ASSERT_TRUE(GetCommState(port_, &back));
        EXPECT_EQ(back.BaudRate, good.BaudRate);
        EXPECT_EQ(back.ByteSize, good.ByteSize);
    }
}

TEST_F(SerialCommTest, AnOverlappedReadPendsUntilItsBytesOrItsCancel) {
    OpenPort(FILE_FLAG_OVERLAPPED);
    uint8_t buffer[4] = {};
    Overlapped read;
    DWORD done = 0;
    // An overlapped handle takes no request without its OVERLAPPED.
    EXPECT_FALSE(ReadFile(port_, buffer, 4, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // The buffer and the OVERLAPPED belong to the request until it ends, so both must outlive it.
    // The byte count comes later from GetOverlappedResult, hence the null.
    ASSERT_FALSE(ReadFile(port_, buffer, 4, nullptr, &read.ov));
    ASSERT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    // FALSE asks without waiting, and a request still running answers ERROR_IO_INCOMPLETE.
    EXPECT_FALSE(GetOverlappedResult(port_, &read.ov, &done, FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_INCOMPLETE));
    // Exactly the four bytes asked for, so the read completes in full.
    DeviceSends({1, 2, 3, 4});
    EXPECT_EQ(WaitForSingleObject(read.ov.hEvent, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetOverlappedResult(port_, &read.ov, &done, FALSE));
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{1, 2, 3, 4}));

    // A write goes out while a read waits.
    ASSERT_FALSE(ReadFile(port_, buffer, 4, nullptr, &read.ov));
    Overlapped write;
    const uint8_t command[] = {'O', 'K'};
    // A write may finish at once or stay pending, and both are accepted. The waiting
    // GetOverlappedResult below settles either case.
    if (!WriteFile(port_, command, 2, nullptr, &write.ov)) {
        ASSERT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    }
    ASSERT_TRUE(GetOverlappedResult(port_, &write.ov, &done, TRUE));
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(DeviceReceives(2), (Bytes{'O', 'K'}));

    // CancelIo returns once the read has ended.
    ASSERT_TRUE(CancelIo(port_));
    // The zero timeout is the point: the event must be set already when CancelIo returns.
    EXPECT_EQ(WaitForSingleObject(read.ov.hEvent, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(GetOverlappedResult(port_, &read.ov, &done, FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_OPERATION_ABORTED));
    // The read is over, so there is nothing left to cancel.
    EXPECT_FALSE(CancelIoEx(port_, &read.ov));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_FOUND));

    // Closing the port ends what is still pending.
    ASSERT_FALSE(ReadFile(port_, buffer, 4, nullptr, &read.ov));
    CloseHandle(port_);
    // Marks the handle as closed, so it isn't taken for an open port afterwards.
    port_ = INVALID_HANDLE_VALUE;
    EXPECT_EQ(WaitForSingleObject(read.ov.hEvent, 0), WAIT_OBJECT_0);
    // The result is read straight from the structure because the closed handle can no longer be
    // passed to GetOverlappedResult.
    EXPECT_EQ(read.ov.Internal, ULONG_PTR(ERROR_OPERATION_ABORTED));
}

TEST_F(SerialCommTest, EventWaitsEndOnTheirEventAMaskChangeOrAPurge) {
    OpenPort(FILE_FLAG_OVERLAPPED);
    // Starts with a value that no expected event equals, so a match must have been written by the
    // wait.
    DWORD which = 0xFFFF, done = 0;
    Overlapped wait;
    EXPECT_FALSE(WaitCommEvent(port_, &which, &wait.ov));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));  // no mask yet

    ASSERT_TRUE(SetCommMask(port_, EV_RXCHAR | EV_BREAK));
    DWORD mask = 0;
    ASSERT_TRUE(GetCommMask(port_, &mask));
    EXPECT_EQ(mask, DWORD(EV_RXCHAR | EV_BREAK));
    // Nothing has arrived yet, so the wait must stay pending until the device sends.
    ASSERT_FALSE(WaitCommEvent(port_, &which, &wait.ov));
    ASSERT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    DeviceSends({'x'});
    ASSERT_TRUE(GetOverlappedResult(port_, &wait.ov, &done, TRUE));
    EXPECT_EQ(which, DWORD(EV_RXCHAR));
    // The byte was announced but not read. Dropping it leaves the receive queue empty for the
    // waits that follow, which have to stay pending.
    ASSERT_TRUE(PurgeComm(port_, PURGE_RXCLEAR));

    // A new mask ends the wait with no event.
    which = 0xFFFF;
    ASSERT_FALSE(WaitCommEvent(port_, &which, &wait.ov));
    ASSERT_TRUE(SetCommMask(port_, EV_RXCHAR));
    ASSERT_TRUE(GetOverlappedResult(port_, &wait.ov, &done, TRUE));
    // The wait ends successfully, and only the empty event mask tells that no event took place.
    EXPECT_EQ(which, 0u);

    // Purging the receive side aborts it.
    ASSERT_FALSE(WaitCommEvent(port_, &which, &wait.ov));
    ASSERT_TRUE(PurgeComm(port_, PURGE_RXABORT));
    EXPECT_FALSE(GetOverlappedResult(port_, &wait.ov, &done, FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_OPERATION_ABORTED));

    // Everything written has left.
    ASSERT_TRUE(SetCommMask(port_, EV_TXEMPTY));
    Overlapped write;
    if (!WriteFile(port_, "AT\r", 3, nullptr, &write.ov)) {
        ASSERT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    }
    ASSERT_TRUE(GetOverlappedResult(port_, &write.ov, &done, TRUE));
    EXPECT_EQ(DeviceReceives(3), (Bytes{'A', 'T', '\r'}));
    // The output may have drained already or not, so the wait may return at once or stay pending.
    // Both lead to EV_TXEMPTY.
    if (!WaitCommEvent(port_, &which, &wait.ov)) {
        ASSERT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    }
    ASSERT_TRUE(GetOverlappedResult(port_, &wait.ov, &done, TRUE));
    EXPECT_EQ(which, DWORD(EV_TXEMPTY));
}

TEST_F(SerialCommTest, QueuesErrorsLinesAndTheDevicesEnd) {
    OpenPort(0);
    DeviceSends({1, 2, 3, 4, 5});
    // The bytes pass through the pseudo-terminal, so the test waits for input before it counts the
    // queue.
    WaitForInput();
    DWORD errors = 0xFF;
    COMSTAT stat{};
    ASSERT_TRUE(ClearCommError(port_, &errors, &stat));
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(stat.cbInQue, 5u);
    EXPECT_EQ(stat.cbOutQue, 0u);
    ASSERT_TRUE(PurgeComm(port_, PURGE_RXCLEAR | PURGE_TXCLEAR));
    // The error pointer may be null when only the queue counts are wanted.
    ASSERT_TRUE(ClearCommError(port_, nullptr, &stat));
    EXPECT_EQ(stat.cbInQue, 0u);
    // 0x10 is the first bit beyond the four purge flags.
    EXPECT_FALSE(PurgeComm(port_, 0x10));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    for (DWORD f : {SETXOFF, SETXON, SETRTS, CLRRTS, SETDTR, CLRDTR, SETBREAK, CLRBREAK})
        EXPECT_TRUE(EscapeCommFunction(port_, f)) << f;
    EXPECT_FALSE(EscapeCommFunction(port_, 42));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    DWORD lines = 0;
    ASSERT_TRUE(GetCommModemStatus(port_, &lines));
    // While the device's end is open, three of the status lines read as on. Once it closes they
    // all drop, but the call itself still succeeds.
    EXPECT_EQ(lines, DWORD(MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON));
    peer_.Close();
    ASSERT_TRUE(GetCommModemStatus(port_, &lines));
    EXPECT_EQ(lines, 0u);
}

TEST_F(SerialCommTest, PropertiesConfigurationsAndSingleCharacters) {
    OpenPort(0);
    COMMPROP props{};
    ASSERT_TRUE(GetCommProperties(port_, &props));
    EXPECT_EQ(props.wPacketLength, sizeof(COMMPROP));
    EXPECT_EQ(props.dwProvSubType, DWORD(PST_RS232));
    EXPECT_EQ(props.dwCurrentRxQueue, 4096u);
    ASSERT_TRUE(SetupComm(port_, 1200, 600));
    ASSERT_TRUE(GetCommProperties(port_, &props));
    EXPECT_EQ(props.dwCurrentRxQueue, 1200u);
    EXPECT_EQ(props.dwCurrentTxQueue, 600u);
    // A receive queue of zero bytes is refused.
    EXPECT_FALSE(SetupComm(port_, 0, 600));

    COMMCONFIG config{};
    // Too small on purpose. The failing call replaces it with the size needed, 52, and the next
    // call passes that same variable back in.
    DWORD size = 10;
    EXPECT_FALSE(GetCommConfig(port_, &config, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 52u);
    ASSERT_TRUE(GetCommConfig(port_, &config, &size));
    EXPECT_EQ(config.dwSize, 52u);
    EXPECT_EQ(config.dcb.BaudRate, 9600u);
    config.dcb.BaudRate = 57600;
    // The DCB inside the configuration must reach the port, so the new rate is read back through
    // GetCommState.
    ASSERT_TRUE(SetCommConfig(port_, &config, size));
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port_, &dcb));
    EXPECT_EQ(dcb.BaudRate, 57600u);

    // Defaults by port name, kept machine-wide.
    COMMCONFIG defaults{};
    size = sizeof defaults;
    ASSERT_TRUE(GetDefaultCommConfigA("COM4", &defaults, &size));
    EXPECT_EQ(defaults.dcb.BaudRate, 9600u);
    defaults.dcb.BaudRate = 2400;
    // Set through the wide call in lower case and read back in upper case: the port name ignores
    // letter case. COM5 must keep 9600, so the default belongs to one port.
    ASSERT_TRUE(SetDefaultCommConfigW(u"com4", &defaults, size));
    COMMCONFIG back{};
    ASSERT_TRUE(GetDefaultCommConfigW(u"COM4", &back, &size));
    EXPECT_EQ(back.dcb.BaudRate, 2400u);
    ASSERT_TRUE(GetDefaultCommConfigA("COM5", &back, &size));
    EXPECT_EQ(back.dcb.BaudRate, 9600u);
    // COM0 and COM256 lie just outside the accepted numbers 1 to 255; the other two name no
    // numbered serial port.
    for (const char* bad : {"LPT1", "COM0", "COM256", "COM"})
        EXPECT_FALSE(GetDefaultCommConfigA(bad, &back, &size)) << bad;

    ASSERT_TRUE(TransmitCommChar(port_, 0x1B));
    ASSERT_TRUE(SetCommBreak(port_));
    ASSERT_TRUE(ClearCommBreak(port_));
    EXPECT_EQ(DeviceReceives(1), (Bytes{0x1B}));
}

// What the completion routines saw, in order.
struct Completion {
    // Holds the three arguments of one call to the routine. The pointer tells which request ended.
    DWORD error, bytes;
    OVERLAPPED* overlapped;
};
// A completion routine is a plain function and can't carry a test's state, so the records live
// here for the whole process. The routine runs on the thread that issued the request, so the list
// needs no lock.
std::vector<Completion>& Completions() {
    static std::vector<Completion> seen;
    return seen;
}
void WINAPI Completed(DWORD error, DWORD bytes, LPOVERLAPPED overlapped) {
    Completions().push_back({error, bytes, overlapped});
}

TEST_F(SerialCommTest, CompletionRoutinesRunWhileTheThreadSleepsAlertably) {
    // The list outlives a test, so the counts below hold only from an empty start.
    Completions().clear();
    OpenPort(FILE_FLAG_OVERLAPPED);
    OVERLAPPED write{};
    ASSERT_TRUE(WriteFileEx(port_, "ATD\r", 4, &write, Completed));
    EXPECT_EQ(DeviceReceives(4), (Bytes{'A', 'T', 'D', '\r'}));
    // The device already has the bytes, but the routine waits for this alertable sleep. SleepEx
    // returns WAIT_IO_COMPLETION once it has run, so the infinite timeout ends.
    EXPECT_EQ(SleepEx(INFINITE, TRUE), DWORD(WAIT_IO_COMPLETION));
    ASSERT_EQ(Completions().size(), 1u);
    EXPECT_EQ(Completions()[0].overlapped, &write);
    EXPECT_EQ(Completions()[0].bytes, 4u);

    uint8_t buffer[3] = {};
    OVERLAPPED read{};
    read.hEvent = reinterpret_cast<HANDLE>(&buffer);  // the caller's to use
    ASSERT_TRUE(ReadFileEx(port_, buffer, 3, &read, Completed));
    DeviceSends({'O', 'K', '!'});
    // Only an alertable sleep runs it.
    DWORD done = 0;
    // This waits until the read is done, but not alertably, and neither is the plain Sleep after
    // it. The list must therefore still hold only the write.
    ASSERT_TRUE(GetOverlappedResult(port_, &read, &done, TRUE));
    Sleep(0);
    EXPECT_EQ(Completions().size(), 1u);
    EXPECT_EQ(SleepEx(INFINITE, TRUE), DWORD(WAIT_IO_COMPLETION));
    ASSERT_EQ(Completions().size(), 2u);
    EXPECT_EQ(Completions()[1].error, 0u);
    EXPECT_EQ(Completions()[1].bytes, 3u);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{'O', 'K', '!'}));
    // The ReadFileEx path must leave hEvent alone. It holds a buffer address here, not an event.
    EXPECT_EQ(read.hEvent, reinterpret_cast<HANDLE>(&buffer));

    // A cancelled one ends aborted; nothing due: the sleep times out.
    ASSERT_TRUE(ReadFileEx(port_, buffer, 3, &read, Completed));
    ASSERT_TRUE(CancelIo(port_));
    // Cancelling doesn't drop the routine; it still runs, with ERROR_OPERATION_ABORTED as its
    // error.
    EXPECT_EQ(SleepEx(INFINITE, TRUE), DWORD(WAIT_IO_COMPLETION));
    ASSERT_EQ(Completions().size(), 3u);
    EXPECT_EQ(Completions()[2].error, DWORD(ERROR_OPERATION_ABORTED));
    EXPECT_EQ(SleepEx(10, TRUE), 0u);

    EXPECT_FALSE(ReadFileEx(port_, buffer, 3, &read, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Closed first because the port is opened without sharing. The new handle lacks
    // FILE_FLAG_OVERLAPPED, which ReadFileEx must refuse.
    CloseHandle(port_);
    OpenPort(0);
    EXPECT_FALSE(ReadFileEx(port_, buffer, 3, &read, Completed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FUNCTION));
}

TEST_F(SerialCommTest, OnlySerialPortsTakeTheCommFunctions) {
    HANDLE file =
        CreateFileA("C:\\plain.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DCB dcb{};
    DWORD value = 0;
    COMSTAT stat{};
    // The calls run while this table is being filled, one after the other, and the loop below only
    // looks at the stored results. The error code is therefore checked separately, on one repeated
    // call.
    const struct {
        const char* name;
        BOOL result;
    } calls[] = {
        {"GetCommState", GetCommState(file, &dcb)},
        {"SetCommState", SetCommState(file, &dcb)},
        {"SetCommMask", SetCommMask(file, EV_RXCHAR)},
        {"GetCommMask", GetCommMask(file, &value)},
        {"WaitCommEvent", WaitCommEvent(file, &value, nullptr)},
        {"PurgeComm", PurgeComm(file, PURGE_RXCLEAR)},
        {"ClearCommError", ClearCommError(file, &value, &stat)},
        {"EscapeCommFunction", EscapeCommFunction(file, SETDTR)},
        {"GetCommModemStatus", GetCommModemStatus(file, &value)},
    };
    for (const auto& c : calls) EXPECT_FALSE(c.result) << c.name;
    // Clears what the calls above left, so the error below must come from this one.
    SetLastError(0);
    EXPECT_FALSE(GetCommState(file, &dcb));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(file);
}

}  // namespace
