// Module loading over the dynamic loader.
#pragma once

#include "platform/types.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
#define MAX_PATH 260

using FARPROC = void (*)();

STDAPI_(HMODULE) LoadLibraryW(LPCWSTR lpLibFileName);
STDAPI_(BOOL) FreeLibrary(HMODULE hLibModule);
STDAPI_(FARPROC) GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// NULL names the executable. The path is cut to nSize-1 characters (ERROR_INSUFFICIENT_BUFFER).
STDAPI_(DWORD) GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
STDAPI_(BOOL) DisableThreadLibraryCalls(HMODULE hLibModule);
