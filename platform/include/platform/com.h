// COM activation: apartments (counted per thread), class objects from in-process servers,
// ProgIDs, GUID text forms and the free-threaded marshaler.
#pragma once

#include "platform/oleauto.h"
#include "platform/types.h"

using LPIID = IID*;

// ---------------------------------------------------------------- apartments
#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE 0x4
#define COINIT_SPEED_OVER_MEMORY 0x8

// S_OK for the thread's first call, S_FALSE for each further one (each needs its CoUninitialize),
// RPC_E_CHANGED_MODE (not counted) when the thread is already in the other kind of apartment.
// Activation does not require it: every thread may create objects.
STDAPI CoInitialize(LPVOID pvReserved);
STDAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
STDAPI_(void) CoUninitialize();

// ---------------------------------------------------------------- activation
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_INPROC_SERVER16 0x8
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

#define REGCLS_SINGLEUSE 0
#define REGCLS_MULTIPLEUSE 1
#define REGCLS_MULTI_SEPARATE 2
#define REGCLS_SUSPENDED 4
#define REGCLS_SURROGATE 8

#define CO_E_OBJNOTREG PLATFORM_HR(0x800401FB)

using LPFNGETCLASSOBJECT = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
using LPFNCANUNLOADNOW = HRESULT(STDAPICALLTYPE*)();
using LPFNREGISTERSERVER = HRESULT(STDAPICALLTYPE*)();

// Only in-process servers exist: a request without CLSCTX_INPROC_SERVER finds nothing
// (REGDB_E_CLASSNOTREG). A class object put in place with CoRegisterClassObject is found first;
// otherwise the default value of HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 (64-bit view) names
// the module. Only an absolute path is taken (REGDB_E_CLASSNOTREG otherwise), and only when it
// names an existing regular file (CO_E_DLLNOTFOUND otherwise). Each module is loaded once and
// kept until CoFreeUnusedLibraries unloads it; its DllGetClassObject gives the class object
// (CO_E_ERRORINDLL when the module does not load or lacks that export). A class once found in a
// loaded module is asked of that module again without a new lookup, until the registry changes
// or the module is unloaded (so a module file removed from disk meanwhile still serves it).
STDAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);
STDAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
// Asks every module that activation loaded for DllCanUnloadNow. A module answering S_OK becomes a
// candidate; a later call unloads it when it has answered S_OK at every call since, nothing was
// handed out from it since (no class object, no instance) and dwUnloadDelay milliseconds have
// passed since it became one. A thread's last Release of a module's object may still be running
// the module's code for a moment after its count reached 0, so the delay is never shorter than
// PLATFORM_UNLOAD_GRACE_MS; INFINITE, as CoFreeUnusedLibraries passes, means that grace too.
// So a module unused for good goes at the first call PLATFORM_UNLOAD_GRACE_MS after a call that
// found it unused.
#ifndef INFINITE
#define INFINITE 0xFFFFFFFF
#endif
inline constexpr DWORD PLATFORM_UNLOAD_GRACE_MS = 100;
STDAPI_(void) CoFreeUnusedLibraries();
STDAPI_(void) CoFreeUnusedLibrariesEx(DWORD dwUnloadDelay, DWORD dwReserved);

// Puts a class object in place for the process (found before the registry) until revoked.
STDAPI CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags, DWORD* lpdwRegister);
STDAPI CoRevokeClassObject(DWORD dwRegister);

// ---------------------------------------------------------------- ProgIDs and GUID texts
// HKEY_CLASSES_ROOT\<progid>\CLSID (following CurVer when that key has no CLSID); CO_E_CLASSSTRING
// when the ProgID is not registered or names no valid CLSID.
STDAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID, as a CoTaskMem string; REGDB_E_CLASSNOTREG when absent.
STDAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, as a CoTaskMem string.
STDAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
STDAPI StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
// Writes the braced text and answers its length with the NUL (39), or 0 when cchMax is too small.
STDAPI_(INT) StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, INT cchMax);
// The braced text (either case), or a registered ProgID; NULL gives CLSID_NULL. CO_E_CLASSSTRING
// otherwise.
STDAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
// The braced text only; E_INVALIDARG otherwise.
STDAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid);

// ---------------------------------------------------------------- marshaling
#define MSHCTX_LOCAL 0
#define MSHCTX_NOSHAREDMEM 1
#define MSHCTX_DIFFERENTMACHINE 2
#define MSHCTX_INPROC 3
#define MSHCTX_CROSSCTX 4

#define MSHLFLAGS_NORMAL 0
#define MSHLFLAGS_TABLESTRONG 1
#define MSHLFLAGS_TABLEWEAK 2
#define MSHLFLAGS_NOPING 4

struct IStream;

PLATFORM_INTERFACE_IID(IMarshal, "00000003-0000-0000-C000-000000000046");
struct IMarshal : IUnknown {
    STDMETHOD(GetUnmarshalClass)(REFIID riid, void* pv, DWORD dwDestContext, void* pvDestContext, DWORD mshlflags,
                                 CLSID* pCid) PURE;
    STDMETHOD(GetMarshalSizeMax)(REFIID riid, void* pv, DWORD dwDestContext, void* pvDestContext, DWORD mshlflags,
                                 DWORD* pSize) PURE;
    STDMETHOD(MarshalInterface)(IStream* pStm, REFIID riid, void* pv, DWORD dwDestContext, void* pvDestContext,
                                DWORD mshlflags) PURE;
    STDMETHOD(UnmarshalInterface)(IStream* pStm, REFIID riid, void** ppv) PURE;
    STDMETHOD(ReleaseMarshalData)(IStream* pStm) PURE;
    STDMETHOD(DisconnectObject)(DWORD dwReserved) PURE;

protected:
    ~IMarshal() = default;
};

// The class that the free-threaded marshaler names for in-process unmarshaling.
inline constexpr CLSID CLSID_InProcFreeMarshaler = make_guid("0000033A-0000-0000-C000-000000000046");

// Makes a free-threaded marshaler aggregated on punkOuter (or standing alone when NULL) and
// answers its inner unknown, which answers IUnknown (itself) and IMarshal. The IMarshal hands
// QueryInterface, AddRef and Release to the outer object. In-process contexts give
// CLSID_InProcFreeMarshaler from GetUnmarshalClass; the stream methods answer E_NOTIMPL.
STDAPI CoCreateFreeThreadedMarshaler(LPUNKNOWN punkOuter, LPUNKNOWN* ppunkMarshal);
