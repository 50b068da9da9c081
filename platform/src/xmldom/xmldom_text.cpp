// Text helpers of the XML DOM: UTF-8 inside pugixml, UTF-32 wchar_t at the interfaces.
#include <cwchar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/internal/bstr_resize.h"
#include "text_internal.h"
#include "xmldom_internal.h"

namespace xmldom {

namespace {

constexpr uint32_t kReplacement = platform::internal::kReplacementCharacter;

inline bool is_character(uint32_t c) { return platform::internal::is_unicode_character(c); }
inline void put_code_point(std::string& out, uint32_t c) { platform::internal::put_utf8(out, c); }
// Sets used to the number of bytes consumed. The loops below advance by used alone, so they rely
// on it being at least one for every call with n above zero.
inline uint32_t decode_one(const unsigned char* s, size_t n, size_t& used) {
    return platform::internal::decode_utf8_one(s, n, used);
}

}  // namespace

// Adds to what out already holds and goes by n rather than a terminator, so a NUL inside the text
// is kept as a byte. A value that is_character refuses becomes kReplacement, so bad input changes
// the text but never stops the conversion.
void append_utf8(std::string& out, const wchar_t* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = uint32_t(s[i]);
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        // A UTF-16 pair that found its way into wide text is one character.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && uint32_t(s[i + 1]) >= 0xDC00 && uint32_t(s[i + 1]) <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            // Takes the low half along with the high one; otherwise the next round would meet it
            // alone and write a second character.
            ++i;
        }
        put_code_point(out, is_character(c) ? c : kReplacement);
    }
}

// Gives the number of wchar_t that decoding these bytes yields. It must step exactly as the loop
// in bstr_from_utf8 does, since that string is sized by this count.
LONG count_code_points(const char* s, size_t n) {
    LONG count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
        } else {
            size_t used;
            decode_one(p + i, n - i, used);
            i += used;
        }
        ++count;
    }
    return count;
}

// Gives the index of the first byte of 0x80 or more, or n when there is none. A NUL counts as
// ASCII and does not end the run.
size_t ascii_prefix(const char* s, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        // Gathers the top bit of each byte, bit k standing for s[i + k]; the lowest set bit is
        // therefore the first byte that is not ASCII.
        const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        if (high) return i + size_t(__builtin_ctz(unsigned(high)));
    }
#endif
    while (i < n && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i;
}

void widen_ascii(const char* s, size_t n, wchar_t* out) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) widen16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), out + i);
#endif
    // Goes through unsigned char so that a byte of 0x80 or more could not turn into a negative
    // wchar_t.
    for (; i < n; ++i) out[i] = wchar_t(static_cast<unsigned char>(s[i]));
}

#if defined(__x86_64__)
namespace {

// Thirty-two characters a step: a whole text's narrowing before its parse.
[[gnu::target("avx2")]] size_t narrow_ascii_avx2(const wchar_t* s, size_t n, char* out) {
    // These bits are clear exactly for values 0 to 0x7F, so one OR over a block tests all its
    // characters, negative ones included.
    const __m256i high = _mm256_set1_epi32(~0x7F);
    // The packs work within each half: this puts the four-byte groups back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const auto* p = reinterpret_cast<const __m256i*>(s + i);
        const __m256i a = _mm256_loadu_si256(p), b = _mm256_loadu_si256(p + 1), c = _mm256_loadu_si256(p + 2),
                      d = _mm256_loadu_si256(p + 3);
        const __m256i any = _mm256_and_si256(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d)), high);
        // Leaves before the block is stored: the result is a multiple of 32, and the caller finds
        // the exact stopping place within the block.
        if (!_mm256_testz_si256(any, any)) break;
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
        // Before this step the groups stand as a0 b0 c0 d0 a1 b1 c1 d1, where a0 is the first half
        // of a; the permutation makes them a0 a1 b0 b1 and so on.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permutevar8x32_epi32(bytes, order));
    }
    return i;
}

}  // namespace
#endif

// Gives how many leading characters were narrowed. A result below n means that s[result] is not
// ASCII. No terminator is written.
size_t narrow_ascii(const wchar_t* s, size_t n, char* out) {
    size_t i = 0;
#if defined(__x86_64__)
    // The processor is asked once; the AVX2 function may run only where this is true.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && n >= 32) i = narrow_ascii_avx2(s, n, out);
#endif
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi32(~0x7F);
    for (; i + 16 <= n; i += 16) {
        const auto* p = reinterpret_cast<const __m128i*>(s + i);
        const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1), c = _mm_loadu_si128(p + 2),
                      d = _mm_loadu_si128(p + 3);
        const __m128i any = _mm_and_si128(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)), high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) != 0xFFFF) break;
        // Every lane is below 0x80, so the saturating packs keep the values.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    }
#endif
    // Finishes the tail, or the block that stopped the loops above. With n = 50 and the first
    // non-ASCII character at 40, AVX2 takes 32, the block at 32 is refused, and this loop takes
    // eight more to answer 40.
    for (; i < n && uint32_t(s[i]) < 0x80; ++i) out[i] = char(s[i]);
    return i;
}

// The caller owns the string; NULL means that it could not be allocated.
BSTR bstr_from_utf8(const char* s, size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    const size_t ascii = ascii_prefix(s, n);
    // Every character is written below: the string needs no zeroing first.
    BSTR b = nullptr;
    // Sized in characters, not bytes: for the six bytes 63 61 66 C3 A9 73 the prefix is 3 and the
    // rest counts 2, giving 5. Pure ASCII skips the second scan.
    if (!SysResizeStringLen(&b, UINT(ascii == n ? n : ascii + size_t(count_code_points(s + ascii, n - ascii)))))
        return nullptr;
    widen_ascii(s, ascii, b);
    // From here i counts bytes and o characters; they part at the first sequence longer than one
    // byte.
    size_t i = ascii, o = ascii;
    while (i < n) {
        size_t used;
        b[o++] = wchar_t(decode_one(p + i, n - i, used));
        i += used;
    }
    return b;
}

bool utf8_equals(const char* s, const wchar_t* w) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    // Tag names are mostly ASCII: compare those without measuring the rest.
    for (;; ++p, ++w) {
        if (*p >= 0x80) break;
        // Also catches w ending first, as its NUL then differs from *p.
        if (wchar_t(*p) != *w) return false;
        if (!*p) return true;
    }
    // Both pointers stand just past the equal ASCII part. The length is needed now because
    // decode_one takes a bound.
    size_t n = std::strlen(reinterpret_cast<const char*>(p));
    size_t i = 0;
    for (;; ++w) {
        if (i == n) return *w == 0;
        if (*w == 0) return false;
        uint32_t c = p[i];
        if (c < 0x80) {
            ++i;
        } else {
            size_t used;
            c = decode_one(p + i, n - i, used);
            i += used;
        }
        // One decoded character is held against one wchar_t, so a surrogate pair in w is not
        // joined here as append_utf8 would join it.
        if (wchar_t(c) != *w) return false;
    }
}

std::wstring wide_from_utf8(const char* s, size_t n) {
    std::wstring out;
    // A character takes at least one byte, so n is enough room for the whole result.
    out.reserve(n);
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    size_t i = 0;
    while (i < n) {
        size_t used;
        out += wchar_t(decode_one(p + i, n - i, used));
        i += used;
    }
    return out;
}

namespace {

#if defined(__SSE2__)
// narrow_ascii for all n (at least 4) characters of s: false when one is no ASCII. Blocks of
// sixteen (of four below that), the last one overlapping the one before.
bool narrow_short_ascii(const wchar_t* s, size_t n, char* out) {
    static_assert(sizeof(wchar_t) == 4);
    const __m128i high = _mm_set1_epi32(~0x7F), zero = _mm_setzero_si128();
    if (n >= 16) {
        for (size_t i = 0;; i += 16) {
            // Pulls the last block back to end at n: for n = 20 the blocks start at 0 and 4, and
            // characters 4 to 15 are written twice with the same values.
            if (i > n - 16) i = n - 16;
            const auto* p = reinterpret_cast<const __m128i*>(s + i);
            const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1), c = _mm_loadu_si128(p + 2),
                          d = _mm_loadu_si128(p + 3);
            const __m128i any = _mm_and_si128(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)), high);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, zero)) != 0xFFFF) return false;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
            if (i == n - 16) return true;
        }
    }
    // Reached only with n from 4 to 15. For n = 6 the steps start at 0 and 2; below 4, n - 4 would
    // wrap around.
    for (size_t i = 0;; i += 4) {
        if (i > n - 4) i = n - 4;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, high), zero)) != 0xFFFF) return false;
        const int four = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, zero), zero));
        std::memcpy(out + i, &four, 4);
        if (i == n - 4) return true;
    }
}
#endif

}  // namespace

Utf8Arg::Utf8Arg(const wchar_t* s) {
    small_[0] = 0;
    if (!s) return;
    size_t n = std::wcslen(s);
    // Plain ASCII that fits goes straight to the stack buffer.
    if (n < sizeof small_) {
#if defined(__SSE2__)
        // Mostly short (tags, numbers, class names): whole blocks, the last one overlapping the
        // one before it, so that no character is narrowed alone.
        if (n >= 4 && narrow_short_ascii(s, n, small_)) {
            // The size check above keeps one byte free for this terminator.
            small_[n] = 0;
            size_ = n;
            return;
        }
        // Four or more characters that get here have already failed the block test, so narrowing
        // them again would be wasted.
        if (n < 4)
#endif
        {
            const size_t i = narrow_ascii(s, n, small_);
            if (i == n) {
                small_[n] = 0;
                size_ = n;
                return;
            }
        }
    }
    // Text that is too long or not pure ASCII is converted from its start; whatever a failed
    // attempt left in small_ is not reused.
    append_utf8(heap_, s, n);
    size_ = heap_.size();
    if (heap_.empty()) small_[0] = 0;
}

namespace {

bool is_name_start(uint32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Adds the characters that may follow but not begin a name: "x-1" passes, "1x" does not.
bool is_name_char(uint32_t c) {
    if (is_name_start(c)) return true;
    return c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
           (c >= 0x203F && c <= 0x2040);
}

}  // namespace

// Null and empty text are no names. Colons are accepted anywhere, so prefixed names pass.
// Surrogates lie outside the ranges, so a character above 0xFFFF must be a single wchar_t.
bool is_xml_name(const wchar_t* s) {
    if (!s || !*s || !is_name_start(uint32_t(s[0]))) return false;
    for (const wchar_t* p = s + 1; *p; ++p)
        if (!is_name_char(uint32_t(*p))) return false;
    return true;
}

}  // namespace xmldom
