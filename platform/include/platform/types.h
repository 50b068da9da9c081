// Fixed-width platform types, HRESULT codes, GUIDs and the core COM interfaces.
// Every 32-bit type of the platform is int32_t/uint32_t here: on this machine `long` is 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <type_traits>

#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
#define WINAPI
// The name sits in its own parentheses so that the parameter list can follow:
// STDMETHOD(LockServer)(BOOL fLock) PURE becomes virtual HRESULT LockServer(BOOL fLock) = 0.
#define STDMETHOD(name) virtual HRESULT STDMETHODCALLTYPE name
#define STDMETHOD_(type, name) virtual type STDMETHODCALLTYPE name
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define PURE = 0
// Keeps a symbol exported even when a library is built with hidden visibility as its default.
#define PLATFORM_API __attribute__((visibility("default")))
// C linkage leaves the names unmangled, so these functions cannot be overloaded, and the linker
// does not notice a definition whose parameters differ from the declaration.
#define STDAPI extern "C" PLATFORM_API HRESULT STDAPICALLTYPE
#define STDAPI_(type) extern "C" PLATFORM_API type STDAPICALLTYPE

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using DWORD64 = uint64_t;
using BOOL = int32_t;
using CHAR = char;
using UCHAR = unsigned char;
using SHORT = int16_t;
using USHORT = uint16_t;
using INT = int32_t;
using UINT = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;
using FLOAT = float;
using DOUBLE = double;
using HRESULT = int32_t;
using SCODE = int32_t;
using LCID = uint32_t;
using LANGID = uint16_t;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using DATE = double;
using DISPID = int32_t;
using MEMBERID = int32_t;
using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using HANDLE = void*;
using HINSTANCE = void*;
using HMODULE = void*;
using HWND = void*;

using WCHAR = wchar_t;
using OLECHAR = wchar_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPSTR = char*;
using LPCSTR = const char*;
using BSTR = OLECHAR*;
using LPBSTR = BSTR*;

// The width matters for more than layout: error tests look at the sign bit. In a 64-bit type
// 0x80004005 would be a positive number and FAILED would miss it.
static_assert(sizeof(LONG) == 4 && sizeof(ULONG) == 4 && sizeof(DWORD) == 4 && sizeof(HRESULT) == 4);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
// True is -1, all 16 bits set, and not the 1 of TRUE. Code that compares with VARIANT_TRUE misses
// a stored 1, so test against VARIANT_FALSE instead.
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

// ---------------------------------------------------------------- HRESULT
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
// Only the sign counts: S_FALSE is 1 and therefore a success, so a caller that cares must compare
// with S_OK or S_FALSE directly.
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
// The mask also removes the sign bits that the shift brings down: 0x80070005 shifted by 16 ends in
// 0x8007, and masking with 0x1FFF leaves 7, FACILITY_WIN32.
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)
#define SCODE_CODE(sc) ((sc) & 0xFFFF)
#define SEVERITY_SUCCESS 0
#define SEVERITY_ERROR 1
#define FACILITY_NULL 0
#define FACILITY_RPC 1
#define FACILITY_DISPATCH 2
#define FACILITY_ITF 4
#define FACILITY_WIN32 7
// Shifts as uint32_t because the severity lands in the sign bit. The parts are not masked, so a
// code above 0xFFFF would spill into the facility. MAKE_HRESULT(1, 2, 3) gives 0x80020003, which
// is DISP_E_MEMBERNOTFOUND.
#define MAKE_HRESULT(sev, fac, code) \
    ((HRESULT)(((uint32_t)(sev) << 31) | ((uint32_t)(fac) << 16) | ((uint32_t)(code))))

// Zero, and values that are already failing HRESULTs (negative once cast), come back unchanged, so
// applying it twice does no harm. A positive code keeps its low 16 bits under facility 7: 5
// becomes 0x80070005, E_ACCESSDENIED.
constexpr HRESULT HRESULT_FROM_WIN32(uint32_t x) {
    return (HRESULT)x <= 0 ? (HRESULT)x : (HRESULT)((x & 0x0000FFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u);
}

// A literal such as 0x80004001 is unsigned; the casts give it the HRESULT type, where it is
// negative, so comparisons and FAILED work.
#define PLATFORM_HR(x) ((HRESULT)(uint32_t)(x))
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define NOERROR S_OK
#define E_NOTIMPL PLATFORM_HR(0x80004001)
#define E_NOINTERFACE PLATFORM_HR(0x80004002)
#define E_POINTER PLATFORM_HR(0x80004003)
#define E_ABORT PLATFORM_HR(0x80004004)
#define E_FAIL PLATFORM_HR(0x80004005)
#define E_UNEXPECTED PLATFORM_HR(0x8000FFFF)
// This and the next three equal HRESULT_FROM_WIN32 of the codes 5, 6, 14 and 87.
// ERROR_NOT_ENOUGH_MEMORY is 8 and gives 0x80070008, so it does not compare equal to
// E_OUTOFMEMORY.
#define E_ACCESSDENIED PLATFORM_HR(0x80070005)
#define E_HANDLE PLATFORM_HR(0x80070006)
#define E_OUTOFMEMORY PLATFORM_HR(0x8007000E)
#define E_INVALIDARG PLATFORM_HR(0x80070057)
#define CLASS_E_NOAGGREGATION PLATFORM_HR(0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE PLATFORM_HR(0x80040111)
#define REGDB_E_READREGDB PLATFORM_HR(0x80040150)
#define REGDB_E_WRITEREGDB PLATFORM_HR(0x80040151)
#define REGDB_E_KEYMISSING PLATFORM_HR(0x80040152)
#define REGDB_E_INVALIDVALUE PLATFORM_HR(0x80040153)
#define REGDB_E_CLASSNOTREG PLATFORM_HR(0x80040154)
#define REGDB_E_IIDNOTREG PLATFORM_HR(0x80040155)
#define SELFREG_E_TYPELIB PLATFORM_HR(0x80040200)
#define SELFREG_E_CLASS PLATFORM_HR(0x80040201)
#define CO_E_NOTINITIALIZED PLATFORM_HR(0x800401F0)
#define CO_E_ALREADYINITIALIZED PLATFORM_HR(0x800401F1)
#define CO_E_CANTDETERMINECLASS PLATFORM_HR(0x800401F2)
#define CO_E_CLASSSTRING PLATFORM_HR(0x800401F3)
#define CO_E_IIDSTRING PLATFORM_HR(0x800401F4)
#define CO_E_APPNOTFOUND PLATFORM_HR(0x800401F5)
#define CO_E_DLLNOTFOUND PLATFORM_HR(0x800401F8)
#define CO_E_ERRORINDLL PLATFORM_HR(0x800401F9)
#define CO_E_NOTSUPPORTED PLATFORM_HR(0x80004021)
#define RPC_E_CHANGED_MODE PLATFORM_HR(0x80010106)
#define DISP_E_UNKNOWNINTERFACE PLATFORM_HR(0x80020001)
#define DISP_E_MEMBERNOTFOUND PLATFORM_HR(0x80020003)
#define DISP_E_PARAMNOTFOUND PLATFORM_HR(0x80020004)
#define DISP_E_TYPEMISMATCH PLATFORM_HR(0x80020005)
#define DISP_E_UNKNOWNNAME PLATFORM_HR(0x80020006)
#define DISP_E_NONAMEDARGS PLATFORM_HR(0x80020007)
#define DISP_E_BADVARTYPE PLATFORM_HR(0x80020008)
#define DISP_E_EXCEPTION PLATFORM_HR(0x80020009)
#define DISP_E_OVERFLOW PLATFORM_HR(0x8002000A)
#define DISP_E_BADINDEX PLATFORM_HR(0x8002000B)
#define DISP_E_UNKNOWNLCID PLATFORM_HR(0x8002000C)
#define DISP_E_ARRAYISLOCKED PLATFORM_HR(0x8002000D)
#define DISP_E_BADPARAMCOUNT PLATFORM_HR(0x8002000E)
#define DISP_E_PARAMNOTOPTIONAL PLATFORM_HR(0x8002000F)
#define DISP_E_BADCALLEE PLATFORM_HR(0x80020010)
#define DISP_E_NOTACOLLECTION PLATFORM_HR(0x80020011)
#define DISP_E_DIVBYZERO PLATFORM_HR(0x80020012)
#define TYPE_E_REGISTRYACCESS PLATFORM_HR(0x8002801C)
#define TYPE_E_LIBNOTREGISTERED PLATFORM_HR(0x8002801D)
#define TYPE_E_INVALIDSTATE PLATFORM_HR(0x80028029)
#define TYPE_E_ELEMENTNOTFOUND PLATFORM_HR(0x8002802B)
#define TYPE_E_CANTLOADLIBRARY PLATFORM_HR(0x80029C4A)

// Win32 error codes (registry, loader)
#define ERROR_SUCCESS 0L
// These are plain positive codes, not HRESULTs: SUCCEEDED(ERROR_FILE_NOT_FOUND) is true. Compare
// them with ERROR_SUCCESS, or convert them first.
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_KEY_DELETED 1018L
#define ERROR_MR_MID_NOT_FOUND 317L

// ---------------------------------------------------------------- GUID
struct GUID {
    // The fields fill 16 bytes without padding. The first three are integers in the byte order of
    // the machine, so on a little-endian one their bytes in memory are reversed against the text
    // form; Data4 follows the text.
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;
using LPCLSID = CLSID*;

// Two 8-byte comparisons: every QueryInterface and class lookup compares GUIDs.
constexpr bool operator==(const GUID& a, const GUID& b) {
    struct Halves {
        uint64_t first, second;
    };
    static_assert(sizeof(Halves) == sizeof(GUID));
    // A bit cast copies the bytes, which keeps the comparison usable in constant expressions and
    // avoids reading a GUID, aligned to 4 bytes, through a uint64_t pointer.
    const Halves x = __builtin_bit_cast(Halves, a), y = __builtin_bit_cast(Halves, b);
    return x.first == y.first && x.second == y.second;
}
constexpr bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }
#define InlineIsEqualGUID IsEqualGUID

// A strict weak order, so GUIDs can key ordered containers.
struct GuidLess {
    // Compares field by field, the first difference deciding. On a little-endian machine this
    // differs from memcmp order, so do not mix the two in one container or sorted table.
    constexpr bool operator()(const GUID& a, const GUID& b) const {
        if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
        if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
        if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
        // Equal GUIDs must answer false: an ordered container takes two keys as the same when
        // neither is less than the other.
        return false;
    }
};

namespace platform::detail {
// The throw never runs: the function is evaluated only by the compiler, and reaching a throw there
// makes the expression non-constant, so a wrong digit stops the build.
consteval unsigned hexval(char c) {
    return (c >= '0' && c <= '9') ? unsigned(c - '0')
         : (c >= 'a' && c <= 'f') ? unsigned(c - 'a' + 10)
         : (c >= 'A' && c <= 'F') ? unsigned(c - 'A' + 10)
                                  : throw "bad hex digit in GUID literal";
}
// Each digit moves the value up four bits: "1F" gives 1, then 0x1F. Up to 16 digits fit, and an
// index past the end of the literal is a compile error.
template <size_t N>
consteval uint64_t hexrun(const char (&s)[N], size_t at, size_t digits) {
    uint64_t v = 0;
    for (size_t i = 0; i < digits; ++i) v = (v << 4) | hexval(s[at + i]);
    return v;
}
}  // namespace platform::detail

// GUID from "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", with or without braces, at compile time.
template <size_t N>
consteval GUID make_guid(const char (&s)[N]) {
    // N includes the terminating NUL, hence 37 and 39 for 36 and 38 characters.
    static_assert(N == 37 || N == 39, "GUID literal must have 36 characters, or 38 with braces");
    // Offset of the first digit; it skips the opening brace so that the positions below hold for
    // both forms.
    const size_t o = (N == 39) ? 1 : 0;
    if (o && (s[0] != '{' || s[37] != '}')) throw "bad braces in GUID literal";
    // The groups have 8, 4, 4, 4 and 12 digits, which puts the dashes at 8, 13, 18 and 23 and
    // starts the groups at 0, 9, 14, 19 and 24.
    if (s[o + 8] != '-' || s[o + 13] != '-' || s[o + 18] != '-' || s[o + 23] != '-') throw "bad GUID literal";
    using platform::detail::hexrun;
    GUID g{};
    g.Data1 = uint32_t(hexrun(s, o, 8));
    g.Data2 = uint16_t(hexrun(s, o + 9, 4));
    g.Data3 = uint16_t(hexrun(s, o + 14, 4));
    // The fourth group gives the first two bytes of Data4, and the last group the other six, two
    // digits each: the loop reads from 24, 26 and so on to 34, past the dash at 23.
    g.Data4[0] = uint8_t(hexrun(s, o + 19, 2));
    g.Data4[1] = uint8_t(hexrun(s, o + 21, 2));
    for (int i = 0; i < 6; ++i) g.Data4[2 + i] = uint8_t(hexrun(s, o + 24 + 2 * i, 2));
    return g;
}

inline constexpr GUID GUID_NULL{};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

// An interface type carries its IID through this trait; a missing specialisation is a compile error.
template <class I>
struct InterfaceIID;

// Drops const and volatile so that a qualified interface type finds the same IID. The reference is
// to a static constant and stays valid for the whole program.
template <class I>
constexpr const IID& uuidof() {
    return InterfaceIID<std::remove_cv_t<I>>::value;
}
#define __uuidof(I) (::uuidof<I>())

// Declares `I` as an interface type with the given IID and defines IID_<I>.
#define PLATFORM_INTERFACE_IID(I, guidtext)                    \
    struct I;                                                  \
    template <>                                                \
    struct InterfaceIID<I> {                                   \
        static constexpr IID value = make_guid(guidtext);      \
    };                                                         \
    inline constexpr IID IID_##I = InterfaceIID<I>::value

// Expands to two arguments, the IID and the void** pointer, both taken from one expression, so
// they cannot disagree: an IDispatch** yields the IID of IDispatch. The copy of pp inside decltype
// is not evaluated, so side effects happen once.
#define IID_PPV_ARGS(pp) ::uuidof<std::remove_pointer_t<std::remove_reference_t<decltype(*(pp))>>>(), reinterpret_cast<void**>(pp)

// ---------------------------------------------------------------- interlocked
inline LONG InterlockedIncrement(LONG volatile* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
// Answers the new value. A Release must decide on this result; reading the counter again could see
// another thread's change, or memory already freed.
inline LONG InterlockedDecrement(LONG volatile* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
// Answers the value held before the exchange.
inline LONG InterlockedExchange(LONG volatile* p, LONG v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG v, LONG cmp) {
    // On failure the builtin writes the current value into cmp, and on success cmp already equals
    // the old value. Either way the answer is what *p held before, so the exchange took place
    // exactly when the answer equals the cmp passed in.
    __atomic_compare_exchange_n(p, &cmp, v, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return cmp;
}
// The same contract for pointers. When publishing a lazily created object over NULL, a non-NULL
// answer means that another thread was first, and the caller still owns its own object.
template <class T>
inline T* InterlockedCompareExchangePointer(T* volatile* p, T* v, T* cmp) {
    __atomic_compare_exchange_n(p, &cmp, v, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return cmp;
}

// ---------------------------------------------------------------- value types
union CY {
    struct {
        ULONG Lo;
        LONG Hi;
    };
    // The amount times 10000, so 1.25 is stored as 12500. Lo and Hi view the same eight bytes and
    // match the low and high halves on a little-endian machine.
    LONGLONG int64;
};
static_assert(sizeof(CY) == 8);

// The number is a 96-bit integer (Hi32, Mid32, Lo32) divided by ten to the power of scale, with
// the sign kept apart: -1.25 is 125 with scale 2 and sign DECIMAL_NEG. One value can have several
// forms, 1.5 being 15 with scale 1 or 150 with scale 2, so comparing bytes does not test equality.
struct DECIMAL {
    USHORT wReserved;
    union {
        struct {
            BYTE scale;
            BYTE sign;
        };
        // Covers scale and sign together, so one store sets both.
        USHORT signscale;
    };
    ULONG Hi32;
    union {
        struct {
            ULONG Lo32;
            ULONG Mid32;
        };
        ULONGLONG Lo64;
    };
};
static_assert(sizeof(DECIMAL) == 16);
#define DECIMAL_NEG ((BYTE)0x80)
// Leaves wReserved alone, so the vt of a VARIANT that holds the DECIMAL survives. The argument is
// evaluated three times, so pass a plain lvalue; the do/while makes it one statement after an if.
#define DECIMAL_SETZERO(d) \
    do { (d).Lo64 = 0; (d).Hi32 = 0; (d).signscale = 0; } while (0)

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    // The day of the week stands between month and day, which matters for brace initialisers: the
    // fourth value is the day of the month.
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    // Number of locks outstanding; the data must not be freed or resized while it is above zero.
    ULONG cLocks;
    PVOID pvData;
    // Declared with one bound, but an array of cDims dimensions has that many entries here, so
    // sizeof(SAFEARRAY) covers the descriptor of a one-dimensional array only.
    SAFEARRAYBOUND rgsabound[1];
};
using LPSAFEARRAY = SAFEARRAY*;
#define FADF_AUTO 0x0001
#define FADF_STATIC 0x0002
#define FADF_EMBEDDED 0x0004
#define FADF_FIXEDSIZE 0x0010
#define FADF_RECORD 0x0020
#define FADF_HAVEIID 0x0040
#define FADF_HAVEVARTYPE 0x0080
// The four flags from here on mark elements that own something, so destroying or copying the array
// must treat each element and not just the block of memory.
#define FADF_BSTR 0x0100
#define FADF_UNKNOWN 0x0200
#define FADF_DISPATCH 0x0400
#define FADF_VARIANT 0x0800

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_RECORD = 36,
    // From here values are modifier bits to combine with a base type: VT_ARRAY | VT_BSTR is
    // 0x2008, and masking with VT_TYPEMASK gives back 8. A switch on the whole vt does not match
    // such combinations.
    VT_VECTOR = 0x1000,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_RESERVED = 0x8000,
    VT_ILLEGAL = 0xFFFF,
    VT_ILLEGALMASKED = 0x0FFF,
    VT_TYPEMASK = 0x0FFF
};

struct IUnknown;
struct IDispatch;
struct ITypeInfo;
struct ITypeLib;
struct IRecordInfo;

// A tagged value: vt says which union member is valid, and nothing checks that a reader picks the
// right one. The 24 bytes are an 8-byte header and a union as wide as the two pointers of a
// record.
struct VARIANT {
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                LONGLONG llVal;
                LONG lVal;
                // Storing a narrow member changes only its own bytes and leaves the rest of the
                // union as it was, so reading a wider member afterwards gives stale bits.
                BYTE bVal;
                SHORT iVal;
                FLOAT fltVal;
                DOUBLE dblVal;
                VARIANT_BOOL boolVal;
                SCODE scode;
                CY cyVal;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                SAFEARRAY* parray;
                BYTE* pbVal;
                SHORT* piVal;
                LONG* plVal;
                LONGLONG* pllVal;
                FLOAT* pfltVal;
                DOUBLE* pdblVal;
                VARIANT_BOOL* pboolVal;
                SCODE* pscode;
                CY* pcyVal;
                DATE* pdate;
                BSTR* pbstrVal;
                IUnknown** ppunkVal;
                IDispatch** ppdispVal;
                SAFEARRAY** pparray;
                VARIANT* pvarVal;
                // Shares its storage with the typed pointers, so it can pass on the address of a
                // VT_BYREF value without regard to the type pointed to.
                PVOID byref;
                CHAR cVal;
                USHORT uiVal;
                ULONG ulVal;
                ULONGLONG ullVal;
                INT intVal;
                UINT uintVal;
                DECIMAL* pdecVal;
                CHAR* pcVal;
                USHORT* puiVal;
                ULONG* pulVal;
                ULONGLONG* pullVal;
                INT* pintVal;
                UINT* puintVal;
                struct {
                    PVOID pvRecord;
                    IRecordInfo* pRecInfo;
                };
            };
        };
        // Overlays the VARIANT from its first byte, not from the value union: wReserved lies on
        // vt, scale and sign on wReserved1, and Lo64 on llVal. Assigning decVal therefore
        // overwrites vt, so set vt to VT_DECIMAL after the assignment.
        DECIMAL decVal;
    };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;
using LPVARIANTARG = VARIANT*;
static_assert(sizeof(VARIANT) == 24);

#define V_VT(X) ((X)->vt)
// Answers the masked bit, 0x4000 or 0, so use it as a condition and do not compare it with TRUE.
#define V_ISBYREF(X) (V_VT(X) & VT_BYREF)
#define V_ISARRAY(X) (V_VT(X) & VT_ARRAY)
// The accessors take a pointer to the VARIANT and neither check nor set vt; whoever stores a value
// sets V_VT too.
#define V_UI1(X) ((X)->bVal)
#define V_UI1REF(X) ((X)->pbVal)
#define V_I1(X) ((X)->cVal)
#define V_I1REF(X) ((X)->pcVal)
#define V_I2(X) ((X)->iVal)
#define V_I2REF(X) ((X)->piVal)
#define V_UI2(X) ((X)->uiVal)
#define V_UI2REF(X) ((X)->puiVal)
#define V_I4(X) ((X)->lVal)
#define V_I4REF(X) ((X)->plVal)
#define V_UI4(X) ((X)->ulVal)
#define V_UI4REF(X) ((X)->pulVal)
#define V_I8(X) ((X)->llVal)
#define V_I8REF(X) ((X)->pllVal)
#define V_UI8(X) ((X)->ullVal)
#define V_UI8REF(X) ((X)->pullVal)
#define V_INT(X) ((X)->intVal)
#define V_INTREF(X) ((X)->pintVal)
#define V_UINT(X) ((X)->uintVal)
#define V_UINTREF(X) ((X)->puintVal)
#define V_R4(X) ((X)->fltVal)
#define V_R4REF(X) ((X)->pfltVal)
#define V_R8(X) ((X)->dblVal)
#define V_R8REF(X) ((X)->pdblVal)
#define V_BOOL(X) ((X)->boolVal)
#define V_BOOLREF(X) ((X)->pboolVal)
#define V_ERROR(X) ((X)->scode)
#define V_ERRORREF(X) ((X)->pscode)
#define V_CY(X) ((X)->cyVal)
#define V_CYREF(X) ((X)->pcyVal)
#define V_DATE(X) ((X)->date)
#define V_DATEREF(X) ((X)->pdate)
#define V_BSTR(X) ((X)->bstrVal)
#define V_BSTRREF(X) ((X)->pbstrVal)
#define V_UNKNOWN(X) ((X)->punkVal)
#define V_UNKNOWNREF(X) ((X)->ppunkVal)
#define V_DISPATCH(X) ((X)->pdispVal)
#define V_DISPATCHREF(X) ((X)->ppdispVal)
#define V_ARRAY(X) ((X)->parray)
#define V_ARRAYREF(X) ((X)->pparray)
#define V_VARIANTREF(X) ((X)->pvarVal)
#define V_BYREF(X) ((X)->byref)
#define V_DECIMAL(X) ((X)->decVal)
#define V_DECIMALREF(X) ((X)->pdecVal)

// ---------------------------------------------------------------- core interfaces
PLATFORM_INTERFACE_IID(IUnknown, "00000000-0000-0000-C000-000000000046");
// The order of declaration fixes the vtable: QueryInterface is slot 0, AddRef 1 and Release 2 in
// each interface derived from it. Reordering or inserting virtual methods breaks modules already
// built.
struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;

    // Typed form that takes the IID from the pointer's type. Being a template it adds no vtable
    // slot. A class that declares its own QueryInterface hides it, so call it through an interface
    // pointer or add a using declaration.
    template <class Q>
    HRESULT QueryInterface(Q** pp) {
        return QueryInterface(uuidof<Q>(), reinterpret_cast<void**>(pp));
    }

protected:
    // Protected and not virtual: deleting through an interface pointer does not compile, and the
    // vtable gets no extra slot. Objects end through Release.
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

PLATFORM_INTERFACE_IID(IClassFactory, "00000001-0000-0000-C000-000000000046");
struct IClassFactory : IUnknown {
    // pUnkOuter is the controlling object when aggregating and NULL otherwise; a class without
    // aggregation support answers CLASS_E_NOAGGREGATION.
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) PURE;
    STDMETHOD(LockServer)(BOOL fLock) PURE;

protected:
    ~IClassFactory() = default;
};

// Arguments are stored in reverse: for a call f(a, b, c), rgvarg[0] is c and rgvarg[2] is a. Named
// arguments come first and are included in cArgs, so positional ones number cArgs - cNamedArgs. A
// property put passes its new value as an argument named DISPID_PROPERTYPUT.
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// Filled when Invoke answers DISP_E_EXCEPTION. The caller then frees the three strings, and if
// pfnDeferredFillIn is set calls it first to have them filled. The error is in either wCode or
// scode, the other being 0.
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

// Bits with the same values as INVOKEKIND. A caller that cannot tell a method from a property read
// may pass both, 0x3.
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8
#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE (0)
#define DISPID_PROPERTYPUT (-3)
#define DISPID_NEWENUM (-4)
#define DISPID_EVALUATE (-5)
#define DISPID_CONSTRUCTOR (-6)
#define DISPID_DESTRUCTOR (-7)
#define DISPID_COLLECT (-8)

PLATFORM_INTERFACE_IID(IDispatch, "00020400-0000-0000-C000-000000000046");
// Adds slots 3 to 6, so the first method of an interface derived from IDispatch is in slot 7.
struct IDispatch : IUnknown {
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) PURE;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) PURE;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) PURE;
    // riid is reserved and is passed as IID_NULL. puArgErr receives an index into rgvarg, so it
    // counts in the reversed order of the arguments.
    STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) PURE;

protected:
    ~IDispatch() = default;
};
using LPDISPATCH = IDispatch*;

// Locale identifiers in use.
#define LOCALE_NEUTRAL 0x0000
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LANG_USER_DEFAULT 0x0400
#define LANG_NEUTRAL 0x00
// The low ten bits are the primary language and the bits above them the variant: 0x0409 is 1 << 10
// plus 9, and 0x0809 is 2 << 10 plus 9, both English.
#define LCID_EN_US 0x0409
#define LCID_EN_GB 0x0809
