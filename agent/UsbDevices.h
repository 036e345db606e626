// The family's USB printers among the system's devices, as found at the last
// search: each one's printing-interface path and the instance identifier of its
// printer child, in which a port name (USB001) is looked for. The search is built
// to stand alone, so that the set-up wizard can build it in too.
#pragma once

#include <afx.h>

#include <vector>

struct CUsbDeviceEntry {
    CString m_strDevicePath;  // what CreateFile opens
    CString m_strDeviceId;    // the printer child's instance identifier
};
using CUsbDeviceList = std::vector<CUsbDeviceEntry>;

// The product identifiers of the family, in the order the search tries them.
extern const WORD g_VqProductIds[9];

class CUsbDevices {
public:
    // Empties the list and searches again; the search's error code.
    DWORD Synchronise();
    // The device path of the first entry whose instance identifier contains the
    // port name (case-sensitive); FALSE when none does.
    BOOL GetLink(LPCSTR port, CString& link) const;
    const CUsbDeviceList& GetList() const { return m_list; }

    // The Windows 2000-and-later search when the system is one, else the 9x one.
    static DWORD SearchDevice(CUsbDeviceList& list);
    static DWORD SearchDevice2K(CUsbDeviceList& list);
    static DWORD SearchDevice9x(CUsbDeviceList& list);

private:
    CUsbDeviceList m_list;
};
