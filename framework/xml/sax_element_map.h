// Element maps of the SAX persistence path.
//
// Every class that persists along the SAX path describes its persistent members once, in a
// static element map: element name (or path), where the member lives, its size, the auxiliary
// member in which a serializer keeps state between the callbacks of one element group, the
// serializer of the member's type and its read and write parameters. Writing walks the map in
// order (WriteElementMap); reading looks each reported element up (FindElementEntry) and hands
// the value to the entry's serializer.
//
// Offsets. A map holds the offsets of its members from the start of the part that owns the map:
// the class itself, or a base part (a base template) with a map of its own. A derived map
// starts with a chain entry that leads to the base part's map and carries the offset of the
// base part within the class, so member address = object + base offset + member offset, where
// the base offset accumulates the chain entries' offsets on the way down. The offsets are taken
// from a live object the first time the map is asked for (a member's address minus the part's
// address), which is valid for any class layout; a map therefore exists from the first use of
// an object of its class on and never changes afterwards. (A part reached through virtual
// inheritance has no fixed offset and cannot own a map.)
//
// A map is declared inside its class:
//
//     BEGIN_SAX_ELEMENT_MAP(CKOBorder)
//         SAX_CHAIN_ELEMENT_MAP(CBorderBasePart)                  // first, when there is a base part
//         SAX_ELEMENT_ENUM(L"LeftLineStyle", m_leftLineStyle, _xml_util::CLineStyleEnumTagMap)
//         SAX_ELEMENT(L"Color", m_color, _sax_util::g_SAXIntSerializer)
//         SAX_ELEMENT_OBJECT(L"ConditionFormulas", m_spFormulas, g_SAXConditionFormulasSerializer<ITVOBorderConditionFormulas>)
//         SAX_ELEMENT_AUX(L"Formula/[ID,Value]", m_formulas, m_pendingId, g_SAXEnum2ConditionFormulaMapSerializer,
//                         &_xml_util::CBorderFormulaTypeEnumTagMap::Instance(), &_xml_util::CBorderFormulaTypeEnumTagMap::Instance())
//     END_SAX_ELEMENT_MAP()
//
// and CSAXElementMapImpl<CKOBorder> answers it. The entry macros check at compile time that the
// serializer takes the member's type.
//
// Element paths (names compare exactly, case-sensitively):
//   "Name"                   a plain element;
//   "Container/Item"         the items of a vector, each an element "Item" inside "Container";
//                            "Item" alone writes the items without a container element;
//   "[Container/]Item/[Key,Value]"   the pairs of a keyed map: an element "Item" per pair
//                            holding a "Key" and a "Value" element.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "persist.h"
#include "persist/sax_known_names.h"

namespace _sax_util {
class CSAXElementSerializer;
}

struct SAXElementMapEntry;

// Given a NULL or empty name: the first entry of the base part's map, *baseOffset 0. Given any
// other name: the base part's entry for it, with its base offset (NULL when there is none).
using SAXChainFunction = const SAXElementMapEntry* (*)(const wchar_t* name, LONG* baseOffset);

struct SAXElementMapEntry {
    const wchar_t* name;        // element name or path; NULL on a chain entry
    LONG memberOffset;          // from the start of the map's part; on a chain entry the base part's offset
    ULONG memberSize;           // sizeof the member, checked by the serializer
    LONG auxOffset;             // the auxiliary member, or -1 for none
    const _sax_util::CSAXElementSerializer* serializer;  // NULL on a chain entry
    const void* readParam;      // tag map (enums) or IID (objects); NULL otherwise
    const void* writeParam;     // tag map (enums); NULL otherwise
    SAXChainFunction chain;     // set on a chain entry only
};

// A map ends with an entry whose name and chain function are both NULL.
inline bool IsEndOfElementMap(const SAXElementMapEntry* e) noexcept { return !e->name && !e->chain; }

// ---------------------------------------------------------------- element paths

struct SAXElementPath {
    std::wstring container;  // empty when there is none
    std::wstring item;
    std::wstring key;
    std::wstring value;
};

// Splits a keyed item path at "/" and keeps at most three segments: with three, container, item
// and the bracket part; with two, item and the bracket part; with fewer, nothing (false, *out
// emptied). In the bracket part "[", "]", "," and "/" separate names: the first is the key
// element name, the second the value element name (either may be empty when missing). Runs of
// separators give no empty segments. May throw std::bad_alloc.
bool ParseElementPath(const wchar_t* path, SAXElementPath* out);

// A name without "/" is an item name alone (no container); otherwise the first two segments are
// the container and the item names (the item empty when there is no second segment). May throw
// std::bad_alloc.
void SplitContainerPath(const wchar_t* path, std::wstring* container, std::wstring* item);

// The element name that carries a keyed item's key or value: "[container/]item/name".
std::wstring JoinElementPath(const SAXElementPath& path, const std::wstring& name);

// ---------------------------------------------------------------- lookups and walks

// The entry for an element name, searching chain entries first where they stand (so a base
// part's entry wins over the part's own of the same name). An entry matches a name that is the
// entry's name or one of its leading segments ("Formula" finds "Formula/[ID,Value]"), the key or
// value path of a keyed entry ("Formula/ID"), or a path below a plain entry ("Objects/Item"
// finds "Objects"). *baseOffset (set to 0 first) receives the offset of the entry's part. NULL
// for a NULL or empty name or map. May throw std::bad_alloc.
const SAXElementMapEntry* FindElementEntry(const SAXElementMapEntry* map, const wchar_t* name, LONG* baseOffset);

// What an element map knows of an entry's serializer from the serializer's type, so that a
// load can leave out the calls that cannot change anything (bits; 0: nothing is known and
// every call is made).
enum SAXSerializerTraits : uint8_t {
    SAXResetsNothing = 1,  // Reset does nothing
    SAXStartByNames = 2,   // StartElement answers a kind given by the entry's and the element's names alone
    SAXEndsNothing = 4,    // EndElement does nothing
};
// The traits of serializer type S; the serializers' header says them for its own types.
template <class S>
inline constexpr uint8_t kSAXSerializerTraits = 0;

// FindElementEntry over a map that no longer changes, by hash: built once per map, it answers
// exactly what FindElementEntry answers for the map. The names an entry matches are finite
// except the paths below a plain entry, which are found by their first segment. Building may
// throw std::bad_alloc; lookups do not allocate.
//
// Given the traits of the map's entries and the indexes of its chain entries' base parts, it
// also keeps the answers for the names those parts match, the order in which a text written
// from the map names them (so that a reader of such a text can try the name that comes next
// before it looks one up), and the entries an object's reset has to reach.
class SAXElementIndex {
public:
    explicit SAXElementIndex(const SAXElementMapEntry* map) : SAXElementIndex(map, nullptr, nullptr) {}
    // traits: one per entry of map, or NULL; chains: the index of each chain entry's base part,
    // in map order, or NULL.
    SAXElementIndex(const SAXElementMapEntry* map, const uint8_t* traits, const SAXElementIndex* const* chains);
    SAXElementIndex(const SAXElementIndex&) = delete;
    SAXElementIndex& operator=(const SAXElementIndex&) = delete;

    // *whole, when asked: whether name is the found entry's own name.
    const SAXElementMapEntry* Find(const wchar_t* name, LONG* baseOffset, bool* whole = nullptr) const;

    // A name with its answer kept: the names of the map's entries, their leading segments and
    // keyed paths, and those of the chain's maps. The known names are numbered in the order of a
    // written text; after the last stands one that no name is (empty text, no entry), whose
    // number is NoKnown().
    struct Known {
        const wchar_t* text;
        uint32_t length;
        uint16_t number;
        uint16_t parent;  // the known name that this one is a path below, or NoKnown()
        uint8_t traits;   // of the found entry's serializer
        bool whole;       // the text is the found entry's own name
        const SAXElementMapEntry* found;
        LONG base;
        ValueKind kind;  // what the found entry's StartElement answers, when traits has SAXStartByNames
    };
    uint16_t NoKnown() const noexcept { return noKnown_; }
    // at: at most NoKnown().
    const Known& KnownAt(uint16_t at) const noexcept { return numbered_[at]; }
    // Whether name (not NULL) is k's text.
    static bool Names(const Known& k, const wchar_t* name) noexcept {
        return name[0] == k.text[0] && std::wcscmp(name, k.text) == 0;
    }
    // Whether name, of length characters, is k's text.
    static bool Names(const Known& k, const wchar_t* name, size_t length) noexcept {
        return k.length == length && SaxSameChars(name, k.text, length);
    }
    // Find, telling in *known which known name name is (NoKnown(): none).
    const SAXElementMapEntry* Find(const wchar_t* name, LONG* baseOffset, uint16_t* known) const;

    // An entry that an object's reset hands to its serializer, with its part's offset.
    struct ResetItem {
        const SAXElementMapEntry* entry;
        LONG base;
    };
    // The entries ResetElementMap would hand to a serializer that may do something, the chain's
    // maps included, in its order; NULL when a chain entry's base part has no index here.
    const std::vector<ResetItem>* Resets() const noexcept { return resetsKnown_ ? &resets_ : nullptr; }

private:
    // Open addressing over hashes of a name's length and three of its characters, so that a
    // lookup reads the asked name only to find its length and to compare it.
    struct Slot {
        const wchar_t* text = nullptr;  // NULL: free
        uint32_t hash = 0;
        uint32_t length = 0;
        size_t at = 0;
        // Of exact_: the known name, which holds what Find answers for the text.
        uint32_t known = UINT32_MAX;
    };
    struct Table {
        std::vector<Slot> slots;
        size_t count = 0;
        const Slot* Find(uint32_t hash, const wchar_t* name, size_t length) const noexcept;
        Slot* Find(uint32_t hash, const wchar_t* name, size_t length) noexcept {
            return const_cast<Slot*>(static_cast<const Table*>(this)->Find(hash, name, length));
        }
        void Insert(const Slot& slot);
    };
    void Add(Table& names, std::wstring name, size_t at);
    void Order(std::wstring_view name);
    uint8_t TraitsOf(const SAXElementMapEntry* e) const noexcept;
    static constexpr size_t kNoEntry = SIZE_MAX;
    // Find's answer for a name that exact_ matches at at (kNoEntry for none).
    const SAXElementMapEntry* Resolve(const wchar_t* name, size_t length, size_t at, LONG* baseOffset) const;

    const SAXElementMapEntry* map_;
    size_t count_ = 0;                // entries before the end of the map
    std::vector<uint8_t> traits_;     // per entry; empty when not known
    std::deque<std::wstring> texts_;  // the keys' characters
    Table exact_;                     // a matched name: the first entry matching it
    Table below_;                     // a plain entry's name: the first such entry
    std::vector<size_t> chains_;      // the chain entries, in map order
    std::vector<const SAXElementIndex*> chainIndexes_;  // their base parts' indexes (NULL: not known)
    // The known names without the one after the last.
    std::span<const Known> Named() const noexcept { return {known_.data(), named_}; }

    std::vector<Known> known_;      // and the one after the last
    size_t named_ = 0;
    Known none_{L"", 0, 0, 0, 0, false, nullptr, 0, ValueKindNone};  // the one after the last when there are too many to number
    const Known* numbered_ = &none_;
    uint16_t noKnown_ = 0;
    std::vector<ResetItem> resets_;
    bool resetsKnown_ = false;
};

// Writes every entry with a serializer in map order, the base parts' maps first where their
// chain entries stand. A serializer's failure is raised as _com_error and ends the walk.
void WriteElementMap(const void* object, const SAXElementMapEntry* map, LONG baseOffset, XmlWriter* writer,
                     PersistenceContext* context);

// Resets every entry with a serializer; a chain entry's base map is reset through the handler's
// own ResetElements, whose failure is raised.
void ResetElementMap(IVOSAXEventHandler* handler, void* object, const SAXElementMapEntry* map, LONG baseOffset);

// Whether map at baseOffset is root itself at rootOffset or a map reached through root's chain
// entries at its accumulated offset. Never reads through map.
bool IsElementMapOfChain(const SAXElementMapEntry* root, LONG rootOffset, const void* map, LONG baseOffset) noexcept;

// The addresses of an entry's member and auxiliary member (NULL for none).
inline void* ElementMember(void* object, LONG baseOffset, const SAXElementMapEntry* e) noexcept {
    return static_cast<char*>(object) + (ptrdiff_t(baseOffset) + e->memberOffset);
}
inline void* ElementAux(void* object, LONG baseOffset, const SAXElementMapEntry* e) noexcept {
    return e->auxOffset < 0 ? nullptr : static_cast<char*>(object) + (ptrdiff_t(baseOffset) + e->auxOffset);
}

// ---------------------------------------------------------------- per-class maps

template <class X>
class SAXElementMapBuilder;

// The static map of class (or base part) X, declared in X with BEGIN_SAX_ELEMENT_MAP.
template <class X>
class CSAXElementMapImpl {
public:
    // X's map, built from live on first use. May throw std::bad_alloc.
    static const SAXElementMapEntry* ElementMapOf(const X* live) {
        if (const SAXElementMapEntry* map = s_map.load(std::memory_order_acquire)) return map;
        static const Built built(live);
        s_index.store(&built.index, std::memory_order_release);
        s_map.store(built.entries.data(), std::memory_order_release);
        return built.entries.data();
    }

    // X's map once an object of X has used it, else NULL.
    static const SAXElementMapEntry* GetElementMap() noexcept { return s_map.load(std::memory_order_acquire); }

    static const SAXElementMapEntry* FindElementEntry(const wchar_t* name, LONG* baseOffset) {
        if (const SAXElementIndex* index = s_index.load(std::memory_order_acquire)) return index->Find(name, baseOffset);
        return ::FindElementEntry(GetElementMap(), name, baseOffset);
    }

    // FindElementEntry on X's map, which live builds when it is not built yet; *whole, when
    // asked, tells whether name is the found entry's own name.
    static const SAXElementMapEntry* FindElementEntry(const X* live, const wchar_t* name, LONG* baseOffset,
                                                      bool* whole = nullptr) {
        return IndexOf(live).Find(name, baseOffset, whole);
    }

    // The index of X's map once an object of X has used it, else NULL.
    static const SAXElementIndex* BuiltIndex() noexcept { return s_index.load(std::memory_order_acquire); }

    // The index of X's map, which live builds when it is not built yet. May throw std::bad_alloc.
    static const SAXElementIndex& IndexOf(const X* live) {
        if (const SAXElementIndex* index = s_index.load(std::memory_order_acquire)) return *index;
        ElementMapOf(live);
        return *s_index.load(std::memory_order_acquire);
    }

    // The chain function that derived maps point to.
    static const SAXElementMapEntry* ChainFunction(const wchar_t* name, LONG* baseOffset) {
        if (baseOffset) *baseOffset = 0;
        if (!name || !*name) return GetElementMap();
        return FindElementEntry(name, baseOffset);
    }

private:
    struct Built {
        explicit Built(const X* live) : Built(Build(live)) {}
        explicit Built(SAXElementMapBuilder<X>&& built)
            : entries(built.Entries()), traits(built.Traits()), chains(built.ChainIndexes()),
              index(entries.data(), traits.data(), chains.data()) {}
        const std::vector<SAXElementMapEntry> entries;
        const std::vector<uint8_t> traits;
        const std::vector<const SAXElementIndex*> chains;
        const SAXElementIndex index;
    };
    static SAXElementMapBuilder<X> Build(const X* live);

    static inline std::atomic<const SAXElementMapEntry*> s_map{nullptr};
    static inline std::atomic<const SAXElementIndex*> s_index{nullptr};
};

// Collects the entries of X's map while X::_BuildSAXElementMap runs.
template <class X>
class SAXElementMapBuilder {
public:
    explicit SAXElementMapBuilder(const X* live) : live_(live) {}

    const X* Live() const noexcept { return live_; }

    template <class Base>
    void Chain() {
        static_assert(std::is_base_of_v<Base, X> && !std::is_same_v<Base, X>, "a chain entry leads to a base part");
        const Base* part = static_cast<const Base*>(live_);
        chains_.push_back(&CSAXElementMapImpl<Base>::IndexOf(part));
        Push({nullptr, Offset(part), 0, -1, nullptr, nullptr, nullptr, &CSAXElementMapImpl<Base>::ChainFunction}, 0);
    }

    template <class M, class S>
    void Entry(const wchar_t* name, const M* member, const S& serializer, const void* readParam,
               const void* writeParam) {
        static_assert(S::template kAccepts<std::remove_cv_t<M>>, "the serializer does not take this member type");
        Push({name, Offset(member), ULONG(sizeof(M)), -1, &serializer, readParam, writeParam, nullptr},
             kSAXSerializerTraits<S>);
    }

    template <class M, class A, class S>
    void EntryWithAux(const wchar_t* name, const M* member, const A* aux, const S& serializer, const void* readParam,
                      const void* writeParam) {
        static_assert(S::template kAccepts<std::remove_cv_t<M>>, "the serializer does not take this member type");
        static_assert(S::template kAcceptsAux<std::remove_cv_t<A>>, "the serializer does not take this auxiliary member");
        Push({name, Offset(member), ULONG(sizeof(M)), Offset(aux), &serializer, readParam, writeParam, nullptr},
             kSAXSerializerTraits<S>);
    }

    // An element that both walks pass over.
    void Skipped(const wchar_t* name) { Push({name, 0, 0, -1, nullptr, nullptr, nullptr, nullptr}, 0); }

    // The map, ended; the traits of its entries; the indexes of its chain entries' base parts.
    std::vector<SAXElementMapEntry> Entries() {
        entries_.push_back({nullptr, 0, 0, -1, nullptr, nullptr, nullptr, nullptr});
        return std::move(entries_);
    }
    std::vector<uint8_t> Traits() { return std::move(traits_); }
    std::vector<const SAXElementIndex*> ChainIndexes() { return std::move(chains_); }

private:
    LONG Offset(const void* p) const noexcept {
        return LONG(static_cast<const char*>(p) - reinterpret_cast<const char*>(live_));
    }
    void Push(const SAXElementMapEntry& e, uint8_t traits) {
        entries_.push_back(e);
        traits_.push_back(traits);
    }

    const X* live_;
    std::vector<SAXElementMapEntry> entries_;
    std::vector<uint8_t> traits_;
    std::vector<const SAXElementIndex*> chains_;
};

template <class X>
SAXElementMapBuilder<X> CSAXElementMapImpl<X>::Build(const X* live) {
    SAXElementMapBuilder<X> builder(live);
    X::_BuildSAXElementMap(builder);
    return builder;
}

#define BEGIN_SAX_ELEMENT_MAP(x)                                              \
public:                                                                       \
    static void _BuildSAXElementMap(::SAXElementMapBuilder<x>& _saxMap) {     \
        [[maybe_unused]] const x* const _saxLive = _saxMap.Live();

#define SAX_CHAIN_ELEMENT_MAP(base) _saxMap.template Chain<base>();

#define SAX_ELEMENT_PARAM(name, member, serializer, readParam, writeParam) \
    _saxMap.Entry(name, &_saxLive->member, serializer, readParam, writeParam);

#define SAX_ELEMENT(name, member, serializer) SAX_ELEMENT_PARAM(name, member, serializer, nullptr, nullptr)

// An enum or flag-set member with its tag map class (CSAXEnumSerializer unless given).
#define SAX_ELEMENT_ENUM_WITH(name, member, serializer, tagMapClass) \
    SAX_ELEMENT_PARAM(name, member, serializer, &tagMapClass::Instance(), &tagMapClass::Instance())
#define SAX_ELEMENT_ENUM(name, member, tagMapClass) \
    SAX_ELEMENT_ENUM_WITH(name, member, ::_sax_util::g_SAXEnumSerializer, tagMapClass)

// An interface member (CComPtr<I>), or a vector of them, read back asked for I.
#define SAX_ELEMENT_OBJECT(name, member, serializer) \
    SAX_ELEMENT_PARAM(name, member, serializer, &::uuidof<typename std::remove_cvref_t<decltype(serializer)>::Interface>(), nullptr)

#define SAX_ELEMENT_AUX(name, member, aux, serializer, readParam, writeParam) \
    _saxMap.EntryWithAux(name, &_saxLive->member, &_saxLive->aux, serializer, readParam, writeParam);

#define SAX_ELEMENT_SKIPPED(name) _saxMap.Skipped(name);

#define END_SAX_ELEMENT_MAP() }
