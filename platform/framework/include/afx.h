// The application framework (see framework/AfxDef.h for the two builds).
#pragma once

#include <windows.h>
#include <tchar.h>

#include "framework/AfxDef.h"
#include "framework/Object.h"
#include "framework/String.h"
#include "framework/Exceptions.h"
#include "framework/Module.h"

// The further parts, each in a header of its own.
#if __has_include("framework/File.h")
#include "framework/File.h"
#endif
#if __has_include("framework/Archive.h")
#include "framework/Archive.h"
#endif
#if __has_include("framework/Collections.h")
#include "framework/Collections.h"
#endif
#if __has_include("framework/Time.h")
#include "framework/Time.h"
#endif
#if __has_include("framework/App.h")
#include "framework/App.h"
#endif
#if __has_include("framework/SyncObjects.h")
#include "framework/SyncObjects.h"
#endif
// Sockets come with <afxsock.h>, as in the framework.
