/*
 * Opens two modal property sheets of a printer driver, captures each as text and cancels it, then
 * judges the stage by the answers and the captured text. The sheets block their callers, so a
 * LookAndCancel must be alive before either call: its handler does the reading and cancelling from
 * inside. One printer handle and one owner window serve both pages.
 */
#include "DriverPagesStage.h"

#include <windows.h>
#include <prsht.h>
#include <winddiui.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine/Dialogs.h"
#include "machine/Render.h"
#include "machine/Unicode.h"

namespace demo {
namespace {

// Splits at newlines; the last line needs none. For "a\nb\n", start goes 0, 2, 4 and stops at the
// size, so no blank line follows.
void PrintIndented(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::printf("    %.*s\n", static_cast<int>(end - start), text.data() + start);
        start = end + 1;
    }
}

// Renders each modal sheet once it is up and cancels it, as a user who only looks.
class LookAndCancel {
public:
    LookAndCancel() {
        // The handler captures this, so the object must neither move nor be copied while
        // registered. Text is taken before the cancel, which closes the sheet and lets the blocked
        // caller return.
        plat::OnDialogShown([this](HWND sheet) {
            shown_ += plat::RenderWindow(sheet);
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        });
    }
    // Unregisters the handler before shown_ dies, or a later dialog would write into a dead
    // object.
    ~LookAndCancel() { plat::OnDialogShown({}); }
    LookAndCancel(const LookAndCancel&) = delete;
    LookAndCancel& operator=(const LookAndCancel&) = delete;

    const std::string& Shown() const { return shown_; }

private:
    std::string shown_;
};

class Printer {
public:
    explicit Printer(const std::u16string& name) {
        // A null handle marks failure, which the caller tests through get() and the destructor
        // skips.
        if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &handle_, nullptr)) handle_ = nullptr;
    }
    ~Printer() {
        if (handle_) ClosePrinter(handle_);
    }
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

bool ShowDocumentPage(HWND owner, HANDLE printer, const std::u16string& name) {
    std::printf("\n  Printing preferences of %s (the document page):\n",
                plat::Utf16ToUtf8(name).c_str());
    LPWSTR device = const_cast<LPWSTR>(name.c_str());
    // With mode 0 the call shows nothing and returns the bytes needed for the DEVMODE, including
    // the driver's private part; zero or less is failure.
    LONG size = DocumentPropertiesW(owner, printer, device, nullptr, nullptr, 0);
    if (size <= 0) {
        std::printf("    the driver cannot be asked: error %u\n",
                    static_cast<unsigned>(GetLastError()));
        return false;
    }
    std::vector<BYTE> mode(static_cast<size_t>(size));
    LookAndCancel user;
    LONG answer =
        DocumentPropertiesW(owner, printer, device, reinterpret_cast<PDEVMODEW>(mode.data()),
                            nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
    PrintIndented(user.Shown());
    std::printf("    cancelled: the answer is %s\n",
                answer == IDCANCEL ? "IDCANCEL" : "unexpected");
    // An empty capture fails too, since IDCANCEL alone would not prove that a page was rendered.
    return answer == IDCANCEL && !user.Shown().empty();
}

// The driver's user interface is the library the printer's driver names as its
// configuration file; the printer's properties are its own entry.
bool ShowDevicePage(HWND owner, HANDLE printer, const std::u16string& name,
                    const std::string& serial, const std::string& firmware) {
    std::printf("\n  Properties of %s (the device page):\n", plat::Utf16ToUtf8(name).c_str());
    DWORD needed = 0;
    // This first call is expected to fail and only fills needed. The extra structure size keeps
    // the buffer non-empty even if needed stays 0.
    GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed + sizeof(DRIVER_INFO_3W));
    if (!GetPrinterDriverW(printer, nullptr, 3, buffer.data(), static_cast<DWORD>(buffer.size()),
                           &needed)) {
        std::printf("    no driver: error %u\n", static_cast<unsigned>(GetLastError()));
        return false;
    }
    const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    HMODULE ui = LoadLibraryW(driver->pConfigFile);
    using PropertiesFn = BOOL(WINAPI*)(HWND, HANDLE);
    auto properties = ui ? reinterpret_cast<PropertiesFn>(reinterpret_cast<void (*)()>(
                               GetProcAddress(ui, "PrinterProperties")))
                         : nullptr;
    if (!properties) {
        // The error is read before FreeLibrary, which could overwrite it.
        std::printf("    the driver's user interface does not load: error %u\n",
                    static_cast<unsigned>(GetLastError()));
        if (ui) FreeLibrary(ui);
        return false;
    }
    std::string shown;
    BOOL applied;
    {
        // The scope ends the handler's registration before the library is unloaded, so the text is
        // copied out first.
        LookAndCancel user;
        applied = properties(owner, printer);
        shown = user.Shown();
    }
    FreeLibrary(ui);
    PrintIndented(shown);
    std::printf("    cancelled: %s\n", applied ? "no, applied" : "nothing applied");
    // The quotes demand the whole value: firmware 1.0 is not found in a page showing "1.0.1".
    return !applied && shown.find("\"" + serial + "\"") != std::string::npos &&
           shown.find("\"" + firmware + "\"") != std::string::npos;
}

}  // namespace

bool RunDriverPagesStage(const std::u16string& printer, const std::string& serial,
                         const std::string& firmware) {
    std::printf("\n== The printer driver's property pages ==\n");
    Printer handle(printer);
    if (!handle.get()) {
        std::printf("cannot open %s: error %u\n", plat::Utf16ToUtf8(printer).c_str(),
                    static_cast<unsigned>(GetLastError()));
        return false;
    }
    HWND owner = CreateWindowExW(0, u"Static", u"Photo application", WS_POPUP | WS_VISIBLE, 0, 0,
                                 800, 600, nullptr, nullptr, nullptr, nullptr);
    bool ok = ShowDocumentPage(owner, handle.get(), printer);
    // The call stands left of && so that the device page is shown even when the document page
    // failed.
    ok = ShowDevicePage(owner, handle.get(), printer, serial, firmware) && ok;
    DestroyWindow(owner);
    return ok;
}

}  // namespace demo
