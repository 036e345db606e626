// Jobs through the language monitor onto a scripted port monitor, with a real
// printer of the spooler stand-in above it: the bytes the port receives, the page
// holds, the status channel, cancel and resume, the printer data, and printers that
// fail in the middle of a job.
#include "LanguageMonitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "FakePrinterPort.h"
#include "GdiParser.h"
#include "Monvale.h"
#include "TestSupport.h"
#include "machine/Clock.h"
#include "machine/DebugSink.h"
#include "machine/Spooler.h"
#include "machine/Unicode.h"

namespace {

using u16 = std::u16string;

std::string Header(WORD type, DWORD length) {
    std::string h(6, '\0');
    h[0] = static_cast<char>(type & 0xFF);
    h[1] = static_cast<char>(type >> 8);
    for (int i = 0; i < 4; ++i) h[2 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return h;
}

// A job stream of pages, with the offsets where each page start and page end
// record is complete (where the walk changes its mind about being between pages).
struct JobStream {
    std::string bytes;
    std::vector<std::pair<size_t, bool>> changes;  // offset, between pages after it
};

JobStream MakeJob(const std::vector<size_t>& pageSizes) {
    JobStream job;
    job.bytes = Header(CIMP_VESK_DEBDOC, 0);
    char fill = 'a';
    for (size_t size : pageSizes) {
        job.bytes += Header(CIMP_VESK_DEBPAG, 4) + "PAGE";
        job.changes.push_back({job.bytes.size() - 4, false});
        // Two data records per page.
        for (int half = 0; half < 2; ++half) {
            job.bytes += Header(CIMP_VESK_DATA, static_cast<DWORD>(size / 2)) +
                         std::string(size / 2, fill++);
        }
        job.bytes += Header(CIMP_VESK_FINPAG, 0);
        job.changes.push_back({job.bytes.size(), true});
    }
    job.bytes += Header(CIMP_VESK_FINDOC, 0);
    return job;
}

bool BetweenPagesAt(const JobStream& job, size_t offset) {
    bool between = true;
    for (const auto& change : job.changes) {
        if (change.first <= offset) between = change.second;
    }
    return between;
}

class Pipeline : public testing::Test {
protected:
    // The second page meets a printer that no longer gives its status: nothing of
    // it is written, the record says the printer is unreachable, and the job still
    // ends, not confirmed by the printer. wantError is the last error WritePort
    // leaves (0: not looked at), endError the one EndDocPort fails with.
    void ExpectUnreachableMidJob(StatusReply reply, DWORD wantError, DWORD endError) {
        ASSERT_TRUE(Open());
        ASSERT_TRUE(StartDoc());
        const JobStream job = MakeJob({20, 20});
        const size_t page1 = job.changes[1].first;
        ASSERT_TRUE(WriteAll(job.bytes.substr(0, page1)));
        fake.SetSpoolerDefault(reply);
        fake.SetThreadReply(reply);
        DWORD written = 5;
        std::string rest = job.bytes.substr(page1);
        SetLastError(ERROR_SUCCESS);
        EXPECT_TRUE(table->pfnWritePort(hPort, reinterpret_cast<LPBYTE>(rest.data()),
                                        static_cast<DWORD>(rest.size()), &written));
        if (wantError) {
            EXPECT_EQ(GetLastError(), wantError);
        }
        EXPECT_EQ(written, 0u);
        DeviceStatusRecord shared = {};
        ASSERT_TRUE(ReadShared(shared));
        EXPECT_EQ(shared.VqStatus, VQ_STATUS_CONNECTION_LOST);
        ExpectEndNotConfirmed(endError);
        EXPECT_EQ(fake.Stream(), std::string(JOB_HEADER) + job.bytes.substr(0, page1) + JOB_END);
    }

    // The job ends, but the printer never reported it done: the spooler hears that
    // the end failed, and not that the last page was ejected.
    void ExpectEndNotConfirmed(DWORD endError) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(table->pfnEndDocPort(hPort));
        EXPECT_EQ(GetLastError(), endError);
        EXPECT_EQ(JobStatus() & JOB_STATUS_PRINTED, 0u);
        EXPECT_TRUE(fake.Ended());
    }

    static void SetUpTestSuite() {
        plat::SetClockSpeed(1000);
        MONITOR_INFO_2W monitor{const_cast<LPWSTR>(u"Photo Language Monitor"), nullptr,
                                const_cast<LPWSTR>(u"Monvale.dll")};
        AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor));
        DRIVER_INFO_3W driver{3,
                              const_cast<LPWSTR>(u"Photo Printer"),
                              nullptr,
                              const_cast<LPWSTR>(u"unidrv.dll"),
                              const_cast<LPWSTR>(u"photo.gpd"),
                              const_cast<LPWSTR>(u"pivrel.dll"),
                              nullptr,
                              nullptr,
                              const_cast<LPWSTR>(u"Photo Language Monitor"),
                              const_cast<LPWSTR>(u"RAW")};
        AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver));
    }
    static void TearDownTestSuite() { plat::SetClockSpeed(1); }

    void SetUp() override {
        static int counter = 0;
        ++counter;
        port = u"USBT" + plat::Utf8ToUtf16(std::to_string(counter));
        printer = u"Photo " + plat::Utf8ToUtf16(std::to_string(counter));
        ASSERT_EQ(plat::spool::AddPort(port, u"USB Monitor", u"Virtual printer port for USB",
                                       PORT_TYPE_WRITE | PORT_TYPE_READ),
                  static_cast<DWORD>(ERROR_SUCCESS));
        PRINTER_INFO_2W info{};
        info.pPrinterName = printer.data();
        info.pPortName = port.data();
        info.pDriverName = const_cast<LPWSTR>(u"Photo Printer");
        info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
        info.Attributes = PRINTER_ATTRIBUTE_QUEUED;
        hPrinter = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(hPrinter, nullptr);
        const char data[] = "spooled";
        ASSERT_EQ(plat::spool::AddJob(printer, u"doc", u"RAW", data, sizeof data, &jobId),
                  static_cast<DWORD>(ERROR_SUCCESS));
        // The job runner has begun to print it.
        plat::spool::UpdateJobProgress(jobId, JOB_STATUS_PRINTING, 0, 0);

        MONITORINIT init = {};
        table = InitializePrintMonitor2(&init, &hMonitor);
        below = FakePrinter::Table2();
    }

    void TearDown() override {
        if (hPort != nullptr) table->pfnClosePort(hPort);
        DeletePrinter(hPrinter);
        ClosePrinter(hPrinter);
    }

    BOOL Open() {
        return table->pfnOpenPortEx(hMonitor, fake.MonitorHandle(), port.data(), printer.data(),
                                    &hPort, &below);
    }
    BOOL StartDoc() {
        DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
        return table->pfnStartDocPort(hPort, printer.data(), jobId, 1,
                                      reinterpret_cast<LPBYTE>(&doc));
    }
    // Writes as the spooler does: data not taken is offered again (a bounded number
    // of times). The count of offers that wrote nothing goes to *refused.
    BOOL WriteAll(const std::string& bytes, int* refused = nullptr) {
        size_t done = 0;
        for (int offers = 0; done < bytes.size() && offers < 1000; ++offers) {
            DWORD written = 0;
            std::string rest = bytes.substr(done);
            if (!table->pfnWritePort(hPort, reinterpret_cast<LPBYTE>(rest.data()),
                                     static_cast<DWORD>(rest.size()), &written)) {
                return FALSE;
            }
            if (written == 0 && refused != nullptr) ++*refused;
            done += written;
        }
        return done == bytes.size();
    }
    DWORD JobStatus() {
        alignas(JOB_INFO_1W) BYTE buffer[2048];
        DWORD needed = 0;
        if (!GetJobW(hPrinter, jobId, 1, buffer, sizeof buffer, &needed)) return 0xFFFFFFFF;
        return reinterpret_cast<JOB_INFO_1W*>(buffer)->Status;
    }
    DWORD PrinterStatus() {
        alignas(PRINTER_INFO_2W) BYTE buffer[4096];
        DWORD needed = 0;
        EXPECT_TRUE(GetPrinterW(hPrinter, 2, buffer, sizeof buffer, &needed));
        return reinterpret_cast<PRINTER_INFO_2W*>(buffer)->Status;
    }
    std::vector<BYTE> PrinterData(const char16_t* name, DWORD* type) {
        BYTE data[64];
        DWORD needed = 0;
        if (GetPrinterDataW(hPrinter, const_cast<LPWSTR>(name), type, data, sizeof data, &needed) !=
            ERROR_SUCCESS) {
            return {};
        }
        return std::vector<BYTE>(data, data + needed);
    }
    bool ReadShared(DeviceStatusRecord& record) {
        u16 name = u"Global\\VESK_DEVICE_STATUS." + port;
        HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
        if (mapping == nullptr) return false;
        void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof record);
        if (view != nullptr) std::memcpy(&record, view, sizeof record);
        if (view != nullptr) UnmapViewOfFile(view);
        CloseHandle(mapping);
        return view != nullptr;
    }
    // The job thread's end, as the agent sees it: the status mutex becomes free.
    bool WaitForJobThreadEnd() {
        u16 name = u"Global\\KOVEL.Vqlm.Status." + port + u".Mutex";
        HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
        if (mutex == nullptr) return true;  // gone with the job
        // Layer time, sped up by the tests: about a minute of real time.
        DWORD result = WaitForSingleObject(mutex, 60000000);
        bool ok = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
        if (ok) ReleaseMutex(mutex);
        CloseHandle(mutex);
        return ok;
    }
    int JobThreadStatuses() {
        return fake.Count(FakePrinter::Status) - fake.Count(FakePrinter::Status, true);
    }

    u16 port, printer;
    HANDLE hPrinter = nullptr;
    DWORD jobId = 0;
    HANDLE hMonitor = nullptr;
    LPMONITOR2 table = nullptr;
    MONITOR2 below = {};
    FakePrinter fake;
    HANDLE hPort = nullptr;
};

TEST_F(Pipeline, WriteRetriesOnlyTimeOuts) {
    CPortMonitor portMonitor(below);
    BYTE data[10] = {1, 2, 3};
    DWORD written = 99;
    fake.FailWrites(std::vector<DWORD>(20, ERROR_TIMEOUT));
    EXPECT_TRUE(portMonitor.WritePort(fake.MonitorHandle(), data, sizeof data, &written));
    EXPECT_EQ(written, sizeof data);
    EXPECT_EQ(fake.WriteAttempts(), 21);

    fake.FailWrites(std::vector<DWORD>(21, ERROR_TIMEOUT));
    EXPECT_FALSE(portMonitor.WritePort(fake.MonitorHandle(), data, sizeof data, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(fake.WriteAttempts(), 42);

    fake.FailWrites({ERROR_GEN_FAILURE, ERROR_TIMEOUT});
    EXPECT_FALSE(portMonitor.WritePort(fake.MonitorHandle(), data, sizeof data, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    EXPECT_EQ(fake.WriteAttempts(), 43);

    // A table without the entry: FALSE, nothing called.
    MONITOR2 empty = {};
    CPortMonitor none(empty);
    EXPECT_FALSE(none.WritePort(fake.MonitorHandle(), data, sizeof data, &written));
    EXPECT_FALSE(none.ReadPort(fake.MonitorHandle(), data, sizeof data, &written));
    EXPECT_EQ(fake.WriteAttempts(), 43);
}

// A port that takes part of a buffer and then times out has sent that part: the
// retries go on after it, and what went before a final failure counts as written,
// so that the printer gets every byte of the job once and stays in step with its
// records (a doubled part leaves it inside a page it never sees end).
TEST_F(Pipeline, PortThatStallsPartWayGetsEveryByteOnce) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(StartDoc());
    const JobStream job = MakeJob({400, 20});
    const size_t inPage = job.changes[0].first;
    ASSERT_TRUE(WriteAll(job.bytes.substr(0, inPage)));
    struct Case {
        std::vector<DWORD> stalls;
        DWORD taken;  // by each stalled attempt
        size_t size;
        DWORD expectWritten;
    };
    const std::vector<DWORD> allAttempts(CPortMonitor::WRITE_ATTEMPTS, ERROR_TIMEOUT);
    const Case cases[] = {
        {{ERROR_TIMEOUT, ERROR_TIMEOUT}, 30, 200, 200},           // the third goes on
        {allAttempts, 5, 150, 5 * CPortMonitor::WRITE_ATTEMPTS},  // all time out
        {{ERROR_TIMEOUT}, 10, 10, 10},                            // took it all
    };
    size_t from = inPage;
    for (const Case& c : cases) {
        fake.StallDataWrites(c.stalls, c.taken);
        std::string chunk = job.bytes.substr(from, c.size);
        DWORD written = 0;
        EXPECT_TRUE(table->pfnWritePort(hPort, reinterpret_cast<LPBYTE>(chunk.data()),
                                        static_cast<DWORD>(chunk.size()), &written));
        EXPECT_EQ(written, c.expectWritten);
        from += written;
    }
    ASSERT_TRUE(WriteAll(job.bytes.substr(from)));
    ASSERT_TRUE(table->pfnEndDocPort(hPort));
    EXPECT_EQ(fake.Stream(), std::string(JOB_HEADER) + job.bytes + JOB_END);
}

TEST_F(Pipeline, JobOfSeveralPagesIsFramedAndHeldAtPageBoundaries) {
    fake.SetIdentity("SN12345678901234", "1.23ABCD");  // 16 and 8 characters
    // UpdatePrinterProperties: busy, then ready. The first data write: no room, too
    // little room, then enough.
    StatusReply busy{VQ_BUSY, 0, 0};
    StatusReply ready{VQ_READY, 0, 0};
    StatusReply little{VQ_PRINTING, 0, 2};  // less than the first buffer
    fake.ScriptSpooler({busy, ready, StatusReply{VQ_PRINTING, 0, 0}, little});
    ASSERT_TRUE(Open());
    ASSERT_NE(hPort, nullptr);
    ASSERT_TRUE(StartDoc());

    const JobStream job = MakeJob({40, 300, 7});
    // Cuts inside headers, inside lengths, inside data and right at record ends.
    const std::vector<size_t> cuts = {3, 9, 11, 30, 45, 60, 100, 200, 361, 380, 398, 400};
    std::vector<bool> expectHeld;
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        size_t to = i < cuts.size() ? cuts[i] : job.bytes.size();
        ASSERT_LT(from, to);
        expectHeld.push_back(BetweenPagesAt(job, from));
        int refused = 0;
        ASSERT_TRUE(WriteAll(job.bytes.substr(from, to - from), &refused)) << "buffer " << i;
        EXPECT_EQ(refused, 0);
        from = to;
    }
    ASSERT_TRUE(table->pfnEndDocPort(hPort));

    // The port received the frame and the data, nothing lost, nothing doubled.
    EXPECT_EQ(fake.Stream(), std::string(JOB_HEADER) + job.bytes + JOB_END);

    // On the spooler's thread: header, the ready-wait, then each data write held
    // (a status request before it) exactly at page boundaries.
    std::vector<FakePrinter::Write> writes = fake.Writes();
    std::vector<bool> held;
    std::vector<int> statusesBefore;
    int statuses = 0;
    bool headerSeen = false;
    for (const FakePrinter::Write& w : writes) {
        if (!w.spoolerThread) continue;
        if (w.kind == FakePrinter::Status) {
            ++statuses;
        } else if (w.kind == FakePrinter::Data) {
            if (!headerSeen) {
                EXPECT_EQ(w.bytes, JOB_HEADER);
                headerSeen = true;
                statuses = 0;
                continue;
            }
            held.push_back(statuses > 0);
            statusesBefore.push_back(statuses);
            statuses = 0;
        }
    }
    ASSERT_FALSE(held.empty());
    held.pop_back();  // the end of the job
    statusesBefore.pop_back();
    EXPECT_EQ(held, expectHeld);
    // The ready-wait took two requests; the first data write waited through no
    // room and too little room.
    EXPECT_EQ(statusesBefore[0], 2 + 3);

    // The printer's identity reached the printer data whole, with a NUL added.
    DWORD type = 0;
    std::vector<BYTE> serial = PrinterData(u"SerialNumber", &type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(std::string(serial.begin(), serial.end()), std::string("SN12345678901234\0", 17));
    std::vector<BYTE> firmware = PrinterData(u"FirmwareVersion", &type);
    EXPECT_EQ(std::string(firmware.begin(), firmware.end()), std::string("1.23ABCD\0", 9));

    // The spooler hears the last page was ejected.
    EXPECT_NE(JobStatus() & JOB_STATUS_PRINTED, 0u);
    // The job thread is gone and left the printer status clear.
    EXPECT_EQ(PrinterStatus(), 0u);

    // The same values answered to the spooler.
    char buffer[32] = {};
    DWORD returned = 0;
    EXPECT_TRUE(table->pfnGetPrinterDataFromPort(hPort, 0, const_cast<LPWSTR>(u"SerialNumber"),
                                                 nullptr, 0, reinterpret_cast<LPWSTR>(buffer),
                                                 sizeof buffer, &returned));
    EXPECT_EQ(returned, 17u);
    EXPECT_STREQ(buffer, "SN12345678901234");
    EXPECT_FALSE(table->pfnGetPrinterDataFromPort(hPort, 0, const_cast<LPWSTR>(u"FirmwareVersion"),
                                                  nullptr, 0, reinterpret_cast<LPWSTR>(buffer), 4,
                                                  &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(returned, 9u);
    for (const char16_t* name : {u"serialnumber", u"Model", u""}) {
        EXPECT_FALSE(table->pfnGetPrinterDataFromPort(hPort, 0, const_cast<LPWSTR>(name), nullptr,
                                                      0, reinterpret_cast<LPWSTR>(buffer),
                                                      sizeof buffer, &returned));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_TRUE(table->pfnClosePort(hPort));
    hPort = nullptr;
    EXPECT_TRUE(fake.Closed());
}

// A held write asks the printer at once; the pause before asking again follows
// only a report of no room at all, never one of some room.
TEST_F(Pipeline, HoldPausesOnlyAfterThePrinterReportedNoRoom) {
    const StatusReply none{VQ_PRINTING, 0, 0};
    const StatusReply little{VQ_PRINTING, 0, 2};
    struct Case {
        const char* name;
        std::vector<StatusReply> replies;  // before the default reply, which has room
        int statuses;
        int pauses;
    };
    const Case cases[] = {
        {"room at once", {}, 1, 0},
        {"no room, then room", {none}, 2, 1},
        {"no room, some room, no room, then room", {none, little, none}, 4, 2},
    };
    ASSERT_TRUE(Open());
    ASSERT_TRUE(StartDoc());
    const JobStream job = MakeJob({20});  // ends between pages: each write is held
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.ScriptSpooler(c.replies);
        const int before = fake.Count(FakePrinter::Status, true);
        plat::DebugCapture capture;
        ASSERT_TRUE(WriteAll(job.bytes));
        EXPECT_EQ(fake.Count(FakePrinter::Status, true) - before, c.statuses);
        const auto lines = capture.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "-->Waiting 1000 ms\n"), c.pauses);
    }
    ASSERT_TRUE(table->pfnEndDocPort(hPort));
}

// A printer that reports the same room, and no error, all through a hold has emptied
// its input buffer: when that is smaller than the write, the write is cut to it and
// the rest is held in its turn, so that every piece fits. A printer that reports an
// error keeps the write waiting.
TEST_F(Pipeline, APrinterWhoseBufferIsSmallerThanTheWriteGetsPiecesThatFit) {
    constexpr DWORD kRoom = 100;
    constexpr DWORD kPaperOut = 0x80000001;
    const JobStream job = MakeJob({300});
    ASSERT_TRUE(Open());
    ASSERT_TRUE(StartDoc());
    const int before = fake.Count(FakePrinter::Status, true);

    fake.SetSpoolerDefault(StatusReply{VQ_PRINTING, kPaperOut, kRoom});
    DWORD written = 5;
    std::string bytes = job.bytes;
    EXPECT_TRUE(table->pfnWritePort(hPort, reinterpret_cast<LPBYTE>(bytes.data()),
                                    static_cast<DWORD>(bytes.size()), &written));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(fake.Count(FakePrinter::Status, true) - before, CLanguageMonitor::MAX_HOLD_POLLS);

    fake.SetSpoolerDefault(StatusReply{VQ_PRINTING, 0, kRoom});
    EXPECT_TRUE(table->pfnWritePort(hPort, reinterpret_cast<LPBYTE>(bytes.data()),
                                    static_cast<DWORD>(bytes.size()), &written));
    ASSERT_EQ(written, kRoom);
    ASSERT_TRUE(WriteAll(job.bytes.substr(kRoom)));
    ASSERT_TRUE(table->pfnEndDocPort(hPort));
    EXPECT_EQ(fake.Stream(), std::string(JOB_HEADER) + job.bytes + JOB_END);
    // After the header: each piece of the job held, and no larger than the room.
    std::vector<size_t> pieces;
    int statuses = 0;
    bool headerSeen = false;
    for (const FakePrinter::Write& w : fake.Writes()) {
        if (!w.spoolerThread) continue;
        if (w.kind == FakePrinter::Status) ++statuses;
        if (w.kind != FakePrinter::Data) continue;
        if (headerSeen && w.bytes != JOB_END) {
            EXPECT_GT(statuses, 0) << "piece " << pieces.size();
            pieces.push_back(w.bytes.size());
        }
        headerSeen = true;
        statuses = 0;
    }
    const std::vector<size_t> expected = {kRoom, kRoom, kRoom, job.bytes.size() - 3 * kRoom};
    EXPECT_EQ(pieces, expected);
}

// Data that end inside a page leave the printer printing, waiting for the rest of the
// page, until it hears that the job is over: it is told first, and the job thread
// then waits for it to be ready. Data that end between pages keep the end of the job
// for after the printer reported ready.
TEST_F(Pipeline, DataThatEndInsideAPageEndTheJobBeforeTheReadyWait) {
    const JobStream job = MakeJob({20, 20});
    const size_t page2 = job.changes[1].first;     // the second page's record begins
    const size_t data2 = page2 + 6 + 4;            // its first data record begins
    const size_t end2 = job.bytes.size() - 6 - 6;  // its page end begins
    struct Case {
        const char* what;
        size_t size;
        bool endFirst;
    };
    const Case cases[] = {
        {"whole", job.bytes.size(), false},
        {"between pages, without the document end", page2, false},
        {"cut inside a data record", data2 + 6 + 3, true},
        {"cut inside a record header", data2 + 2, true},
        {"a page without its end", end2, true},
    };
    const StatusReply printing{VQ_PRINTING, 0, 1u << 20};
    const StatusReply ready{VQ_READY, 0, 1u << 20};
    ASSERT_TRUE(Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.SetThreadReply(c.endFirst ? printing : ready);
        fake.SetThreadReplyAfterJobEnd(ready);
        const size_t before = fake.Writes().size();
        ASSERT_TRUE(StartDoc());
        ASSERT_TRUE(WriteAll(job.bytes.substr(0, c.size)));
        plat::DebugCapture capture;
        ASSERT_TRUE(table->pfnEndDocPort(hPort));
        const auto lines = capture.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "-->The printer did not become ready\n"),
                  0);

        std::vector<FakePrinter::Write> writes = fake.Writes();
        writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(before));
        std::string stream;
        int endAt = -1, lastThreadStatus = -1;
        for (size_t i = 0; i < writes.size(); ++i) {
            if (writes[i].kind == FakePrinter::Data) stream += writes[i].bytes;
            if (writes[i].kind == FakePrinter::Data && writes[i].bytes == JOB_END)
                endAt = static_cast<int>(i);
            if (writes[i].kind == FakePrinter::Status && !writes[i].spoolerThread)
                lastThreadStatus = static_cast<int>(i);
        }
        EXPECT_EQ(stream, std::string(JOB_HEADER) + job.bytes.substr(0, c.size) + JOB_END);
        ASSERT_GE(lastThreadStatus, 0);
        EXPECT_EQ(endAt < lastThreadStatus, c.endFirst);
    }
}

// The end of a job does not wait out the job thread's running poll interval: with
// the clock slowed so far that the interval would last for weeks, the thread still
// makes its final poll, finds the printer ready and lets the job end.
TEST_F(Pipeline, JobThreadAskedToStopPollsAtOnce) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(StartDoc());
    const int before = JobThreadStatuses();
    std::future<BOOL> ended;
    // Restored before the end is waited for, should it not have come.
    struct RestoreSpeed {
        ~RestoreSpeed() { plat::SetClockSpeed(1000); }
    } restore;
    plat::SetClockSpeed(1e-6);
    ended = std::async(std::launch::async, [this] { return table->pfnEndDocPort(hPort); });
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(ended.get());
    EXPECT_GE(JobThreadStatuses() - before, 1);
    EXPECT_EQ(fake.Stream(), std::string(JOB_HEADER) + JOB_END);
}

TEST_F(Pipeline, SpoolerPrinterStatusFollowsTheTable) {
    struct Case {
        DWORD vqStatus;
        DWORD printerStatus;  // kUnchanged: left as it was
    };
    constexpr DWORD kUnchanged = 0xFFFFFFFF;
    const Case cases[] = {
        {0, 0},
        {0x80000001, PRINTER_STATUS_PAPER_OUT},
        {0x80000002, PRINTER_STATUS_NO_TONER},
        {0x80000100, PRINTER_STATUS_NO_TONER},
        {0x80000004, PRINTER_STATUS_TONER_LOW},
        {0x80000008, PRINTER_STATUS_PAPER_JAM},
        {0x80000400, PRINTER_STATUS_DOOR_OPEN},
        {0x80000800, PRINTER_STATUS_OFFLINE},
        {0x20000002, PRINTER_STATUS_OUT_OF_MEMORY},
        {0x40000008, PRINTER_STATUS_USER_INTERVENTION},
        {0x40000010, PRINTER_STATUS_USER_INTERVENTION},
        {0x40000080, PRINTER_STATUS_USER_INTERVENTION},
        {0x40000100, PRINTER_STATUS_USER_INTERVENTION},
        {0x80000200, PRINTER_STATUS_USER_INTERVENTION},
        {0x80000003, kUnchanged},  // two conditions: compared whole
        {0x80001000, kUnchanged},
        {0x10000001, kUnchanged},
        {0xC0000000, kUnchanged},
    };
    CPrinterPort printerPort(port.c_str());
    printerPort.CreateJob(printer.c_str());
    ASSERT_TRUE(printerPort.Open());
    for (const Case& c : cases) {
        ASSERT_TRUE(printerPort.SetPrinterStatus(PRINTER_STATUS_BUSY));
        DeviceStatusRecord record = MakeDefaultRecord();
        record.VqStatus = c.vqStatus;
        printerPort.Update(record);
        DWORD expected = c.printerStatus == kUnchanged ? PRINTER_STATUS_BUSY : c.printerStatus;
        EXPECT_EQ(PrinterStatus(), expected) << std::hex << c.vqStatus;
    }
    printerPort.Close();
    // Without a printer handle the status cannot be set, and nothing breaks.
    EXPECT_FALSE(printerPort.SetPrinterStatus(0));
}

TEST_F(Pipeline, GetStatusDecodesTheReplyOrFails) {
    ASSERT_TRUE(Open());
    CLanguageMonitor* monitor = static_cast<CLanguageMonitor*>(hPort);
    struct Case {
        StatusReply::Mode mode;
        BOOL ok;
        DWORD error;
    };
    const Case cases[] = {
        {StatusReply::Normal, TRUE, 0},
        {StatusReply::Split, TRUE, 0},
        {StatusReply::LowerCase, FALSE, ERROR_SUCCESS},
        {StatusReply::UelFirst, FALSE, ERROR_SUCCESS},
        {StatusReply::NoKey, FALSE, ERROR_SUCCESS},
        {StatusReply::Truncated, FALSE, ERROR_SUCCESS},
        {StatusReply::Silent, FALSE, ERROR_TIMEOUT},
        {StatusReply::Flood, FALSE, ERROR_TIMEOUT},  // stops when its buffer is full
    };
    for (const Case& c : cases) {
        fake.SetThreadReply(StatusReply{VQ_PRINTING, 0x80000008, 1234, c.mode});
        DeviceStatusRecord record = {};
        monitor->GetAccess();
        BOOL ok = monitor->GetStatus(monitor->GetPort(), record);
        DWORD error = GetLastError();
        monitor->ReleaseAccess();
        EXPECT_EQ(ok, c.ok) << c.mode;
        if (!c.ok) {
            EXPECT_EQ(error, c.error) << c.mode;
        }
        if (ok) {
            EXPECT_EQ(record.VqState, VQ_PRINTING);
            EXPECT_EQ(record.VqStatus, 0x80000008u);
            EXPECT_EQ(record.VqFlowControl, 1234u);
            EXPECT_EQ(GetRecordSerial(record), "SN0000000042");
        }
    }
    // A request that cannot be written gives the unreachable record.
    fake.Break(ERROR_GEN_FAILURE);
    DeviceStatusRecord record = {};
    record.VqFlowControl = 77;
    monitor->GetAccess();
    EXPECT_FALSE(monitor->GetStatus(monitor->GetPort(), record));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    monitor->ReleaseAccess();
    EXPECT_TRUE(IsValidRecord(record));
    EXPECT_EQ(record.VqState, VQ_PRINTING);
    EXPECT_EQ(record.VqStatus, VQ_STATUS_CONNECTION_LOST);
    EXPECT_EQ(record.VqFlowControl, 77u);
}

TEST_F(Pipeline, CancelAndResumeByTheNamedEvents) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(StartDoc());
    // The job thread polls once it waits on the events.
    ASSERT_TRUE(fake.WaitUntil([&] {
        int all = 0, spooler = 0;
        for (const auto& w : fake.Writes())
            if (w.kind == FakePrinter::Status) ++all, spooler += w.spoolerThread;
        return all > spooler;
    }));
    u16 resumeName = u"KOVEL.Vqlm.Console." + port + u".Resume";
    u16 cancelName = u"KOVEL.Vqlm.Console." + port + u".Cancel";
    HANDLE resume = OpenEventW(EVENT_MODIFY_STATE, FALSE, resumeName.c_str());
    HANDLE cancel = OpenEventW(EVENT_MODIFY_STATE, FALSE, cancelName.c_str());
    ASSERT_NE(resume, nullptr);
    ASSERT_NE(cancel, nullptr);

    ASSERT_TRUE(SetEvent(resume));
    EXPECT_TRUE(fake.WaitUntil([&] { return fake.Count(FakePrinter::Resume) == 1; }));
    const JobStream job = MakeJob({20});
    ASSERT_TRUE(WriteAll(job.bytes.substr(0, 30)));

    ASSERT_TRUE(SetEvent(cancel));
    EXPECT_TRUE(fake.WaitUntil([&] { return fake.Count(FakePrinter::Cancel) == 1; }));
    ASSERT_TRUE(WaitForJobThreadEnd());
    CloseHandle(resume);
    CloseHandle(cancel);
    // The spooler's job is being deleted, and the rest of the data has nowhere to go.
    DWORD status = JobStatus();
    EXPECT_TRUE(status == 0xFFFFFFFF || (status & JOB_STATUS_DELETING) != 0) << status;
    DWORD written = 5;
    std::string rest = job.bytes.substr(30);
    EXPECT_FALSE(table->pfnWritePort(hPort, reinterpret_cast<LPBYTE>(rest.data()),
                                     static_cast<DWORD>(rest.size()), &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(table->pfnEndDocPort(hPort));
    EXPECT_EQ(fake.Stream(), std::string(JOB_HEADER) + job.bytes.substr(0, 30) + JOB_END);
    // The events went with the job thread.
    EXPECT_EQ(OpenEventW(EVENT_MODIFY_STATE, FALSE, cancelName.c_str()), nullptr);
}

TEST_F(Pipeline, CancelLeftFromBeforeTheJobIsIgnored) {
    // The agent signalled while no job ran, and still holds the event.
    u16 cancelName = u"KOVEL.Vqlm.Console." + port + u".Cancel";
    HANDLE cancel = CreateEventW(nullptr, FALSE, FALSE, cancelName.c_str());
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(SetEvent(cancel));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(StartDoc());
    const JobStream job = MakeJob({16});
    ASSERT_TRUE(WriteAll(job.bytes));
    EXPECT_TRUE(table->pfnEndDocPort(hPort));
    CloseHandle(cancel);
    EXPECT_EQ(fake.Count(FakePrinter::Cancel), 0);
    EXPECT_EQ(fake.Stream(), std::string(JOB_HEADER) + job.bytes + JOB_END);
    EXPECT_NE(JobStatus() & JOB_STATUS_PRINTED, 0u);
}

TEST_F(Pipeline, JobDeletedInTheQueueIsCancelledAtThePrinter) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(StartDoc());
    ASSERT_TRUE(SetJobW(hPrinter, jobId, 0, nullptr, JOB_CONTROL_DELETE));
    EXPECT_TRUE(fake.WaitUntil([&] { return fake.Count(FakePrinter::Cancel) == 1; }));
    ASSERT_TRUE(WaitForJobThreadEnd());
    EXPECT_TRUE(table->pfnEndDocPort(hPort));
}

TEST_F(Pipeline, PrinterThatFailsMidJobIsPublishedUnreachable) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(StartDoc());
    const JobStream job = MakeJob({20, 20});
    const size_t page1 = job.changes[1].first;
    ASSERT_TRUE(WriteAll(job.bytes.substr(0, page1)));
    DeviceStatusRecord shared = {};
    ASSERT_TRUE(ReadShared(shared));
    EXPECT_EQ(shared.VqState, VQ_READY);  // what the printer said

    // The connection breaks: the write is refused without failing, and the agent
    // reads that the printer is gone.
    fake.Break(ERROR_GEN_FAILURE);
    DWORD written = 5;
    std::string rest = job.bytes.substr(page1);
    EXPECT_TRUE(table->pfnWritePort(hPort, reinterpret_cast<LPBYTE>(rest.data()),
                                    static_cast<DWORD>(rest.size()), &written));
    EXPECT_EQ(written, 0u);
    ASSERT_TRUE(ReadShared(shared));
    EXPECT_TRUE(IsValidRecord(shared));
    EXPECT_EQ(shared.VqState, VQ_PRINTING);
    EXPECT_EQ(shared.VqStatus, VQ_STATUS_CONNECTION_LOST);
    // The job still ends: the thread stops at its first failed exchange.
    ExpectEndNotConfirmed(ERROR_GEN_FAILURE);
}

TEST_F(Pipeline, PrinterThatFallsSilentMidJobIsPublishedUnreachable) {
    ExpectUnreachableMidJob({VQ_READY, 0, 1u << 20, StatusReply::Silent}, 0, ERROR_TIMEOUT);
}

// Framed replies that hold no status: the spooler is told the printer cannot be
// read, not that it asks to wait.
TEST_F(Pipeline, PrinterThatAnswersGarbageMidJobIsPublishedUnreachable) {
    ExpectUnreachableMidJob({VQ_READY, 0, 1u << 20, StatusReply::NoKey}, ERROR_INVALID_DATA,
                            ERROR_INVALID_DATA);
}

// A printer that took the whole job and then stops answering before it reports
// the job done may not have printed it: the end of the job says so.
TEST_F(Pipeline, PrinterLostAfterTheWholeJobDoesNotConfirmItsEnd) {
    struct Case {
        const char* what;
        std::optional<DWORD> breakWith;  // the connection breaks; else the reply below
        StatusReply reply;
        DWORD endError;
    };
    const StatusReply printing{VQ_PRINTING, 0, 1u << 20};
    const Case cases[] = {
        {"gone", ERROR_GEN_FAILURE, printing, ERROR_GEN_FAILURE},
        {"silent", std::nullopt, {VQ_PRINTING, 0, 1u << 20, StatusReply::Silent}, ERROR_TIMEOUT},
        {"unreadable",
         std::nullopt,
         {VQ_PRINTING, 0, 1u << 20, StatusReply::NoKey},
         ERROR_INVALID_DATA},
    };
    ASSERT_TRUE(Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.Break(0);
        fake.SetThreadReply(printing);
        ASSERT_TRUE(StartDoc());
        const JobStream job = MakeJob({20, 20});
        ASSERT_TRUE(WriteAll(job.bytes));
        if (c.breakWith)
            fake.Break(*c.breakWith);
        else
            fake.SetThreadReply(c.reply);
        ExpectEndNotConfirmed(c.endError);
        // The next job of a printer that answers again ends as printed.
        fake.Break(0);
        fake.SetThreadReply(StatusReply{});
        plat::spool::UpdateJobProgress(jobId, JOB_STATUS_PRINTING, 0, 0);
        ASSERT_TRUE(StartDoc());
        ASSERT_TRUE(WriteAll(job.bytes));
        EXPECT_TRUE(table->pfnEndDocPort(hPort));
        EXPECT_NE(JobStatus() & JOB_STATUS_PRINTED, 0u);
        plat::spool::UpdateJobProgress(jobId, JOB_STATUS_PRINTING, 0, 0);
    }
}

TEST_F(Pipeline, PrinterThatNeverGetsReadyOrRoomEndsAfterItsBudget) {
    // Busy for ever: the job starts anyway, without printer data.
    fake.SetSpoolerDefault(StatusReply{VQ_BUSY, 0, 0});
    fake.SetThreadReply(StatusReply{VQ_BUSY, 0, 0});
    ASSERT_TRUE(Open());
    ASSERT_TRUE(StartDoc());
    EXPECT_EQ(fake.Count(FakePrinter::Status, true), CLanguageMonitor::MAX_READY_WAITS);
    DWORD type = 0;
    EXPECT_TRUE(PrinterData(u"SerialNumber", &type).empty());

    // Never any room: the write is refused after its budget, to be offered again.
    const JobStream job = MakeJob({20});
    DWORD written = 5;
    std::string bytes = job.bytes;
    EXPECT_TRUE(table->pfnWritePort(hPort, reinterpret_cast<LPBYTE>(bytes.data()),
                                    static_cast<DWORD>(bytes.size()), &written));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(fake.Count(FakePrinter::Status, true),
              CLanguageMonitor::MAX_READY_WAITS + CLanguageMonitor::MAX_HOLD_POLLS);

    // Deleting the job in the queue ends the hold at once.
    ASSERT_TRUE(SetJobW(hPrinter, jobId, 0, nullptr, JOB_CONTROL_DELETE));
    EXPECT_FALSE(table->pfnWritePort(hPort, reinterpret_cast<LPBYTE>(bytes.data()),
                                     static_cast<DWORD>(bytes.size()), &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    // The end of the job does not wait for ever either.
    EXPECT_TRUE(table->pfnEndDocPort(hPort));
    EXPECT_EQ(fake.Stream(), std::string(JOB_HEADER) + JOB_END);
}

TEST_F(Pipeline, FailedStartsCleanUp) {
    // A port monitor without the entries the monitor needs.
    MONITOR2 lacking = below;
    lacking.pfnReadPort = nullptr;
    HANDLE handle = reinterpret_cast<HANDLE>(1);
    EXPECT_FALSE(table->pfnOpenPortEx(hMonitor, fake.MonitorHandle(), port.data(), printer.data(),
                                      &handle, &lacking));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINT_MONITOR));
    EXPECT_EQ(handle, nullptr);

    ASSERT_TRUE(Open());
    // No job has told the printer data yet.
    char buffer[32] = {};
    DWORD returned = 0;
    EXPECT_FALSE(table->pfnGetPrinterDataFromPort(hPort, 0, const_cast<LPWSTR>(u"SerialNumber"),
                                                  nullptr, 0, reinterpret_cast<LPWSTR>(buffer),
                                                  sizeof buffer, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
    EXPECT_FALSE(table->pfnStartDocPort(hPort, printer.data(), jobId, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(table->pfnStartDocPort(hPort, const_cast<LPWSTR>(u""), jobId, 1,
                                        reinterpret_cast<LPBYTE>(&doc)));
    // The port below refuses the job: no objects are left behind.
    fake.FailStartDoc(ERROR_NOT_READY);
    EXPECT_FALSE(StartDoc());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
    u16 mutexName = u"Global\\KOVEL.Vqlm.Status." + port + u".Mutex";
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str()), nullptr);
    // The job header cannot be written.
    fake.FailStartDoc(0);
    fake.FailWrites({ERROR_GEN_FAILURE});
    EXPECT_FALSE(StartDoc());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str()), nullptr);
    // And then a job goes through.
    ASSERT_TRUE(StartDoc());
    EXPECT_TRUE(table->pfnEndDocPort(hPort));
}

TEST_F(Pipeline, NineXTableDrivesThePortMonitorsNineXTable) {
    ScopedVersion version("98");
    MONITOR mine = {};
    ASSERT_TRUE(InitializeMonitorEx(const_cast<LPWSTR>(u"Monitors\\Photo"), &mine));
    MONITOR below9x = FakePrinter::Table9x(&fake);
    ASSERT_TRUE(mine.pfnOpenPortEx(port.data(), printer.data(), &hPort, &below9x));
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
    ASSERT_TRUE(
        mine.pfnStartDocPort(hPort, printer.data(), jobId, 1, reinterpret_cast<LPBYTE>(&doc)));
    // On the 9x family the record's names have no namespace prefix.
    u16 mappingName = u"VESK_DEVICE_STATUS." + port;
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, mappingName.c_str());
    EXPECT_NE(mapping, nullptr);
    if (mapping != nullptr) CloseHandle(mapping);
    const JobStream job = MakeJob({30});
    std::string bytes = job.bytes;
    DWORD written = 0;
    ASSERT_TRUE(mine.pfnWritePort(hPort, reinterpret_cast<LPBYTE>(bytes.data()),
                                  static_cast<DWORD>(bytes.size()), &written));
    EXPECT_EQ(written, bytes.size());
    ASSERT_TRUE(mine.pfnEndDocPort(hPort));
    ASSERT_TRUE(mine.pfnClosePort(hPort));
    hPort = nullptr;
    EXPECT_EQ(fake.Stream(), std::string(JOB_HEADER) + job.bytes + JOB_END);
    EXPECT_TRUE(fake.Closed());
}

}  // namespace
