// The texts of the program's string table are data written by translators: one
// that is shown with values in it reads only the values given, in order, for its
// "%s" places; anything else after a '%' ("%d", "%n", a "%s" beyond the values)
// is shown as it stands, and "%%" as one '%'.
#pragma once

#include <afx.h>

#include <initializer_list>

CString FormatAppText(const CString& text, std::initializer_list<LPCTSTR> values);
