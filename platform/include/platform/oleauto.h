// OLE Automation: BSTR, VARIANT, SAFEARRAY and the value conversions.
#pragma once

#include "platform/types.h"

// ---------------------------------------------------------------- BSTR
// A BSTR points just past a 4-byte byte-length prefix and is always NUL-terminated;
// embedded NUL characters are kept, and NULL is a valid empty string.
STDAPI_(BSTR) SysAllocString(const OLECHAR* psz);
STDAPI_(BSTR) SysAllocStringLen(const OLECHAR* strIn, UINT ui);
// The length here counts bytes and the source is a narrow pointer, whereas SysAllocStringLen
// counts characters; a BSTR made this way can carry raw bytes.
STDAPI_(BSTR) SysAllocStringByteLen(LPCSTR psz, UINT len);
// Takes the address of the BSTR because resizing may move the string: the caller's variable is
// updated, and copies of the old pointer must not be used afterwards.
STDAPI_(INT) SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
STDAPI_(INT) SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
STDAPI_(void) SysFreeString(BSTR bstrString);
// Reads the length prefix, so embedded NULs count, where wcslen would stop at the first one. It
// answers characters and SysStringByteLen answers bytes; the two differ by a factor of
// sizeof(OLECHAR).
STDAPI_(UINT) SysStringLen(BSTR pbstr);
STDAPI_(UINT) SysStringByteLen(BSTR bstr);

// ---------------------------------------------------------------- VARIANT
STDAPI_(void) VariantInit(VARIANTARG* pvarg);
// Releases what the variant owns, chosen by its vt, and leaves VT_EMPTY. A variant fresh from the
// stack must go through VariantInit first, or a random vt decides what is freed.
STDAPI VariantClear(VARIANTARG* pvarg);
STDAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// Unlike VariantCopy, follows VT_BYREF, so the destination holds the value itself and no longer
// depends on the lifetime of the variable pointed to.
STDAPI VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc);
STDAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
STDAPI VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags, VARTYPE vt);

// VariantChangeType flags
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_CALENDAR_HIJRI 0x08
#define VARIANT_LOCALBOOL 0x10

// Flags of the Var... conversions
#define VAR_TIMEVALUEONLY 0x00000001
// The VAR_ and VARIANT_ sets are not interchangeable: 0x02 is VAR_DATEVALUEONLY here but
// VARIANT_ALPHABOOL for VariantChangeType. Only the LOCALBOOL bit has the same value in both.
#define VAR_DATEVALUEONLY 0x00000002
#define VAR_LOCALBOOL 0x00000010
#define VAR_FOURDIGITYEARS 0x00000040
// This is the top bit of a 32-bit word, so keep it in an unsigned type such as the ULONG dwFlags
// parameters.
#define LOCALE_NOUSEROVERRIDE 0x80000000
// This one is a locale identifier for an lcid parameter, not a flag to be combined into dwFlags.
#define LOCALE_INVARIANT 0x007F

// ---------------------------------------------------------------- SAFEARRAY
STDAPI_(SAFEARRAY*) SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound);
// One dimension only. The lower bound is the index of the first element: lLbound 1 with cElements
// 3 gives the indices 1, 2 and 3.
STDAPI_(SAFEARRAY*) SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
STDAPI SafeArrayDestroy(SAFEARRAY* psa);
STDAPI SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
STDAPI SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
STDAPI_(UINT) SafeArrayGetDim(SAFEARRAY* psa);
// nDim counts dimensions from 1, not from 0.
STDAPI SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
// The upper bound is inclusive, lLbound + cElements - 1: three elements from 0 give 2, and an
// empty dimension gives one less than its lower bound. Loops therefore run while index <= bound.
STDAPI SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
// For BSTR and interface elements pv is the pointer itself, not its address; for other types it is
// the address of the value. SafeArrayGetElement takes the address of a receiving variable in
// either case.
STDAPI SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
STDAPI SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
// Locks the array while the raw pointer is in use, so each successful call needs one
// SafeArrayUnaccessData; a lock left behind makes SafeArrayDestroy answer DISP_E_ARRAYISLOCKED.
STDAPI SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
STDAPI SafeArrayUnaccessData(SAFEARRAY* psa);
STDAPI SafeArrayLock(SAFEARRAY* psa);
STDAPI SafeArrayUnlock(SAFEARRAY* psa);
STDAPI_(UINT) SafeArrayGetElemsize(SAFEARRAY* psa);
STDAPI SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData);

// ---------------------------------------------------------------- dates
// DATE: days since 1899-12-30, the fraction the time of day.
STDAPI_(INT) SystemTimeToVariantTime(SYSTEMTIME* lpSystemTime, DOUBLE* pvtime);
STDAPI_(INT) VariantTimeToSystemTime(DOUBLE vtime, SYSTEMTIME* lpSystemTime);

// ---------------------------------------------------------------- scalar conversions
// Text conversions honour the LCID (0 neutral, 0x0409, 0x0809, LOCALE_USER_DEFAULT); doubles
// become the shortest text that reads back to the same value.
STDAPI VarR8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DOUBLE* pdblOut);
STDAPI VarR4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, FLOAT* pfltOut);
STDAPI VarI4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONG* plOut);
STDAPI VarUI4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, ULONG* pulOut);
STDAPI VarI8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONGLONG* pi64Out);
STDAPI VarBoolFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, VARIANT_BOOL* pboolOut);
STDAPI VarDateFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DATE* pdateOut);
// On success the caller owns the new BSTR and releases it with SysFreeString, as with the other
// VarBstrFrom calls.
STDAPI VarBstrFromR8(DOUBLE dblIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
STDAPI VarBstrFromI4(LONG lIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
STDAPI VarBstrFromDate(DATE dateIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
STDAPI VarI2FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, SHORT* psOut);
STDAPI VarUI1FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, BYTE* pbOut);
STDAPI VarUI8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, ULONGLONG* pi64Out);
STDAPI VarBstrFromR4(FLOAT fltIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
STDAPI VarBstrFromUI4(ULONG ulIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
STDAPI VarBstrFromI8(LONGLONG i64In, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
STDAPI VarBstrFromUI8(ULONGLONG ui64In, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
STDAPI VarBstrFromBool(VARIANT_BOOL boolIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
// A double can lie far outside the range of LONG, so check the HRESULT before using *plOut.
STDAPI VarI4FromR8(DOUBLE dblIn, LONG* plOut);
// A double holds 53 significant bits, so large integers may lose their low digits:
// 9007199254740993 has no exact double and becomes 9007199254740992.
STDAPI VarR8FromI8(LONGLONG i64In, DOUBLE* pdblOut);

STDAPI VarCyFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, CY* pcyOut);
STDAPI VarCyFromR8(DOUBLE dblIn, CY* pcyOut);
STDAPI VarCyFromI2(SHORT sIn, CY* pcyOut);
STDAPI VarCyFromI4(LONG lIn, CY* pcyOut);
// CY keeps four decimal places and DECIMAL up to 28, so going this way can drop digits, while
// VarDecFromCy can hold any CY exactly.
STDAPI VarCyFromDec(const DECIMAL* pdecIn, CY* pcyOut);
STDAPI VarR8FromCy(CY cyIn, DOUBLE* pdblOut);
STDAPI VarBstrFromCy(CY cyIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);

STDAPI VarDecFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DECIMAL* pdecOut);
STDAPI VarDecFromR8(DOUBLE dblIn, DECIMAL* pdecOut);
STDAPI VarDecFromI4(LONG lIn, DECIMAL* pdecOut);
STDAPI VarDecFromI8(LONGLONG i64In, DECIMAL* pdecOut);
STDAPI VarDecFromCy(CY cyIn, DECIMAL* pdecOut);
STDAPI VarR8FromDec(const DECIMAL* pdecIn, DOUBLE* pdblOut);
STDAPI VarBstrFromDec(const DECIMAL* pdecIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
STDAPI VarDecFromUI8(ULONGLONG ui64In, DECIMAL* pdecOut);
STDAPI VarI8FromDec(const DECIMAL* pdecIn, LONGLONG* pi64Out);
STDAPI VarI4FromDec(const DECIMAL* pdecIn, LONG* plOut);
STDAPI VarI8FromCy(CY cyIn, LONGLONG* pi64Out);
STDAPI VarDecCmp(const DECIMAL* pdecLeft, const DECIMAL* pdecRight);

// String comparison (VarBstrCmp answers one of these).
#define VARCMP_LT 0
// Equality is 1, not 0. All four answers pass SUCCEEDED, and S_OK has the value of VARCMP_LT, so
// compare the result with VARCMP_EQ.
#define VARCMP_EQ 1
#define VARCMP_GT 2
#define VARCMP_NULL 3
#define NORM_IGNORECASE 0x00000001
STDAPI VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags);

// ---------------------------------------------------------------- memory, code pages, case
STDAPI_(LPVOID) CoTaskMemAlloc(SIZE_T cb);
STDAPI_(LPVOID) CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
STDAPI_(void) CoTaskMemFree(LPVOID pv);

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001
// The ANSI, OEM and thread code pages are UTF-8 on this platform, so no character is lost.
STDAPI_(INT) WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, INT cchWideChar,
                                 LPSTR lpMultiByteStr, INT cbMultiByte, LPCSTR lpDefaultChar,
                                 BOOL* lpUsedDefaultChar);
// A character takes one to four bytes in UTF-8, so the two lengths differ. Call with an output
// size of 0 to learn the size needed; an input length of -1 means NUL-terminated, and the NUL is
// then counted too.
STDAPI_(INT) MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, INT cbMultiByte,
                                 LPWSTR lpWideCharStr, INT cchWideChar);

// Locale-independent case folding.
STDAPI_(DWORD) CharUpperBuffW(LPWSTR lpsz, DWORD cchLength);
STDAPI_(DWORD) CharLowerBuffW(LPWSTR lpsz, DWORD cchLength);
STDAPI_(wchar_t) PlatformToUpperW(wchar_t c);
STDAPI_(wchar_t) PlatformToLowerW(wchar_t c);
// Answers 0 for equal strings, unlike VarBstrCmp, whose 0 means less.
STDAPI_(INT) _wcsicmp(const wchar_t* a, const wchar_t* b);
STDAPI_(INT) _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n);

// Read it directly after the failing call, since a later call may overwrite it. The value is a
// Win32 code; pass it through HRESULT_FROM_WIN32 before returning it as an HRESULT.
STDAPI_(DWORD) GetLastError();
STDAPI_(void) SetLastError(DWORD dwErrCode);
