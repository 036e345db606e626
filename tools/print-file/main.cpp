// print-file: spools FILE as a RAW job on PRINTER (StartDocPrinter, WritePrinter,
// EndDocPrinter) and prints it at once with the job runner, through the driver's
// language monitor and the port's monitor, then reports the job's outcome.
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "machine/PrintRunner.h"
#include "machine/Root.h"
#include "machine/Spooler.h"
#include "machine/Unicode.h"

namespace {

// Exit codes.
constexpr int kPrinted = 0;
constexpr int kNotPrinted = 1;  // the job was spooled but failed or was cancelled
constexpr int kUsage = 2;
constexpr int kCannotSpool = 3;  // no such printer, unreadable file, spooling failed

const char kUsageText[] =
    "usage: print-file [--root DIR] PRINTER FILE\n"
    "  Spools FILE as a RAW job on PRINTER and prints it now.\n"
    "  --root DIR   the machine root (default: PLATFORM_ROOT or the user's root)\n"
    "exit codes: 0 printed, 1 not printed (the job failed or was cancelled),\n"
    "            2 usage, 3 cannot spool (printer, file or spooler error)\n";

int Usage(const char* problem) {
    if (problem) std::fprintf(stderr, "print-file: %s\n", problem);
    std::fputs(kUsageText, stderr);
    return kUsage;
}

std::string ErrorText(DWORD code) {
    char text[512] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text, nullptr);
    std::string s(text, n);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
    return "error " + std::to_string(code) + (s.empty() ? "" : ": " + s);
}

int CannotSpool(const std::string& what, DWORD code) {
    std::fprintf(stderr, "print-file: %s (%s)\n", what.c_str(), ErrorText(code).c_str());
    return kCannotSpool;
}

bool ReadAll(const char* path, std::vector<char>* data) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data->insert(data->end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Spools the data as one document; answers the job id, or 0 with the last error.
DWORD Spool(HANDLE printer, const std::string& document, const std::vector<char>& data) {
    std::u16string name = plat::Utf8ToUtf16(document);
    DOC_INFO_1W doc{name.data(), nullptr, const_cast<LPWSTR>(u"RAW")};
    DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    if (!job) return 0;
    size_t offset = 0;
    while (offset < data.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - offset, 65536));
        DWORD written = 0;
        if (!WritePrinter(printer, const_cast<char*>(data.data() + offset), chunk, &written) ||
            written == 0) {
            DWORD error = GetLastError();
            AbortPrinter(printer);
            SetLastError(error ? error : ERROR_WRITE_FAULT);
            return 0;
        }
        offset += written;
    }
    if (!EndDocPrinter(printer)) return 0;
    return job;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    size_t i = 0;
    if (i < args.size() && (args[i] == "--help" || args[i] == "-h")) {
        std::fputs(kUsageText, stdout);
        return kPrinted;
    }
    if (i < args.size() && args[i] == "--root") {
        if (i + 1 >= args.size()) return Usage("--root needs a folder");
        setenv("PLATFORM_ROOT", args[i + 1].c_str(), 1);
        plat::ResetRootCache();
        i += 2;
    }
    if (args.size() - i != 2) return Usage(nullptr);
    const std::string& printerName = args[i];
    const std::string& file = args[i + 1];

    std::vector<char> data;
    if (!ReadAll(file.c_str(), &data)) {
        std::fprintf(stderr, "print-file: cannot read %s: %s\n", file.c_str(),
                     std::strerror(errno ? errno : EIO));
        return kCannotSpool;
    }
    std::u16string wideName = plat::Utf8ToUtf16(printerName);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(wideName.data(), &printer, nullptr))
        return CannotSpool("cannot open printer \"" + printerName + "\"", GetLastError());
    DWORD job = Spool(printer, BaseName(file), data);
    DWORD spoolError = job ? ERROR_SUCCESS : GetLastError();
    ClosePrinter(printer);
    if (!job) return CannotSpool("cannot spool " + file, spoolError);

    std::printf("job %u: spooled %zu bytes on \"%s\"\n", static_cast<unsigned>(job), data.size(),
                printerName.c_str());
    DWORD rc = plat::spool::PrintJob(job);
    plat::spool::ResetLanguageMonitors();
    switch (rc) {
        case ERROR_SUCCESS:
            std::printf("job %u: printed\n", static_cast<unsigned>(job));
            return kPrinted;
        case ERROR_PRINT_CANCELLED:
            std::printf("job %u: cancelled\n", static_cast<unsigned>(job));
            return kNotPrinted;
        default:
            std::printf("job %u: not printed (%s); the job stays queued\n",
                        static_cast<unsigned>(job), ErrorText(rc).c_str());
            return kNotPrinted;
    }
}
