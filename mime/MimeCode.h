// The content transfer codings: a plain copy ("7bit" and every unknown name),
// quoted-printable and base64. A coding object is made for one input and one
// direction, and never writes past the output buffer it is given.
#pragma once

#include "win32/types.h"

class CMimeCodeBase {
public:
    virtual ~CMimeCodeBase() = default;

    void SetInput(const BYTE* input, int length, bool encoding);
    bool IsEncoding() const { return m_bEncoding; }

    virtual int GetEncodeLength() const;
    virtual int GetDecodeLength() const;
    // Each answers the number of bytes written, at most size.
    virtual int Encode(BYTE* output, int size) const;
    virtual int Decode(BYTE* output, int size) const;

    // The length and the work of the direction set with the input.
    int GetOutputLength() const { return m_bEncoding ? GetEncodeLength() : GetDecodeLength(); }
    int GetOutput(BYTE* output, int size) const {
        return m_bEncoding ? Encode(output, size) : Decode(output, size);
    }

protected:
    const BYTE* m_pInput = nullptr;
    int m_nInputSize = 0;
    bool m_bEncoding = false;
};

// "7bit", "8bit", "binary" and anything unknown: the bytes as they are.
class CMimeCode7bit : public CMimeCodeBase {};

class CMimeCodeQP : public CMimeCodeBase {
public:
    // Header mode is the form inside Q encoded words: only a final space or tab is
    // encoded, and line breaks and lone full stops get no special treatment.
    explicit CMimeCodeQP(bool headerMode = false) : m_bHeaderMode(headerMode) {}

    int GetEncodeLength() const override;
    int GetDecodeLength() const override;
    int Encode(BYTE* output, int size) const override;
    int Decode(BYTE* output, int size) const override;

private:
    bool m_bHeaderMode;
};

class CMimeCodeBase64 : public CMimeCodeBase {
public:
    // With line breaks, a CR LF follows every 76 characters and ends a non-empty
    // last line; encoded words use base64 without them.
    explicit CMimeCodeBase64(bool lineBreaks = true) : m_bLineBreaks(lineBreaks) {}

    int GetEncodeLength() const override;
    int GetDecodeLength() const override;
    int Encode(BYTE* output, int size) const override;
    int Decode(BYTE* output, int size) const override;

private:
    bool m_bLineBreaks;
};
