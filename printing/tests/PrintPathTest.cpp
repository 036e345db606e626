// Jobs printed end to end on one emulated machine: the spooler's runner loads the
// language monitor by name and drives it onto the USB or TCP/IP port monitor,
// which talks to an emulated printer over a real socket.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "DeviceStatusRecord.h"
#include "MachineSetup.h"
#include "PhotoPrinter.h"
#include "SharedNames.h"
#include "machine/Clock.h"
#include "machine/PrintRunner.h"
#include "machine/Spooler.h"
#include "machine/Root.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

const std::string kJobHeader = "\x1B%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=VQGDI\r\n";
const std::string kEndOfJob = "\x1B%-12345X\r\n@PJL EOJ\r\n\x1B%-12345X";

// Everything the printer got that is not a status exchange: the job header, the
// document and the end of job. Requests sit between records, each from an escape
// to the UEL that closes it.
std::string WithoutRequests(const std::string& raw) {
    static const std::string uel = "\x1B%-12345X";
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t request = raw.find(uel + "@PJL\r\n@PJL ECHO", pos);
        size_t other = raw.find(uel + "@PJL ECHO", pos);  // cancel and resume
        size_t next = std::min(request, other);
        if (next == std::string::npos) break;
        out += raw.substr(pos, next - pos);
        size_t close = raw.find(uel, next + uel.size());
        if (close == std::string::npos) return out + raw.substr(next);
        pos = close + uel.size();
    }
    return out + raw.substr(pos);
}

// Each test prints on a spooler of its own making: the printers and queues the
// other tests leave are gone.
class PrintPath : public testing::Test {
protected:
    void SetUp() override {
        plat::SetClockSpeed(20.0);
        plat::spool::ResetSpooler();
        ASSERT_EQ(demo::InstallPrintingRoad(), static_cast<DWORD>(ERROR_SUCCESS));
    }
    void TearDown() override {
        if (printer_) printer_->Stop();
        plat::SetClockSpeed(1.0);
    }

    void StartUsbPrinter(emu::PrinterConfig config = {}) {
        config.usbPort = "USB001";
        Start(config);
        ASSERT_EQ(demo::AddUsbPrinter(u"Tessaro 200", u"USB001"),
                  static_cast<DWORD>(ERROR_SUCCESS));
        printerName_ = u"Tessaro 200";
        port_ = u"USB001";
    }

    void StartTcpPrinter(emu::PrinterConfig config = {}) {
        config.tcp = true;
        config.tcpPort = 0;
        Start(config);
        ASSERT_EQ(
            demo::AddTcpPrinter(u"Glimora 500", u"IP_127.0.0.1", u"127.0.0.1", printer_->TcpPort()),
            static_cast<DWORD>(ERROR_SUCCESS));
        printerName_ = u"Glimora 500";
        port_ = u"IP_127.0.0.1";
    }

    void Start(const emu::PrinterConfig& config) {
        printer_ = std::make_unique<emu::PhotoPrinter>(config);
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
    }

    DWORD Spool(const std::string& document) {
        return demo::SpoolJob(printerName_, u"test page", document.data(), document.size());
    }

    std::string PrinterData(const WCHAR* name) {
        HANDLE handle = nullptr;
        if (!OpenPrinterW(const_cast<LPWSTR>(printerName_.c_str()), &handle, nullptr)) return "";
        char data[64] = "";
        DWORD type = 0, needed = 0;
        DWORD rc = GetPrinterDataW(handle, const_cast<LPWSTR>(name), &type,
                                   reinterpret_cast<LPBYTE>(data), sizeof data, &needed);
        ClosePrinter(handle);
        return rc == ERROR_SUCCESS && type == REG_BINARY ? std::string(data, needed) : "";
    }

    std::unique_ptr<emu::PhotoPrinter> printer_;
    std::u16string printerName_, port_;
};

TEST_F(PrintPath, UsbJobArrivesFramedAndWholeAndStoresThePrinterData) {
    emu::PrinterConfig config;
    config.serial = "TS200-0123456789";  // all 16 characters
    config.firmware = "2.04.001";        // all 8 characters
    config.bufferSize = 128 * 1024;      // room for the first write of a page only when drained
    config.consumeRate = 400 * 1024;
    StartUsbPrinter(config);
    std::string document = demo::RenderDocument(3, 100 * 1024);
    DWORD job = Spool(document);
    ASSERT_NE(job, 0u);

    EXPECT_EQ(plat::spool::PrintJob(job), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(printer_->WaitForJobFinished(1, 20s));
    std::optional<emu::JobLog> log = printer_->Job(1);
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->endOfJob);
    EXPECT_EQ(log->pagesEnded, 3u);
    EXPECT_EQ(log->dataBytes, 3u * 100 * 1024);
    EXPECT_GT(log->statusRequests, 0u);
    EXPECT_EQ(WithoutRequests(log->raw), kJobHeader + document + kEndOfJob);

    EXPECT_EQ(PrinterData(u"SerialNumber"), std::string("TS200-0123456789", 17));
    EXPECT_EQ(PrinterData(u"FirmwareVersion"), std::string("2.04.001", 9));
    EXPECT_TRUE(plat::spool::ListJobs(printerName_).empty());
}

TEST_F(PrintPath, TcpJobGoesThroughTheStandardPort) {
    StartTcpPrinter();
    std::string document = demo::RenderDocument(2, 10 * 1024);
    DWORD job = Spool(document);
    ASSERT_NE(job, 0u);
    EXPECT_EQ(plat::spool::PrintJob(job), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(printer_->WaitForJobFinished(1, 20s));
    EXPECT_EQ(printer_->Job(1)->via, "tcp");
    EXPECT_EQ(WithoutRequests(printer_->Job(1)->raw), kJobHeader + document + kEndOfJob);
}

TEST_F(PrintPath, CancelThroughTheNamedEventStopsTheJob) {
    emu::PrinterConfig config;
    config.bufferSize = 8 * 1024;
    config.consumeRate = 16 * 1024;  // slow enough to cancel in the middle
    StartUsbPrinter(config);
    DWORD job = Spool(demo::RenderDocument(4, 64 * 1024));
    ASSERT_NE(job, 0u);

    std::thread agent([this] {
        // The agent signals the monitor's cancel event once the job thread made it,
        // by the agent's own name for it: the runner made it as the spooler service.
        WCHAR name[SHARED_NAME_SIZE];
        ASSERT_TRUE(FormatSharedName(SharedCancelEvent, port_.c_str(),
                                     IsOpenedGlobal(SharedCancelEvent, true), name,
                                     SHARED_NAME_SIZE));
        HANDLE cancel = nullptr;
        for (int i = 0; i < 2000 && !cancel; ++i) {
            cancel = OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
            if (!cancel) Sleep(10);
        }
        ASSERT_NE(cancel, nullptr);
        ASSERT_TRUE(printer_->WaitForRequests(2, 20s));
        SetEvent(cancel);
        CloseHandle(cancel);
    });
    DWORD result = plat::spool::PrintJob(job);
    agent.join();
    EXPECT_EQ(result, static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    ASSERT_TRUE(printer_->WaitForJobFinished(1, 20s));
    EXPECT_EQ(printer_->Job(1)->cancelRequests, 1u);
    EXPECT_LT(printer_->Job(1)->pagesEnded, 4u);
}

TEST_F(PrintPath, PrinterLostMidJobPublishesTheUnreachableRecord) {
    emu::PrinterConfig config;
    config.bufferSize = 16 * 1024;
    StartUsbPrinter(config);
    printer_->CloseAfterBytes(40 * 1024);
    DWORD job = Spool(demo::RenderDocument(3, 32 * 1024));
    ASSERT_NE(job, 0u);

    // Keep the mapping open as the agent does, to read the last record after the job.
    WCHAR name[SHARED_NAME_SIZE];
    ASSERT_TRUE(FormatMonitorName(SharedStatusMapping, port_.c_str(), name, SHARED_NAME_SIZE));
    HANDLE mapping = nullptr;
    std::thread agent([&] {
        for (int i = 0; i < 2000 && !mapping; ++i) {
            mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
            if (!mapping) Sleep(10);
        }
    });
    plat::spool::PrintJob(job);
    agent.join();
    ASSERT_NE(mapping, nullptr);
    auto* record = static_cast<const DeviceStatusRecord*>(
        MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(DeviceStatusRecord)));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::memcmp(record->VqVeskId, "VESK", 4), 0);
    EXPECT_EQ(record->VqState, 3);
    EXPECT_EQ(record->VqStatus, 0x80001000u);
    UnmapViewOfFile(record);
    CloseHandle(mapping);
}

// The agent's side in a process of its own: waits for the port's shared record
// and reports success once it has read a record of a printing printer.
TEST(PrintPathChild, DISABLED_ReadsThePrintingRecord) {
    const char* port = getenv("PRINT_PATH_PORT");
    ASSERT_NE(port, nullptr);
    WCHAR name[SHARED_NAME_SIZE];
    std::u16string wide(port, port + strlen(port));
    ASSERT_TRUE(FormatMonitorName(SharedStatusMapping, wide.c_str(), name, SHARED_NAME_SIZE));
    for (int i = 0; i < 3000; ++i) {
        HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
        if (mapping) {
            auto* record = static_cast<const DeviceStatusRecord*>(
                MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(DeviceStatusRecord)));
            bool printing =
                record && record->VqState == 3 && std::memcmp(record->VqVeskId, "VESK", 4) == 0;
            if (record) UnmapViewOfFile(record);
            CloseHandle(mapping);
            if (printing) {
                // Tell the parent that this side really ran and saw it.
                if (const char* done = getenv("PRINT_PATH_DONE"))
                    std::fclose(std::fopen(done, "w"));
                return;
            }
        }
        Sleep(10);
    }
    FAIL() << "never saw a printing record";
}

TEST_F(PrintPath, AnotherProcessReadsTheRecordsThatTheMonitorPublishes) {
    emu::PrinterConfig config;
    config.pageTimeMs = 20000;  // pages take a while to print: plenty of printing records
    StartUsbPrinter(config);
    DWORD job = Spool(demo::RenderDocument(2, 16 * 1024));
    ASSERT_NE(job, 0u);

    std::string self = "/proc/self/exe";
    char filter[] = "--gtest_filter=PrintPathChild.DISABLED_ReadsThePrintingRecord";
    char disabled[] = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter, disabled, nullptr};
    std::string done = plat::RootPath() + "/child-saw-printing";
    setenv("PRINT_PATH_DONE", done.c_str(), 1);
    setenv("PRINT_PATH_PORT", "USB001", 1);
    setenv("PLATFORM_TEST_KEEP_ROOT", "1", 1);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ), 0);
    unsetenv("PLATFORM_TEST_KEEP_ROOT");

    EXPECT_EQ(plat::spool::PrintJob(job), static_cast<DWORD>(ERROR_SUCCESS));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(access(done.c_str(), F_OK), 0) << "the reading side did not run";
}

}  // namespace
