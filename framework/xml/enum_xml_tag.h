// Enum tag maps: the fixed XML tag text of every value of one enum.
//
// Enum members are persisted on both XML paths as tag texts ("Dashed", not 3). A map holds the
// pairs of one enum in ascending signed order of the values, a default value and an optional
// default tag, which answer for values and texts that the map does not hold. Each enum has its
// own class derived from CEnumXmlTag (enum_tag_maps.h); the tags are string constants that the
// map points to and never owns.
//
// Maps never change after they are built, so any thread reads them without locks.
// Lookups fail only for memory: they throw std::bad_alloc, which the method and persistence
// boundaries answer as E_OUTOFMEMORY.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

namespace _xml_util {

class CEnumXmlTag {
public:
    struct Pair {
        LONG value;
        const wchar_t* tag;
    };

    virtual ~CEnumXmlTag();
    CEnumXmlTag(const CEnumXmlTag&) = delete;
    CEnumXmlTag& operator=(const CEnumXmlTag&) = delete;

    // A new BSTR with the value's tag, else with the default tag, else NULL. The caller frees it.
    BSTR ValueToTag(LONG value) const;
    // The same text as a string that the map holds (the caller neither frees nor changes it), for
    // writers handed tag after tag; NULL when there is none or it could not be made (ValueToTag
    // then answers).
    BSTR HeldTag(LONG value) const noexcept;

    // The value of the first pair (ascending values) whose tag equals text exactly. A NULL text
    // or one that matches nothing gives the default value when the map has a default tag, else
    // the caller's fallback.
    LONG TagToValue(const wchar_t* text, LONG fallback) const;

    // A flag set as a list of tags joined by ", ": every pair whose bits are all still set is
    // emitted in ascending value order and its bits are cleared. Bits that no pair covers are
    // dropped; an empty list gives the default tag (or NULL). The caller frees the BSTR.
    BSTR FlagsToTagList(LONG flags) const;

    // Reads a comma-separated tag list: items are trimmed of white space, each matching item's
    // value is OR-ed in, unknown items are ignored. A NULL text gives the fallback; a list in
    // which nothing matches gives the default value when the map has a default tag, else 0.
    LONG TagListToFlags(const wchar_t* text, LONG fallback) const;

    // The tag held for the value itself (no default), or NULL.
    const wchar_t* FindTag(LONG value) const noexcept;
    // The value whose tag equals text exactly, scanning in ascending value order.
    bool FindValue(const wchar_t* text, LONG* value) const noexcept;

    LONG DefaultValue() const noexcept { return defaultValue_; }
    const wchar_t* DefaultTag() const noexcept { return defaultTag_; }
    bool HasDefaultTag() const noexcept { return defaultTag_ != nullptr; }
    const std::vector<Pair>& Pairs() const noexcept { return pairs_; }

protected:
    // Empty, no default tag, default value 0; the derived constructor sets its defaults and
    // calls its own Fill.
    CEnumXmlTag() = default;

    void SetDefaults(LONG defaultValue, const wchar_t* defaultTag) noexcept;

    // Sets the tag of a value, replacing a tag added before for the same value. May throw
    // std::bad_alloc.
    void Add(LONG value, const wchar_t* tag);

    // Adds pairs in order. Running out of memory stops silently and keeps what was added.
    void AddPairs(const Pair* pairs, size_t count) noexcept;
    template <size_t N>
    void AddPairs(const Pair (&pairs)[N]) noexcept {
        AddPairs(pairs, N);
    }

    virtual void Fill() = 0;

private:
    std::vector<Pair> pairs_;
    std::vector<BSTR> heldTags_;  // the pairs' tags as strings, in their order (NULL: none made)
    const wchar_t* defaultTag_ = nullptr;
    BSTR heldDefaultTag_ = nullptr;
    LONG defaultValue_ = 0;
};

// The flag-list reading that the DOM path uses for flag-set members (the caller passes the
// member's current value as the fallback).
LONG TagListToFlags(const CEnumXmlTag& map, const wchar_t* text, LONG fallback);

}  // namespace _xml_util
