// Our table of system message texts.
#include "platform/message.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "platform/oleauto.h"

namespace {

// Texts keep their trailing line break, as callers of FormatMessageW expect; those that want a
// bare line trim it themselves.
struct Message {
    uint32_t code;
    const wchar_t* text;
};

// Win32 codes.
constexpr Message kWin32[] = {
    {0, L"The operation succeeded.\r\n"},
    {1, L"The function is not valid here.\r\n"},
    {2, L"The file could not be found.\r\n"},
    {3, L"The path could not be found.\r\n"},
    {5, L"Access was denied.\r\n"},
    {6, L"The handle is not valid.\r\n"},
    {8, L"There is not enough memory to carry out this command.\r\n"},
    {14, L"There is not enough memory to complete this operation.\r\n"},
    {87, L"A parameter is not valid.\r\n"},
    {122, L"The data area passed to a system call is too small.\r\n"},
    {126, L"The module could not be found.\r\n"},
    {127, L"The procedure could not be found.\r\n"},
    {234, L"More data is available.\r\n"},
    {259, L"There are no more items.\r\n"},
    {317, L"No text exists for the message number in the message file.\r\n"},
    {1010, L"The registry key is not valid.\r\n"},
    {1011, L"The registry key could not be opened.\r\n"},
    {1012, L"The registry key could not be read.\r\n"},
    {1013, L"The registry key could not be written.\r\n"},
    {1018, L"The registry key has been marked for deletion.\r\n"},
    {1815, L"No resource exists in the requested language.\r\n"},
};

// HRESULTs outside facility Win32.
constexpr Message kHresults[] = {
    {0x80004001, L"The operation is not implemented.\r\n"},
    {0x80004002, L"The interface is not supported.\r\n"},
    {0x80004003, L"The pointer is not valid.\r\n"},
    {0x80004004, L"The operation was aborted.\r\n"},
    {0x80004005, L"An unspecified error occurred.\r\n"},
    {0x80004021, L"The operation is not supported.\r\n"},
    {0x8000FFFF, L"An unexpected failure occurred.\r\n"},
    {0x80010106, L"The threading mode cannot be changed once it is set.\r\n"},
    {0x80020001, L"The interface is unknown.\r\n"},
    {0x80020003, L"The member could not be found.\r\n"},
    {0x80020004, L"The parameter could not be found.\r\n"},
    {0x80020005, L"The types do not match.\r\n"},
    {0x80020006, L"The name is unknown.\r\n"},
    {0x80020007, L"Named arguments are not supported.\r\n"},
    {0x80020008, L"The variable type is not valid.\r\n"},
    {0x80020009, L"An exception occurred.\r\n"},
    {0x8002000A, L"The value is out of range.\r\n"},
    {0x8002000B, L"The index is out of range.\r\n"},
    {0x8002000C, L"The locale identifier is unknown.\r\n"},
    {0x8002000D, L"The array is locked.\r\n"},
    {0x8002000E, L"The number of parameters is not valid.\r\n"},
    {0x8002000F, L"A required parameter is missing.\r\n"},
    {0x80020010, L"The callee is not valid.\r\n"},
    {0x80020011, L"The object is not a collection.\r\n"},
    {0x80020012, L"Division by zero.\r\n"},
    {0x8002801C, L"The registry could not be accessed.\r\n"},
    {0x8002801D, L"The type library is not registered.\r\n"},
    {0x80028029, L"The type library is in a state that does not allow this operation.\r\n"},
    {0x8002802B, L"The element could not be found.\r\n"},
    {0x80029C4A, L"The type library or its module could not be loaded.\r\n"},
    {0x80040110, L"The class does not support aggregation.\r\n"},
    {0x80040111, L"The class factory cannot supply the requested class.\r\n"},
    {0x80040150, L"The registry could not be read.\r\n"},
    {0x80040151, L"The registry could not be written.\r\n"},
    {0x80040152, L"A registry key is missing.\r\n"},
    {0x80040153, L"A registry value is not valid.\r\n"},
    {0x80040154, L"The class is not registered.\r\n"},
    {0x80040155, L"The interface is not registered.\r\n"},
    {0x800401F0, L"The COM library has not been initialized.\r\n"},
    {0x800401F1, L"The COM library is already initialized.\r\n"},
    {0x800401F2, L"The object's class could not be determined.\r\n"},
    {0x800401F3, L"The class string is not valid.\r\n"},
    {0x800401F4, L"The interface string is not valid.\r\n"},
    {0x800401F5, L"The application could not be found.\r\n"},
    {0x800401F8, L"The class's module could not be found.\r\n"},
    {0x800401F9, L"The class's module is faulty.\r\n"},
};

// A plain scan, so the tables need no sorting. Returns null when the code is absent.
const wchar_t* find(const Message* table, size_t n, uint32_t code) {
    for (size_t i = 0; i < n; ++i)
        if (table[i].code == code) return table[i].text;
    return nullptr;
}

// Accepts both a bare Win32 code and an HRESULT. The returned text is static and must be copied
// before it is handed to a caller who will free it.
const wchar_t* lookup(uint32_t id) {
    // A wrapped Win32 code is cut to its low 16 bits, so 0x80070002 and 2 find the same text. It
    // follows that an 0x8007xxxx entry in kHresults would never be matched; such messages belong
    // in kWin32 under the short code.
    if ((id & 0xFFFF0000u) == 0x80070000u) id &= 0xFFFFu;  // facility Win32
    if (const wchar_t* t = find(kHresults, std::size(kHresults), id)) return t;
    return find(kWin32, std::size(kWin32), id);
}

// The low ten bits of a language identifier are the primary language, and 0x09 is English. So
// 0x0409 and 0x0809 both pass, while 0x0407 leaves 7 and is refused.
bool englishOrDefault(DWORD lang) {
    return lang == 0 || lang == LANG_USER_DEFAULT || lang == LOCALE_SYSTEM_DEFAULT || (lang & 0x3FF) == 0x09;
}

}  // namespace

// LMEM_ZEROINIT is the one flag that has an effect. Blocks come from malloc and must go back
// through LocalFree.
STDAPI_(HLOCAL) LocalAlloc(UINT uFlags, SIZE_T uBytes) {
    // A request for 0 bytes still gets a block, so null means failure and nothing else.
    void* p = std::malloc(uBytes ? uBytes : 1);
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (uFlags & LMEM_ZEROINIT) std::memset(p, 0, uBytes);
    return p;
}

// Null is accepted and ignored. The null result is the success value, which lets a caller write p
// = LocalFree(p).
STDAPI_(HLOCAL) LocalFree(HLOCAL hMem) {
    std::free(hMem);
    return nullptr;
}

// Returns the number of characters without the terminator, or 0 with the last error set. Texts are
// copied as they stand: the source and the argument list are ignored and no inserts are filled in.
STDAPI_(DWORD) FormatMessageW(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                              DWORD nSize, va_list*) {
    const bool allocate = dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER;
    // The built-in tables are the only source of messages, so a call that does not ask for system
    // messages is refused.
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || !lpBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // In this mode lpBuffer is really the address of the caller's pointer. It is cleared before
    // the remaining checks, so a later failure leaves null there and the caller can pass it to
    // LocalFree regardless.
    if (allocate) *reinterpret_cast<LPWSTR*>(lpBuffer) = nullptr;
    // Checked before the lookup, so an unsupported language is reported as such even when the code
    // is unknown too.
    if (!englishOrDefault(dwLanguageId)) {
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return 0;
    }
    const wchar_t* text = lookup(dwMessageId);
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    const size_t len = std::wcslen(text);
    if (allocate) {
        // When allocating, nSize is a minimum. A text of 20 characters gets 21 with nSize 0, and
        // 64 with nSize 64.
        const size_t chars = len + 1 > nSize ? len + 1 : nSize;
        auto* buf = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, chars * sizeof(wchar_t)));
        // LocalAlloc has already set the last error.
        if (!buf) return 0;
        // The count of len + 1 brings the terminator along.
        std::wmemcpy(buf, text, len + 1);
        *reinterpret_cast<LPWSTR*>(lpBuffer) = buf;
        return DWORD(len);
    }
    // Here nSize is the capacity in characters, terminator included: a text of 20 needs 21. A
    // buffer that is too small is left untouched, with no partial text.
    if (len + 1 > nSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(lpBuffer, text, len + 1);
    return DWORD(len);
}
