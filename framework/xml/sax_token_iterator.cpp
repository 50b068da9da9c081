/*
 * Each Next() call scans from position_ until a delimiter matches or the text ends; a delimiter
 * met after other characters stays unread for the following call.
 */
#include "sax_token_iterator.h"

#include <algorithm>
#include <cwchar>

// text_ is declared before length_, so it is already set when wcslen reads it.
TokenIterator::TokenIterator(const wchar_t* text) : text_(text ? text : L""), length_(std::wcslen(text_)) {}

void TokenIterator::AddDelimiter(const wchar_t* delimiter) {
    // An empty delimiter would match without advancing position_, so Next() would return true
    // forever.
    if (delimiter && *delimiter) delimiters_.emplace_back(delimiter);
}

const std::wstring* TokenIterator::DelimiterAtPosition() const noexcept {
    // The first match wins, so "/" added before "//" hides the longer one.
    for (const std::wstring& d : delimiters_) {
        if (d.size() <= length_ - position_ && std::wmemcmp(text_ + position_, d.data(), d.size()) == 0) return &d;
    }
    return nullptr;
}

void TokenIterator::Append(wchar_t c) {
    // The buffer grows by at least 100 characters at a time.
    if (token_.size() + 1 > token_.capacity()) token_.reserve(std::max(token_.size() + 1, token_.capacity() + 100));
    token_.push_back(c);
}

bool TokenIterator::Next() {
    token_.clear();
    isDelimiter_ = false;
    if (position_ >= length_) return false;
    while (position_ < length_) {
        if (const std::wstring* d = DelimiterAtPosition()) {
            // With delimiter "/", "a/b" gives "a", "/", "b".
            if (token_.empty()) {
                token_.assign(*d);
                isDelimiter_ = true;
                position_ += d->size();
            }
            break;
        }
        Append(text_[position_++]);
    }
    return true;
}

bool TokenIterator::NextName() {
    while (Next())
        if (!isDelimiter_) return true;
    // Token() is empty here, because the failing Next() cleared it.
    return false;
}
