// The Wi-Fi, WEP, IP and NetBIOS pages driven by messages in the wizard's sheet,
// along the paths that show them, against the emulated printer whose record the
// wizard reads and writes: what each page shows, what it refuses (the page stays,
// the record keeps its values) and what it writes into the record before the
// wizard moves on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "IpPages.h"
#include "ParameterPageDialogs.h"
#include "WifiPages.h"
#include "WizardPageFixture.h"
#include "WizmoraSystem.h"
#include "machine/CommonControls.h"
#include "machine/Controls.h"
#include "machine/Dialogs.h"
#include "machine/Root.h"
#include "machine/Unicode.h"

namespace {

using namespace parameter_pages;

// These tests add no page for these four dialogs. The numbers are only compared with what
// Control().Next() returns, so a path can walk past them without a window.
constexpr int kPlugUsbDialog = 144, kInstallTypeDialog = 142, kInstallModeDialog = 143,
              kPrintParameterDialog = 147;
// This is a step number, as GetCurrentStep() gives it, not a dialog id. No page is added for the
// connection test, so the tests tell by the step that the wizard has reached it.
constexpr int kConnectionTestStep = 9;
// The case tables hold this very pointer and the loops compare it with != as a pointer. A row must
// therefore name kAccepted and not repeat the literal.
constexpr const char* kAccepted = "accepted";

// The text must not be longer than size: the subtraction is unsigned and would wrap, and the
// string constructor would throw. Padded("GAMMA-1", 16) gives the 7 characters and 9 zero bytes.
std::string Padded(const std::string& text, size_t size) {
    return text + std::string(size - text.size(), '\0');
}

// Reads two digits per byte, so "01ab" gives 0x01 and 0xAB. A last odd digit is dropped, and a
// pair that does not start with a hex digit makes std::stoi throw.
std::vector<BYTE> HexBytes(const std::string& digits) {
    std::vector<BYTE> bytes;
    // Written as i + 1 < size() because size() - 1 would wrap to a huge value for an empty string.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<BYTE>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The record the emulated printer starts with: every field the pages show set.
GlxParam PrinterRecord() {
    // Zeroed first, because the copies below bring no terminator: whatever a short text leaves of
    // its field must already be zero.
    GlxParam record{};
    // A mark in a byte that the tests expect the wizard to leave alone. The infrastructure test
    // looks for it again in the record the printer ends up with.
    record.reserved0 = 0x5A;
    record.networkType = GLX_NT_ADHOC;
    std::memcpy(record.wifiSSID, "Printer-Net", 11);
    record.channel = 6;
    record.wepKeySize = GLX_WEP_64;
    record.authentication = 2;
    std::memcpy(record.key64[0].key, "abcde", 5);
    record.key64[0].format = GLX_KF_ASCII;
    // Counted from 1, while the key arrays count from 0: active key 1 is key64[0], and active key
    // 3 is key128[2].
    record.activeKey = 1;
    record.ipMode = GLX_IP_AUTO;
    const BYTE address[4] = {192, 168, 1, 50}, mask[4] = {255, 255, 255, 0},
               gateway[4] = {192, 168, 1, 1};
    std::memcpy(record.ipAddress, address, 4);
    std::memcpy(record.subnetMask, mask, 4);
    std::memcpy(record.gateway, gateway, 4);
    std::memcpy(record.netbiosName1, "GAMMA-1", 7);
    // All 16 bytes are taken and none is left for a terminator, so this name has to be read with
    // kGlxNetbiosSize and not as a C string.
    std::memcpy(record.netbiosName2, "ABCDEFGHIJKLMNOP", 16);  // a full field
    return record;
}

// Two copies of the record matter here: the wizard's own, seen through Record(), and the
// printer's, seen through PrinterHolds(). The path copies one to the other as it passes its
// reading and writing steps, so a test has to walk the path before it relies on either.
class ParameterPagesTest : public wizmora_test::WizardPageFixture {
protected:
    // The record goes into the printer only. The wizard's copy gets these values when the path
    // reads the printer, or when a test assigns them itself.
    void SetUp() override {
        WizardPageFixture::SetUp();
        const GlxParam record = PrinterRecord();
        emu::NetworkRecordBytes bytes{};
        // Copied as raw bytes, so the byte array must be at least as large as GlxParam. Bytes
        // beyond the record stay zero.
        std::memcpy(bytes.data(), &record, sizeof record);
        EmulatedPrinter()->SetNetworkRecord(bytes);
    }
    // The system version outlives the sheet, so it is cleared here; otherwise the version chosen
    // with UseSystem would still hold for the next test.
    void TearDown() override {
        WizardPageFixture::TearDown();
        plat::SetSetting("version", "");
        ResetOSVersionInfo();
    }

    // Call this before the path is walked, since the system decides which steps the path takes. As
    // in the other void helpers, a failed ASSERT leaves only the helper and the test itself runs
    // on.
    void UseSystem(const char* version) {
        ASSERT_TRUE(plat::SetSetting("version", version));
        ResetOSVersionInfo();
    }
    // Shows the page once the wizard control stands on its step.
    void Show(CSetupPropPage& page) {
        ASSERT_TRUE(Sheet().SetActivePage(&page));
        Pump();
        ASSERT_EQ(ActiveDialogId(), page.GetDialogId());
    }
    // The expert path up to the page of a dialog, the printer read on the way.
    void WalkExpertTo(UINT dialogId) {
        // The expert choice must be set before the first Next(), which goes down the path built
        // from it.
        Control().SetInstallExpert(TRUE);
        ASSERT_EQ(Control().Next(), kPlugUsbDialog);
        // The pages in between are passed without being shown. Next() gives -1 when it has no
        // dialog to offer, which is the largest value as a UINT; the assertion stops there, so a
        // dialog that is not on the path fails instead of looping for ever.
        for (UINT shown = Control().Next(); shown != dialogId; shown = Control().Next())
            ASSERT_NE(shown, static_cast<UINT>(-1));
    }

    std::string ItemText(CWnd& page, int id) {
        CString text;
        page.GetDlgItemText(id, text);
        return std::string(text);
    }
    // The length limit of an edit control holds for typed text, not for text set by the program. A
    // name of 33 characters therefore reaches the page's own check this way.
    void SetItem(CWnd& page, int id, const std::string& text) {
        page.SetDlgItemText(id, text.c_str());
        Pump();
    }
    // Acts as the user's choice, which the page has to hear about: a plain CB_SETCURSEL sends the
    // parent no notification, and the fields that depend on the list would not follow. The index
    // counts from 0.
    void Choose(CWnd& page, int id, int index) {
        ASSERT_TRUE(plat::ChooseListItem(::GetDlgItem(page.m_hWnd, id), index));
        Pump();
    }
    // Gives CB_ERR, which is -1, when nothing is selected.
    int Selected(CWnd& page, int id) {
        return static_cast<int>(::SendMessage(::GetDlgItem(page.m_hWnd, id), CB_GETCURSEL, 0, 0));
    }
    bool Enabled(CWnd& page, int id) { return ::IsWindowEnabled(::GetDlgItem(page.m_hWnd, id)); }
    // The button belongs to the sheet and is shared by its pages, so the state one page leaves is
    // what the next one finds.
    bool NextEnabled() { return ::IsWindowEnabled(::GetDlgItem(Sheet().m_hWnd, ID_WIZNEXT)); }
    DWORD Address(CWnd& page, int id) {
        DWORD value = 0;
        ::SendMessage(::GetDlgItem(page.m_hWnd, id), IPM_GETADDRESS, 0,
                      reinterpret_cast<LPARAM>(&value));
        return value;
    }

    // The page's own text of a key, which must be in its table.
    std::string Text(CSetupPropPage& page, const char* key) {
        std::string text(page.GetText(key));
        // A key without a text comes back as a marker that starts with '%' or '!', not as an empty
        // string alone. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(!text.empty() && text[0] != '%' && text[0] != '!') << key;
        return text;
    }
    size_t Prompts() { return plat::PromptRecords().size(); }
    std::string LastPrompt() {
        auto prompts = plat::PromptRecords();
        return prompts.empty() ? "" : plat::Utf16ToUtf8(prompts.back().text);
    }
    // Presses Next and tells what was refused (the message's key), or kAccepted
    // when no message came.
    std::string NextRefusal(CSetupPropPage& page, const std::vector<const char*>& keys) {
        // Messages add up during a test, so a refusal shows as a rise in their number. No rise
        // proves only that nothing was said; callers check the page, the step or the record as
        // well.
        size_t before = Prompts();
        PressNext();
        if (Prompts() == before) return kAccepted;
        for (const char* key : keys)
            if (LastPrompt() == Text(page, key)) return key;
        // A message outside the expected keys is returned in full, so the failed comparison prints
        // what the page really said.
        return "unknown message: " + LastPrompt();
    }

    // The page's tooltip shows this text when the mouse rests on the control.
    std::string HoverText(CWnd& page, int id) {
        // The callback becomes a plain function pointer and can capture nothing, so what it looks
        // for and what it finds travel in this struct through LPARAM.
        struct Search {
            HWND page, control, tip;
        } search{page.m_hWnd, ::GetDlgItem(page.m_hWnd, id), nullptr};
        // The tip window that holds the control as one of its tools.
        ::EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                char name[32] = {};
                ::GetClassNameA(window, name, sizeof name);
                // TRUE lets the enumeration go on to the next window; FALSE, further down, ends it
                // at the first match.
                if (lstrcmpiA(name, TOOLTIPS_CLASSA) != 0) return TRUE;
                TOOLINFOA tool{};
                // The size has to be filled in before the message is sent. The owner window and
                // the id name the tool together, and the id here is the control's own handle.
                tool.cbSize = sizeof tool;
                tool.hwnd = s->page;
                tool.uId = reinterpret_cast<UINT_PTR>(s->control);
                if (!::SendMessage(window, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool)))
                    return TRUE;
                s->tip = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        // The failures are kept apart: "no tooltip" means that no tip window knows the control,
        // "not shown" that one does but hovering brought nothing up. The tests expect the second
        // for a page that has been left.
        if (!search.tip) return "no tooltip";
        if (!plat::TooltipUserHover(search.tip, page.m_hWnd,
                                    reinterpret_cast<UINT_PTR>(search.control)))
            return "not shown";
        return plat::Utf16ToUtf8(plat::TooltipShownText(search.tip));
    }

    // Each page shown in turn, in the fixture's language.
    void CheckEveryPageText(bool french);

    const GlxParam& Record() { return Printer().GetRecord(); }
    // Takes a fresh copy at each call, so a test must call it again after a later Next to see what
    // was written since.
    GlxParam PrinterHolds() {
        GlxParam record{};
        emu::NetworkRecordBytes bytes = EmulatedPrinter()->NetworkRecord();
        std::memcpy(&record, bytes.data(), sizeof record);
        return record;
    }
};

// The expert Wi-Fi page shows the record read from the printer with every field
// enabled; an SSID the record cannot hold is refused and the page stays.
TEST_F(ParameterPagesTest, ExpertWifiPageStoresOnlySsidsTheRecordHolds) {
    auto& wifi = AddPage<CWifiParameter>();
    // Added only so that Next has a page to open; the test does not touch its fields.
    auto& wep = AddPage<CWepParameter>();
    ASSERT_TRUE(ShowSheet());
    WalkExpertTo(kWifiParameterDialog);
    Show(wifi);

    EXPECT_EQ(ItemText(wifi, kSsidEdit), "Printer-Net");
    EXPECT_EQ(Selected(wifi, kNetworkTypeList), 1);
    // The list starts at channel 1, so channel 6 stands at index 5. The choice of index 10 further
    // down is stored as channel 11 for the same reason.
    EXPECT_EQ(Selected(wifi, kChannelList), 5);
    EXPECT_EQ(ItemText(wifi, kFrame), Text(wifi, "IDS_STATIC_FRAME") + " (Tessaro Gamma)");
    for (int id : {kSsidEdit, kNetworkTypeList, kChannelList}) EXPECT_TRUE(Enabled(wifi, id)) << id;

    // Spaces alone count as empty, yet leading spaces of a real name are kept and stored. The
    // limit is tried from both sides: 33 characters are refused and 32 are taken.
    const struct {
        std::string ssid;
        const char* refusal;
    } cases[] = {
        {"", "IDS_EMPTY_SSID"},
        {"    ", "IDS_EMPTY_SSID"},
        {std::string(33, 'L'), "IDS_SSID_TOO_LONG"},
        {"  Lead", kAccepted},
        {std::string(32, 'F'), kAccepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.ssid + "\"");
        const std::string before(Record().wifiSSID, kGlxSsidSize);
        SetItem(wifi, kSsidEdit, c.ssid);
        EXPECT_EQ(NextRefusal(wifi, {"IDS_EMPTY_SSID", "IDS_SSID_TOO_LONG"}), c.refusal);
        if (c.refusal != kAccepted) {
            EXPECT_EQ(ActiveDialogId(), kWifiParameterDialog);
            // The wizard's step has to stay together with the page: had it moved on although the
            // page stayed, the following Next would skip a step.
            EXPECT_EQ(Control().GetCurrentStep(), 2);
            EXPECT_EQ(std::string(Record().wifiSSID, kGlxSsidSize), before);
            continue;
        }
        EXPECT_EQ(ActiveDialogId(), kWepParameterDialog);
        // The whole field is compared, not just the text up to the terminator. When "  Lead"
        // replaces "Printer-Net", its 6 characters must be followed by zeros and not by the old
        // "r-Net".
        EXPECT_EQ(std::string(Record().wifiSSID, kGlxSsidSize), Padded(c.ssid, kGlxSsidSize));
        // Brings the Wi-Fi page back for the next case. After the last one it also leaves the page
        // ready for the list choices below.
        PressBack();
        ASSERT_EQ(ActiveDialogId(), kWifiParameterDialog);
        EXPECT_EQ(ItemText(wifi, kSsidEdit), c.ssid);
    }

    Choose(wifi, kNetworkTypeList, 0);
    Choose(wifi, kChannelList, 10);
    // Taken after the choices, so that only the lines logged by this one Next are searched.
    const size_t mark = LogMark();
    PressNext();
    EXPECT_EQ(ActiveDialogId(), kWepParameterDialog);
    EXPECT_EQ(Record().networkType, GLX_NT_INFRASTRUCTURE);
    EXPECT_EQ(Record().channel, 11);
    std::vector<std::string> log = LogSince(mark);
    for (const char* line : {"CWifiParameter::OnWizardNext() : NetworkType : Infrastructure\n",
                             "CWifiParameter::OnWizardNext() : Channel : 11\n"})
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    (void)wep;
}

// Both WEP pages tell the key's form as it is typed, and offer Next only for a
// key the printer can take.
TEST_F(ParameterPagesTest, KeyFormatHintFollowsTheKeyOnBothWepPages) {
    auto& expert = AddPage<CWepParameter>();
    auto& standard = AddPage<CSimpleWepParameter>();
    ASSERT_TRUE(ShowSheet());
    // Nothing is walked here: the record is put straight into the wizard's copy before the pages
    // are shown. The wizard's step does not match the pages, so this test looks at the state of
    // Next and never presses it.
    Printer().GetRecord() = PrinterRecord();  // WEP, 64-bit keys
    // Four forms are valid: 5 or 13 characters, and 10 or 26 hex digits. The bad keys sit close to
    // them: 4, 6 and 12 characters have a wrong length, while "notHexKey!" with 10 characters and
    // the 26 letters z have a right length but are not hex.
    const struct {
        std::string key;
        const char* format;  // null: invalid
        const char* size;
    } cases[] = {
        {"abcde", "IDS_STATIC_FORMATASCII", "IDS_STATIC_FORMAT64BITS"},
        {"0123456789", "IDS_STATIC_FORMATHEX", "IDS_STATIC_FORMAT64BITS"},
        {"Studio-Key-13", "IDS_STATIC_FORMATASCII", "IDS_STATIC_FORMAT128BITS"},
        {"00112233445566778899aabbcc", "IDS_STATIC_FORMATHEX", "IDS_STATIC_FORMAT128BITS"},
        {"", nullptr, nullptr},
        {"abcd", nullptr, nullptr},
        {"abcdef", nullptr, nullptr},
        {"notHexKey!", nullptr, nullptr},
        {"Studio-Key-1", nullptr, nullptr},
        {std::string(26, 'z'), nullptr, nullptr},
    };
    for (CWepPageBase* page : std::vector<CWepPageBase*>{&expert, &standard}) {
        Show(*page);
        // WEP must be the choice shown, because with no encryption Next is offered whatever the
        // key is and the checks below would mean nothing.
        ASSERT_EQ(Selected(*page, kEncryptionList), 1);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(page->GetRuntimeClass()->m_lpszClassName) + " \"" + c.key +
                         "\"");
            SetItem(*page, kKeyEdit, c.key);
            std::string hint = c.format ? Text(*page, c.format) + ", " + Text(*page, c.size)
                                        : Text(*page, "IDS_STATIC_FORMATINVALID");
            EXPECT_EQ(ItemText(*page, kKeyFormatHint), hint);
            EXPECT_EQ(NextEnabled(), c.format != nullptr);
        }
        // The field takes at most the longest key, 26 hex digits.
        SetItem(*page, kKeyEdit, "");
        // Typed as by the user, since only then does the field's limit apply: of the 28 digits the
        // last two are turned away. The field was emptied first so that the limit counts these
        // digits alone.
        ASSERT_TRUE(
            plat::TypeText(::GetDlgItem(page->m_hWnd, kKeyEdit), u"00112233445566778899aabbccdd"));
        Pump();
        EXPECT_EQ(ItemText(*page, kKeyEdit), "00112233445566778899aabbcc");
        EXPECT_TRUE(NextEnabled());
    }
}

// The expert WEP page refuses a missing or unusable key with WEP chosen and stays
// where it was; an accepted key goes into the entry of the active key chosen.
TEST_F(ParameterPagesTest, ExpertWepPageRefusesMissingAndInvalidKeysAndStays) {
    GlxParam start = PrinterRecord();
    // Replaces the record that SetUp gave the printer. It has to be in place before the walk
    // below, which reads it into the wizard.
    start.wepKeySize = GLX_WEP_NONE;
    emu::NetworkRecordBytes bytes{};
    std::memcpy(bytes.data(), &start, sizeof start);
    EmulatedPrinter()->SetNetworkRecord(bytes);
    auto& wep = AddPage<CWepParameter>();
    auto& ip = AddPage<CIpParameter>();
    ASSERT_TRUE(ShowSheet());
    WalkExpertTo(kWepParameterDialog);
    Show(wep);

    EXPECT_EQ(Selected(wep, kEncryptionList), 0);
    for (int id : {kKeyEdit, kAuthenticationList, kActiveKeyList}) EXPECT_FALSE(Enabled(wep, id));
    EXPECT_TRUE(NextEnabled());

    // Choosing WEP enables the fields; the key is only checked once it changes.
    Choose(wep, kEncryptionList, 1);
    for (int id : {kKeyEdit, kAuthenticationList, kActiveKeyList}) EXPECT_TRUE(Enabled(wep, id));
    EXPECT_TRUE(NextEnabled());
    const std::vector<const char*> refusals = {"IDS_EMPTY_KEY", "IDS_INVALID_KEY"};
    // The record still holds "abcde" as a 64-bit key, but with no encryption stored the page
    // starts with an empty key field, so the refusal is for a missing key and not for a bad one.
    EXPECT_EQ(NextRefusal(wep, refusals), "IDS_EMPTY_KEY");
    EXPECT_EQ(ActiveDialogId(), kWepParameterDialog);
    EXPECT_EQ(Control().GetCurrentStep(), 3);

    SetItem(wep, kKeyEdit, "abc");
    EXPECT_FALSE(NextEnabled());
    // Switching the encryption off and on again leaves "abc" in the field without changing it. The
    // state of Next no longer guards against the key, so the check made on Next itself has to
    // catch it.
    Choose(wep, kEncryptionList, 0);
    EXPECT_TRUE(NextEnabled());
    Choose(wep, kEncryptionList, 1);
    EXPECT_EQ(NextRefusal(wep, refusals), "IDS_INVALID_KEY");
    EXPECT_EQ(Control().GetCurrentStep(), 3);
    // The refused page had WEP chosen, and not even that choice has reached the record.
    EXPECT_EQ(Record().wepKeySize, GLX_WEP_NONE);

    const std::string key = "0123456789abcdef0123456789";
    SetItem(wep, kKeyEdit, key);
    Choose(wep, kAuthenticationList, 2);
    // Both lists count from 0 and the record from 1: index 2 is stored as active key 3, and the
    // key then belongs in key128[2].
    Choose(wep, kActiveKeyList, 2);
    const size_t mark = LogMark();
    EXPECT_EQ(NextRefusal(wep, refusals), kAccepted);
    EXPECT_EQ(ActiveDialogId(), kIpParameterDialog);
    // Step numbers name the steps and do not count them, so step 5 can follow step 3 directly.
    EXPECT_EQ(Control().GetCurrentStep(), 5);
    EXPECT_EQ(Record().wepKeySize, GLX_WEP_128);
    EXPECT_EQ(Record().authentication, 3);
    EXPECT_EQ(Record().activeKey, 3);
    // The 26 hex digits are stored as 13 bytes, the first of them 0x01, not as the characters
    // typed.
    EXPECT_EQ(std::vector<BYTE>(Record().key128[2].key, Record().key128[2].key + 13),
              HexBytes(key));
    EXPECT_EQ(Record().key128[2].format, GLX_KF_HEX);
    std::vector<std::string> log = LogSince(mark);
    EXPECT_NE(
        std::find(log.begin(), log.end(), "CWepParameter::OnWizardNext() : Cl\xE9 active : 3\n"),
        log.end());
    // Back on the page, no encryption stores no key size whatever the key.
    PressBack();
    ASSERT_EQ(ActiveDialogId(), kWepParameterDialog);
    Choose(wep, kEncryptionList, 0);
    PressNext();
    // The key field came back with a usable key, so the size stored as none below follows from the
    // encryption choice alone.
    EXPECT_EQ(Control().GetCurrentStep(), 5);
    EXPECT_EQ(Record().wepKeySize, GLX_WEP_NONE);
    (void)ip;
}

// Without a PC the wizard can read, the infrastructure path asks for the existing
// network's SSID, then for the key (with the cable); no encryption offers Next
// whatever the key field holds. The record then reaches the printer.
TEST_F(ParameterPagesTest, InfrastructureWithoutAReadablePcAsksTheSsidThenTheKey) {
    UseSystem("2000");
    auto& retrieve = AddPage<CRetrieveParameterDlg>();
    auto& wep = AddPage<CSimpleWepParameter>();
    ASSERT_TRUE(ShowSheet());
    Control().SetInstallExpert(FALSE);
    ASSERT_EQ(Control().Next(), kInstallTypeDialog);
    // The choices are set on the wizard control in place of the pages that would ask for them.
    // Each one has to be made before the Next() that builds on it.
    Control().SetInstallAdhoc(FALSE);
    ASSERT_EQ(Control().Next(), kPlugUsbDialog);
    ASSERT_EQ(Control().Next(), static_cast<int>(kRetrieveParameterDialog));
    Show(retrieve);

    // The field starts empty although the record read from the printer holds "Printer-Net": what
    // is asked for is the name of another network.
    EXPECT_EQ(ItemText(retrieve, kSsidEdit), "");
    EXPECT_EQ(HoverText(retrieve, kSsidEdit), Text(retrieve, "IDS_TOOLTIP_SSID"));
    const struct {
        std::string ssid;
        const char* refusal;
    } cases[] = {{"", "IDS_EMPTY_SSID"},
                 {" \t", "IDS_EMPTY_SSID"},
                 {std::string(33, 'o'), "IDS_SSID_TOO_LONG"},
                 {"Office", kAccepted}};
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.ssid + "\"");
        SetItem(retrieve, kSsidEdit, c.ssid);
        EXPECT_EQ(NextRefusal(retrieve, {"IDS_EMPTY_SSID", "IDS_SSID_TOO_LONG"}), c.refusal);
        // A refusal leaves the name read from the printer. The accepted name must stay last in the
        // table, because this loop does not go back to the page after it.
        EXPECT_EQ(std::string(Record().wifiSSID),
                  c.refusal == kAccepted ? "Office" : "Printer-Net");
    }
    // The record came from the printer as ad hoc, so this value was set on the way and not merely
    // kept.
    EXPECT_EQ(Record().networkType, GLX_NT_INFRASTRUCTURE);
    ASSERT_EQ(ActiveDialogId(), kSimpleWepParameterDialog);
    EXPECT_EQ(HoverText(retrieve, kSsidEdit), "not shown");

    // With the cable the page asks for the key the printer is to use.
    EXPECT_EQ(ItemText(wep, kText), Text(wep, "IDS_TEXT_ENTER_KEY"));
    EXPECT_EQ(ItemText(wep, kKeyEdit), "abcde");
    EXPECT_EQ(HoverText(wep, kKeyEdit), Text(wep, "IDS_TOOLTIP_ENCRYPTIONKEY"));
    EXPECT_EQ(HoverText(wep, kEncryptionList), Text(wep, "IDS_TOOLTIP_ENCRYPTIONTYPE"));
    EXPECT_TRUE(NextEnabled());
    SetItem(wep, kKeyEdit, "abc");
    EXPECT_FALSE(NextEnabled());
    // Should Next come anyway, the key is refused.
    size_t before = Prompts();
    // Calls the handler directly, as the button is disabled. By MFC's convention -1 keeps the
    // current page.
    EXPECT_EQ(wep.OnWizardNext(), -1);
    ASSERT_EQ(Prompts(), before + 1);
    EXPECT_EQ(LastPrompt(), Text(wep, "IDS_INVALID_KEY"));
    // Back offers Next again on the page before.
    PressBack();
    ASSERT_EQ(ActiveDialogId(), kRetrieveParameterDialog);
    // The bad key had disabled the shared button, and without this reset the user would be stuck
    // on a page whose own field is in order.
    EXPECT_TRUE(NextEnabled());
    PressNext();
    ASSERT_EQ(ActiveDialogId(), kSimpleWepParameterDialog);

    SetItem(wep, kKeyEdit, "abc");
    Choose(wep, kEncryptionList, 0);
    EXPECT_FALSE(Enabled(wep, kKeyEdit));
    EXPECT_TRUE(NextEnabled());
    PressNext();
    EXPECT_EQ(Control().GetCurrentStep(), kConnectionTestStep);
    EXPECT_EQ(Record().wepKeySize, GLX_WEP_NONE);
    // The record read from the printer had 2 here, so the page stores its own value even with no
    // encryption.
    EXPECT_EQ(Record().authentication, 4);
    EXPECT_EQ(Record().activeKey, 1);
    // Read only now: the path writes the record to the printer on its way to the connection test,
    // so before this Next the printer still had its old one.
    GlxParam sent = PrinterHolds();
    EXPECT_EQ(std::string(sent.wifiSSID), "Office");
    EXPECT_EQ(sent.networkType, GLX_NT_INFRASTRUCTURE);
    EXPECT_EQ(sent.wepKeySize, GLX_WEP_NONE);
    EXPECT_EQ(sent.ipMode, GLX_IP_AUTO);
    // The mark set in PrinterRecord() has survived the round trip, which shows that the wizard
    // changes fields in the record it read and does not send a newly built one.
    EXPECT_EQ(sent.reserved0, 0x5A);
}

// The expert IP page: the check box decides which fields the user may change, an
// edited NetBIOS name must fit, and every field goes into the record and, through
// the next action, to the printer.
TEST_F(ParameterPagesTest, IpPageFieldsFollowTheCheckBoxAndAreAllWritten) {
    auto& ip = AddPage<CIpParameter>();
    ASSERT_TRUE(ShowSheet());
    WalkExpertTo(kIpParameterDialog);
    Show(ip);

    EXPECT_EQ(ip.IsDlgButtonChecked(kAutoIpCheck), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Address(ip, kAddressField), static_cast<DWORD>(MAKEIPADDRESS(192, 168, 1, 50)));
    EXPECT_EQ(Address(ip, kMaskField), static_cast<DWORD>(MAKEIPADDRESS(255, 255, 255, 0)));
    EXPECT_EQ(Address(ip, kGatewayField), static_cast<DWORD>(MAKEIPADDRESS(192, 168, 1, 1)));
    EXPECT_EQ(ItemText(ip, kNetbios1Edit), "GAMMA-1");
    EXPECT_EQ(ItemText(ip, kNetbios2Edit), "ABCDEFGHIJKLMNOP");
    // The address fields read as the user sees them.
    EXPECT_NE(Render().find("SysIPAddress32 #1109 \"192.168.1.50\""), std::string::npos);

    // NetBIOS name 2 is left out on purpose: it stays disabled in both modes and is checked on its
    // own in the loop.
    const int manualFields[] = {kNetbios1Edit, kAddressField, kMaskField, kGatewayField};
    for (bool automatic : {true, false, true}) {
        SCOPED_TRACE(automatic ? "automatic" : "manual");
        // The button toggles, so it is pressed only when the box differs from the state wanted.
        // The first round presses nothing and checks the page as it was opened; the third shows
        // that the fields are disabled again.
        if ((ip.IsDlgButtonChecked(kAutoIpCheck) == static_cast<UINT>(BST_CHECKED)) != automatic) {
            ASSERT_TRUE(plat::PressDialogButton(ip.m_hWnd, kAutoIpCheck));
            Pump();
        }
        for (int id : manualFields) EXPECT_EQ(Enabled(ip, id), !automatic) << id;
        EXPECT_FALSE(Enabled(ip, kNetbios2Edit));
    }
    // Read-only edits are painted grey, the rest of the page white.
    HWND netbios2 = ::GetDlgItem(ip.m_hWnd, kNetbios2Edit);
    plat::PaintControl(netbios2);
    LOGBRUSH grey{};
    ASSERT_TRUE(::GetObject(plat::ControlBrush(netbios2), sizeof grey, &grey));
    EXPECT_EQ(grey.lbColor, RGB(192, 192, 192));
    // Windows asks for the colours of a disabled or read-only edit with the same message as for a
    // label. The page has to tell the two apart, so a label is checked as well.
    HWND label = ::GetDlgItem(ip.m_hWnd, kNetbios2Label);
    plat::PaintControl(label);
    LOGBRUSH white{};
    ASSERT_TRUE(::GetObject(plat::ControlBrush(label), sizeof white, &white));
    EXPECT_EQ(white.lbColor, RGB(255, 255, 255));

    // Automatic: what the disabled fields hold is written as it is, the full
    // NetBIOS name 2 included.
    const size_t mark = LogMark();
    PressNext();
    std::vector<std::string> log = LogSince(mark);
    for (const char* line :
         {"CIpParameter:: WifiIpConfModeAuto\n", "CIpParameter:: HostName2 : ABCDEFGHIJKLMNOP\n",
          "CIpParameter:: HostName1 : GAMMA-1\n"})
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    EXPECT_EQ(Control().GetCurrentStep(), kConnectionTestStep);
    GlxParam sent = PrinterHolds();
    EXPECT_EQ(sent.ipMode, GLX_IP_AUTO);
    EXPECT_EQ(std::vector<BYTE>(sent.ipAddress, sent.ipAddress + 4),
              (std::vector<BYTE>{192, 168, 1, 50}));
    EXPECT_EQ(std::string(sent.netbiosName1, kGlxNetbiosSize), Padded("GAMMA-1", kGlxNetbiosSize));
    // Compared by size, as this name has no terminator. Its 16 characters pass here, while an
    // edited name 1 of that length is refused below.
    EXPECT_EQ(std::string(sent.netbiosName2, kGlxNetbiosSize), "ABCDEFGHIJKLMNOP");

    // Manual: the address typed, and a NetBIOS name 1 that must fit its field.
    PressBack();
    ASSERT_EQ(ActiveDialogId(), kIpParameterDialog);
    // The record was stored as automatic, so the page has come back with the box checked and one
    // press is enough to make it manual.
    ASSERT_TRUE(plat::PressDialogButton(ip.m_hWnd, kAutoIpCheck));
    Pump();
    const char* octets[] = {"10", "0", "0", "7"};
    for (int field = 0; field < 4; ++field)
        plat::IpAddressUserType(::GetDlgItem(ip.m_hWnd, kAddressField), field,
                                plat::Utf8ToUtf16(octets[field]));
    plat::IpAddressUserType(::GetDlgItem(ip.m_hWnd, kGatewayField), 3, u"254");
    Pump();
    // An edited name may take 15 of the field's 16 bytes. An empty one is allowed here, unlike on
    // the NetBIOS page of the path without the cable.
    const struct {
        std::string name;
        const char* refusal;
    } cases[] = {{std::string(16, 'N'), "IDS_NETBIOS_TOO_LONG"},
                 {"", kAccepted},
                 {std::string(15, 'N'), kAccepted}};
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\"");
        SetItem(ip, kNetbios1Edit, c.name);
        // This has to be a copy: Record() returns a reference, and comparing that with itself
        // would hide a change.
        const GlxParam before = Record();
        EXPECT_EQ(NextRefusal(ip, {"IDS_NETBIOS_TOO_LONG"}), c.refusal);
        if (c.refusal != kAccepted) {
            EXPECT_EQ(Control().GetCurrentStep(), 5);
            // The address and the manual mode on the page are good, yet they are not stored
            // either. The name is checked before anything is written, so a refusal leaves no
            // half-changed record.
            EXPECT_EQ(std::memcmp(&before, &Record(), sizeof before), 0);
            continue;
        }
        EXPECT_EQ(Control().GetCurrentStep(), kConnectionTestStep);
        sent = PrinterHolds();
        EXPECT_EQ(sent.ipMode, GLX_IP_FIXED);
        EXPECT_EQ(std::vector<BYTE>(sent.ipAddress, sent.ipAddress + 4),
                  (std::vector<BYTE>{10, 0, 0, 7}));
        EXPECT_EQ(std::vector<BYTE>(sent.subnetMask, sent.subnetMask + 4),
                  (std::vector<BYTE>{255, 255, 255, 0}));
        EXPECT_EQ(std::vector<BYTE>(sent.gateway, sent.gateway + 4),
                  (std::vector<BYTE>{192, 168, 1, 254}));
        // The whole field is compared, so the empty name must have cleared the bytes of "GAMMA-1"
        // and not just put a zero in front of them.
        EXPECT_EQ(std::string(sent.netbiosName1, kGlxNetbiosSize), Padded(c.name, kGlxNetbiosSize));
        // Shown again, the page shows the record: manual, the address typed.
        PressBack();
        ASSERT_EQ(ActiveDialogId(), kIpParameterDialog);
        EXPECT_EQ(ip.IsDlgButtonChecked(kAutoIpCheck), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_EQ(Address(ip, kAddressField), static_cast<DWORD>(MAKEIPADDRESS(10, 0, 0, 7)));
    }
}

// The ad hoc path without the cable: the NetBIOS page starts empty each time and
// refuses what the record cannot hold; the SSID printed on the sheet and the key
// to report follow.
TEST_F(ParameterPagesTest, AdhocWithoutTheCableAsksTheNameTheSsidAndTheKey) {
    UseSystem("vista");
    auto& netbios = AddPage<CNetbiosNameDlg>();
    auto& ssid = AddPage<CSimpleWiFiParameter>();
    auto& wep = AddPage<CSimpleWepParameter>();
    ASSERT_TRUE(ShowSheet());
    Control().SetInstallExpert(FALSE);
    ASSERT_EQ(Control().Next(), kInstallTypeDialog);
    Control().SetInstallAdhoc(TRUE);
    ASSERT_EQ(Control().Next(), kInstallModeDialog);
    Control().SetInstallUsb(FALSE);
    ASSERT_EQ(Control().Next(), kPrintParameterDialog);
    ASSERT_EQ(Control().Next(), static_cast<int>(kNetbiosNameDialog));
    // The literal has 7 letters, 8 zeros and its own terminator, which makes exactly the 16 bytes
    // copied. The old name is planted before the page is shown, so a page filled from the record
    // would give itself away.
    std::memcpy(Printer().GetRecord().netbiosName2, "OLDNAME\0\0\0\0\0\0\0\0", 16);
    Show(netbios);

    EXPECT_EQ(ItemText(netbios, kNetbios2Edit), "");
    EXPECT_EQ(ItemText(netbios, kFrame), "");
    EXPECT_EQ(HoverText(netbios, kNetbios2Edit), Text(netbios, "IDS_STATIC_TEXT"));
    const struct {
        std::string name;
        const char* refusal;
    } cases[] = {{"", "IDS_EMPTY_FIELD"},
                 {"   ", "IDS_EMPTY_FIELD"},
                 {std::string(16, 'S'), "IDS_NETBIOS_TOO_LONG"},
                 {"STUDIO-PRINTER1", kAccepted}};
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\"");
        SetItem(netbios, kNetbios2Edit, c.name);
        const size_t mark = LogMark();
        EXPECT_EQ(NextRefusal(netbios, {"IDS_EMPTY_FIELD", "IDS_NETBIOS_TOO_LONG"}), c.refusal);
        if (c.refusal != kAccepted) {
            EXPECT_EQ(Control().GetCurrentStep(), 4);
            EXPECT_EQ(std::string(Record().netbiosName2), "OLDNAME");
            continue;
        }
        EXPECT_EQ(ActiveDialogId(), kSimpleWifiParameterDialog);
        EXPECT_EQ(std::string(Record().netbiosName2), c.name);
        // The name is in the record before the wizard's own Next runs.
        std::vector<std::string> log = LogSince(mark);
        auto stored = std::find(log.begin(), log.end(),
                                "CNetbiosNameDlg::OnWizardNext() : Nom Netbios : " + c.name + "\n");
        // This line is logged by the base class when its own Next runs. That part moves the wizard
        // on, so a name stored after it would come too late for the steps that follow.
        auto next = std::find(log.begin(), log.end(),
                              "CSetupPropPage::OnWizardNext() : Clic sur Bouton \"Suivant\"\n");
        // Both searches must have succeeded before the positions are compared, since a missing
        // line would count as the end of the log.
        ASSERT_NE(stored, log.end());
        ASSERT_NE(next, log.end());
        EXPECT_LT(stored - log.begin(), next - log.begin());
    }
    EXPECT_EQ(HoverText(netbios, kNetbios2Edit), "not shown");
    PressBack();
    ASSERT_EQ(ActiveDialogId(), kNetbiosNameDialog);
    // Empty again although the record now holds "STUDIO-PRINTER1", so the user must type the name
    // once more.
    EXPECT_EQ(ItemText(netbios, kNetbios2Edit), "");
    SetItem(netbios, kNetbios2Edit, "PRN1");
    PressNext();
    // The shorter name has to end properly: without a terminator after it the field would read
    // "PRN1IO-PRINTER1".
    EXPECT_EQ(std::string(Record().netbiosName2), "PRN1");

    ASSERT_EQ(ActiveDialogId(), kSimpleWifiParameterDialog);
    EXPECT_EQ(ItemText(ssid, kSsidEdit), "");
    EXPECT_EQ(HoverText(ssid, kSsidEdit), Text(ssid, "IDS_TOOLTIP_SSID"));
    SetItem(ssid, kSsidEdit, std::string(33, 's'));
    EXPECT_EQ(NextRefusal(ssid, {"IDS_SSID_TOO_LONG"}), "IDS_SSID_TOO_LONG");
    SetItem(ssid, kSsidEdit, "Studio");
    const size_t mark = LogMark();
    PressNext();
    EXPECT_EQ(std::string(Record().wifiSSID), "Studio");
    EXPECT_EQ(Record().networkType, GLX_NT_ADHOC);
    std::vector<std::string> log = LogSince(mark);
    EXPECT_NE(
        std::find(log.begin(), log.end(), "CSimpleWiFiParameter::OnWizardNext() : SSID : Studio\n"),
        log.end());

    ASSERT_EQ(ActiveDialogId(), kSimpleWepParameterDialog);
    // The same page served the cable path with "IDS_TEXT_ENTER_KEY"; the wording is picked from
    // the way of installing, not from the record.
    EXPECT_EQ(ItemText(wep, kText), Text(wep, "IDS_TEXT_REPORT_VALUE"));
    Choose(wep, kEncryptionList, 1);
    SetItem(wep, kKeyEdit, "StudioKey2026");
    EXPECT_TRUE(NextEnabled());
    PressNext();
    EXPECT_EQ(Control().GetCurrentStep(), kConnectionTestStep);
    EXPECT_EQ(Record().wepKeySize, GLX_WEP_128);
    // 13 characters make a 128-bit ASCII key and are stored as typed. The length is given because
    // the key bytes are not read as a terminated string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Record().key128[0].key), 13),
              "StudioKey2026");
    EXPECT_EQ(Record().key128[0].format, GLX_KF_ASCII);
    EXPECT_EQ(Record().authentication, 4);
    EXPECT_EQ(Record().activeKey, 1);
}

// Every text each page shows or may show comes from its table, in each language
// shipped.
class ParameterPagesInFrenchTest : public ParameterPagesTest {
protected:
    // Set in the constructor because the fixture's SetUp runs after it, and the language has to be
    // known by then.
    ParameterPagesInFrenchTest() { language_ = llFrench; }
};

// Each page is shown directly, without a walk to its step, and Next is never pressed. What is on
// the page is checked in its rendering; the messages and hints that appear only in certain cases
// are looked up by key.
void ParameterPagesTest::CheckEveryPageText(bool french) {
    struct Texts {
        CSetupPropPage* page;
        std::vector<const char*> keys;  // beside those the page shows at once
        const char* english;            // one label as shown (UTF-8)
        const char* french;
    };
    const std::vector<const char*> ssid = {"IDS_EMPTY_SSID", "IDS_SSID_TOO_LONG",
                                           "IDS_TOOLTIP_SSID"};
    std::vector<const char*> keys = {"IDS_EMPTY_KEY",           "IDS_INVALID_KEY",
                                     "IDS_STATIC_FORMATASCII",  "IDS_STATIC_FORMATHEX",
                                     "IDS_STATIC_FORMAT64BITS", "IDS_STATIC_FORMAT128BITS"};
    // A copy, so that the four keys added below are asked only of the simple page and not of the
    // expert one.
    std::vector<const char*> simpleKeys = keys;
    for (const char* key : {"IDS_TEXT_ENTER_KEY", "IDS_TEXT_REPORT_VALUE",
                            "IDS_TOOLTIP_ENCRYPTIONTYPE", "IDS_TOOLTIP_ENCRYPTIONKEY"})
        simpleKeys.push_back(key);
    // Building the table also adds the pages to the sheet, in the order of the rows, so it has to
    // come before ShowSheet().
    const Texts pages[] = {
        {&AddPage<CWifiParameter>(),
         {"IDS_EMPTY_SSID", "IDS_SSID_TOO_LONG"},
         "Channel:",
         "Canal :"},
        {&AddPage<CWepParameter>(), keys, "Active key:", "Cl\u00e9 active :"},
        {&AddPage<CSimpleWepParameter>(), simpleKeys, "Encryption:", "Cryptage :"},
        {&AddPage<CSimpleWiFiParameter>(), ssid,
         "Network name (SSID):", "Nom du r\u00e9seau (SSID) :"},
        {&AddPage<CRetrieveParameterDlg>(), ssid, "Name of your network",
         "Nom de votre r\u00e9seau"},
        {&AddPage<CIpParameter>(),
         {"IDS_NETBIOS_TOO_LONG"},
         "Subnet mask:",
         "Masque de sous-r\u00e9seau :"},
        {&AddPage<CNetbiosNameDlg>(),
         {"IDS_EMPTY_FIELD", "IDS_NETBIOS_TOO_LONG"},
         "Printer name:",
         "Nom de l'imprimante :"},
    };
    ASSERT_TRUE(ShowSheet());
    for (const Texts& t : pages) {
        SCOPED_TRACE(t.page->GetRuntimeClass()->m_lpszClassName);
        Show(*t.page);
        std::string render = plat::RenderWindow(t.page->m_hWnd);
        // Both markers of a missing text are searched for, because either could stand in a label
        // that no key list names.
        EXPECT_EQ(render.find("!No String Description!"), std::string::npos) << render;
        EXPECT_EQ(render.find("%IDS_"), std::string::npos) << render;
        EXPECT_NE(render.find(french ? t.french : t.english), std::string::npos) << render;
        // The result is dropped: the check inside Text() is what reports a missing key.
        for (const char* key : t.keys) Text(*t.page, key);
    }
}

TEST_F(ParameterPagesTest, EveryPageTextIsInItsEnglishTable) { CheckEveryPageText(false); }

// The flag must agree with the fixture, which sets the language; the flag itself only picks the
// label to look for.
TEST_F(ParameterPagesInFrenchTest, EveryPageTextIsInItsFrenchTable) { CheckEveryPageText(true); }

}  // namespace
