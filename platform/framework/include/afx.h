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
#include "framework/File.h"
#include "framework/Archive.h"
#include "framework/Collections.h"
#include "framework/Time.h"
#include "framework/App.h"
#include "framework/SyncObjects.h"
// Sockets come with <afxsock.h>, as in the framework.
