// The registry: hives, keys and values, with 64-bit and 32-bit views.
#pragma once

#include "platform/types.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_WOW64_RES 0x0300
#define DELETE 0x00010000
#define READ_CONTROL 0x00020000
#define WRITE_DAC 0x00040000
#define WRITE_OWNER 0x00080000
#define MAXIMUM_ALLOWED 0x02000000
#define GENERIC_ALL 0x10000000
#define GENERIC_EXECUTE 0x20000000
#define GENERIC_WRITE 0x40000000
#define GENERIC_READ 0x80000000
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0xF003F

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11
#define REG_QWORD_LITTLE_ENDIAN 11

#define REG_OPTION_NON_VOLATILE 0x0
#define REG_OPTION_VOLATILE 0x1
#define REG_CREATED_NEW_KEY 0x1
#define REG_OPENED_EXISTING_KEY 0x2

#ifndef ERROR_CHILD_MUST_BE_VOLATILE
#define ERROR_CHILD_MUST_BE_VOLATILE 1021L
#endif

// The registry lives in memory and is kept in a file of our own: the file named by the
// environment setting TABULON_REGISTRY, else $XDG_DATA_HOME/tabulon/registry, else
// ~/.local/share/tabulon/registry. It is read on first use and written (to a temporary file that
// is then renamed over it) by RegFlushKey, PlatformRegistrySave and at process exit, each time
// only when something changed; processes that save one file in turn each write their whole view
// of it, so the last to save wins. A damaged file gives an empty registry and a message on stderr;
// the next save keeps the damaged file as <file>.damaged. A path that names a directory is
// refused: an empty registry, a message on stderr, and every save answers ERROR_CANTWRITE
// without renaming or writing anything. Volatile keys are never written.
// HKEY_CLASSES_ROOT and HKEY_LOCAL_MACHINE have a 64-bit view (the default) and a separate 32-bit
// view (KEY_WOW64_32KEY); HKEY_CURRENT_USER is one tree seen by both views. The 64-bit view of
// HKEY_CLASSES_ROOT is what COM activation reads.
//
// Key and value names compare without regard to case (locale-independent). Status codes:
// ERROR_FILE_NOT_FOUND for a missing key or value, ERROR_MORE_DATA when a buffer is too small
// (the size needed is written back), ERROR_NO_MORE_ITEMS at the end of an enumeration,
// ERROR_INVALID_HANDLE for a closed or unknown key, ERROR_ACCESS_DENIED for an operation the
// handle was not opened for, ERROR_KEY_DELETED for a handle whose key was deleted.

// Creating a key needs KEY_CREATE_SUB_KEY on hKey; opening an existing one does not.
STDAPI_(LSTATUS) RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                                 REGSAM samDesired, void* lpSecurityAttributes, PHKEY phkResult,
                                 DWORD* lpdwDisposition);
STDAPI_(LSTATUS) RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// cbData counts bytes; a REG_SZ value holds its terminating NUL.
STDAPI_(LSTATUS) RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                                DWORD cbData);
STDAPI_(LSTATUS) RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                                  DWORD* lpcbData);
// Subkeys enumerate in the order of their upper-cased names. lpcchName counts characters with
// the NUL on the way in and without it on the way out; when the name does not fit the answer is
// ERROR_MORE_DATA and *lpcchName is the size needed, NUL included. The write time is not kept
// (lpftLastWriteTime, 8 bytes, is zeroed).
STDAPI_(LSTATUS) RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD* lpcchName, DWORD* lpReserved,
                               LPWSTR lpClass, DWORD* lpcchClass, void* lpftLastWriteTime);
// Values enumerate in the order they were first set.
STDAPI_(LSTATUS) RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, DWORD* lpcchValueName,
                               DWORD* lpReserved, DWORD* lpType, BYTE* lpData, DWORD* lpcbData);
STDAPI_(LSTATUS) RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, DWORD* lpcchClass, DWORD* lpReserved,
                                  DWORD* lpcSubKeys, DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen,
                                  DWORD* lpcValues, DWORD* lpcbMaxValueNameLen, DWORD* lpcbMaxValueLen,
                                  DWORD* lpcbSecurityDescriptor, void* lpftLastWriteTime);
// Refuses a key that has subkeys (ERROR_ACCESS_DENIED), as does deleting a hive itself.
STDAPI_(LSTATUS) RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
STDAPI_(LSTATUS) RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, DWORD Reserved);
// With a NULL subkey, empties hKey (subkeys and values) and keeps the key itself; that needs
// DELETE, KEY_ENUMERATE_SUB_KEYS, KEY_QUERY_VALUE and KEY_SET_VALUE on hKey.
STDAPI_(LSTATUS) RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);
STDAPI_(LSTATUS) RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
STDAPI_(LSTATUS) RegCloseKey(HKEY hKey);
// Writes the registry file now when something changed (ERROR_CANTWRITE when it cannot).
STDAPI_(LSTATUS) RegFlushKey(HKEY hKey);

// The same as RegFlushKey, without a key.
STDAPI_(LSTATUS) PlatformRegistrySave();
// Drops the registry held in memory, unsaved changes included, and reads the file again (its name
// taken anew from the environment). Keys still open then answer ERROR_KEY_DELETED.
STDAPI_(LSTATUS) PlatformRegistryReload();
// The full path of the registry file in use, as UTF-8 (NUL-terminated, cut to cch-1 bytes);
// answers the length of the whole path.
STDAPI_(DWORD) PlatformRegistryFilePath(LPSTR buffer, DWORD cch);
