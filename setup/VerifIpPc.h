// The wizard's check that the printer answers on its raw printing port: one
// non-blocking TCP connection with a bounded wait.
#pragma once

#include <afx.h>

class CVerifIpPc {
public:
    static constexpr UINT kPrinterPort = 9100;
    static constexpr DWORD kConnectWaitMs = 5000;

    // TRUE when a TCP connection to port 9100 of the host (a name or a dotted
    // address) succeeds within 5 seconds (layer clock).
    static BOOL Verif(LPCSTR host);
};
