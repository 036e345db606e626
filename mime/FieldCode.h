// The codings of header values, chosen by field name: every value is decoded from
// its encoded words (the B and Q forms) into the raw bytes of its charset, whose
// name is kept beside it; encoding writes words with bytes from 128 up as encoded
// words again.
#pragma once

#include <Strovel/StringA.h>

#include "win32/types.h"

class CFieldCodeBase {
public:
    virtual ~CFieldCodeBase() = default;

    void SetInput(const char* input, int length, bool encoding);
    bool IsEncoding() const { return m_bEncoding; }
    // The charset of the value's first encoded word; empty when it had none.
    const Strovel::CStringA& GetCharset() const { return m_charset; }
    void SetCharset(const char* charset) { m_charset = charset ? charset : ""; }

    // The exact number of bytes Encode writes given room enough.
    virtual int GetEncodeLength() const;
    virtual int GetDecodeLength() const;
    // Each answers the number of bytes written, at most size.
    virtual int Encode(BYTE* output, int size) const;
    virtual int Decode(BYTE* output, int size);
    // A character after which the encoded value goes on in a folded line.
    virtual bool IsDelimiter(char ch) const;
    // The quoting state a word starts in: 0, or 255 when the whole value is one word.
    virtual unsigned char GetInitialQuote() const;

protected:
    const char* m_pInput = nullptr;
    int m_nInputSize = 0;
    bool m_bEncoding = false;
    Strovel::CStringA m_charset;

private:
    class CWriter;
    void EncodeWords(CWriter& out, const char* charset) const;
};

// "Subject", "Comments", "Content-Description": the whole value is one word.
class CFieldCodeText : public CFieldCodeBase {
public:
    unsigned char GetInitialQuote() const override { return 255; }
};

// The address fields: each address of a list goes on in a folded line.
class CFieldCodeAddress : public CFieldCodeBase {
public:
    bool IsDelimiter(char ch) const override { return ch == ',' || ch == ':'; }
};

// "Content-Type", "Content-Disposition": each parameter goes on in a folded line.
class CFieldCodeParameter : public CFieldCodeBase {
public:
    bool IsDelimiter(char ch) const override { return ch == ';'; }
};
