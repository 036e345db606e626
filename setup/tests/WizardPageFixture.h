// What a test of the wizard's pages stands on: its own machine root with the
// shipped string tables where the wizard looks for them and set-up parameters in
// the language asked for, one Wi-Fi adapter, one emulated photo printer on USB,
// the application object with its string table and printer model, and a modeless
// wizard sheet holding the pages the test gives. Buttons are pressed through the
// sheet and the messages they post are handled before the press returns.
//
// A test may change the options in its constructor (before SetUp runs).
#pragma once

#include <afxdlgs.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PluggedPrinters.h"
#include "PrinterParameter.h"
#include "SetupPropPage.h"
#include "SetupSheet.h"
#include "WizardPages.h"
#include "WizmoraApp.h"
#include "WizmoraTestSupport.h"
#include "machine/Adapters.h"
#include "machine/Clock.h"
#include "machine/Devices.h"
#include "machine/Prompts.h"
#include "machine/Render.h"
#include "win32/dialog_script.h"
#include "win32/resource_script.h"

namespace wizmora_test {

// Every string table shipped with the wizard, put below the product's data folder
// (the running application's).
inline bool InstallAllStringTables() {
    bool all = true;
    for (const auto& entry : std::filesystem::directory_iterator(WIZMORA_DATA_DIR))
        if (entry.path().extension() == ".StringTable")
            all = InstallStringTable(entry.path().filename().string().c_str(),
                                     ::GetModuleHandle(nullptr)) &&
                  all;
    return all;
}

// "Wizmora.xml" with one printer description, in the language given (-1: no
// "Language" element at all).
inline bool WriteSetupParams(int language) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Params>\n";
    if (language >= 0) text += "  <Language>" + std::to_string(language) + "</Language>\n";
    text +=
        "  <Param>\n"
        "    <PrinterModelName>Tessaro Gamma WiFi</PrinterModelName>\n"
        "    <PrinterDefaultName>Tessaro Gamma WiFi</PrinterDefaultName>\n"
        "  </Param>\n</Params>\n";
    CFile file;
    if (!file.Open(ProgramCfgPath("Wizmora.xml"), CFile::modeCreate | CFile::modeWrite))
        return false;
    file.Write(text.data(), static_cast<UINT>(text.size()));
    file.Close();
    return true;
}

// The messages of the log text (each line's time stamp taken off).
inline std::vector<std::string> LogMessages(const std::string& text) {
    std::vector<std::string> messages;
    for (size_t at = text.find(" -- "); at != std::string::npos; at = text.find(" -- ", at + 1)) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size() - 1;
        messages.push_back(text.substr(at + 4, end - at - 3));
    }
    return messages;
}

class WizardPageFixture : public testing::Test {
protected:
    void SetUp() override {
        plat::ResetPrompts();
        plat::SetClockSpeed(clockSpeed_);
        plat::ClearDeviceTree();
        ASSERT_TRUE(InstallAllStringTables());
        ASSERT_TRUE(WriteSetupParams(language_));
        plat::net::Adapter adapter;
        adapter.name = "{0C0FFEE0-0000-4000-8000-000000000001}";
        adapter.description = "Wireless LAN Card";
        adapter.wifi = true;
        adapter.dhcp = true;
        adapter.addresses = {{"192.168.1.21", "255.255.255.0"}};
        ASSERT_TRUE(plat::net::SetAdapters({adapter}));
        if (plugPrinter_) printer_ = &printers_.Plug("USB001", "VQ0000000042", printerWifiAddress_);

        app_ = std::make_unique<CWizmoraApp>();
        if (loadStringTable_) app_->LoadStringTable();
        app_->SetPrinterParameter(new CPrinterParameter(app_->GetLanguage()));
    }

    void TearDown() override {
        if (sheet_ && sheet_->m_hWnd) sheet_->DestroyWindow();
        Pump();
        sheet_.reset();
        wizard_.reset();
        pages_.clear();
        app_.reset();
        for (uint64_t token : templateTokens_) plat::UnregisterModuleResources(token);
        templateTokens_.clear();
        printers_.StopAll();
        plat::ClearDeviceTree();
        plat::net::SetAdapters({});
        plat::ResetPrompts();
        plat::SetClockSpeed(1.0);
        CWnd::DeleteTempMap();
    }

    // ---- the pages and the sheet ----
    // A page for the sheet; the fixture keeps it until the test ends.
    template <class Page, class... Args>
    Page& AddPage(Args&&... args) {
        auto page = std::make_unique<Page>(std::forward<Args>(args)...);
        Page& added = *page;
        pages_.push_back(std::move(page));
        return added;
    }
    // A plain template (the title field and a caption) for a dialog identifier the
    // program has no template of, so that tests of the base page can walk the
    // wizard's path before the real pages exist.
    void EnsurePageTemplate(UINT dialogId) {
        if (::FindResource(AfxGetResourceHandle(), MAKEINTRESOURCE(dialogId), RT_DIALOG)) return;
        auto bytes = std::make_unique<std::vector<BYTE>>(plat::DialogTemplate{
            u"Page",
            WS_CHILD | WS_CAPTION,
            0,
            0,
            300,
            180,
            {8, u"MS Shell Dlg"},
            {plat::DialogControl{plat::kDlgStatic, u"Title", CSetupPropPage::kTitleId, 10, 10, 200,
                                 12}}}.Bytes());
        auto data = std::make_unique<plat::ResourceData>(
            plat::ResourceData{plat::RT_DIALOG_ID, static_cast<WORD>(dialogId), LANG_NEUTRAL,
                               bytes->data(), static_cast<DWORD>(bytes->size())});
        templateTokens_.push_back(plat::RegisterModuleResources(
            AfxGetResourceHandle(),
            {std::span<const plat::ResourceData>(data.get(), 1), {}, nullptr}));
        templateBytes_.push_back(std::move(bytes));
        templateData_.push_back(std::move(data));
    }
    // The wizard sheet with every page added so far, the first one shown.
    bool ShowSheet(LPCTSTR caption = "Wizmora") {
        sheet_ = std::make_unique<CSetupSheet>(caption);
        for (auto& page : pages_) sheet_->AddPage(page.get());
        sheet_->SetWizardMode();
        if (!sheet_->Create()) return false;
        Pump();
        return true;
    }
    // The wizard sheet with all its pages, made together as the program makes them,
    // instead of the pages added one by one; the first one shown.
    bool ShowWizard(LPCTSTR caption = "Wizmora") {
        wizard_ = std::make_unique<CWizardPages>();
        sheet_ = std::make_unique<CSetupSheet>(caption);
        wizard_->AddTo(*sheet_);
        sheet_->SetWizardMode();
        if (!sheet_->Create()) return false;
        Pump();
        return true;
    }
    CWizardPages& Wizard() { return *wizard_; }
    // The wizard ends as the program ends it: the sheet's window, then the sheet
    // with its wizard control, then the pages.
    void CloseWizard() {
        if (sheet_ && sheet_->m_hWnd) sheet_->DestroyWindow();
        Pump();
        sheet_.reset();
        wizard_.reset();
    }
    CSetupSheet& Sheet() { return *sheet_; }
    CWizardControl& Control() { return sheet_->GetWizardControl(); }
    // The page shown; null once the sheet has closed.
    CSetupPropPage* ActivePage() {
        HWND page =
            reinterpret_cast<HWND>(::SendMessage(sheet_->m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
        return page ? dynamic_cast<CSetupPropPage*>(CWnd::FromHandlePermanent(page)) : nullptr;
    }
    UINT ActiveDialogId() {
        CSetupPropPage* page = ActivePage();
        return page ? page->GetDialogId() : 0;
    }

    // ---- the buttons ----
    void Press(int button) {
        sheet_->PressButton(button);
        Pump();
    }
    void PressNext() { Press(PSBTN_NEXT); }
    void PressBack() { Press(PSBTN_BACK); }
    void PressCancel() { Press(PSBTN_CANCEL); }
    // Handles every message waiting for this thread's windows.
    void Pump() {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }

    // ---- what the user sees and what was logged ----
    std::string Render() { return plat::RenderWindow(sheet_->m_hWnd); }
    size_t LogMark() { return ReadLog().size(); }
    std::vector<std::string> LogSince(size_t mark) { return LogMessages(ReadLog().substr(mark)); }

    CWizmoraApp& App() { return *app_; }
    CPrinterParameter& Printer() { return *app_->GetPrinterParameter(); }
    emu::PhotoPrinter* EmulatedPrinter() { return printer_; }

    // ---- options, for a test's constructor ----
    int language_ = llEnglish;  // -1: "Wizmora.xml" names no language
    bool plugPrinter_ = true;
    bool loadStringTable_ = true;
    std::string printerWifiAddress_;  // empty: the printer has no Wi-Fi module
    double clockSpeed_ = 1000.0;      // the printer's read retries and reset waits

private:
    PluggedPrinters printers_;
    emu::PhotoPrinter* printer_ = nullptr;
    std::unique_ptr<CWizmoraApp> app_;
    std::vector<std::unique_ptr<CSetupPropPage>> pages_;
    std::unique_ptr<CWizardPages> wizard_;
    std::unique_ptr<CSetupSheet> sheet_;
    std::vector<std::unique_ptr<std::vector<BYTE>>> templateBytes_;
    std::vector<std::unique_ptr<plat::ResourceData>> templateData_;
    std::vector<uint64_t> templateTokens_;
};

}  // namespace wizmora_test
