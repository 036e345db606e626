// Serial ports against the device's end of a pseudo-terminal: opening with its
// settings and its log, failures as exceptions, time-outs, waiting for data,
// whole-text transfers and their buffers.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "../../core/tests/CollectionsTestSupport.h"
#include "PortEx.h"
#include "Utility.h"
#include "machine/Clock.h"
#include "machine/Devices.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The error a call throws, 0 when it throws nothing.
template <typename Call>
DWORD ThrownBy(Call call) {
    try {
        call();
    } catch (CSerialException* e) {
        // The code is copied first because Delete may free the exception object.
        const DWORD error = e->m_dwError;
        e->Delete();
        return error;
    }
    return 0;
}

// Keeps every block it is handed.
class RecordingPort : public CPortEx {
public:
    // The three lists grow together: entry i of each belongs to the i-th completed transfer.
    std::vector<std::string> blocks;
    std::vector<DWORD> counts;
    std::vector<DWORD> errors;

protected:
    void FileIOCompletionRoutine(DWORD error, DWORD count, LPOVERLAPPED overlapped) override {
        // Windows leaves hEvent alone in transfers with a completion routine, so the port carries
        // the pointer to its buffer object there.
        auto* buffer = static_cast<CPortBufferEx*>(overlapped->hEvent);
        EXPECT_EQ(buffer->GetData(), this);
        EXPECT_GE(buffer->GetBuffSize(), count);
        blocks.push_back(Shown(buffer->GetText()));
        counts.push_back(count);
        errors.push_back(error);
        // The base routine comes last: it frees the block, so text, size and user pointer must be
        // read before it.
        CPortEx::FileIOCompletionRoutine(error, count, overlapped);
    }
};

class WIDTH_SUITE(SerialPort) : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(peer_.Open(3), 0u); }
    // The clock speed is not part of the fixture, so it is put back here even when a test stopped
    // at a failed assertion.
    void TearDown() override { plat::SetClockSpeed(1); }
    void DeviceSends(const std::string& text) {
        ASSERT_EQ(write(peer_.Fd(), text.data(), text.size()), ssize_t(text.size()));
    }
    // Collects up to n bytes sent by the port. It gives up after 10 seconds of silence and returns
    // what it has, so a missing byte shows as a failed comparison and not as a hang.
    std::string DeviceReceives(size_t n) {
        std::string out;
        while (out.size() < n) {
            pollfd p{peer_.Fd(), POLLIN, 0};
            if (poll(&p, 1, 10000) != 1) break;
            char buffer[256];
            // Never asks for more than is still wanted, so bytes of a following message stay in
            // the terminal for the next call.
            ssize_t got = read(peer_.Fd(), buffer, std::min(sizeof buffer, n - out.size()));
            if (got <= 0) break;
            out.append(buffer, static_cast<size_t>(got));
        }
        return out;
    }
    // Waits until the port has the bytes the device sent.
    void Arrived(CSerialPort& port, DWORD count) {
        DWORD mask = 0;
        port.SetMask(EV_RXCHAR);
        while (port.BytesWaiting() < count) port.WaitEvent(mask);
    }

    plat::SerialPortPeer peer_;
};

}  // namespace

TEST_F(WIDTH_SUITE(SerialPort), OpenSetsTheLineAndNamesEveryPortNumber) {
    struct Row {
        const char* name;
        // Plain integers, so that the last row can hold values no enumerator has; they are cast
        // only at the Open call.
        int parity, stop, flow;
        BYTE wantParity, wantStop;
        bool cts, dsr, outX, inX;
        unsigned rts, dtr;
    };
    const Row rows[] = {
        {"none", CSerialPort::ParityNone, CSerialPort::StopBitsOne, CSerialPort::FlowNone, NOPARITY,
         ONESTOPBIT, false, false, false, false, RTS_CONTROL_ENABLE, DTR_CONTROL_ENABLE},
        {"cts/rts", CSerialPort::ParityEven, CSerialPort::StopBitsTwo, CSerialPort::FlowCtsRts,
         EVENPARITY, TWOSTOPBITS, true, false, false, false, RTS_CONTROL_HANDSHAKE,
         DTR_CONTROL_ENABLE},
        {"cts/dtr", CSerialPort::ParityOdd, CSerialPort::StopBitsOneAndHalf,
         CSerialPort::FlowCtsDtr, ODDPARITY, ONE5STOPBITS, true, false, false, false,
         RTS_CONTROL_ENABLE, DTR_CONTROL_HANDSHAKE},
        {"dsr/rts", CSerialPort::ParityMark, CSerialPort::StopBitsOne, CSerialPort::FlowDsrRts,
         MARKPARITY, ONESTOPBIT, false, true, false, false, RTS_CONTROL_HANDSHAKE,
         DTR_CONTROL_ENABLE},
        {"dsr/dtr", CSerialPort::ParitySpace, CSerialPort::StopBitsOne, CSerialPort::FlowDsrDtr,
         SPACEPARITY, ONESTOPBIT, false, true, false, false, RTS_CONTROL_ENABLE,
         DTR_CONTROL_HANDSHAKE},
        {"xon/xoff", CSerialPort::ParityNone, CSerialPort::StopBitsOne, CSerialPort::FlowXonXoff,
         NOPARITY, ONESTOPBIT, false, false, true, true, RTS_CONTROL_ENABLE, DTR_CONTROL_ENABLE},
        // Values outside the enumerations leave the settings as read.
        {"unknown values", 7, 3, 6, NOPARITY, ONESTOPBIT, false, false, false, false,
         RTS_CONTROL_ENABLE, DTR_CONTROL_ENABLE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CSerialPort port;
        port.Open(3, 19200, static_cast<CSerialPort::Parity>(r.parity), 7,
                  static_cast<CSerialPort::StopBits>(r.stop),
                  static_cast<CSerialPort::FlowControl>(r.flow));
        ASSERT_TRUE(port.IsOpen());
        DCB dcb{};
        // The settings are read back from the port and not from the object, which shows that Open
        // really applied them.
        port.GetState(dcb);
        EXPECT_EQ(dcb.BaudRate, 19200u);
        EXPECT_EQ(dcb.ByteSize, 7);
        EXPECT_EQ(dcb.Parity, r.wantParity);
        EXPECT_EQ(dcb.StopBits, r.wantStop);
        // The flow flags are bit fields, so they are turned into bool before they are compared
        // with the row.
        EXPECT_EQ(bool(dcb.fOutxCtsFlow), r.cts);
        EXPECT_EQ(bool(dcb.fOutxDsrFlow), r.dsr);
        EXPECT_EQ(bool(dcb.fOutX), r.outX);
        EXPECT_EQ(bool(dcb.fInX), r.inX);
        EXPECT_EQ(dcb.fRtsControl, r.rts);
        EXPECT_EQ(dcb.fDtrControl, r.dtr);
        EXPECT_FALSE(dcb.fDsrSensitivity);
        // The characters and limits matter only to software flow control, so the other rows do not
        // check them.
        if (r.outX) {
            EXPECT_EQ(dcb.XonChar, 0x11);
            EXPECT_EQ(dcb.XoffChar, 0x13);
            EXPECT_EQ(dcb.EofChar, 0x0D);
            EXPECT_EQ(dcb.XonLim, 100);
            EXPECT_EQ(dcb.XoffLim, 100);
        }
    }

    // Ports 10 and above open as well.
    plat::SerialPortPeer high;
    // Windows opens COM10 and above only through the device-namespace form of the name, so a
    // two-digit number tests more than another digit would.
    ASSERT_EQ(high.Open(12), 0u);
    CSerialPort twelve;
    twelve.Open(12);
    EXPECT_TRUE(twelve.IsOpen());
    twelve.Write("hi", 2);
    pollfd p{high.Fd(), POLLIN, 0};
    // Bounds the wait to 10 seconds before the read.
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    char got[2] = {};
    EXPECT_EQ(::read(high.Fd(), got, 2), 2);
    EXPECT_EQ(std::string(got, 2), "hi");

    // A port without a device throws, and stays closed.
    CSerialPort missing;
    // No peer was opened for 44. The test asks only for some error, not for a particular code.
    EXPECT_NE(ThrownBy([&] { missing.Open(44); }), 0u);
    EXPECT_FALSE(missing.IsOpen());
}

TEST_F(WIDTH_SUITE(SerialPort), CloseDetachAndFailuresAsExceptions) {
    CSerialPort port;
    port.Close();  // closed already: nothing happens
    // A call on a closed port must throw and not pass silently, unlike Close.
    EXPECT_EQ(ThrownBy([&] { port.Purge(PURGE_RXCLEAR); }), DWORD(ERROR_INVALID_HANDLE));

    port.Open(3);
    DCB dcb{};
    port.GetState(dcb);
    // Only the byte size differs from the state just read, so the refusal can come from nothing
    // else.
    dcb.ByteSize = 11;
    EXPECT_EQ(ThrownBy([&] { port.SetState(dcb); }), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(ThrownBy([&] { port.Escape(77); }), DWORD(ERROR_INVALID_PARAMETER));
    // One throw would skip the calls after it, so the 0 covers all three.
    EXPECT_EQ(ThrownBy([&] {
                  port.SetXOFF();
                  port.SetXON();
                  port.SetDTR();
              }),
              0u);
    DWORD lines = 0;
    port.GetModemStatus(lines);
    // The comparison is exact, so the ring indicator must be off while the other three lines are
    // on.
    EXPECT_EQ(lines, DWORD(MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON));

    // Detach hands the open handle to the caller. The port then reports itself closed, and the
    // handle stays usable until Attach gives it back.
    HANDLE handle = port.Detach();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(static_cast<HANDLE>(port), INVALID_HANDLE_VALUE);
    COMMTIMEOUTS t{};
    EXPECT_TRUE(::GetCommTimeouts(handle, &t));  // still open
    port.Attach(handle);
    EXPECT_TRUE(port.IsOpen());
    port.Close();
    // The copied handle value now fails, so Close after Attach closed the handle itself and did
    // not just forget it.
    EXPECT_FALSE(::GetCommTimeouts(handle, &t));

    CSerialException known(ERROR_FILE_NOT_FOUND);
    // Starts at a value other than 0 so that the check below proves the call wrote to it.
    UINT help = 7;
    TCHAR text[64];
    EXPECT_TRUE(known.GetErrorMessage(text, 64, &help));
    EXPECT_EQ(help, 0u);
    EXPECT_FALSE(CString(text).IsEmpty());
    EXPECT_EQ(known.GetErrorMessage(), CString(text));
    TCHAR tiny[4];
    // Room for 4 characters holds 3 and the terminator: the message is cut, and the call still
    // succeeds.
    EXPECT_TRUE(known.GetErrorMessage(tiny, 4, nullptr));
    EXPECT_EQ(CString(tiny).GetLength(), 3);

    // Properties, configurations, breaks and single characters.
    port.Open(3);
    port.Setup(2048, 1024);
    COMMPROP props{};
    port.GetProperties(props);
    EXPECT_EQ(props.dwCurrentRxQueue, 2048u);
    EXPECT_EQ(ThrownBy([&] { port.Setup(0, 0); }), DWORD(ERROR_INVALID_PARAMETER));
    COMMCONFIG config{};
    port.GetConfig(config);
    config.dcb.BaudRate = 38400;
    port.SetConfig(config);
    // The new speed is read through GetState, which shows that SetConfig changes the same settings
    // the state calls use.
    port.GetState(dcb);
    EXPECT_EQ(dcb.BaudRate, 38400u);
    // Defaults are kept by port number and need no open port: 9 has no peer in this test. 0 is
    // refused as a number below.
    CSerialPort::SetDefaultConfig(9, config);
    COMMCONFIG defaults{};
    CSerialPort::GetDefaultConfig(9, defaults);
    EXPECT_EQ(defaults.dcb.BaudRate, 38400u);
    EXPECT_EQ(ThrownBy([&] { CSerialPort::GetDefaultConfig(0, defaults); }),
              DWORD(ERROR_INVALID_PARAMETER));
    port.SetBreak();
    port.ClearBreak();
    port.TransmitChar('!');
    EXPECT_EQ(DeviceReceives(1), "!");
    port.Close();

    ::SetLastError(ERROR_ACCESS_DENIED);
    // Without an argument the function takes the code from the thread's last error, set just
    // above.
    EXPECT_EQ(ThrownBy([] { ThrowSerialException(); }), DWORD(ERROR_ACCESS_DENIED));
}

TEST_F(WIDTH_SUITE(SerialPort), TheOpenLogWritesOnlyWhileTheDebugFileExists) {
    const CString log = _T("c:\\SerialPort.txt");
    {
        CSerialPort port;
        port.Open(3);
    }
    // The open above ran without the debug file, so it must not have created the log.
    EXPECT_FALSE(CUtility::FileExists(log));

    const BYTE nothing[1] = {0};
    ASSERT_TRUE(CUtility::SaveBufferToFile(_T("c:\\DEBUG"), nothing, 1));
    // Two opens, so that the search below can tell a log that is added to from one that is started
    // again each time.
    for (int i = 0; i < 2; ++i) {
        CSerialPort port;
        port.Open(3);
    }
    const std::string text = Shown(CUtility::LoadStringFromFile(log));
    // Each search starts just past the previous match, so the lines must come in this order. The
    // second round can match only lines written by the second open; a log holding one open would
    // fail there.
    size_t at = 0;
    for (int round = 0; round < 2; ++round)
        for (const char* line :
             {"On essaye d'ouvrir le port...", "Le Port est ouvert", "\\x{E9}v\\x{E8}nement",
              "Le Setting", "Fin de la m\\x{E9}thode Open"}) {
            const size_t next = text.find(line, at);
            ASSERT_NE(next, std::string::npos) << line << " in " << text;
            at = next + 1;
        }
}

TEST_F(WIDTH_SUITE(SerialPort), TimeoutPresetsAndWaitingForData) {
    plat::SetClockSpeed(20);
    CSerialPort port;
    // The last argument opens the port for overlapped transfers, which the reads with an
    // OVERLAPPED below need.
    port.Open(3, 9600, CSerialPort::ParityNone, 8, CSerialPort::StopBitsOne, CSerialPort::FlowNone,
              TRUE);
    COMMTIMEOUTS t{};
    port.Set0ReadTimeout();
    port.Set0WriteTimeout();
    port.GetTimeouts(t);
    // These two presets are short time-outs and not zeros. By the Windows rule of multiplier times
    // bytes plus constant, a 16-byte read may take 200 * 16 + 200 = 3400 ms in total.
    EXPECT_EQ((std::vector<DWORD>{t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier,
                                  t.ReadTotalTimeoutConstant, t.WriteTotalTimeoutMultiplier,
                                  t.WriteTotalTimeoutConstant}),
              (std::vector<DWORD>{1000, 200, 200, 200, 200}));
    port.Set0Timeout();
    port.GetTimeouts(t);
    // For Windows, MAXDWORD with two zero read totals means that a read returns at once with
    // whatever has arrived, even nothing. Zero write totals mean that writes have no time-out.
    EXPECT_EQ((std::vector<DWORD>{t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier,
                                  t.ReadTotalTimeoutConstant, t.WriteTotalTimeoutMultiplier,
                                  t.WriteTotalTimeoutConstant}),
              (std::vector<DWORD>{MAXDWORD, 0, 0, 0, 0}));

    // Nothing within the time-out: false, and the mask as it was.
    port.SetMask(EV_TXEMPTY | EV_BREAK);
    EXPECT_FALSE(port.DataWaiting(2000));
    DWORD mask = 0;
    port.GetMask(mask);
    EXPECT_EQ(mask, DWORD(EV_TXEMPTY | EV_BREAK));

    DeviceSends("RING");
    EXPECT_TRUE(port.DataWaiting(10000));
    port.GetMask(mask);
    EXPECT_EQ(mask, DWORD(EV_TXEMPTY | EV_BREAK));
    // Waiting takes nothing out of the queue: all four bytes are still there to read.
    EXPECT_EQ(port.BytesWaiting(), 4u);

    // With the zero time-outs a read answers at once with what has arrived.
    char buffer[16] = {};
    OVERLAPPED ov{};
    ov.hEvent = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD got = 0;
    // False means the read is still pending; GetOverlappedResult then waits for it and fills in
    // the count.
    if (!port.Read(buffer, sizeof buffer, ov, &got)) port.GetOverlappedResult(ov, got, TRUE);
    EXPECT_EQ(std::string(buffer, got), "RING");
    // The queue is empty now, so the same read completes with 0 bytes and does not wait.
    if (!port.Read(buffer, sizeof buffer, ov, &got)) port.GetOverlappedResult(ov, got, TRUE);
    EXPECT_EQ(got, 0u);
    ::CloseHandle(ov.hEvent);
}

TEST_F(WIDTH_SUITE(SerialPort), WholeTextsGoBothWaysInBlocks) {
    RecordingPort port;
    EXPECT_TEXT(port.PortRead(TRUE, 100), _T(""));  // closed: nothing
    port.Open(3, 9600, CSerialPort::ParityNone, 8, CSerialPort::StopBitsOne, CSerialPort::FlowNone,
              TRUE);
    port.Set0Timeout();

    // With FALSE the transfer does not pass through the completion routine, so the recorder never
    // sees it; with TRUE it does.
    port.PortWrite("ATZ\r", FALSE);
    EXPECT_EQ(DeviceReceives(4), "ATZ\r");
    port.PortWrite("AT+CMGS\r", TRUE);
    EXPECT_EQ(DeviceReceives(8), "AT+CMGS\r");
    port.PortWrite("", TRUE);  // an empty text sends nothing
    // Only the second write is recorded: the first went without the routine, and the empty text
    // started no transfer.
    EXPECT_EQ((port.blocks), (std::vector<std::string>{"AT+CMGS\\x{D}"}));

    DeviceSends("\r\nOK\r\n");
    EXPECT_TEXT(port.PortRead(TRUE, 10000), _T("\r\nOK\r\n"));
    EXPECT_EQ(port.blocks.back(), "\\x{D}\\x{A}OK\\x{D}\\x{A}");
    DeviceSends("+CMTI");
    EXPECT_TEXT(port.PortRead(FALSE, 10000), _T("+CMTI"));
    // Still the one write and the one read made with TRUE; the FALSE read added nothing.
    EXPECT_EQ(port.blocks.size(), 2u);

    plat::SetClockSpeed(20);
    EXPECT_TEXT(port.PortRead(TRUE, 1000), _T(""));  // nothing arrives
}

TEST_F(WIDTH_SUITE(SerialPort), ABlockReadThatTimesOutIsCancelledBeforeItsBufferGoes) {
    plat::SetClockSpeed(20);
    CPortEx port;
    port.Open(3, 9600, CSerialPort::ParityNone, 8, CSerialPort::StopBitsOne, CSerialPort::FlowNone,
              TRUE);
    // Without time-outs a block read waits for all its 4096 bytes.
    DeviceSends("abc");
    // The three bytes cannot fill the block, so the read is given up and yields no text, not a
    // partial one.
    EXPECT_TEXT(port.PortRead(FALSE, 10000), _T(""));
    // The port goes on working.
    port.Set0Timeout();
    DeviceSends("def");
    // Only "def" comes back. A cancelled read still pending would have taken these bytes into a
    // buffer that is gone.
    EXPECT_TEXT(port.PortRead(FALSE, 10000), _T("def"));
}

// Windows runs a completion routine only on the thread that started the transfer, and only while
// that thread is in an alertable wait. The recorder therefore needs no lock.
TEST_F(WIDTH_SUITE(SerialPort), CompletionRoutineTransfersRunInTheCallersSleep) {
    plat::SetClockSpeed(20);
    RecordingPort port;
    port.Open(3, 9600, CSerialPort::ParityNone, 8, CSerialPort::StopBitsOne, CSerialPort::FlowNone,
              TRUE);
    port.Set0Timeout();
    EXPECT_TEXT(port.PortWriteEx("ATH\r", FALSE), _T(""));
    EXPECT_EQ(DeviceReceives(4), "ATH\r");
    // With zero time-outs the read takes just what is there, so the loop below first waits until
    // all 10 bytes are in.
    DeviceSends("NO CARRIER");
    while (port.BytesWaiting() < 10) ASSERT_TRUE(port.DataWaiting(10000));
    EXPECT_TEXT(port.PortReadEx(FALSE, 0), _T(""));
    EXPECT_EQ(port.blocks, (std::vector<std::string>{"ATH\\x{D}", "NO CARRIER"}));
    EXPECT_EQ(port.counts, (std::vector<DWORD>{4, 10}));

    // Without time-outs the read waits for its 4096 bytes: it is cancelled, and
    // its routine still frees the block.
    COMMTIMEOUTS none{};
    port.SetTimeouts(none);
    port.PortReadEx(FALSE, 0);
    // One write, one read and the cancelled read: cancelling must also reach the routine, or its
    // block would never be freed.
    ASSERT_EQ(port.errors.size(), 3u);
    EXPECT_EQ(port.errors[2], DWORD(ERROR_OPERATION_ABORTED));

    // The port's own forms: the base routine frees the structure.
    CSerialPort plain;
    plain.Open(3, 9600, CSerialPort::ParityNone, 8, CSerialPort::StopBitsOne, CSerialPort::FlowNone,
               TRUE);
    plain.WriteEx("AT\r", 3);
    // WriteEx only starts the transfer. This alertable sleep lets its routine run, and its return
    // value tells that a routine ended the wait.
    EXPECT_EQ(::SleepEx(INFINITE, TRUE), DWORD(WAIT_IO_COMPLETION));
    EXPECT_EQ(DeviceReceives(3), "AT\r");
    CSerialPort synchronous;
    synchronous.Open(3);
    char buffer[4];
    // This port was opened without the overlapped argument, so a read with a completion routine is
    // refused.
    EXPECT_EQ(ThrownBy([&] { synchronous.ReadEx(buffer, 4); }), DWORD(ERROR_INVALID_FUNCTION));
}

TEST(WIDTH_SUITE(PortBuffer), SizesTextsAndTheUsersPointer) {
    CPortBufferEx fresh;
    EXPECT_EQ(fresh.GetBuffSize(), 4096u);
    EXPECT_TRUE(fresh.IsValid());
    // An empty text leaves the default block as it was: 4096 zero bytes and type 0.
    fresh.SetText("");
    EXPECT_EQ(fresh.GetBuffSize(), 4096u);
    EXPECT_EQ(fresh.GetBuffType(), 0u);
    EXPECT_EQ(Bytes(fresh.GetBuffer(), fresh.GetBuffer() + 4096), Bytes(4096, 0));
    EXPECT_TEXT(fresh.GetText(), _T(""));

    CPortBufferEx text("AT\r");
    // The size counts the three characters without a terminator.
    EXPECT_EQ(text.GetBuffSize(), 3u);
    EXPECT_EQ(text.GetBuffType(), 1u);
    // Resizing keeps the bytes that fit and fills new room with zeros. Growing from 3 to 6 leaves
    // the text unchanged; cutting to 1 leaves "A".
    text.SetBuffSize(6);
    EXPECT_EQ(Bytes(text.GetBuffer(), text.GetBuffer() + 6), (Bytes{'A', 'T', '\r', 0, 0, 0}));
    EXPECT_TEXT(text.GetText(), _T("AT\r"));
    text.SetBuffSize(1);
    EXPECT_TEXT(text.GetText(), _T("A"));

    CPortBufferEx sized(8);
    // The escape ends at the c, which is no octal digit, so the literal holds a, b, a zero byte
    // and c to g: 8 bytes.
    memcpy(sized.GetBuffer(), "ab\0cdefg", 8);
    EXPECT_TEXT(sized.GetText(), _T("ab"));  // a zero byte ends the text
    int user = 0;
    sized.SetData(&user);
    EXPECT_EQ(sized.GetData(), &user);
    // A freed buffer answers with size 0 and an empty text, and SetBuffSize can give it memory
    // again.
    sized.Free();
    EXPECT_FALSE(sized.IsValid());
    EXPECT_EQ(sized.GetBuffSize(), 0u);
    EXPECT_TEXT(sized.GetText(), _T(""));
    sized.SetBuffSize(5);
    EXPECT_EQ(sized.GetBuffSize(), 5u);
    // Init returns the object to the empty state, without a block and without the user's pointer.
    sized.Init();
    EXPECT_EQ(sized.GetData(), nullptr);
    EXPECT_FALSE(sized.IsValid());
}
