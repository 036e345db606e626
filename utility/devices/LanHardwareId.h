// The hardware identifier a network printer is recognised by before it is
// installed: built from the manufacturer and model it reports, and compared with
// the "HardwareID" entries of the printer descriptions.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

// The 16-bit checksum of the identifier: reflected, polynomial 0xA001, initial 0,
// no final XOR, over the low 8 bits of each UTF-16 character, by two 16-entry
// tables. The tables' last high entry is 0x4600, so the value departs from the
// common 16-bit CRC wherever an index with high nibble 0xF occurs: the
// descriptions' identifiers were made with these very tables.
BASEWERK_API WORD LanHardwareIdChecksum(LPCTSTR text);

// The first 20 characters of manufacturer + model with each blank made '_', then
// the checksum of the whole uncut text as four upper-case hexadecimal digits.
BASEWERK_API CString LanHardwareId(LPCTSTR manufacturer, LPCTSTR model);
