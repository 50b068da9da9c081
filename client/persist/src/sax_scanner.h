// The reader's view of XML text: it checks a whole text for what the platform's XML DOM refuses,
// then hands out its tokens in place, so that the reader walks the caller's text without a tree
// and without a copy.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace sax {

// Leaves what it makes room for uninitialised: the check writes every item it counts, so that
// making room for items costs no clearing.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class Scanner {
public:
    // text must stay alive and unchanged while the scanner is used, with a NUL at text[size]; a
    // leading byte order mark is no part of the document.
    Scanner(const wchar_t* text, size_t size, LONG maxDepth);

    // Whether the text is a document that the XML DOM accepts: well-formed, one root, no
    // document type declaration, no entity but the predefined ones, characters XML allows,
    // no duplicate attribute and no nesting deeper than maxDepth.
    bool Check();
    // Where a checked text nests objects too deep (kNone when it does not): an element that
    // refers to an object read before ("ref") stands for that object with all it holds, as a
    // save writes it out again, and an object ("type") spans kObjectLevels below it, so that a
    // text of few levels cannot describe a graph deeper than a text may be.
    size_t TooDeepObject() const { return tooDeep_; }
    // Its members one level down, and the members of what a member creates on first use (a
    // document's identifier bag, made by a comparison) one more: what a save may write.
    static constexpr LONG kObjectLevels = 2;

    static constexpr size_t kNone = ~size_t(0);

    // The characters of the text.
    size_t Size() const { return n_; }
    // The line and column (from 1) of pos, for messages.
    void LineColumn(size_t pos, LONG* line, LONG* column) const;

    // ---- the root element's items, recorded by Check

    // What the walk needs of a checked text, in text order: a start tag is followed by its
    // attributes, then by its content. White space alone is kept only as an element's whole
    // content (anywhere else a DOM reader passes over it).
    enum ItemType : uint32_t { kStartItem, kAttributeItem, kTextItem, kCDataItem, kOtherItem };
    static constexpr uint32_t kTypeMask = 7;
    static constexpr uint32_t kEmpty = 8;   // start: <name/>
    static constexpr uint32_t kPair = 16;   // start: the name holds a UTF-16 pair
    static constexpr uint32_t kPlain = 32;  // text: reads as it stands (IsPlainText)
    struct Item {
        uint32_t at;    // start: its name; attribute: its name; text, CDATA: its characters
        uint32_t size;  // start: the name's length; attribute: the value's; text, CDATA: theirs
        uint32_t link;  // start: the item after the element; attribute: where its value starts
        uint32_t bits;  // the type and flags
        ItemType Type() const { return ItemType(bits & kTypeMask); }
    };
    using ItemVector = std::vector<Item, UninitialisedAllocator<Item>>;
    const ItemVector& Items() const { return items_; }
    // The root element's start item.
    size_t RootItem() const { return rootItem_; }
    const wchar_t* Text() const { return t_; }
    std::wstring_view View(uint32_t at, uint32_t size) const { return std::wstring_view(t_ + at, size); }

    // ---- values

    // The value of an attribute: references replaced, white space as spaces, line ends as one.
    // The view is raw itself when that needs no change, else points into scratch.
    static std::wstring_view AttributeValue(std::wstring_view raw, std::wstring& scratch);
    // Appends text as the DOM reads it: line ends as "\n", references replaced, a UTF-16 pair
    // as one character.
    static void AppendText(std::wstring& out, std::wstring_view raw);
    // Appends a CDATA section's content (line ends as "\n", pairs as one character).
    static void AppendCData(std::wstring& out, std::wstring_view raw);
    // Appends a name, a UTF-16 pair as one character.
    static void AppendName(std::wstring& out, std::wstring_view raw);
    // Whether text reads as it stands (AppendText would append it unchanged).
    static bool IsPlainText(std::wstring_view raw);

private:
    const wchar_t* t_;
    size_t n_;
    LONG maxDepth_;
    size_t tooDeep_ = kNone;
    size_t rootItem_ = 0;
    ItemVector items_;
};

}  // namespace sax
