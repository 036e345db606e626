// A message object that travels to another thread or window as the lParam of a
// posted message: its archive form in a global memory block whose handle the
// receiver reads and frees.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CThreadMsg : public CObject {
    DECLARE_SERIAL(CThreadMsg)

public:
    CThreadMsg();
    explicit CThreadMsg(DWORD id);
    CThreadMsg(CWinThread* thread, DWORD id);
    ~CThreadMsg() override;

    // At most one kind of target: 0 for a null value or when another kind is
    // set already; setting the same kind again replaces it.
    int SetTargetThread(CWinThread* thread);
    int SetTargetWindow(HWND window);
    int SetTargetThread(DWORD threadId);
    int SetMsgId(DWORD id);
    // The number of the posted message.
    int SetMsgType(DWORD type);
    DWORD GetMsgId() const { return m_MsgId; }
    DWORD GetMsgType() const { return m_MsgType; }

    // The message id (4 bytes, little-endian); derived messages append theirs.
    void Serialize(CArchive& ar) override;

    // Posts the message's archive form to its target (message number: the type,
    // wParam 0, lParam the block's handle); 1 when posted. A block whose post
    // failed is freed here, as no receiver will.
    static int Send(CThreadMsg& message);
    // Loads this object from a received block and frees the block; 0 for null.
    int ReceiveFromHandle(LPARAM handle);
    // A whole object (its class first, as the archive writes objects) from a
    // received block, which is freed; the caller deletes the object. Null for a
    // null handle or a block that holds no message object.
    static CThreadMsg* Receive(LPARAM handle);

protected:
    void Init();

private:
    DWORD m_MsgId;
    DWORD m_MsgType;
    CWinThread* m_pTargetThread;
    HWND m_hTargetWnd;
    DWORD m_TargetThreadId;
};
