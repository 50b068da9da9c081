// Private between the SAX reader and the framework's IVOSAXEventHandler implementation: the
// reader knows the length of every name it hands over, and the handler, once it has looked an
// element's name up at its start, the entry the name stands for. The element's value and end
// are then handed to that entry without the name being compared again.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "persist/saxpersist.h"

// Asked for through QueryInterface: the reader meets handlers of any kind, which need not come
// from a C++ compiler.
PLATFORM_INTERFACE_IID(SaxKnownNameHandler, "9B3ECD3C-EFF9-45AD-A301-A6A54DBEA90C");

// What StartKnown answers for a name whose entry the handler does not keep: the element's later
// calls then look the name up as the public ones do.
inline constexpr uint32_t kSaxNoKnownName = UINT32_MAX;
// Set in what StartKnown answers for a known name when the element's end call does nothing once
// its value was handed over: the reader leaves that call out then (but not after elements below
// it, which move the handler's place in its map).
inline constexpr uint32_t kSaxEndsNothing = 0x80000000u;
inline bool SaxEndsNothing(uint32_t known) { return known != kSaxNoKnownName && (known & kSaxEndsNothing); }

// An IVOSAXEventHandler whose answers to these calls are those of the public calls they stand
// for. The reader calls them only for the elements below an object's own element.
struct SaxKnownNameHandler : public IVOSAXEventHandler {
    // StartElement(name, NULL, kind) for a name (neither NULL nor empty) of length characters;
    // *known receives what the element's value and end calls hand back.
    virtual HRESULT StartKnown(LPCWSTR name, size_t length, ValueKind* kind, uint32_t* known) = 0;
    // EndElement(name) of an element that StartKnown started with the same name (known as it
    // answered, kSaxEndsNothing included).
    virtual HRESULT EndKnown(LPCWSTR name, uint32_t known) = 0;
    // The value call of that element that kind names (ValueKindObject to ValueKindBool): value
    // is the object, the BSTR, or points to the LONG, ULONG, DOUBLE or VARIANT, or to a BYTE that
    // is 1 for true and 0 for false.
    virtual HRESULT ValueKnown(LPCWSTR name, uint32_t known, const void* value, ValueKind kind) = 0;
};

// Whether the n characters at a and b are the same: names of a few to some twenty characters,
// compared four at a time without a library call; nothing outside [a, a + n) and [b, b + n) is
// read.
inline bool SaxSameChars(const wchar_t* a, const wchar_t* b, size_t n) noexcept {
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4);
    if (n >= 4) {
        auto same4 = [](const wchar_t* x, const wchar_t* y) {
            return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)),
                                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(y)))) == 0xFFFF;
        };
        for (size_t i = 0; i + 4 < n; i += 4)
            if (!same4(a + i, b + i)) return false;
        return same4(a + n - 4, b + n - 4);
    }
#endif
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// ValueKnown's value handed to handler's public call of its kind; E_INVALIDARG for another kind.
inline HRESULT SaxPublicValue(IVOSAXEventHandler* handler, LPCWSTR name, const void* value, ValueKind kind) {
    void* v = const_cast<void*>(value);
    switch (kind) {
        case ValueKindObject: return handler->ObjectValue(name, static_cast<IUnknown*>(v));
        case ValueKindString: return handler->StringValue(name, static_cast<BSTR>(v));
        case ValueKindLong: return handler->LongValue(name, *static_cast<const LONG*>(value));
        case ValueKindULong: return handler->ULongValue(name, *static_cast<const ULONG*>(value));
        case ValueKindDouble: return handler->DoubleValue(name, *static_cast<const DOUBLE*>(value));
        case ValueKindVariant: return handler->VariantValue(name, *static_cast<const VARIANT*>(value));
        case ValueKindBool: return handler->BoolValue(name, *static_cast<const BYTE*>(value) ? VARIANT_TRUE : VARIANT_FALSE);
        default: return E_INVALIDARG;
    }
}
