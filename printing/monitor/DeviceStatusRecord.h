// What the values of the printer's 44-byte status record mean, as the monitor
// decodes them for its traces and for the records it makes up itself. The record's
// layout and values are the monitor's contract with the agent.
#pragma once

#include <windows.h>

#include <string>

#include "MonitorAgentContract.h"

// ---- VqState -------------------------------------------------------------------
enum TVqStateKind {
    VqStateUnknown,  // not interpreted; the agent only traces it
    VqStateReady,
    VqStateBusy,
    VqStatePrinting,
    VqStatePrintingAlt,
    VqStateInitialising,
};
TVqStateKind GetStateKind(BYTE state);

// ---- VqWifiStatus, VqPrintingState ---------------------------------------------
// What a Wi-Fi status or printing-pass value stands for, in words for traces;
// nullptr for a value the printer does not define.
LPCSTR GetWifiStatusText(BYTE wifiStatus);
LPCSTR GetPrintingStateText(BYTE printingState);
// The step (1 to 5) of the agent's progress display that a pass counts as, or 0 for
// a value that is not one of the counted passes.
int GetPrintingStep(BYTE printingState);

// ---- VqStatus ------------------------------------------------------------------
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
