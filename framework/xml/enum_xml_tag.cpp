/*
 * Looks up enum values and tags in a vector sorted by value, with a second vector holding a BSTR
 * copy of each tag at the same index. Lookups by value use binary search, while lookups by text
 * scan from the lowest value up. The public conversions add the default tag or value on a miss,
 * and the flag-list methods apply the same pairs bit by bit. Every change to the pairs goes
 * through Add, which keeps order and indexes in step.
 */
#include "enum_xml_tag.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <new>
#include <string>

#include "platform/oleauto.h"

namespace _xml_util {

namespace {

// NULL in gives NULL out, meaning there is no tag; a failed allocation throws, so callers can tell
// the two apart.
BSTR CopyTag(const wchar_t* tag) {
    if (!tag) return nullptr;
    BSTR copy = SysAllocString(tag);
    if (!copy) throw std::bad_alloc();
    return copy;
}

BSTR CopyText(const std::wstring& text) {
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!copy) throw std::bad_alloc();
    return copy;
}

bool IsBlank(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

}  // namespace

CEnumXmlTag::~CEnumXmlTag() {
    for (BSTR held : heldTags_) SysFreeString(held);
    SysFreeString(heldDefaultTag_);
}

// Only the pointer is kept for defaultTag_, so the text must outlive the map. A failed copy leaves
// the held default NULL without an error.
void CEnumXmlTag::SetDefaults(LONG defaultValue, const wchar_t* defaultTag) noexcept {
    defaultValue_ = defaultValue;
    defaultTag_ = defaultTag;
    SysFreeString(heldDefaultTag_);
    heldDefaultTag_ = defaultTag ? SysAllocString(defaultTag) : nullptr;
}

void CEnumXmlTag::Add(LONG value, const wchar_t* tag) {
    auto at = std::lower_bound(pairs_.begin(), pairs_.end(), value,
                               [](const Pair& p, LONG v) { return p.value < v; });
    // Kept as a number because inserting into pairs_ invalidates the iterator, and the same
    // position is needed in heldTags_. Adding 1 to the values {0, 2} gives index 1 in both.
    const size_t index = size_t(at - pairs_.begin());
    BSTR held = tag ? SysAllocString(tag) : nullptr;  // NULL when it cannot be made: ValueToTag serves
    if (at != pairs_.end() && at->value == value) {
        at->tag = tag;
        SysFreeString(heldTags_[index]);
        heldTags_[index] = held;
        return;
    }
    try {
        // Both grow or neither: the second insertion has its room already.
        heldTags_.reserve(heldTags_.size() + 1);
        pairs_.insert(at, Pair{value, tag});
    } catch (...) {
        SysFreeString(held);
        throw;
    }
    // Cannot throw: the capacity is reserved and a BSTR is a plain pointer.
    heldTags_.insert(heldTags_.begin() + std::ptrdiff_t(index), held);
}

void CEnumXmlTag::AddPairs(const Pair* pairs, size_t count) noexcept {
    try {
        pairs_.reserve(pairs_.size() + count);
    } catch (const std::bad_alloc&) {
        // Add below grows one pair at a time and stops at the first failure.
    }
    try {
        for (size_t i = 0; i < count; ++i) Add(pairs[i].value, pairs[i].tag);
    } catch (const std::bad_alloc&) {
    }
}

// NULL also comes back for a pair that was added with a NULL tag, so the conversions treat it like
// an absent value.
const wchar_t* CEnumXmlTag::FindTag(LONG value) const noexcept {
    auto at = std::lower_bound(pairs_.begin(), pairs_.end(), value,
                               [](const Pair& p, LONG v) { return p.value < v; });
    return (at != pairs_.end() && at->value == value) ? at->tag : nullptr;
}

bool CEnumXmlTag::FindValue(const wchar_t* text, LONG* value) const noexcept {
    if (!text) return false;
    for (const Pair& p : pairs_) {
        // The first characters mostly differ: compared before the call.
        if (p.tag && p.tag[0] == text[0] && std::wcscmp(p.tag, text) == 0) {
            // A caller that only wants to know whether the text is a tag may pass NULL for value.
            if (value) *value = p.value;
            return true;
        }
    }
    return false;
}

BSTR CEnumXmlTag::ValueToTag(LONG value) const {
    const wchar_t* tag = FindTag(value);
    return CopyTag(tag ? tag : defaultTag_);
}

BSTR CEnumXmlTag::HeldTag(LONG value) const noexcept {
    auto at = std::lower_bound(pairs_.begin(), pairs_.end(), value,
                               [](const Pair& p, LONG v) { return p.value < v; });
    // A pair whose copy could not be made answers NULL here, not the default, which would be the
    // wrong text for a known value.
    if (at != pairs_.end() && at->value == value && at->tag) return heldTags_[size_t(at - pairs_.begin())];
    return heldDefaultTag_;
}

LONG CEnumXmlTag::TagToValue(const wchar_t* text, LONG fallback) const {
    LONG value = 0;
    if (FindValue(text, &value)) return value;
    return HasDefaultTag() ? defaultValue_ : fallback;
}

BSTR CEnumXmlTag::FlagsToTagList(LONG flags) const {
    // Work on the unsigned bit pattern: negative values are ordinary bit sets here.
    const ULONG all = static_cast<ULONG>(flags);
    ULONG rest = all;
    std::wstring list;
    for (const Pair& p : pairs_) {
        if (!p.tag) continue;
        const ULONG bits = static_cast<ULONG>(p.value);
        // A pair counts only if all its bits are still unclaimed. With 1 "A", 2 "B" and 3 "C",
        // flags 3 give "A, B": the first two clear both bits, so "C" no longer fits.
        if ((bits & rest) != bits) continue;
        rest &= ~bits;
        if (!list.empty()) list += L", ";
        list += p.tag;
        // Tested after a tag is added, not before the loop, so that flags 0 can still find the tag
        // of a pair with value 0.
        if (rest == 0) break;
    }
    if (list.empty()) return CopyTag(defaultTag_);
    return CopyText(list);
}

LONG CEnumXmlTag::TagListToFlags(const wchar_t* text, LONG fallback) const {
    if (!text) return fallback;
    ULONG result = 0;
    bool matched = false;
    std::wstring item;
    const wchar_t* p = text;
    // Once all 32 bits are set, further items cannot change the result, so reading stops.
    while (*p && result != 0xFFFFFFFFu) {
        // Skipping the comma here also passes over empty items: with "A" as 1 and "B" as 4, the
        // text " A ,,X, B" gives 5.
        if (*p == L',') {
            ++p;
            continue;
        }
        const wchar_t* start = p;
        while (*p && *p != L',') ++p;
        const wchar_t* end = p;
        while (start < end && IsBlank(*start)) ++start;
        while (end > start && IsBlank(end[-1])) --end;
        // Copied because FindValue needs a terminated string; the one buffer is reused for all
        // items.
        item.assign(start, end);
        LONG value = 0;
        if (FindValue(item.c_str(), &value)) {
            result |= static_cast<ULONG>(value);
            // Tracked apart from result, since a matching tag of value 0 leaves result at 0 and
            // must not be taken for a list without matches.
            matched = true;
        }
    }
    if (!matched) return HasDefaultTag() ? defaultValue_ : 0;
    return static_cast<LONG>(result);
}

LONG TagListToFlags(const CEnumXmlTag& map, const wchar_t* text, LONG fallback) {
    return map.TagListToFlags(text, fallback);
}

}  // namespace _xml_util
