// System message texts and the local heap they are handed out on.
#pragma once

#include <cstdarg>

#include "platform/types.h"

using HLOCAL = HANDLE;
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

STDAPI_(HLOCAL) LocalAlloc(UINT uFlags, SIZE_T uBytes);
// Answers NULL on success (and for NULL), the handle itself otherwise.
STDAPI_(HLOCAL) LocalFree(HLOCAL hMem);

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L

// The system's text for a Win32 code or an HRESULT (an HRESULT of facility Win32 reads as its
// code), in English; every text ends with "\r\n". Only FORMAT_MESSAGE_FROM_SYSTEM is served; the
// texts carry no inserts, so FORMAT_MESSAGE_IGNORE_INSERTS and the arguments change nothing.
// dwLanguageId: 0 (any), LANG_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT or an English language.
// With FORMAT_MESSAGE_ALLOCATE_BUFFER, lpBuffer is really an LPWSTR* that receives a LocalAlloc
// buffer (of at least nSize characters); otherwise the text and its NUL must fit nSize.
// Answers the number of characters without the NUL, or 0 with the thread's last error set
// (ERROR_MR_MID_NOT_FOUND for a code without a text).
STDAPI_(DWORD) FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                              LPWSTR lpBuffer, DWORD nSize, va_list* Arguments);
