// Winsock's calls on the host's sockets, with plain types only, so that the
// Winsock-typed entry points (Winsock.cpp) never meet the host's socket headers.
// Addresses are the 16-byte sockaddr_in in Windows' layout. Each returns what the
// Winsock call returns, with the last error set on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win32/types.h"

namespace plat::net {

// Start-up count: +1 / -1; false when a -1 finds it at 0.
bool AdjustStartup(int delta);

uintptr_t HostSocket(int af, int type, int protocol);
int HostBind(uintptr_t s, const void* addr, int len);
int HostListen(uintptr_t s, int backlog);
uintptr_t HostAccept(uintptr_t s, void* addr, int* len);
int HostConnect(uintptr_t s, const void* addr, int len);
int HostSend(uintptr_t s, const char* buf, int len, int flags, const void* to, int tolen);
int HostRecv(uintptr_t s, char* buf, int len, int flags, void* from, int* fromlen);
int HostShutdown(uintptr_t s, int how);
int HostName(uintptr_t s, void* addr, int* len, bool peer);
int HostClose(uintptr_t s);
int HostIoctl(uintptr_t s, LONG cmd, uint64_t* value);
int HostSetOpt(uintptr_t s, int level, int name, const char* value, int len);
int HostGetOpt(uintptr_t s, int level, int name, char* value, int* len);

enum : unsigned { kRead = 1, kWrite = 2, kExcept = 4 };
// want[i]: what socks[i] is asked for; got[i]: what it is ready for. timeoutMs
// INFINITE waits for ever. Returns the number of (socket, set) pairs ready.
int HostSelect(size_t n, const uintptr_t* socks, const unsigned* want, unsigned* got,
               DWORD timeoutMs);

int HostGetHostName(char* name, int len);
struct HostEntry {
    std::string name;
    std::vector<uint32_t> addrs;  // network order
};
// False with the last error (WSAHOST_NOT_FOUND, ...) when the name is unknown.
bool HostResolve(const char* name, HostEntry& out);

// Fails (WSANOTINITIALISED, WSAENOTSOCK) unless s is an open socket.
int HostCheckSocket(uintptr_t s);

// One IPv4 interface of the host; addresses in network order, flags Windows'
// IFF_ bits (up 0x1, broadcast 0x2, loopback 0x4, point-to-point 0x8, multicast
// 0x10).
struct HostInterface {
    uint32_t flags = 0;
    uint32_t address = 0;
    uint32_t broadcast = 0;
    uint32_t netmask = 0;
};
// The host's IPv4 interfaces that are up, in the host's order. False (with the
// last error) when the host cannot list them.
bool HostInterfaces(std::vector<HostInterface>& out);

}  // namespace plat::net
