// The flag word.
#include "BitField.h"

#include "Utility.h"

// Only the low 32 bits are kept, whatever the width of unsigned long here.
CBitField::CBitField(unsigned long bits) : m_bits(static_cast<DWORD>(bits)) {}

CBitField::~CBitField() = default;

void CBitField::Reset() { m_bits = 0; }

unsigned long CBitField::GetData() { return m_bits; }

void CBitField::SetData(unsigned long bits) { m_bits = static_cast<DWORD>(bits); }

bool CBitField::TestBit(unsigned char n) { return ((m_bits >> (n % 32)) & 1u) != 0; }

unsigned long CBitField::MaskAndShr(unsigned long mask, unsigned char shift) {
    return (m_bits & static_cast<DWORD>(mask)) >> (shift % 32);
}

void CBitField::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        CUtility::ArStoreInt(ar, static_cast<int>(m_bits));
    else
        m_bits = static_cast<DWORD>(CUtility::ArLoadInt(ar));
}
