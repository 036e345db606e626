// A large job through the whole print path (spooler runner, language monitor,
// standard TCP/IP port) into the emulated printer, against writing the same bytes
// to the same kind of socket directly. The printer answers at once and always has
// room, so what remains is the path's own cost.
//
// The language monitor's job-start wait for a ready printer lasts a second of the
// machine's clock; --clock-speed (default 1000) runs that clock faster so the
// comparison shows the per-byte and per-page costs rather than that fixed wait.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "MachineSetup.h"
#include "PhotoPrinter.h"
#include "machine/Clock.h"
#include "machine/PrintRunner.h"
#include "machine/Root.h"

namespace {

using namespace std::chrono_literals;

const std::string kJobHeader = "\x1B%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=VQGDI\r\n";
const std::string kEndOfJob = "\x1B%-12345X\r\n@PJL EOJ\r\n\x1B%-12345X";

struct Bench {
    emu::PhotoPrinter* printer = nullptr;
    std::string document;
    uint32_t jobs = 0;
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

void Setup(int pages, size_t bytesPerPage) {
    Bench& b = TheBench();
    if (b.printer) return;
    emu::PrinterConfig config;
    config.tcp = true;
    config.tcpPort = 0;
    config.bufferSize = 1u << 30;  // always room
    b.printer = new emu::PhotoPrinter(config);
    std::string error;
    if (!b.printer->Start(&error)) std::abort();
    demo::InstallPrintingRoad();
    demo::AddTcpPrinter(u"Glimora 500", u"IP_127.0.0.1", u"127.0.0.1", b.printer->TcpPort());
    b.document = demo::RenderDocument(pages, bytesPerPage);
}

void DirectSocket(benchmark::State& state) {
    Setup(static_cast<int>(state.range(0)), 1 << 20);
    Bench& b = TheBench();
    std::string job = kJobHeader + b.document + kEndOfJob;
    for (auto _ : state) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(b.printer->TcpPort());
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::abort();
        for (size_t sent = 0; sent < job.size();) {
            ssize_t n = send(fd, job.data() + sent, job.size() - sent, 0);
            if (n <= 0) std::abort();
            sent += static_cast<size_t>(n);
        }
        close(fd);
        if (!b.printer->WaitForJobFinished(++b.jobs, 60s)) std::abort();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(job.size()));
}

void ThroughSpooler(benchmark::State& state) {
    Setup(static_cast<int>(state.range(0)), 1 << 20);
    Bench& b = TheBench();
    for (auto _ : state) {
        state.PauseTiming();  // spooling is the application's part, not the path's
        DWORD job = demo::SpoolJob(u"Glimora 500", u"benchmark", b.document.data(), b.document.size());
        state.ResumeTiming();
        if (!job || plat::spool::PrintJob(job) != ERROR_SUCCESS) std::abort();
        if (!b.printer->WaitForJobFinished(++b.jobs, 60s)) std::abort();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.document.size()));
}

// 32 pages of 1 MiB each.
BENCHMARK(DirectSocket)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ThroughSpooler)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    double speed = 1000;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--clock-speed=", 14) == 0) speed = std::atof(argv[i] + 14);
    char root[] = "/tmp/print-bench-XXXXXX";
    if (!mkdtemp(root)) return 2;
    setenv("PLATFORM_ROOT", root, 1);
    plat::ResetRootCache();
    plat::SetClockSpeed(speed);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
