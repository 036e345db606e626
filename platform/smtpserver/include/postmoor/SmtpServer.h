// Postmoor, the device maker's mail-server library: a plain SMTP server on a TCP
// port that stores each mail it accepts as one file in a folder and calls its
// user back. A file is named "<8 hex digits><unique>.eml": the sender's IPv4
// address with its last byte first (a.b.c.d gives d, c, b, a, two digits each).
#pragma once

#include <afx.h>

#define POSTMOOR_API __attribute__((visibility("default")))

// Called on a thread of the server once a mail's file is complete in the folder,
// with the file's name within the folder and the context given at the start.
typedef void (*SMTP_RECEIVE_CALLBACK)(const char* pszFileName, void* pContext);

// Starts a server on nPort (0: a free port) of every local address, storing mails
// in pszFolder (a Windows path, with or without its final backslash). Once it
// listens, *pwPort (when given) holds the port it listens on. Returns the server's
// handle, or 0 with the thread's last error set.
POSTMOOR_API DWORD SmptStartServer(const char* pszFolder, SMTP_RECEIVE_CALLBACK pfnCallback,
                                   void* pContext, WORD* pwPort, int nPort);

// Stops the server: it takes no more connections, ends those it has, and calls
// back no more. A callback already running is not waited for, so a stop may come
// from a thread holding a lock that the callback waits for. 0, or a Win32 code.
POSTMOOR_API DWORD SmtpStopServer(DWORD hServer);

// The address and port the server listens on.
POSTMOOR_API BOOL SmtpGetSockName(DWORD hServer, CStringA& sAddress, int& nPort);

namespace postmoor {

// What a server accepts: a line of a command or of a mail's text, a whole mail,
// the recipients of one mail, the connections served at once, and the silence
// after which a connection is dropped. The folder holds at most kMaxStoredMails
// mails and kMaxStoredBytes bytes of mail: past either, mails are refused (452)
// until the folder's user takes some.
constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxMailBytes = 32 * 1024 * 1024;
constexpr size_t kMaxRecipients = 100;
constexpr size_t kMaxConnections = 16;
constexpr int kIdleTimeoutMs = 120000;
constexpr size_t kMaxStoredMails = 1000;
constexpr unsigned long long kMaxStoredBytes = 256ull * 1024 * 1024;

}  // namespace postmoor
