// The text of a GUID as the registry, StringFromGUID2 and the registrar write it: braced upper-case
// hexadecimal, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, 38 characters. make_guid (types.h) reads it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

inline constexpr int kGuidTextLength = 38;

// Writes the text and a NUL into out, which holds at least kGuidTextLength + 1 characters.
inline void GuidToText(REFGUID g, wchar_t* out) noexcept {
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    int at = 0;
    auto put = [&](uint64_t v, int digits) {
        for (int d = digits - 1; d >= 0; --d) out[at++] = kHex[(v >> (4 * d)) & 0xF];
    };
    out[at++] = L'{';
    put(g.Data1, 8);
    out[at++] = L'-';
    put(g.Data2, 4);
    out[at++] = L'-';
    put(g.Data3, 4);
    out[at++] = L'-';
    put(g.Data4[0], 2);
    put(g.Data4[1], 2);
    out[at++] = L'-';
    for (int k = 2; k < 8; ++k) put(g.Data4[k], 2);
    out[at++] = L'}';
    out[at] = 0;
}

inline std::wstring GuidText(REFGUID g) {
    wchar_t text[kGuidTextLength + 1];
    GuidToText(g, text);
    return text;
}
