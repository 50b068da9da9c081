/*
 * Turns bytes into scrambled text that depends on each byte's position, and back. Writing copies
 * the input, scrambles the copy with the current variant and encodes it behind the marker. Reading
 * tries the marked form, then the unmarked one, then the raw bytes, and stops at the first that
 * fits. Both directions take their table through an atomic provider pointer, the only state kept
 * between calls. The size parameter carries the capacity in and the result or the need out, so a
 * caller can ask first and call again.
 */
#include "scramble.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace {

using namespace scramble_detail;

constexpr unsigned char kBuiltInTable[] = {
    0xF4, 0xF1, 0xE7, 0xC0, 0x0B, 0x3F, 0x47, 0xF8, 0xDD, 0x1F, 0x61, 0x23, 0x33, 0x3A, 0x2B, 0x5F,
    0x92, 0x01, 0xE0, 0xB0, 0xF7, 0x32, 0x0A, 0xFC, 0x77, 0x00, 0x90, 0x18, 0xC2, 0xB9, 0x2D, 0xCE,
    0xFC, 0x8B, 0x49, 0x70, 0xB1, 0xAC, 0x46, 0x95, 0xDD, 0x3E, 0xB4, 0x4B, 0xD8, 0x62, 0x7C, 0x1D,
    0x18, 0x13, 0x1E, 0x01, 0x0B, 0x47, 0x13, 0x21, 0xF9, 0xF9, 0x53, 0x5D, 0x8C, 0x61, 0x03, 0x41,
};

// Six-bit values in order; none of them is the marker.
constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._";
static_assert(sizeof(kAlphabet) == 65);

// Inverse of kAlphabet: 'A' gives 10, 'a' gives 36, and -1 stands for a character outside it. The
// two must change together, or encoded text no longer decodes to the same bytes.
constexpr int SixBits(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 36;
    if (c == '.') return 62;
    if (c == '_') return 63;
    return -1;
}
// Without this, a marked text could pass for the unmarked form in UnscramblePassword.
static_assert(SixBits(kMarker) < 0);

std::atomic<ScrambleTableProvider> g_provider{nullptr};

// r must lie within 1 to 7, as CurrentRotation ensures. The shift works on an int, and the cast
// drops the bits pushed past bit 7.
unsigned char RotateLeft(unsigned char b, unsigned r) {
    return static_cast<unsigned char>((b << r) | (b >> (8 - r)));
}
unsigned char RotateRight(unsigned char b, unsigned r) {
    return static_cast<unsigned char>((b >> r) | (b << (8 - r)));
}

// The current variant mixes the position into the key and rotates, so equal bytes rarely look
// alike; the older variant is a plain exclusive or with the table read backwards.
unsigned char CurrentKey(const ScrambleTable& table, size_t i) {
    // In a table of 64 bytes, position 0 takes entry 3 and position 1 entry 10. The index wraps at
    // the table's size, which must not be 0.
    return static_cast<unsigned char>(table.bytes[(i * 7 + 3) % table.size] ^ ((i * 29 + 0x5A) & 0xFF));
}
// Runs from 1 to 7 and starts over: position 6 rotates by 7, position 7 by 1.
unsigned CurrentRotation(size_t i) { return static_cast<unsigned>(1 + i % 7); }
unsigned char OlderKey(const ScrambleTable& table, size_t i) {
    // Position 0 takes the last entry; with 64 entries, position 64 takes it again.
    return table.bytes[table.size - 1 - i % table.size];
}

void Put24(ULONG bits, char* out) {
    out[0] = kAlphabet[(bits >> 18) & 0x3F];
    out[1] = kAlphabet[(bits >> 12) & 0x3F];
    out[2] = kAlphabet[(bits >> 6) & 0x3F];
    out[3] = kAlphabet[bits & 0x3F];
}

bool Get24(const char* in, ULONG* bits) {
    ULONG value = 0;
    for (int k = 0; k < 4; ++k) {
        const int six = SixBits(in[k]);
        if (six < 0) return false;
        value = (value << 6) | static_cast<ULONG>(six);
    }
    *bits = value;
    return true;
}

// Only NotThisForm lets UnscramblePassword go on to the next form. It leaves *size as it was, so
// the capacity is still there for the next try.
enum class Read { NotThisForm, TooSmall, Done };

// Decodes a printable form and unscrambles it into output, honouring the capacity rule.
Read ReadPrintable(const char* text, size_t length, Variant variant, char* output, ULONG* size) {
    size_t n = 0;
    if (!DecodePrintable(text, length, nullptr, &n)) return Read::NotThisForm;
    // A NULL output counts as no room. As n + 3 is at least 3, such a call ends as TooSmall and
    // never reaches the writes below.
    const ULONG capacity = output ? *size : 0;
    if (capacity < n + 3) {
        *size = static_cast<ULONG>(n + 3);
        return Read::TooSmall;
    }
    auto* bytes = reinterpret_cast<unsigned char*>(output);
    DecodePrintable(text, length, bytes, &n);
    // Decoding writes whole groups; the pad bytes past n are not part of the text.
    std::memset(bytes + n, 0, (3 - n % 3) % 3);
    UnscrambleBytes(variant, CurrentScrambleTable(), bytes, n);
    *size = static_cast<ULONG>(n);
    return Read::Done;
}

}  // namespace

namespace scramble_detail {

// Exclusive or comes first and the rotation second; UnscrambleBytes has to undo them in the
// opposite order, with the same table and variant.
void ScrambleBytes(Variant variant, const ScrambleTable& table, unsigned char* data, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) {
        if (variant == Variant::Current)
            data[i] = RotateLeft(static_cast<unsigned char>(data[i] ^ CurrentKey(table, i)), CurrentRotation(i));
        else
            data[i] = static_cast<unsigned char>(data[i] ^ OlderKey(table, i));
    }
}

void UnscrambleBytes(Variant variant, const ScrambleTable& table, unsigned char* data, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) {
        if (variant == Variant::Current)
            data[i] = static_cast<unsigned char>(RotateRight(data[i], CurrentRotation(i)) ^ CurrentKey(table, i));
        else
            data[i] = static_cast<unsigned char>(data[i] ^ OlderKey(table, i));
    }
}

size_t EncodePrintable(const unsigned char* bytes, size_t n, char* out) noexcept {
    // For 5 bytes the header is "0005" and two groups follow, 12 characters in all; the missing
    // sixth byte goes in as zero.
    Put24(static_cast<ULONG>(n) & 0xFFFFFF, out);
    char* at = out + 4;
    for (size_t i = 0; i < n; i += 3) {
        ULONG bits = ULONG(bytes[i]) << 16;
        if (i + 1 < n) bits |= ULONG(bytes[i + 1]) << 8;
        if (i + 2 < n) bits |= ULONG(bytes[i + 2]);
        Put24(bits, at);
        at += 4;
    }
    return static_cast<size_t>(at - out);
}

bool DecodePrintable(const char* text, size_t length, unsigned char* out, size_t* n) noexcept {
    if (!text || length < 4) return false;
    ULONG header = 0;
    if (!Get24(text, &header)) return false;
    // A header of 5 asks for exactly 12 characters. The match also makes length a multiple of 4,
    // so the loop below reads whole groups only.
    if (PrintableLength(header) != length) return false;
    for (size_t k = 4; k < length; k += 4) {
        ULONG bits = 0;
        if (!Get24(text + k, &bits)) return false;
        if (out) {
            unsigned char* group = out + (k - 4) / 4 * 3;
            group[0] = static_cast<unsigned char>(bits >> 16);
            group[1] = static_cast<unsigned char>(bits >> 8);
            group[2] = static_cast<unsigned char>(bits);
        }
    }
    if (n) *n = header;
    return true;
}

}  // namespace scramble_detail

void SetScrambleTableProvider(ScrambleTableProvider provider) noexcept {
    // Pairs with the acquire load in CurrentScrambleTable: a thread that sees the new provider
    // also sees what was written before it was installed.
    g_provider.store(provider, std::memory_order_release);
}

ScrambleTable BuiltInScrambleTable() noexcept { return {kBuiltInTable, sizeof(kBuiltInTable)}; }

ScrambleTable CurrentScrambleTable() noexcept {
    if (ScrambleTableProvider provider = g_provider.load(std::memory_order_acquire)) {
        // The provider is asked on each call and its answer is not kept. Turning down a size of 0
        // here keeps the modulo in the key functions defined.
        ScrambleTable table = provider();
        if (table.bytes && table.size > 0) return table;
    }
    return BuiltInScrambleTable();
}

BOOL ScramblePassword(const char* input, ULONG inputLength, char* output, ULONG* size) {
    if (!size) return FALSE;
    const ULONG capacity = output ? *size : 0;
    if (inputLength == 0) {
        if (capacity > 0) output[0] = 0;
        *size = 0;
        return TRUE;
    }
    if (!input) return FALSE;
    if (inputLength > kMaxLength) {
        // The header could not say how long the text is.
        *size = 0;
        return FALSE;
    }
    // For 5 bytes this asks for 16, while 13 characters get written: the marker, the header and
    // two groups. The limit checked above keeps the sum within a ULONG.
    const ULONG needed = (inputLength + 2) / 3 * 4 + 8;
    if (capacity < needed) {
        *size = needed;
        return FALSE;
    }
    std::vector<unsigned char> work;
    try {
        // The scrambling works in place, so it runs on a copy and leaves the caller's input as it
        // was.
        work.assign(input, input + inputLength);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    ScrambleBytes(Variant::Current, CurrentScrambleTable(), work.data(), work.size());
    output[0] = kMarker;
    const size_t written = 1 + EncodePrintable(work.data(), work.size(), output + 1);
    *size = static_cast<ULONG>(written);
    return TRUE;
}

BOOL UnscramblePassword(const char* text, ULONG textLength, char* output, ULONG* size) {
    if (!size) return FALSE;
    if (!text && textLength > 0) return FALSE;
    Read read = Read::NotThisForm;
    if (textLength > 0 && text[0] == kMarker)
        read = ReadPrintable(text + 1, textLength - 1, Variant::Current, output, size);
    // A text that starts with the marker fails here at its first character, so one that did not
    // fit the marked form ends up as raw bytes.
    if (read == Read::NotThisForm) read = ReadPrintable(text, textLength, Variant::Older, output, size);
    if (read != Read::NotThisForm) return read == Read::Done ? TRUE : FALSE;

    // The oldest form: the scrambled bytes as they are.
    const ULONG capacity = output ? *size : 0;
    *size = textLength;
    if (capacity < textLength) return FALSE;
    if (textLength > 0) {
        // memmove lets output be the same buffer as text.
        std::memmove(output, text, textLength);
        UnscrambleBytes(Variant::Older, CurrentScrambleTable(), reinterpret_cast<unsigned char*>(output),
                        textLength);
    }
    return TRUE;
}
