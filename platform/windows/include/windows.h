// What a program sees through <windows.h>: the Win32 core and the registry, the
// spooler, windows and dialogs, device I/O, Winsock and resources, each from its
// room of the layer.
#pragma once

#include "win32/types.h"
#include "win32/errors.h"
#include "win32/text.h"
#include "win32/time.h"
#include "win32/files.h"
#include "win32/profile.h"
#include "win32/path_parts.h"
#include "win32/crt_files.h"
#include "win32/sync.h"
#include "win32/process.h"
#include "win32/pipe.h"
#include "win32/module.h"
#include "win32/system.h"
#include "win32/debug.h"
#include "win32/security.h"
#include "win32/shutdown.h"
#include "win32/language_name.h"
#include "win32/registry.h"
#include "win32/spooler.h"
#include "win32/monitor.h"
#include "win32/services.h"
#include "win32/messages.h"
#include "win32/windows_ui.h"
#include "win32/gdi.h"
#include "win32/dialogs.h"
#include "win32/controls.h"
#include "win32/devio.h"
#include "win32/menus.h"
#include "win32/accelerators.h"
// Winsock comes with windows.h, as on Windows (not with WIN32_LEAN_AND_MEAN). The
// layer's own sources, its tests and the emulators also use the host's sockets,
// whose names Winsock's would clash with: they build with PLATFORM_HOST_SOCKETS
// and include win32/winsock.h themselves where they want it.
#if !defined(WIN32_LEAN_AND_MEAN) && !defined(PLATFORM_HOST_SOCKETS)
#include "win32/winsock.h"
#endif
// COM comes with windows.h too, unless lean.
#ifndef WIN32_LEAN_AND_MEAN
#include "objbase.h"
#endif
#include "win32/resources.h"
