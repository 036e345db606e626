/*
 * Turns the raw bytes and bits of a printer status record into kinds, conditions and trace texts
 * by means of constant tables, and makes or checks whole records. A status is decoded in two
 * stages: its category bits pick a row of kCategories, and that row's condition list is then
 * searched. The records made up here carry the same signature that IsValidRecord looks for, so
 * they can be handled like received ones. Nothing here keeps state, and the texts handed out are
 * string literals that stay valid for the whole run.
 */
#include "DeviceStatusRecord.h"

#include <cstring>
#include <iterator>

namespace {

struct StateEntry {
    BYTE value;
    TVqStateKind kind;
};
// Several raw values share a kind: 0, 4, 5, 20 and 21 all read as initialising. A value without a
// row here becomes VqStateUnknown.
constexpr StateEntry kStates[] = {
    {0, VqStateInitialising},
    {VQ_READY, VqStateReady},
    {VQ_BUSY, VqStateBusy},
    {VQ_PRINTING, VqStatePrinting},
    {4, VqStateInitialising},
    {5, VqStateInitialising},
    {VQ_PRINTING_ALT, VqStatePrintingAlt},
    {20, VqStateInitialising},
    {21, VqStateInitialising},
};

// A row for FindText. The first match wins, so a second row with the same value would never be
// reached.
struct ValueText {
    BYTE value;
    LPCSTR text;
};
constexpr ValueText kWifiStatuses[] = {
    {VQ_WIFI_NONE, "no Wi-Fi module, or not connected to a network"},
    {VQ_WIFI_NETWORK_CONFIG, "network configuration running"},
    {VQ_WIFI_IP_CONFIG, "IP configuration running"},
    {VQ_WIFI_READY, "ready for wireless printing"},
    {VQ_WIFI_DISCONNECTED, "network disconnected"},
    {VQ_WIFI_SYSTEM_ERROR, "system error"},
    {VQ_WIFI_ACCESS_POINT_ERROR, "access-point error"},
    {VQ_WIFI_AUTO_IP_ERROR, "automatic-IP error"},
    {VQ_WIFI_ENCRYPTION_ERROR, "encryption error"},
};
constexpr ValueText kPrintingStates[] = {
    {VQ_PASS_NONE, "none"},
    {VQ_PASS_FEED_IN, "paper feed in"},
    {VQ_PASS_CYAN, "cyan pass"},
    {VQ_PASS_MAGENTA, "magenta pass"},
    {VQ_PASS_YELLOW, "yellow pass"},
    {VQ_PASS_COATING, "coating pass"},
    {VQ_PASS_FEED_OUT, "paper feed out"},
    {VQ_PASS_AFTER_PRINT, "after the print"},
};
// The order in which the passes come out of the printer.
constexpr BYTE kCountedPasses[] = {VQ_PASS_YELLOW, VQ_PASS_MAGENTA, VQ_PASS_CYAN, VQ_PASS_COATING,
                                   VQ_PASS_FEED_OUT};

// A bit has a meaning only within its category: 0x1 is out of paper in the printer list but a
// corrupted file in the file list.
struct Condition {
    DWORD bit;
    TVqCondition condition;
    LPCSTR text;
};
// Each category's conditions in rising bit order, which is the order they are
// tested in; the unknown condition closes each list with bit 0.
constexpr Condition kPrinterConditions[] = {
    {0x1, VqOutOfPaper, "out of paper"},
    {0x2, VqRibbonFault, "ribbon fault"},
    {0x4, VqRibbonFault, "ribbon fault"},
    {0x8, VqPaperJam, "paper jam"},
    {0x10, VqRibbonJammed, "ribbon jammed"},
    {0x20, VqHeadsTooHot, "print heads too hot"},
    {0x40, VqMechanicalProblem, "mechanical problem"},
    {0x80, VqInternalError, "internal error"},
    {0x100, VqRibbonNotInstalled, "ribbon not installed correctly"},
    {0x200, VqRibbonUsedUp, "ribbon used up"},
    {0x400, VqCoverOpen, "cover open"},
    {0x800, VqPrinterNotReady, "printer not ready"},
    {0x1000, VqConnectionLost, "connection lost"},
    {0, VqUnknownPrinterError, "unknown error"},
};
constexpr Condition kCardConditions[] = {
    {0x1, VqCardColourTables, "card not compliant (colour tables)"},
    {0x2, VqCardBrand, "card not compliant (brand)"},
    {0x4, VqCardMechanicalPart, "card not compliant (mechanical part)"},
    {0x8, VqCardRibbon, "card not compliant (ribbon)"},
    {0x10, VqCardPrinter, "card not compliant (printer)"},
    {0x20, VqCardUnreadable, "card unreadable"},
    {0x40, VqCardUnknown, "card unknown"},
    {0x80, VqCardAlreadyUsed, "card already used"},
    {0x100, VqCardCounterLimit, "consumable counter limit reached"},
    {0x200, VqCardTransferError, "card transfer error"},
    {0x400, VqMasterCardAlreadyUsed, "master card already used"},
    {0, VqUnknownCardError, "unknown consumable-card error"},
};
constexpr Condition kSystemConditions[] = {
    {0x1, VqSystemInitialisation, "system error (initialisation)"},
    {0x2, VqSystemMemory, "system error (memory)"},
    {0x4, VqSystemFile, "system error (file)"},
    {0x8, VqSystemMemoryCard, "system error (memory card)"},
    {0, VqUnknownSystemError, "unknown system error"},
};
constexpr Condition kFileConditions[] = {
    {0x1, VqFileCorrupted, "file corrupted"},
    {0x2, VqFileFormatNotSupported, "file format not supported"},
    {0, VqUnknownFileError, "unknown file error"},
};
constexpr Condition kWirelessConditions[] = {
    {0x1, VqWirelessTransferError, "wireless transfer error"},
    {0x2, VqWirelessFileTooBig, "wireless file too big"},
    {0, VqUnknownWirelessError, "unknown wireless error"},
};

// The range runs from begin up to, but not including, end. It has to take in the closing row with
// bit 0, because DecodeVqStatus relies on that row to end its search.
struct Category {
    DWORD category;
    const Condition* begin;
    const Condition* end;
};
constexpr Category kCategories[] = {
    {VQ_ERROR_PRINTER, std::begin(kPrinterConditions), std::end(kPrinterConditions)},
    {VQ_ERROR_CONSUMABLE_CARD, std::begin(kCardConditions), std::end(kCardConditions)},
    {VQ_ERROR_SYSTEM, std::begin(kSystemConditions), std::end(kSystemConditions)},
    {VQ_ERROR_FILE, std::begin(kFileConditions), std::end(kFileConditions)},
    {VQ_ERROR_WIRELESS, std::begin(kWirelessConditions), std::end(kWirelessConditions)},
};

// The table's length is deduced from the array, so rows can be added without a count to keep in
// step. The nullptr for a value with no row must be tested before the text is used.
template <size_t N>
LPCSTR FindText(const ValueText (&table)[N], BYTE value) {
    for (const ValueText& entry : table) {
        if (entry.value == value) return entry.text;
    }
    return nullptr;
}

std::string FieldText(const CHAR* field, size_t size) {
    // A field filled to its last byte carries no terminator.
    const void* nul = std::memchr(field, 0, size);
    // A field that starts with a NUL gives an empty string. Other padding is kept, such as the
    // space at the end of "1.00 ".
    size_t length = nul ? static_cast<size_t>(static_cast<const CHAR*>(nul) - field) : size;
    return std::string(field, length);
}

}  // namespace

TVqStateKind GetStateKind(BYTE state) {
    for (const StateEntry& entry : kStates) {
        if (entry.value == state) return entry.kind;
    }
    return VqStateUnknown;
}

LPCSTR GetWifiStatusText(BYTE wifiStatus) { return FindText(kWifiStatuses, wifiStatus); }

LPCSTR GetPrintingStateText(BYTE printingState) { return FindText(kPrintingStates, printingState); }

// The step is the position in kCountedPasses plus one: yellow 1, magenta 2, cyan 3, coating 4,
// feed out 5. Paper feed in has a text but no step, so it gives 0.
int GetPrintingStep(BYTE printingState) {
    for (size_t i = 0; i < std::size(kCountedPasses); ++i) {
        if (kCountedPasses[i] == printingState) return static_cast<int>(i) + 1;
    }
    return 0;
}

VqStatusMeaning DecodeVqStatus(DWORD status) {
    // Tested first, because a zero status has no category and would otherwise end as the unknown
    // error below.
    if (status == 0) return {0, 0, VqNoError, "no error"};
    DWORD category = status & VQ_STATUS_CATEGORY_MASK;
    for (const Category& entry : kCategories) {
        // The masked bits must equal the row's category as a whole, so a status with two category
        // bits matches no row.
        if (entry.category != category) continue;
        for (const Condition* c = entry.begin; c != entry.end; ++c) {
            // Rows are tried in table order: a printer status with condition bits 0x401 reads as
            // out of paper (0x1), and the open cover (0x400) is not reported. The row with bit 0
            // accepts whatever is left, so this loop returns before it reaches the end.
            if (c->bit == 0 || (status & c->bit) != 0) {
                return {category, c->bit, c->condition, c->text};
            }
        }
    }
    // No category bit, several of them, or condition bits alone.
    return {category, 0, VqUnknownError, "unknown error"};
}

DeviceStatusRecord MakeDefaultRecord() {
    // The zero fill gives state 0, which GetStateKind reads as initialising, and status 0, which
    // decodes to no error.
    DeviceStatusRecord record{};
    std::memcpy(record.VqVeskId, "VESK", sizeof(record.VqVeskId));
    record.VqVendorId = VQ_VENDOR_ID;
    record.VqProductId = VQ_DEFAULT_PRODUCT_ID;
    // Only the fifteen digits are copied, without a terminator; FieldText reads the field
    // correctly with or without one.
    std::memcpy(record.VqSerial, "000000000000000", 15);
    std::memcpy(record.VqFirmwareVersion, "1.00 ", 5);
    return record;
}

// The signature is written again because the buffer may hold a reply that did not decode to a
// record; without it IsValidRecord would refuse the result.
void MakeUnreachable(DeviceStatusRecord& record) {
    std::memcpy(record.VqVeskId, "VESK", sizeof(record.VqVeskId));
    record.VqState = VQ_PRINTING;
    record.VqStatus = VQ_STATUS_CONNECTION_LOST;
}

// Only the signature is compared. The state, status and text fields of a valid record may still
// hold values that no table lists.
BOOL IsValidRecord(const DeviceStatusRecord& record) {
    return std::memcmp(record.VqVeskId, "VESK", sizeof(record.VqVeskId)) == 0;
}

std::string GetRecordSerial(const DeviceStatusRecord& record) {
    return FieldText(record.VqSerial, sizeof(record.VqSerial));
}

std::string GetRecordFirmwareVersion(const DeviceStatusRecord& record) {
    return FieldText(record.VqFirmwareVersion, sizeof(record.VqFirmwareVersion));
}
