// Splits a text into tokens at a set of delimiter strings. Used by the element-path parsers and
// by the flag-list reading of enum tag maps.
//
// A delimiter found where a token would begin is itself answered as a token, marked as one, so
// callers skip the delimiter tokens; a text never yields an empty token, and runs of
// delimiters give no empty names. Delimiters are tried in the order they were added.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TokenIterator {
public:
    // The text is not copied and must outlive the iterator; NULL is an empty text.
    explicit TokenIterator(const wchar_t* text);

    // Ignores NULL and empty delimiters. May throw std::bad_alloc.
    void AddDelimiter(const wchar_t* delimiter);

    // Moves to the next token; false at the end of the text. May throw std::bad_alloc.
    bool Next();

    const std::wstring& Token() const noexcept { return token_; }
    bool IsDelimiter() const noexcept { return isDelimiter_; }

    // The next token that is not a delimiter; false when there is none.
    bool NextName();

private:
    // The delimiter that starts at the read position, or NULL.
    const std::wstring* DelimiterAtPosition() const noexcept;
    void Append(wchar_t c);

    const wchar_t* text_;
    size_t length_;
    size_t position_ = 0;
    std::vector<std::wstring> delimiters_;
    std::wstring token_;
    bool isDelimiter_ = false;
};
