// CTime, CTimeSpan, COleDateTime and COleDateTimeSpan through an archive, byte for
// byte (this file is built narrow and wide).
#include <afx.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <cstring>
#include <vector>

// Stores the time classes in a memory file, checks the raw bytes at fixed offsets, then rewinds
// and loads the values back in the order they went in. Order is the whole format here: the bytes
// checked are values and status words, with no type tag between them.
TEST(WIDTH_SUITE(TimeArchive), StoredBytesAndLoadedValues) {
    COleDateTime bad;
    // Month 13 does not exist, so the object turns invalid instead of throwing.
    bad.SetDateTime(2004, 13, 1, 0, 0, 0);
    COleDateTimeSpan nullSpan(1.5);
    nullSpan.SetStatus(COleDateTimeSpan::null);

    CMemFile file;
    {
        // The archive buffers its output; its destructor at the end of this block flushes it, so
        // the length and bytes below are complete.
        CArchive ar(&file, CArchive::store);
        ar << CTime(0x0102030405060708LL) << CTimeSpan(-2);
        ar << COleDateTime(38352.5) << bad << nullSpan;
    }
    // Offsets: CTime at 0, CTimeSpan at 8, then three 12-byte records (4 of status, 8 of double)
    // at 16, 28 and 40, 52 bytes in all.
    ASSERT_EQ(file.GetLength(), 8u + 8u + 3 * 12u);
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    ASSERT_EQ(file.Read(bytes.data(), static_cast<UINT>(bytes.size())), bytes.size());
    const BYTE time[] = {8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(bytes.data(), time, 8), 0);
    // -2 as a 64-bit two's complement number, lowest byte first.
    const BYTE span[] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(bytes.data() + 8, span, 8), 0);
    // The status (valid, 0) comes first, then the double.
    const BYTE date[] = {0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + 16, date, 4), 0);
    double dt;
    std::memcpy(&dt, bytes.data() + 20, 8);
    EXPECT_EQ(dt, 38352.5);
    EXPECT_EQ(bytes[28], 1);  // invalid
    EXPECT_EQ(bytes[40], 2);  // null

    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CTime t;
    CTimeSpan s;
    COleDateTime d1, d2;
    COleDateTimeSpan s1;
    ar >> t >> s >> d1 >> d2 >> s1;
    EXPECT_EQ(t.GetTime(), 0x0102030405060708LL);
    EXPECT_EQ(s.GetTotalSeconds(), -2);
    EXPECT_EQ(d1, COleDateTime(38352.5));
    EXPECT_EQ(d2.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(s1.GetStatus(), COleDateTimeSpan::null);
    // A null status does not wipe the number: 1.5 travels along with it.
    EXPECT_EQ(s1.m_span, 1.5);
}
