// Messages to the windows of other processes of the machine root. A process that
// lists top-level windows (WindowDirectory.h) keeps a port: a Unix socket in the
// root, served by one thread of its own, which queues what is posted to its
// windows and has what is sent to them run on their threads. Only numbers cross:
// a message whose parameters are pointers into the sender's memory is refused.
//
// A peer that has ended answers at once (its socket is gone or closes); a peer
// that does not answer is given up after the caller's time-out, so no sender
// waits for ever. Private to the platform library.
#pragma once

#include "WindowDirectory.h"
#include "win32/windows_ui.h"

namespace plat::ui {

// How long SendMessage, PostMessage and SendNotifyMessage wait for another
// process on the layer's clock: as long as a thread may keep away from its queue
// before it counts as hung.
constexpr DWORD kAcrossProcessesMs = 5000;

enum class PortOp : uint32_t { Post = 1, Send = 2, Notify = 3 };

// Opens this process's port (once).
void OpenWindowPort();

// Delivers to a window of another process. Post and Notify succeed once the
// owner process has queued the message; Send once the window procedure answered
// (*result), within timeoutMs (INFINITE is not taken: kAcrossProcessesMs bounds
// it), meanwhile running what other threads send to the caller. False with the
// last error: ERROR_INVALID_WINDOW_HANDLE (the window or its process is gone),
// ERROR_TIMEOUT, ERROR_MESSAGE_SYNC_ONLY (posted) or ERROR_INVALID_PARAMETER
// (sent) for a message whose parameters are pointers, ERROR_NOT_ENOUGH_QUOTA (the
// owner's queue is full).
bool DeliverAcross(const ForeignWindow& w, PortOp op, UINT msg, WPARAM wp, LPARAM lp, bool wide,
                   DWORD timeoutMs, bool abortIfHung, LRESULT* result);

// Whether a system message carries a pointer (or a text) in its parameters.
bool CarriesPointers(UINT msg);

}  // namespace plat::ui
