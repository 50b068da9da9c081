/*
 * Checks that password scrambling and unscrambling undo each other, that both respect the caller's
 * buffer capacity, and how texts in older or damaged forms are read. The helpers Scramble and
 * Unscramble send a string through TwoCalls, which asks for the size first and then calls again
 * with enough room. Texts in the older forms are built here from the scramble_detail functions, so
 * the reader can be tested on input that ScramblePassword does not write. The table provider is a
 * setting shared by the whole process, so the fixture that changes it resets it after each of its
 * tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scramble.h"

namespace {

using scramble_detail::Variant;

// Runs the capacity protocol of the callers: ask with capacity 1, then call again with a zeroed
// buffer one byte larger than the size answered.
struct Outcome {
    // The first answer is kept as well, because a text that already fits into one byte succeeds at
    // once: empty input gives TRUE with size 0.
    BOOL firstAnswer;
    ULONG firstSize;
    BOOL answer;
    ULONG size;
    std::string text;  // the size bytes written
};

// The size argument goes in as capacity and comes out as the size needed or written. For four
// plain bytes the first scramble call answers 16, so the second gets 17 bytes and writes 13.
template <class Op>
Outcome TwoCalls(Op op, const std::string& in) {
    Outcome o{};
    std::vector<char> probe(1, 0);
    ULONG size = 1;
    o.firstAnswer = op(in.data(), static_cast<ULONG>(in.size()), probe.data(), &size);
    o.firstSize = size;
    std::vector<char> buffer(size + 1, 0);
    size = static_cast<ULONG>(buffer.size());
    o.answer = op(in.data(), static_cast<ULONG>(in.size()), buffer.data(), &size);
    o.size = size;
    // Only size bytes are copied, so zero bytes in the plain text survive. After a refused call
    // the text stays empty.
    if (o.answer) o.text.assign(buffer.data(), size);
    return o;
}

Outcome Scramble(const std::string& in) { return TwoCalls(ScramblePassword, in); }
Outcome Unscramble(const std::string& in) { return TwoCalls(UnscramblePassword, in); }

// The step 37 is odd, so 256 consecutive positions go through all 256 byte values, zero included.
// The sequence starts 11, 48, 85 and wraps at i = 7, where 270 becomes 14.
std::string AllBytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return s;
}

bool CarriesSixBits(char c) {
    // strchr also finds the terminator of the alphabet, so a zero byte has to be excluded
    // separately. That leaves 10 + 26 + 26 + 2 = 64 characters, one for each six-bit value.
    return std::strchr("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._", c) && c != 0;
}

// Builds a text in the older form: scrambled with the Older variant and encoded as characters, but
// with neither marker nor header. It takes the built-in table directly, so a provider set by a
// test has no effect here.
std::string OlderPrintable(const std::string& plain) {
    std::vector<unsigned char> bytes(plain.begin(), plain.end());
    scramble_detail::ScrambleBytes(Variant::Older, BuiltInScrambleTable(), bytes.data(), bytes.size());
    // EncodePrintable is given no capacity, so the text must have its full length before the call.
    std::string text(scramble_detail::PrintableLength(bytes.size()), '\0');
    scramble_detail::EncodePrintable(bytes.data(), bytes.size(), text.data());
    return text;
}

// Uses the same variant and table as OlderPrintable but stops before the encoding, so the result
// has the length of the plain text and may contain any byte value.
std::string OldestRaw(const std::string& plain) {
    std::vector<unsigned char> bytes(plain.begin(), plain.end());
    scramble_detail::ScrambleBytes(Variant::Older, BuiltInScrambleTable(), bytes.data(), bytes.size());
    return std::string(bytes.begin(), bytes.end());
}

TEST(Scramble, RoundTripsWithTheCapacityProtocol) {
    // Lengths 0 to 4 cover no group, the three ways of filling one group and the step to a second.
    // The ten equal bytes and the 1000 mixed ones cover repetition and all byte values.
    const std::string inputs[] = {"", "a", "ab", "abc", "abcd", "aaaaaaaaaa", AllBytes(1000)};
    for (const std::string& in : inputs) {
        SCOPED_TRACE("length " + std::to_string(in.size()));
        const size_t n = in.size();
        const Outcome s = Scramble(in);
        if (n == 0) {
            EXPECT_EQ(s.firstAnswer, TRUE);
            EXPECT_EQ(s.firstSize, 0u);
        } else {
            EXPECT_EQ(s.firstAnswer, FALSE);
            // The size asked for is larger than the size written. Four bytes need two groups, so 2
            // * 4 + 8 = 16 is demanded, while 1 + 4 + 8 = 13 is written.
            EXPECT_EQ(s.firstSize, (n + 2) / 3 * 4 + 8);
        }
        ASSERT_EQ(s.answer, TRUE);
        ASSERT_EQ(s.size, n == 0 ? 0 : 1 + 4 + 4 * ((n + 2) / 3));
        if (n > 0) {
            EXPECT_EQ(s.text[0], scramble_detail::kMarker);
            for (size_t i = 1; i < s.text.size(); ++i) EXPECT_TRUE(CarriesSixBits(s.text[i])) << i;
        }
        // One or two plain characters could turn up in the text by chance, so the search starts at
        // three.
        if (n >= 3) {
            EXPECT_EQ(s.text.find(in.substr(0, 3)), std::string::npos);
        }

        const Outcome u = Unscramble(s.text);
        if (n > 0) {
            EXPECT_EQ(u.firstAnswer, FALSE);
            // Reading demands three bytes more than the plain text has, although the size reported
            // on success is exactly n.
            EXPECT_EQ(u.firstSize, n + 3);
        }
        ASSERT_EQ(u.answer, TRUE);
        EXPECT_EQ(u.size, n);
        EXPECT_EQ(u.text, in);
    }
}

TEST(Scramble, RepeatedBytesDoNotRepeatInTheText) {
    const Outcome s = Scramble(std::string(12, 'x'));
    ASSERT_EQ(s.answer, TRUE);
    // Skips the marker and the four header characters. Twelve bytes make four groups of four
    // characters, and the first three are compared with their neighbours.
    const std::string groups = s.text.substr(5);
    EXPECT_NE(groups.substr(0, 4), groups.substr(4, 4));
    EXPECT_NE(groups.substr(4, 4), groups.substr(8, 4));
}

TEST(Scramble, CapacityLimits) {
    const std::string in = "secret!";  // needs (7 + 2) / 3 * 4 + 8 = 20, writes 1 + 4 + 12
    std::vector<char> buffer(32, 0);
    ULONG size = 19;
    EXPECT_EQ(ScramblePassword(in.data(), 7, buffer.data(), &size), FALSE);
    EXPECT_EQ(size, 20u);
    size = 20;
    ASSERT_EQ(ScramblePassword(in.data(), 7, buffer.data(), &size), TRUE);
    EXPECT_EQ(size, 17u);
    EXPECT_EQ(buffer[17], 0);  // no terminator of its own, nothing past the text

    const std::string text(buffer.data(), size);
    // The filler shows which bytes were written: a refused call must leave it alone, and a
    // successful one must not go beyond the capacity it was given.
    std::vector<char> out(16, 'Z');
    size = 9;  // n + 3 = 10 needed
    EXPECT_EQ(UnscramblePassword(text.data(), static_cast<ULONG>(text.size()), out.data(), &size), FALSE);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(out[0], 'Z');
    size = 10;
    ASSERT_EQ(UnscramblePassword(text.data(), static_cast<ULONG>(text.size()), out.data(), &size), TRUE);
    EXPECT_EQ(std::string(out.data(), size), in);
    EXPECT_EQ(std::string(out.data() + 10, 6), "ZZZZZZ");  // nothing written past the capacity

    // A NULL buffer only asks for the size.
    size = 100;
    EXPECT_EQ(ScramblePassword(in.data(), 7, nullptr, &size), FALSE);
    EXPECT_EQ(size, 20u);
}

struct ReadCase {
    const char* label;
    std::string text;
    BOOL answer;
    ULONG size;
    std::string plain;  // checked when not empty
};

// Reading falls back from one form to the next instead of failing. A text that does not fit the
// marked form is taken as raw bytes, so the answer is still TRUE and the size is that of the whole
// text.
TEST(Scramble, ReadingForms) {
    const std::string marked = Scramble("abcd").text;  // marker, header, two groups
    std::string badChar = marked;
    // Index 7 is the third character of the first group, after the marker at 0 and the header at 1
    // to 4. The asterisk is outside the 64-character alphabet.
    badChar[7] = '*';
    std::string badHeader = marked;
    ASSERT_EQ(badHeader.substr(1, 4), "0004");
    // Seven bytes need (7 + 2) / 3 = 3 groups or 12 characters, but only 8 follow the header.
    badHeader[4] = '7';  // seven bytes would take three groups
    const std::string olderPrintable = OlderPrintable("legacy pw");
    const std::string oldestRaw = OldestRaw("pw");
    // If these two bytes happened to decode as printable text, the last case would take another
    // path and would not test the raw form.
    ASSERT_FALSE(scramble_detail::DecodePrintable(oldestRaw.data(), oldestRaw.size(), nullptr, nullptr));

    const ReadCase cases[] = {
        {"current form", marked, TRUE, 4, "abcd"},
        {"empty text", "", TRUE, 0, ""},
        {"marker alone", std::string(1, scramble_detail::kMarker), TRUE, 1, ""},
        {"group cut off: raw bytes", marked.substr(0, marked.size() - 4), TRUE,
         ULONG(marked.size() - 4), ""},
        {"foreign character: raw bytes", badChar, TRUE, ULONG(badChar.size()), ""},
        {"header disagrees: raw bytes", badHeader, TRUE, ULONG(badHeader.size()), ""},
        {"older printable form", olderPrintable, TRUE, 9, "legacy pw"},
        {"older form with marker in front", std::string(1, scramble_detail::kMarker) + olderPrintable,
         TRUE, 9, ""},
        {"oldest raw form", oldestRaw, TRUE, 2, "pw"},
    };
    for (const ReadCase& c : cases) {
        const Outcome u = Unscramble(c.text);
        EXPECT_EQ(u.answer, c.answer) << c.label;
        EXPECT_EQ(u.size, c.size) << c.label;
        if (!c.plain.empty()) {
            EXPECT_EQ(u.text, c.plain) << c.label;
        }
    }
}

// A raw text needs exactly its own length, without the three spare bytes the marked form demands:
// capacity 3 is refused with 4 as the answer, and 4 is enough.
TEST(Scramble, RawFormCapacity) {
    const std::string raw = OldestRaw("pass");
    std::vector<char> out(8, 0);
    ULONG size = 3;
    EXPECT_EQ(UnscramblePassword(raw.data(), 4, out.data(), &size), FALSE);
    EXPECT_EQ(size, 4u);
    size = 4;
    EXPECT_EQ(UnscramblePassword(raw.data(), 4, out.data(), &size), TRUE);
    EXPECT_EQ(std::string(out.data(), 4), "pass");
}

TEST(Scramble, BadArguments) {
    char buffer[64] = {};
    ULONG size = sizeof(buffer);
    EXPECT_EQ(ScramblePassword("abc", 3, buffer, nullptr), FALSE);
    EXPECT_EQ(UnscramblePassword("abc", 3, buffer, nullptr), FALSE);
    EXPECT_EQ(ScramblePassword(nullptr, 3, buffer, &size), FALSE);
    // With a NULL input the size keeps the value passed in, so it must not be read as a needed
    // size after this failure.
    EXPECT_EQ(size, sizeof(buffer));
    EXPECT_EQ(UnscramblePassword(nullptr, 3, buffer, &size), FALSE);
    EXPECT_EQ(size, sizeof(buffer));

    // Longer than the three-byte header can say: refused rather than written unreadable.
    const std::vector<char> huge(scramble_detail::kMaxLength + 1, 'h');
    // Since (n + 2) / 3 is at most n / 3 + 1, the demand is at most n / 3 * 4 + 12. With 16 spare
    // bytes the refusal can only come from the length.
    std::vector<char> out(huge.size() / 3 * 4 + 16, 0);
    size = static_cast<ULONG>(out.size());
    EXPECT_EQ(ScramblePassword(huge.data(), static_cast<ULONG>(huge.size()), out.data(), &size), FALSE);
    // Zero takes the place of a needed size, because no larger buffer would make the call succeed.
    EXPECT_EQ(size, 0u);
}

class ScrambleTableSetting : public ::testing::Test {
protected:
    // Without this reset, tests that run later in the same process would scramble with the table
    // of the last provider.
    void TearDown() override { SetScrambleTableProvider(nullptr); }

    static ScrambleTable Other() {
        // Static storage keeps the bytes alive after the function returns, as the table is built
        // from their address.
        static const unsigned char bytes[] = {0x10, 0x22, 0x35, 0x47, 0x59};
        return {bytes, sizeof(bytes)};
    }
    static ScrambleTable Empty() { return {nullptr, 0}; }
};

TEST_F(ScrambleTableSetting, ProviderTableIsUsedBothWays) {
    const std::string builtIn = Scramble("password").text;
    SetScrambleTableProvider(&Other);
    EXPECT_EQ(CurrentScrambleTable().size, 5u);
    const std::string other = Scramble("password").text;
    EXPECT_NE(other, builtIn);
    EXPECT_EQ(Unscramble(other).text, "password");
    // Only a different text is expected here, not a refusal: the result does not have to tell the
    // caller that the table was the wrong one.
    EXPECT_NE(Unscramble(builtIn).text, "password");  // a text needs the table it was made with

    SetScrambleTableProvider(&Empty);  // no table: the built-in one
    EXPECT_EQ(Scramble("password").text, builtIn);
    SetScrambleTableProvider(nullptr);
    EXPECT_EQ(Unscramble(builtIn).text, "password");
}

}  // namespace
