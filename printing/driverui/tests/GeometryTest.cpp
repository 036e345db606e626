/*
 * Checks the sheet geometry of three printer models and the picture sizes worked out from it. A
 * motif supplies sheet and margin constants in dots. A print mode takes a paper code, an
 * orientation and a margin, and is then asked for width and length against a motif. Expected
 * numbers sit in tables, and the last tests cover the margin's effect and the fallback to the
 * whole sheet.
 */
#include <gtest/gtest.h>

#include "DevMode.h"
#include "Motif.h"
#include "PrintMode.h"

namespace {

struct MotifRow {
    int model;
    WORD paperLength, lengthMargin1, lengthMargin2, printableLength;
    WORD paperWidth, widthMargin1, widthMargin2, printableWidth;
    WORD smallWidth, smallLength;
};

// Printable size is paper size less both margins: for model 1, 1848 - 12 - 12 = 1824 and 1248 - 24
// - 24 = 1200. Change a margin and the printable figure in its row must change too.
constexpr MotifRow kMotifs[] = {
    {1, 1848, 12, 12, 1824, 1248, 24, 24, 1200, 224, 337},
    {2, 1883, 12, 12, 1859, 1280, 24, 24, 1232, 231, 308},
    {4, 1867, 24, 24, 1819, 1280, 24, 24, 1232, 240, 320},
};

TEST(MotifTest, EachModelAnswersItsConstants) {
    for (const MotifRow& row : kMotifs) {
        SCOPED_TRACE(row.model);
        auto motif = CMotif::ForModel(row.model);
        EXPECT_EQ(motif->GetPaperLength(), row.paperLength);
        EXPECT_EQ(motif->GetLengthMargin1(), row.lengthMargin1);
        EXPECT_EQ(motif->GetLengthMargin2(), row.lengthMargin2);
        EXPECT_EQ(motif->GetPrintableLength(), row.printableLength);
        EXPECT_EQ(motif->GetPaperWidth(), row.paperWidth);
        EXPECT_EQ(motif->GetWidthMargin1(), row.widthMargin1);
        EXPECT_EQ(motif->GetWidthMargin2(), row.widthMargin2);
        EXPECT_EQ(motif->GetPrintableWidth(), row.printableWidth);
        EXPECT_EQ(motif->GetSmallPictureWidth(), row.smallWidth);
        EXPECT_EQ(motif->GetSmallPictureLength(), row.smallLength);
    }
}

// Codes 0, 3, 5 and -1 must fall back to the model 1 class instead of yielding null.
TEST(MotifTest, ModelCodesWithoutGeometryOfTheirOwnShareModelOnes) {
    for (int model : {0, 1, 3, 5, -1}) {
        SCOPED_TRACE(model);
        EXPECT_NE(dynamic_cast<CMotif1*>(CMotif::ForModel(model).get()), nullptr);
    }
    EXPECT_NE(dynamic_cast<CMotif2*>(CMotif::ForModel(2).get()), nullptr);
    EXPECT_NE(dynamic_cast<CMotif4*>(CMotif::ForModel(4).get()), nullptr);
}

// The worked sizes follow one chain. For model 1, paper 258 is the sheet less sheet margin and
// frame on both sides: 1248 - 2*(24+24) = 1152 and 1848 - 2*(12+24) = 1776. Papers 259 to 261
// split that area with gaps of twice the margin: (1776-48)/2 = 864, (1152-48)/2 = 552, (1776-96)/3
// = 560. Remainders are dropped.
struct SizeRow {
    short paper;
    WORD width, length;     // dots
    LONG tenthsW, tenthsL;  // tenths of a millimetre
};

// The worked values with the default margin of 24, per model.
const std::pair<int, std::vector<SizeRow>> kWorked[] = {
    {1,
     {{257, 1248, 1848, 1056, 1564},
      {258, 1152, 1776, 975, 1503},
      {259, 864, 1152, 731, 975},
      {260, 552, 864, 467, 731},
      {261, 560, 552, 474, 467},
      {262, 224, 337, 189, 285}}},
    {2,
     {{257, 1280, 1883, 1083, 1594},
      {258, 1184, 1811, 1002, 1533},
      {259, 881, 1184, 745, 1002},
      {260, 568, 881, 480, 745},
      {261, 571, 568, 483, 480},
      {262, 231, 308, 195, 260}}},
    {4,
     {{257, 1280, 1867, 1083, 1580},
      {258, 1184, 1771, 1002, 1499},
      {259, 861, 1184, 728, 1002},
      {260, 568, 861, 480, 728},
      {261, 558, 568, 472, 480},
      {262, 240, 320, 203, 270}}},
};

TEST(PrintModeTest, WorkedSizesPerModelAndMode) {
    for (const auto& [model, rows] : kWorked) {
        auto motif = CMotif::ForModel(model);
        for (const SizeRow& row : rows) {
            SCOPED_TRACE(testing::Message() << "model " << model << " paper " << row.paper);
            CPrintMode mode;
            mode.SetPrintMode(row.paper, DMORIENT_PORTRAIT);
            EXPECT_EQ(mode.GetType(), row.paper - 256);
            EXPECT_EQ(mode.GetWidth(*motif), row.width);
            EXPECT_EQ(mode.GetLength(*motif), row.length);
            // The conversion fits 300 dots per inch with the fraction cut off: 1248 * 254 / 300 =
            // 1056.64 gives 1056.
            EXPECT_EQ(CPrintMode::DotsToTenthMillimetres(row.width), row.tenthsW);
            EXPECT_EQ(CPrintMode::DotsToTenthMillimetres(row.length), row.tenthsL);
        }
    }
}

TEST(PrintModeTest, MarginMovesOnlyTheFramedModes) {
    CMotif1 motif;
    for (WORD margin : {12, 24, 60, 96}) {
        SCOPED_TRACE(margin);
        for (short paper : {257, 262}) {
            CPrintMode mode, reference;
            mode.SetPrintMode(paper, DMORIENT_PORTRAIT);
            reference.SetPrintMode(paper, DMORIENT_PORTRAIT);
            mode.SetMargin(margin);
            EXPECT_EQ(mode.GetWidth(motif), reference.GetWidth(motif));
            EXPECT_EQ(mode.GetLength(motif), reference.GetLength(motif));
        }
    }
    // Margin 96 leaves a frame of 1008 by 1632 dots and gaps of 192, so four pictures measure
    // (1008-192)/2 = 408 by (1632-192)/2 = 720.
    CPrintMode four;
    four.SetPrintMode(260, DMORIENT_PORTRAIT);
    four.SetMargin(96);
    EXPECT_EQ(four.GetWidth(motif), 408);
    EXPECT_EQ(four.GetLength(motif), 720);
    EXPECT_EQ(CPrintMode::DotsToTenthMillimetres(408), 345);
    EXPECT_EQ(CPrintMode::DotsToTenthMillimetres(720), 609);
}

TEST(PrintModeTest, OtherPapersAndLandscapeGiveTheWholeSheet) {
    CMotif2 motif;
    // 256 and 263 lie just outside the known codes, while 258 and 260 are known but come with an
    // orientation other than portrait (1). Either way the margin set below must not shrink the
    // sheet.
    const std::pair<short, short> cases[] = {{256, 1}, {263, 1}, {9, 1},
                                             {-1, 1},  {258, 2}, {260, 0}};
    for (const auto& [paper, orientation] : cases) {
        SCOPED_TRACE(testing::Message() << paper << "/" << orientation);
        CPrintMode mode;
        mode.SetPrintMode(paper, orientation);
        mode.SetMargin(48);
        EXPECT_EQ(mode.GetType(), CPrintMode::PM_NONE);
        EXPECT_EQ(mode.GetWidth(motif), 1280);
        EXPECT_EQ(mode.GetLength(motif), 1883);
    }
}

}  // namespace
