// Scrambling of strings that must not appear as plain text in a saved document (passwords).
// It hides the text from a casual reader; it is no cipher.
//
// Scrambled form: one marker character, a header of 4 characters holding the input length as
// three bytes, then 4 characters for every 3 scrambled bytes (the last group padded to 3 bytes);
// every character but the marker carries six bits. Reading also accepts two older forms, both
// made with the older variant of the scrambling: the printable form without the marker, and the
// scrambled bytes themselves.
//
// The scrambling combines each byte with an entry of a table chosen by the byte's position. The
// table is a setting: a provider installed with SetScrambleTableProvider answers it (the module
// frame points it at the module's resource collection); without one, or when the provider has
// no table, the built-in table serves. Whatever the source, both directions must see the same
// table, so install the provider before the first object is loaded or saved.
#pragma once

#include <cstddef>

#include "platform/types.h"

// Input bytes to printable text. size holds the output capacity on entry. Answers TRUE with size
// set to the characters written (no terminator is written: the caller zeroes the buffer), or
// FALSE with size set to the capacity needed, ((n + 2) / 3) * 4 + 8, when the buffer is too
// small. An empty input writes one zero byte (when there is room) and answers TRUE with size 0.
// FALSE leaves size unchanged when memory or an argument is missing, and sets it to 0 for an
// input longer than the header can hold (16 777 215 bytes).
BOOL ScramblePassword(const char* input, ULONG inputLength, char* output, ULONG* size);

// Scrambled text back to bytes. size holds the output capacity on entry. Answers TRUE with size
// set to the bytes written, or FALSE with size set to the capacity needed (n + 3 for a printable
// form of n bytes, the text length for the raw older form).
BOOL UnscramblePassword(const char* text, ULONG textLength, char* output, ULONG* size);

struct ScrambleTable {
    const unsigned char* bytes;
    size_t size;
};

// Answers the table to use; the bytes must stay valid and unchanged while the module lives.
using ScrambleTableProvider = ScrambleTable (*)();

// Installs the provider (NULL goes back to the built-in table).
void SetScrambleTableProvider(ScrambleTableProvider provider) noexcept;

ScrambleTable BuiltInScrambleTable() noexcept;

// The table that the next call will use.
ScrambleTable CurrentScrambleTable() noexcept;

// Building blocks of the two operations.
namespace scramble_detail {

enum class Variant { Current, Older };

constexpr char kMarker = '#';
constexpr ULONG kMaxLength = 0xFFFFFF;

void ScrambleBytes(Variant variant, const ScrambleTable& table, unsigned char* data, size_t n) noexcept;
void UnscrambleBytes(Variant variant, const ScrambleTable& table, unsigned char* data, size_t n) noexcept;

// Characters of the printable form of n bytes, without the marker.
constexpr size_t PrintableLength(size_t n) { return 4 + 4 * ((n + 2) / 3); }

// Writes the header and the groups of n bytes (n <= kMaxLength) to out, which holds
// PrintableLength(n) characters; answers that length.
size_t EncodePrintable(const unsigned char* bytes, size_t n, char* out) noexcept;

// Decodes a printable form without marker: answers false unless every character carries six
// bits and the length matches the header. With out NULL only the length is checked; otherwise
// out must hold the decoded length rounded up to whole groups.
bool DecodePrintable(const char* text, size_t length, unsigned char* out, size_t* n) noexcept;

}  // namespace scramble_detail
