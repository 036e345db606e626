// What Windows programs include for Winsock 2's TCP/IP additions (the interface
// list's records among them): the same Winsock here.
#pragma once

#include <winsock2.h>
