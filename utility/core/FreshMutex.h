// A named mutex under a name no other object of the machine holds yet: the name
// carries the tick count and the caller's number, and while another object holds it
// the tick count moves on and the next try gets a new name. Used by the debug
// outputs and the filter array, whose mutexes only need to be their own.
#pragma once

#include <afx.h>
#include <afxwin.h>

#include <memory>

// format takes the tick count, then number (two %d). Null after 500 tries or when
// the system refuses the mutex.
std::unique_ptr<CMutex> CreateFreshMutex(LPCTSTR format, int number);
