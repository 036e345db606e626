// The printer's 44-byte status record: what it answers to a USB status request and
// in its job-language status reply, and what the monitor publishes per port for the
// agent. Also the meaning of its values, which the monitor and the agent share.
#pragma once

#include <windows.h>

#include <bit>
#include <cstddef>
#include <string>

#pragma pack(push, 1)
struct DeviceStatusRecord {
    CHAR VqVeskId[4];           // "VESK"; anything else is not a record
    WORD VqVendorId;            // USB vendor identifier
    WORD VqProductId;           // USB product identifier
    CHAR VqSerial[16];          // ASCII, NUL-padded; 16 characters have no terminator
    CHAR VqFirmwareVersion[8];  // ASCII, NUL-padded likewise
    BYTE VqState;
    BYTE VqWifiStatus;
    BYTE VqPrintingState;
    BYTE VqPrintingPassProgress;  // percent of the pass in VqPrintingState
    DWORD VqStatus;               // 0, or one category bit with condition bits
    DWORD VqFlowControl;          // bytes the printer can take right now
};
#pragma pack(pop)

// The bytes cross the USB cable, the print stream and shared memory as they are.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(DeviceStatusRecord) == 44);
static_assert(offsetof(DeviceStatusRecord, VqVeskId) == 0);
static_assert(offsetof(DeviceStatusRecord, VqVendorId) == 4);
static_assert(offsetof(DeviceStatusRecord, VqProductId) == 6);
static_assert(offsetof(DeviceStatusRecord, VqSerial) == 8);
static_assert(offsetof(DeviceStatusRecord, VqFirmwareVersion) == 24);
static_assert(offsetof(DeviceStatusRecord, VqState) == 32);
static_assert(offsetof(DeviceStatusRecord, VqWifiStatus) == 33);
static_assert(offsetof(DeviceStatusRecord, VqPrintingState) == 34);
static_assert(offsetof(DeviceStatusRecord, VqPrintingPassProgress) == 35);
static_assert(offsetof(DeviceStatusRecord, VqStatus) == 36);
static_assert(offsetof(DeviceStatusRecord, VqFlowControl) == 40);

// The maker's USB vendor identifier. The agent's USB printer search must use the
// same value, since both write it into their default records.
constexpr WORD VQ_VENDOR_ID = 0x1A5C;
// The product identifier of the records the PC makes up itself.
constexpr WORD VQ_DEFAULT_PRODUCT_ID = 42;

// ---- VqState -------------------------------------------------------------------
constexpr BYTE VQ_READY = 1;
constexpr BYTE VQ_BUSY = 2;
constexpr BYTE VQ_PRINTING = 3;
constexpr BYTE VQ_PRINTING_ALT = 19;  // printing, shown apart from VQ_PRINTING

enum TVqStateKind {
    VqStateUnknown,  // not interpreted; the agent only traces it
    VqStateReady,
    VqStateBusy,
    VqStatePrinting,
    VqStatePrintingAlt,
    VqStateInitialising,
};
TVqStateKind GetStateKind(BYTE state);

// ---- VqWifiStatus --------------------------------------------------------------
constexpr BYTE VQ_WIFI_NONE = 0;  // no module, or not on a network
constexpr BYTE VQ_WIFI_NETWORK_CONFIG = 1;
constexpr BYTE VQ_WIFI_IP_CONFIG = 2;
constexpr BYTE VQ_WIFI_READY = 3;
constexpr BYTE VQ_WIFI_DISCONNECTED = 4;
constexpr BYTE VQ_WIFI_SYSTEM_ERROR = 129;
constexpr BYTE VQ_WIFI_ACCESS_POINT_ERROR = 130;
constexpr BYTE VQ_WIFI_AUTO_IP_ERROR = 131;
constexpr BYTE VQ_WIFI_ENCRYPTION_ERROR = 132;

// ---- VqPrintingState -----------------------------------------------------------
constexpr BYTE VQ_PASS_NONE = 0;
constexpr BYTE VQ_PASS_FEED_IN = 1;
constexpr BYTE VQ_PASS_CYAN = 2;
constexpr BYTE VQ_PASS_MAGENTA = 3;
constexpr BYTE VQ_PASS_YELLOW = 4;
constexpr BYTE VQ_PASS_COATING = 5;
constexpr BYTE VQ_PASS_FEED_OUT = 6;
constexpr BYTE VQ_PASS_AFTER_PRINT = 7;  // cooling down or initialising

// What a Wi-Fi status or printing-pass value stands for, in words for traces;
// nullptr for a value the printer does not define.
LPCSTR GetWifiStatusText(BYTE wifiStatus);
LPCSTR GetPrintingStateText(BYTE printingState);
// The step (1 to 5) of the agent's progress display that a pass counts as, or 0 for
// a value that is not one of the counted passes.
int GetPrintingStep(BYTE printingState);

// ---- VqStatus ------------------------------------------------------------------
constexpr DWORD VQ_STATUS_CATEGORY_MASK = 0xF8000000;
constexpr DWORD VQ_ERROR_PRINTER = 0x80000000;
constexpr DWORD VQ_ERROR_CONSUMABLE_CARD = 0x40000000;
constexpr DWORD VQ_ERROR_SYSTEM = 0x20000000;
constexpr DWORD VQ_ERROR_FILE = 0x10000000;
constexpr DWORD VQ_ERROR_WIRELESS = 0x08000000;
// Printer error, connection lost: what the PC publishes when the printer is gone.
constexpr DWORD VQ_STATUS_CONNECTION_LOST = 0x80001000;

enum TVqCondition {
    VqNoError,
    VqUnknownError,  // a category value outside the five
    // printer error
    VqOutOfPaper,
    VqRibbonFault,
    VqPaperJam,
    VqRibbonJammed,
    VqHeadsTooHot,
    VqMechanicalProblem,
    VqInternalError,
    VqRibbonNotInstalled,
    VqRibbonUsedUp,
    VqCoverOpen,
    VqPrinterNotReady,
    VqConnectionLost,
    VqUnknownPrinterError,
    // consumable card
    VqCardColourTables,
    VqCardBrand,
    VqCardMechanicalPart,
    VqCardRibbon,
    VqCardPrinter,
    VqCardUnreadable,
    VqCardUnknown,
    VqCardAlreadyUsed,
    VqCardCounterLimit,
    VqCardTransferError,
    VqMasterCardAlreadyUsed,
    VqUnknownCardError,
    // system error
    VqSystemInitialisation,
    VqSystemMemory,
    VqSystemFile,
    VqSystemMemoryCard,
    VqUnknownSystemError,
    // file error
    VqFileCorrupted,
    VqFileFormatNotSupported,
    VqUnknownFileError,
    // wireless transfer
    VqWirelessTransferError,
    VqWirelessFileTooBig,
    VqUnknownWirelessError,
};

struct VqStatusMeaning {
    DWORD category;      // VqStatus AND VQ_STATUS_CATEGORY_MASK
    DWORD conditionBit;  // the condition bit that decided, 0 when none did
    TVqCondition condition;
    LPCSTR text;  // in words, for traces
};
// Within a known category the lowest listed condition bit that is set decides;
// none set gives the category's unknown condition.
VqStatusMeaning DecodeVqStatus(DWORD status);

// ---- whole records -------------------------------------------------------------
// The record that a new status mapping holds until the printer answers.
DeviceStatusRecord MakeDefaultRecord();
// Marks the record as coming from a printer that cannot be reached; the other
// fields keep what the buffer held.
void MakeUnreachable(DeviceStatusRecord& record);
BOOL IsValidRecord(const DeviceStatusRecord& record);
// The text fields as text: at most their size, ending at the first NUL.
std::string GetRecordSerial(const DeviceStatusRecord& record);
std::string GetRecordFirmwareVersion(const DeviceStatusRecord& record);
