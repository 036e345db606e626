// A 32-bit word of flags with an archive form.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CBitField : public CObject {
public:
    explicit CBitField(unsigned long bits = 0);
    ~CBitField() override;

    void Reset();
    unsigned long GetData();
    void SetData(unsigned long bits);
    // Bit n modulo 32.
    bool TestBit(unsigned char n);
    // (word AND mask) shifted right by shift modulo 32.
    unsigned long MaskAndShr(unsigned long mask, unsigned char shift);
    // The word as a 4-byte little-endian integer.
    void Serialize(CArchive& ar) override;

private:
    DWORD m_bits;
};
