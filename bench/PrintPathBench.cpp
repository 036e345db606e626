// A large job through the whole print path (spooling through a printer handle, then
// the spooler runner, language monitor and standard TCP/IP port) into the emulated
// printer, against writing the same bytes to the same kind of socket directly. The
// printer answers at once and always has room, so what remains is the path's own
// cost.
//
// Each iteration runs both sides, in turns (direct first in one iteration, the job
// path first in the next), so that a machine that is busier for a while weighs on
// both alike. Both sides are timed until the printer finished the job (the moment
// it noted, not when a waiter woke); the spooler's own work after that (the job
// taken off the queue, its spool file deleted) is done before the next side starts,
// and shown apart as the time until the runner returned. The counters give each side's median time
// and the ratio job path / direct write: its median over the iterations and the worst iteration's.
// A table of the same is printed on standard output.
//
// Two rounds of both sides run untimed first: the first jobs of a size also pay for
// the system's first use of that much memory (the spool file's pages), which later
// jobs do not.
//
// The language monitor's job-start wait for a ready printer lasts a second of the
// machine's clock; --clock-speed (default 1000) runs that clock faster through that
// wait, so the comparison shows the per-byte and per-page costs rather than the
// fixed wait. Only through it: from the job's first status request on, the clock
// runs at real time. The monitor gives the printer a few seconds of that clock to
// answer a status request, and the printer answers one only once it has taken the
// data sent before it, up to the whole job at its end; a clock sped up all through
// would shrink that time below what the printer needs, and the job would end as
// one the printer did not confirm.
// --pairs=N (default 25) sets how many iterations each size runs.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Pairs.h"
#include "MachineSetup.h"
#include "PhotoPrinter.h"
#include "machine/Clock.h"
#include "machine/PrintRunner.h"
#include "MachineRoot.h"
#include "machine/Root.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kJobHeader = "\x1B%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=VQGDI\r\n";
const std::string kEndOfJob = "\x1B%-12345X\r\n@PJL EOJ\r\n\x1B%-12345X";
constexpr size_t kBytesPerPage = 1 << 20;

int g_pairs = 25;
double g_startSpeed = 1000;  // the machine clock's speed through a job's start

struct Bench {
    emu::PhotoPrinter* printer = nullptr;
    uint32_t jobs = 0;
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

void Setup() {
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
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Waits for the printer's next job to finish; when it did, in real time.
Clock::time_point NextJobFinished() {
    Bench& b = TheBench();
    if (!b.printer->WaitForJobFinished(++b.jobs, 60s)) std::abort();
    return b.printer->Job(b.jobs)->finishedAt;
}

// The job as a program would send it to the printer itself.
double DirectWrite(const std::string& job) {
    Bench& b = TheBench();
    auto start = Clock::now();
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
    return Ms(NextJobFinished() - start);
}

struct PathTimes {
    double printed = 0;   // until the printer reported the job finished
    double returned = 0;  // until the runner returned, its work after the job done
};

// The document spooled through a printer handle and printed by the runner.
PathTimes JobPath(const std::string& document) {
    Bench& b = TheBench();
    // The job's first status request follows the job-start wait: from then on the
    // printer is given its time to answer in real time.
    const uint32_t asked = b.printer->Counters().requests;
    plat::SetClockSpeed(g_startSpeed);
    std::thread startOver([&b, asked] {
        if (!b.printer->WaitForRequests(asked + 1, 60s)) std::abort();
        plat::SetClockSpeed(1);
    });
    auto start = Clock::now();
    DWORD job = demo::SpoolJob(u"Glimora 500", u"benchmark", document.data(), document.size());
    if (!job || plat::spool::PrintJob(job) != ERROR_SUCCESS) std::abort();
    auto returned = Clock::now();
    startOver.join();
    return {Ms(NextJobFinished() - start), Ms(returned - start)};
}

void JobPathAgainstDirect(benchmark::State& state) {
    Setup();
    int pages = static_cast<int>(state.range(0));
    std::string document = demo::RenderDocument(pages, kBytesPerPage);
    std::string job = kJobHeader + document + kEndOfJob;
    // Both sides untimed: the monitor is loaded, the queue made, the caches warm.
    for (int round = 0; round < 2; ++round) {
        DirectWrite(job);
        JobPath(document);
    }
    bench::Pairs pairs;
    std::vector<double> returned;
    for (auto _ : state) {
        pairs.Run([&] { return DirectWrite(job); },
                  [&] {
                      const PathTimes p = JobPath(document);
                      returned.push_back(p.returned);
                      return p.printed;
                  });
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(2 * document.size()));
    pairs.SetCounters(state, "direct", "path");
    std::printf("job path / direct write, %d MiB, %zu iterations each (ms):\n", pages,
                pairs.base.size());
    std::printf("  %4s %9s %9s %7s %15s\n", "#", "direct", "job path", "ratio", "runner returned");
    for (size_t i = 0; i < pairs.base.size(); ++i)
        std::printf("  %4zu %9.2f %9.2f %7.3f %15.2f\n", i + 1, pairs.base[i], pairs.measured[i],
                    pairs.ratios[i], returned[i]);
    std::printf("  median ratio %.3f, worst %.3f\n", pairs.Ratio(), pairs.Worst());
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--clock-speed=", 14) == 0) {
            const double speed = std::atof(argv[i] + 14);
            if (speed > 0) g_startSpeed = speed;
        }
        if (std::strncmp(argv[i], "--pairs=", 8) == 0)
            g_pairs = std::max(1, std::atoi(argv[i] + 8));
    }
    const BenchMachineRoot root("print-bench");
    if (!root.Made()) return 2;
    // 4 and 32 pages of 1 MiB each.
    for (int pages : {4, 32})
        benchmark::RegisterBenchmark("JobPathAgainstDirect", JobPathAgainstDirect)
            ->Arg(pages)
            ->Iterations(g_pairs)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
