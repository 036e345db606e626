// Byte helpers and a hand-written identification record for the update protocol's
// tests.
#pragma once

#include <string>

#include "UpdateProtocol.h"

namespace emu::test {

// Hex digits, spaces ignored.
inline Bytes Hex(const std::string& spaced) {
    Bytes out;
    std::string digits;
    for (char c : spaced)
        if (c != ' ') digits.push_back(c);
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}
inline Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Device type 0x80506, boot loader 0x10203, firmware 0xA1403, flash 16, SDRAM 64,
// op-code 257; texts "8.5.6", "1.2.3", "", "", "10.20.3", "", "".
inline const Bytes kSampleRecord =
    Hex("3E000000 0000 0101 1000 4000 06050800 03020100 03140A00"
        " 0E00 1200 1600 1500 1400 1A00 1900"
        " 382E352E3600 312E322E3300 00 00 31302E32302E3300 00 00");
// The same record of the running firmware (op-code 0).
inline Bytes SampleRecordInNormalMode() {
    Bytes record = kSampleRecord;
    record[6] = record[7] = 0;
    return record;
}

}  // namespace emu::test
