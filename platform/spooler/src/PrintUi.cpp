// The system's printer-installation command as the layer plays it: "rundll32
// printui.dll,PrintUIEntry /if /m model /b printer /r port /f inf" installs the
// model's driver from the INF and adds the printer on the port. The machine
// setting "printui" scripts other outcomes (see machine/Spooler.h).
#include <cstdlib>
#include <string>
#include <vector>

#include "SpoolCore.h"
#include "machine/Root.h"
#include "plat/Paths.h"
#include "plat/ProcessHook.h"

namespace plat::spool {
namespace {

// INF files are small; a model named past this many bytes is not found.
constexpr DWORD kMaxInfBytes = 1u << 20;

struct InstallRequest {
    std::u16string model, printer, port, inf;
};

// The options of "/if": each of /m, /b, /r and /f with its value. Any other
// command, a missing value or a missing option: ERROR_INVALID_PARAMETER.
DWORD ParseInstall(const std::vector<std::u16string>& args, InstallRequest* out) {
    bool install = false;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::u16string& a = args[i];
        if (NamesEqualNoCase(a, u"/if")) {
            install = true;
            continue;
        }
        std::u16string* target = NamesEqualNoCase(a, u"/m")   ? &out->model
                                 : NamesEqualNoCase(a, u"/b") ? &out->printer
                                 : NamesEqualNoCase(a, u"/r") ? &out->port
                                 : NamesEqualNoCase(a, u"/f") ? &out->inf
                                                              : nullptr;
        if (!target || i + 1 >= args.size()) return ERROR_INVALID_PARAMETER;
        *target = args[++i];
    }
    if (!install || out->model.empty() || out->printer.empty() || out->port.empty() ||
        out->inf.empty())
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

bool IsRelative(std::u16string_view path) {
    return !(path.size() >= 2 && path[1] == u':') && !(!path.empty() && path[0] == u'\\');
}

// The INF's text (UTF-16LE with its mark, else 8-bit), at most kMaxInfBytes of it.
DWORD ReadInf(const std::u16string& path, std::u16string* text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    std::vector<BYTE> bytes(kMaxInfBytes);
    DWORD read = 0;
    BOOL ok = ReadFile(file, bytes.data(), kMaxInfBytes, &read, nullptr);
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    if (!ok) return error;
    bytes.resize(read);
    text->clear();
    if (read >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text->push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    } else {
        for (BYTE b : bytes) text->push_back(static_cast<char16_t>(b));
    }
    return ERROR_SUCCESS;
}

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r'))
        s.remove_suffix(1);
    return s;
}

// Whether a line of the INF has the model as its key ("model" = section, ...).
bool NamesModel(std::u16string_view text, const std::u16string& model) {
    const std::u16string quoted = u"\"" + model + u"\"";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view line = text.substr(start, end - start);
        size_t equals = line.find(u'=');
        if (equals != std::u16string_view::npos) {
            std::u16string_view key = Trim(line.substr(0, equals));
            if (NamesEqualNoCase(key, quoted) || NamesEqualNoCase(key, model)) return true;
        }
        start = end + 1;
    }
    return false;
}

DWORD InstallFromInf(const InstallRequest& request, std::u16string_view directory) {
    std::u16string inf = request.inf;
    if (!directory.empty() && IsRelative(inf)) {
        std::u16string folder(directory);
        if (folder.back() != u'\\') folder += u'\\';
        inf = folder + inf;
    }
    std::u16string text;
    if (DWORD rc = ReadInf(inf, &text); rc != ERROR_SUCCESS) return rc;
    if (!NamesModel(text, request.model)) return ERROR_UNKNOWN_PRINTER_DRIVER;

    // The driver's files are recorded as the INF's family driver; an installed
    // driver of the same name is replaced, as the system's installer does.
    std::u16string infName = inf.substr(inf.find_last_of(u"\\/:") + 1);
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<LPWSTR>(request.model.c_str());
    driver.pDriverPath = const_cast<LPWSTR>(u"unidrv.dll");
    driver.pDataFile = const_cast<LPWSTR>(infName.c_str());
    driver.pConfigFile = const_cast<LPWSTR>(u"unidrvui.dll");
    driver.pDefaultDataType = const_cast<LPWSTR>(u"RAW");
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) return GetLastError();

    PRINTER_INFO_2W printer{};
    printer.pPrinterName = const_cast<LPWSTR>(request.printer.c_str());
    printer.pPortName = const_cast<LPWSTR>(request.port.c_str());
    printer.pDriverName = const_cast<LPWSTR>(request.model.c_str());
    printer.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
    printer.pDatatype = const_cast<LPWSTR>(u"RAW");
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    if (!added) return GetLastError();
    ClosePrinter(added);
    return ERROR_SUCCESS;
}

// rundll32: only the printer-installation entry is played; any other library or
// entry cannot be found.
DWORD RunDll32(const std::vector<std::u16string>& args, std::u16string_view directory) {
    if (args.size() < 2 || !NamesEqualNoCase(args[1], u"printui.dll,PrintUIEntry"))
        return ERROR_MOD_NOT_FOUND;
    InstallRequest request;
    if (DWORD rc = ParseInstall(args, &request); rc != ERROR_SUCCESS) return rc;
    const std::string script = GetSetting("printui", "");
    if (script == "noprinter") return ERROR_SUCCESS;
    if (!script.empty()) return static_cast<DWORD>(std::strtoul(script.c_str(), nullptr, 0));
    return InstallFromInf(request, directory);
}

const bool kRegistered = (RegisterEmulatedProgram(u"rundll32", RunDll32), true);

}  // namespace

}  // namespace plat::spool
