// The agent's settings in the registry (below HKEY_CURRENT_USER unless said
// otherwise) and the spooler's keys it reads. Each function answers the registry
// call's Win32 error code, 0 on success; on failure the out-value gets its default.
#pragma once

#include <afx.h>

#include "AgentColor.h"

class CRegistry {
public:
    static DWORD GetOpenOnError(BOOL* value);
    static DWORD SetOpenOnError(BOOL value);
    static DWORD GetOpenWhenPrinting(BOOL* value);
    static DWORD SetOpenWhenPrinting(BOOL value);
    static DWORD GetUseVqStatusMonitor(BOOL* value);
    static DWORD GetHowManyReboots(DWORD* count);
    static DWORD SetHowManyReboots(DWORD count);
    // This user's setting, else the machine's; *color keeps the caller's default.
    static DWORD GetBkColor(CAgentColor* color);
    static DWORD SetBkColor(const CAgentColor& color);
    static DWORD GetTextColor(CAgentColor* color);
    static DWORD SetTextColor(const CAgentColor& color);
    // Both coordinates, or *def for both when either is missing.
    static DWORD GetWindowPos(POINT* pos, const POINT* def);
    static DWORD SetWindowPos(const POINT& pos);

    static DWORD GetPort(LPCSTR printer, CString& port);
    static DWORD GetIpAddresFromPortSettings(LPCSTR monitor, LPCSTR port, CString& address);
    static DWORD GetTcpPortFromPortSettings(LPCSTR monitor, LPCSTR port, DWORD* number, DWORD def);

    static DWORD GetDWORDKey(HKEY root, LPCSTR key, LPCSTR value, DWORD* out);
    static DWORD SetDWORDKey(LPCSTR key, LPCSTR value, DWORD data);
    static DWORD GetStringKey(HKEY root, LPCSTR key, LPCSTR value, CString& out);

    static const char* const s_szAgentKey;
};
