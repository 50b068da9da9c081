// Module loading over the dynamic loader.
#pragma once

#include "platform/types.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
#define MAX_PATH 260

#ifndef ERROR_DLL_INIT_FAILED
#define ERROR_DLL_INIT_FAILED 1114L
#endif

using FARPROC = void (*)();
// The entry point a module may export (extern "C" DllMain).
using PDLL_ENTRY = BOOL (*)(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved);

// Loads a shared library (RTLD_NOW | RTLD_LOCAL) once and counts the loads. After its static
// initialisers have run, its exported DllMain, if any, is called with DLL_PROCESS_ATTACH; a DllMain
// that answers FALSE is called with DLL_PROCESS_DETACH and the load fails (ERROR_DLL_INIT_FAILED).
// A relative path with a '/' is taken from the current directory; a bare name is searched for by
// the dynamic loader. NULL with ERROR_MOD_NOT_FOUND when the file cannot be loaded.
STDAPI_(HMODULE) LoadLibraryW(LPCWSTR lpLibFileName);
// The last load drops the module: DllMain sees DLL_PROCESS_DETACH, then the library is closed.
// Modules still loaded at process exit see DLL_PROCESS_DETACH (lpvReserved non-NULL) before their
// static destructors run.
STDAPI_(BOOL) FreeLibrary(HMODULE hLibModule);
// Finds only what the module itself exports, not what its dependencies export.
STDAPI_(FARPROC) GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// The dynamic loader's text for the calling thread's last failed LoadLibraryW ("" when none).
STDAPI_(LPCSTR) PlatformLoaderErrorText();
// NULL names the executable. The path is cut to nSize-1 characters (ERROR_INSUFFICIENT_BUFFER).
STDAPI_(DWORD) GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
STDAPI_(BOOL) DisableThreadLibraryCalls(HMODULE hLibModule);
