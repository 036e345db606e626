// The page geometry of one printer model, in printer dots at 300 dpi: the 6 x 4 in
// sheet with its overprint, its printable area and the small picture of the
// twenty-picture mode. Lengths are the long side, widths the short side.
#pragma once

#include <windows.h>

#include <memory>

class CMotif {
public:
    virtual ~CMotif() = default;
    virtual WORD GetPaperLength() const = 0;
    virtual WORD GetLengthMargin1() const = 0;
    virtual WORD GetLengthMargin2() const = 0;
    virtual WORD GetPrintableLength() const;
    virtual WORD GetPaperWidth() const = 0;
    virtual WORD GetWidthMargin1() const = 0;
    virtual WORD GetWidthMargin2() const = 0;
    virtual WORD GetPrintableWidth() const;
    virtual WORD GetSmallPictureWidth() const = 0;
    virtual WORD GetSmallPictureLength() const = 0;

    // The geometry of a model code (GetVeskModel): 2 and 4 have their own, every
    // other code shares model 1's.
    static std::unique_ptr<CMotif> ForModel(int model);
};

class CMotif1 : public CMotif {
public:
    WORD GetPaperLength() const override { return 1848; }
    WORD GetLengthMargin1() const override { return 12; }
    WORD GetLengthMargin2() const override { return 12; }
    WORD GetPaperWidth() const override { return 1248; }
    WORD GetWidthMargin1() const override { return 24; }
    WORD GetWidthMargin2() const override { return 24; }
    WORD GetSmallPictureWidth() const override { return 224; }
    WORD GetSmallPictureLength() const override { return 337; }
};

class CMotif2 : public CMotif {
public:
    WORD GetPaperLength() const override { return 1883; }
    WORD GetLengthMargin1() const override { return 12; }
    WORD GetLengthMargin2() const override { return 12; }
    WORD GetPaperWidth() const override { return 1280; }
    WORD GetWidthMargin1() const override { return 24; }
    WORD GetWidthMargin2() const override { return 24; }
    WORD GetSmallPictureWidth() const override { return 231; }
    WORD GetSmallPictureLength() const override { return 308; }
};

class CMotif4 : public CMotif {
public:
    WORD GetPaperLength() const override { return 1867; }
    WORD GetLengthMargin1() const override { return 24; }
    WORD GetLengthMargin2() const override { return 24; }
    WORD GetPaperWidth() const override { return 1280; }
    WORD GetWidthMargin1() const override { return 24; }
    WORD GetWidthMargin2() const override { return 24; }
    WORD GetSmallPictureWidth() const override { return 240; }
    WORD GetSmallPictureLength() const override { return 320; }
};
