// The XML notification templates the library carries as "XML_FILES" resources:
// UTF-16 format texts with a byte-order mark and a final zero.
#pragma once

#include <afx.h>

#define IDR_XML_FUNCTION_KEY 4001
#define IDR_XML_UNKNOWN 4002
#define IDR_XML_CRFAX 4003
#define IDR_XML_START_TX 4004
#define IDR_XML_CRSMS 4005
#define IDR_XML_SMSRX 4007
#define IDR_XML_FAXRX 4008

// The module that holds the library's resources: the library itself.
HMODULE NettroveResourceModule();
