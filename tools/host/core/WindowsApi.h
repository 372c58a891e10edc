#pragma once

// The Win32 API as the host's Windows files use it: the core of windows.h, without the rarely
// used parts (sockets, OLE, cryptography) that it otherwise pulls in.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
