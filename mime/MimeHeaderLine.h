// One header field of a mail: its name as written, its value decoded with the
// field coding of that name, and the charset of the value's first encoded word.
#pragma once

#include <Strovel/StringA.h>

#include "win32/types.h"

class CMimeHeaderLine {
public:
    // Reads one field, with its folded continuation lines; answers the bytes
    // consumed up to and including its last CR LF, or 0 when the data holds no
    // complete field (a blank line, or no CR LF before the end).
    int Load(const BYTE* data, int length);

    // Empty for a line without a colon.
    const Strovel::CStringA& GetName() const { return m_name; }
    // Folded lines keep their CR LF and the white space that begins them.
    const Strovel::CStringA& GetValue() const { return m_value; }
    const Strovel::CStringA& GetCharset() const { return m_charset; }

    // The value up to its first ";", without the spaces and tabs before it.
    Strovel::CStringA GetMainValue() const;
    // A parameter after the main value, without its enclosing double quotes; an
    // unquoted value ends at the first blank, control or special character. False
    // and the empty text when the value has no such parameter.
    bool GetParameter(const char* name, Strovel::CStringA& value) const;

    // The line as name, ": ", the encoded value and CR LF.
    int GetLength() const;
    // Answers the bytes written, or 0 when the buffer cannot take the name and the
    // four fixed characters.
    int Store(BYTE* buffer, int size) const;

private:
    Strovel::CStringA m_name;
    Strovel::CStringA m_value;
    Strovel::CStringA m_charset;
};
