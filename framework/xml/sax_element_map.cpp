/*
 * Finds the entry of an element map that answers an XML element name, and walks such maps to write
 * or reset an object's members. Names can be looked up by a linear scan or through an index, which
 * hashes the names the entries match when it is built and keeps their answers; both must give the
 * same result. Chain entries lead into base parts' maps and add their offsets on the way, so a
 * found entry is of use only together with its base offset. The index holds pointers into the maps
 * it was built from, which must outlive it and stay unchanged.
 */
#include "sax_element_map.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

#include "platform/comdef.h"
#include "sax_serializers.h"
#include "sax_token_iterator.h"

// Fills a local result first, so that out is assigned once, at the end. "Formula/[ID,Value]" gives
// item "Formula", key "ID" and value "Value"; "Bag/Formula/[ID,Value]" gives container "Bag" as
// well. Brackets are not required: "Objects/Item" is split into item "Objects" and key "Item", so
// a caller has to check for "[" itself.
bool ParseElementPath(const wchar_t* path, SAXElementPath* out) {
    SAXElementPath parsed;
    std::wstring segments[3];
    size_t count = 0;
    TokenIterator it(path);
    it.AddDelimiter(L"/");
    while (count < 3 && it.NextName()) segments[count++] = it.Token();
    if (count < 2) {
        if (out) *out = SAXElementPath();
        return false;
    }
    const std::wstring* bracket = &segments[1];
    if (count == 3) {
        parsed.container = std::move(segments[0]);
        parsed.item = std::move(segments[1]);
        // The second segment has just been moved into item, so the pointer has to go to the third
        // before the names are read.
        bracket = &segments[2];
    } else {
        parsed.item = std::move(segments[0]);
    }
    TokenIterator names(bracket->c_str());
    names.AddDelimiter(L"[");
    names.AddDelimiter(L"]");
    names.AddDelimiter(L",");
    names.AddDelimiter(L"/");
    if (names.NextName()) {
        parsed.key = names.Token();
        if (names.NextName()) parsed.value = names.Token();
    }
    if (out) *out = std::move(parsed);
    return true;
}

// "Objects/Item" gives "Objects" and "Item", while "Item" alone gives an empty container. Either
// output may be null when the caller needs just the other one.
void SplitContainerPath(const wchar_t* path, std::wstring* container, std::wstring* item) {
    std::wstring c, i;
    if (path && !std::wcschr(path, L'/')) {
        i = path;
    } else {
        TokenIterator it(path);
        it.AddDelimiter(L"/");
        if (it.NextName()) {
            c = it.Token();
            if (it.NextName()) i = it.Token();
        }
    }
    if (container) *container = std::move(c);
    if (item) *item = std::move(i);
}

std::wstring JoinElementPath(const SAXElementPath& path, const std::wstring& name) {
    std::wstring joined;
    if (!path.container.empty()) {
        joined = path.container;
        joined += L'/';
    }
    joined += path.item;
    joined += L'/';
    joined += name;
    return joined;
}

namespace {

// For the entry "Formula/[ID,Value]" this accepts "Formula/ID" and "Formula/Value", which its
// literal text does not contain.
bool IsKeyedEntryPath(const wchar_t* entryName, const wchar_t* name) {
    SAXElementPath path;
    if (!ParseElementPath(entryName, &path)) return false;
    if (!path.key.empty() && JoinElementPath(path, path.key) == name) return true;
    if (!path.value.empty() && JoinElementPath(path, path.value) == name) return true;
    return false;
}

bool Matches(const wchar_t* entryName, const wchar_t* name) {
    // The character after the common prefix must be the end or a slash, so that "Form" does not
    // match "Formula/[ID,Value]". Reading entryName[n] stays in bounds because the n characters
    // before it compared equal and none of them was the terminator.
    const size_t n = std::wcslen(name);
    // The name itself, or a leading segment of the entry's path.
    if (std::wcsncmp(entryName, name, n) == 0 && (entryName[n] == 0 || entryName[n] == L'/')) return true;
    // The bracket test has to come before the path is parsed, since the parser would take the
    // second segment of a plain "Objects/Item" for a key name.
    if (std::wcschr(entryName, L'[')) return IsKeyedEntryPath(entryName, name);
    // A path below a plain entry.
    if (!std::wcschr(entryName, L'/')) {
        const size_t e = std::wcslen(entryName);
        if (std::wcsncmp(name, entryName, e) == 0 && (name[e] == 0 || name[e] == L'/')) return true;
    }
    return false;
}

}  // namespace

// The first match in map order wins, and SAXElementIndex has to reproduce that order. An entry of
// this map itself leaves the base offset at 0. For one found through a chain entry at offset 16
// whose part reports 8, the caller gets 24.
const SAXElementMapEntry* FindElementEntry(const SAXElementMapEntry* map, const wchar_t* name, LONG* baseOffset) {
    if (baseOffset) *baseOffset = 0;
    if (!map || !name || !*name) return nullptr;
    for (const SAXElementMapEntry* e = map; !IsEndOfElementMap(e); ++e) {
        if (e->chain) {
            LONG inner = 0;
            if (const SAXElementMapEntry* found = e->chain(name, &inner)) {
                if (baseOffset) *baseOffset = e->memberOffset + inner;
                return found;
            }
            continue;
        }
        if (Matches(e->name, name)) return e;
    }
    return nullptr;
}

namespace {

// From the length and three characters: the names of one map differ there, and a lookup then
// reads the name only to compare it.
inline uint32_t HashOf(const wchar_t* name, size_t length) noexcept {
    // An empty name has no characters to sample, and name[length - 1] would read before its start.
    if (length == 0) return 0;
    uint32_t h = uint32_t(length) * 0x9E3779B1u;
    h ^= uint32_t(name[0]) * 0x85EBCA77u;
    h ^= uint32_t(name[length - 1]) * 0xC2B2AE3Du;
    h ^= uint32_t(name[length / 2]) * 0x27D4EB2Fu;
    // The tables use the low bits of the hash as the slot number, so the high bits are folded into
    // them.
    return h ^ (h >> 15);
}

}  // namespace

const SAXElementIndex::Slot* SAXElementIndex::Table::Find(uint32_t hash, const wchar_t* name,
                                                          size_t length) const noexcept {
    // A table without slots has no valid mask. In any other, Insert keeps at least half of the
    // slots free, so the probe below must reach a free one and end.
    if (slots.empty()) return nullptr;
    const size_t mask = slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots[i];
        if (!s.text) return nullptr;
        if (s.hash == hash && s.length == length && std::wmemcmp(s.text, name, length) == 0) return &s;
    }
}

void SAXElementIndex::Table::Insert(const Slot& slot) {
    // Sizes run 8, 16, 32 and so on, because masking a hash needs a power of two. The fifth name
    // makes 2 * 5 exceed 8 and doubles the table; the names put back then fill at most a quarter
    // of it, so the nested calls do not grow it again. Duplicates are not looked for here: Add
    // does that first.
    if (2 * (count + 1) > slots.size()) {
        std::vector<Slot> old(std::max<size_t>(8, 2 * slots.size()));
        old.swap(slots);
        count = 0;
        for (const Slot& s : old)
            if (s.text) Insert(s);
    }
    const size_t mask = slots.size() - 1;
    size_t i = slot.hash & mask;
    while (slots[i].text) i = (i + 1) & mask;
    slots[i] = slot;
    ++count;
}

namespace {

// The names an entry matches by themselves, in the order a written text holds them: its name's
// leading segments and the name, then the key and value paths of a keyed entry; a name with a
// bracket part, which no text holds, last. below: whether the entry also matches the paths
// below its name.
template <class F>
void ForEachEntryName(const wchar_t* entryName, F&& f, bool* below) {
    // "Formula/[ID,Value]" is reported as "Formula", "Formula/ID", "Formula/Value" and last
    // "Formula/[ID,Value]". Add and Order both run over this sequence, so a change to it changes
    // the numbering of the known names too.
    const std::wstring_view name(entryName);
    const bool keyed = name.find(L'[') != std::wstring_view::npos;
    for (size_t end = 1; end <= name.size(); ++end) {
        if (end != name.size() && name[end] != L'/') continue;
        const std::wstring_view segment = name.substr(0, end);
        if (!keyed || segment.find(L'[') == std::wstring_view::npos) f(segment);
    }
    if (keyed) {
        SAXElementPath path;
        if (ParseElementPath(entryName, &path)) {
            // The view refers to a temporary string that dies at the end of the statement, so f
            // must copy the text or finish with it before returning.
            if (!path.key.empty()) f(std::wstring_view(JoinElementPath(path, path.key)));
            if (!path.value.empty()) f(std::wstring_view(JoinElementPath(path, path.value)));
        }
        for (size_t end = 1; end <= name.size(); ++end) {
            if (end != name.size() && name[end] != L'/') continue;
            const std::wstring_view segment = name.substr(0, end);
            if (segment.find(L'[') != std::wstring_view::npos) f(segment);
        }
    }
    *below = !keyed && name.find(L'/') == std::wstring_view::npos;
}

}  // namespace

// Builds in steps that depend on each other: names are gathered in exact_ and below_, then given
// their order, then resolved, then numbered. A name that both this map and a base part match keeps
// this map's position in exact_; Resolve settles later which of the two wins.
SAXElementIndex::SAXElementIndex(const SAXElementMapEntry* map, const uint8_t* traits,
                                 const SAXElementIndex* const* chains)
    : map_(map) {
    if (!map) return;
    while (!IsEndOfElementMap(&map[count_])) ++count_;
    if (traits) traits_.assign(traits, traits + count_);
    for (size_t i = 0; i < count_; ++i) {
        const SAXElementMapEntry& e = map[i];
        if (e.chain) {
            // Before the push below, the size of chains_ is the ordinal of this chain entry, which
            // is its position in the chains array.
            chainIndexes_.push_back(chains ? chains[chains_.size()] : nullptr);
            chains_.push_back(i);
            continue;
        }
        bool below = false;
        ForEachEntryName(e.name, [&](std::wstring_view name) { Add(exact_, std::wstring(name), i); }, &below);
        if (below) Add(below_, std::wstring(e.name), i);
    }
    // The names the chain's maps match, which the chain entries answer.
    for (const SAXElementIndex* chain : chainIndexes_)
        if (chain)
            for (const Known& k : chain->Named()) Add(exact_, std::wstring(k.text, k.length), kNoEntry);
    // Their order: the map's, a chain entry's base part's names where it stands.
    for (size_t i = 0, c = 0; i < count_; ++i) {
        const SAXElementMapEntry& e = map[i];
        if (e.chain) {
            if (const SAXElementIndex* chain = chainIndexes_[c++])
                for (const Known& k : chain->Named()) Order(std::wstring_view(k.text, k.length));
            continue;
        }
        bool below = false;
        ForEachEntryName(e.name, [&](std::wstring_view name) { Order(name); }, &below);
    }
    // Find uses a slot's known number as an index without checking it, so no slot of exact_ may be
    // left without one.
    for (const Slot& slot : exact_.slots)
        if (slot.text) Order(std::wstring_view(slot.text, slot.length));
    // The answer for every matched name, kept: the maps of the chain are built before this one.
    for (Known& k : known_) {
        // The slot is there for certain, as Order takes its names from exact_. Names that come
        // from a base part alone carry kNoEntry, which makes Resolve ask every chain entry.
        const Slot* slot = exact_.Find(HashOf(k.text, k.length), k.text, k.length);
        LONG base = 0;
        k.found = Resolve(k.text, k.length, slot->at, &base);
        k.base = base;
        k.whole = k.found && k.found->name && std::wcscmp(k.text, k.found->name) == 0;
        k.traits = k.found && k.found->serializer ? TraitsOf(k.found) : 0;
        k.kind = ValueKindNone;
        if (k.traits & SAXStartByNames) {
            // Its answer depends on the names alone, so asking it once answers for every object.
            try {
                // The object pointers passed here are null, so a serializer type may claim
                // SAXStartByNames only if its StartElement does without them.
                k.found->serializer->StartElement(k.found->name, k.text, nullptr, nullptr, k.found->memberSize,
                                                  nullptr, &k.kind);
            } catch (...) {
                k.traits &= uint8_t(~SAXStartByNames);  // asked element by element, as it raises
                k.kind = ValueKindNone;
            }
        }
    }
    // Taken before the closing entry is added, so that Named() leaves that one out when a derived
    // map's index copies the names.
    named_ = known_.size();
    // Numbered, with the one after the last, when the numbers fit.
    static constexpr size_t kMostNumbered = 0xFFFE;
    // With more names than this, noKnown_ stays 0 and numbered_ keeps pointing at none_. Lookups
    // still answer from known_, but report no number.
    if (known_.size() <= kMostNumbered) {
        noKnown_ = uint16_t(known_.size());
        for (Known& k : known_) {
            k.number = uint16_t(&k - known_.data());
            const std::wstring_view text(k.text, k.length);
            // The parent is found by cutting at the last slash: "Formula/ID" gets the number of
            // "Formula". A name whose shortened form is not known keeps noKnown_.
            const size_t slash = text.rfind(L'/');
            k.parent = noKnown_;
            if (slash != std::wstring_view::npos && slash > 0)
                if (const Slot* p = exact_.Find(HashOf(k.text, slash), k.text, slash)) k.parent = uint16_t(p->known);
        }
        known_.push_back({L"", 0, noKnown_, noKnown_, 0, false, nullptr, 0, ValueKindNone});
        // Must follow the last push_back, which may move the array.
        numbered_ = known_.data();
    }
    none_ = {L"", 0, noKnown_, noKnown_, 0, false, nullptr, 0, ValueKindNone};
    // The entries a reset reaches, through chains whose base parts this index knows.
    resetsKnown_ = true;
    // One chain entry without a usable index makes the whole list void, because a partial list
    // would leave members of that base part without a reset. Without traits, each entry that has a
    // serializer is listed.
    for (size_t i = 0, c = 0; i < count_ && resetsKnown_; ++i) {
        const SAXElementMapEntry& e = map[i];
        if (e.chain) {
            const SAXElementIndex* chain = chainIndexes_[c++];
            if (!chain || !chain->resetsKnown_) {
                resetsKnown_ = false;
                resets_.clear();
                break;
            }
            // The offsets in the base part's list count from that part, so the part's own offset
            // is added.
            for (const ResetItem& r : chain->resets_) resets_.push_back({r.entry, r.base + e.memberOffset});
        } else if (e.serializer && !(TraitsOf(&e) & SAXResetsNothing)) {
            resets_.push_back({&e, 0});
        }
    }
}

void SAXElementIndex::Add(Table& names, std::wstring name, size_t at) {
    const uint32_t hash = HashOf(name.data(), name.size());
    if (names.Find(hash, name.data(), name.size())) return;  // an earlier entry matches it first
    if (name.size() > UINT32_MAX) return;                     // no element name is that long
    // The slots keep pointers to the characters. A deque does not move its elements when it grows
    // at the end, whereas a vector would, and short strings store their characters inside the
    // object.
    texts_.push_back(std::move(name));
    const std::wstring& text = texts_.back();
    names.Insert({text.c_str(), hash, uint32_t(text.size()), at});
}

// Gives the matched name its place among the known names, the first time it comes.
void SAXElementIndex::Order(std::wstring_view name) {
    Slot* slot = exact_.Find(HashOf(name.data(), name.size()), name.data(), name.size());
    // Nothing to do for a name that Add refused for its length, or for one that already has its
    // place.
    if (!slot || slot->known != UINT32_MAX) return;
    slot->known = uint32_t(known_.size());
    known_.push_back({slot->text, slot->length, 0, 0, 0, false, nullptr, 0, ValueKindNone});
}

uint8_t SAXElementIndex::TraitsOf(const SAXElementMapEntry* e) const noexcept {
    // An entry of this map is recognized by its address and its position gives the trait. Other
    // entries are looked for in the base parts' indexes, where 0 can also mean that the entry is
    // not theirs, so the search goes on.
    if (e >= map_ && e < map_ + count_) return traits_.empty() ? 0 : traits_[size_t(e - map_)];
    for (const SAXElementIndex* chain : chainIndexes_)
        if (chain)
            if (const uint8_t t = chain->TraitsOf(e)) return t;
    return 0;
}

const SAXElementMapEntry* SAXElementIndex::Find(const wchar_t* name, LONG* baseOffset, bool* whole) const {
    if (baseOffset) *baseOffset = 0;
    if (whole) *whole = false;
    if (!map_ || !name || !*name) return nullptr;
    const size_t length = std::wcslen(name);
    // A matched name has its answer kept.
    if (const Slot* s = exact_.Find(HashOf(name, length), name, length)) {
        const Known& k = known_[s->known];
        if (baseOffset) *baseOffset = k.base;
        if (whole) *whole = k.whole;
        return k.found;
    }
    // Gets here with paths below a plain entry, with names that nothing matches, and with names of
    // a base part whose index was not given. In the last case the name can still be the entry's
    // own, so whole is compared afresh.
    const SAXElementMapEntry* found = Resolve(name, length, kNoEntry, baseOffset);
    if (whole) *whole = found && found->name && std::wcscmp(name, found->name) == 0;
    return found;
}

const SAXElementMapEntry* SAXElementIndex::Find(const wchar_t* name, LONG* baseOffset, uint16_t* known) const {
    *known = noKnown_;
    if (baseOffset) *baseOffset = 0;
    if (!map_ || !name || !*name) return nullptr;
    const size_t length = std::wcslen(name);
    if (const Slot* s = exact_.Find(HashOf(name, length), name, length)) {
        const Known& k = known_[s->known];
        // When the names were too many to number, noKnown_ is 0 and this test fails for each of
        // them.
        if (s->known < noKnown_) *known = uint16_t(s->known);
        if (baseOffset) *baseOffset = k.base;
        return k.found;
    }
    return Resolve(name, length, kNoEntry, baseOffset);
}

// Repeats the linear scan's choice from a known position. The smallest position among the exact
// match and the plain entry named by the first segment is taken, then the chain entries standing
// before it are asked. With "Objects" at 3, the name "Objects/Item/Name" has no exact match and
// gets 3; an exact match at 5 would lose to it as well.
const SAXElementMapEntry* SAXElementIndex::Resolve(const wchar_t* name, size_t length, size_t at,
                                                   LONG* baseOffset) const {
    if (!below_.slots.empty()) {
        if (const wchar_t* slash = std::wmemchr(name, L'/', length)) {
            const size_t prefix = size_t(slash - name);
            if (const Slot* s = below_.Find(HashOf(name, prefix), name, prefix); s && s->at < at) at = s->at;
        }
    }
    // A chain entry before the match is asked first.
    for (size_t c : chains_) {
        // The scan would have stopped at the match before it came to this chain entry.
        if (c > at) break;
        const SAXElementMapEntry& e = map_[c];
        LONG inner = 0;
        if (const SAXElementMapEntry* found = e.chain(name, &inner)) {
            if (baseOffset) *baseOffset = e.memberOffset + inner;
            return found;
        }
    }
    return at == kNoEntry ? nullptr : &map_[at];
}

void WriteElementMap(const void* object, const SAXElementMapEntry* map, LONG baseOffset, XmlWriter* writer,
                     PersistenceContext* context) {
    if (!map) return;
    // The address helper takes a plain pointer, so the const is dropped to compute member
    // addresses.
    void* base = const_cast<void*>(object);
    for (const SAXElementMapEntry* e = map; !IsEndOfElementMap(e); ++e) {
        if (e->chain) {
            LONG ignored = 0;
            if (const SAXElementMapEntry* baseMap = e->chain(nullptr, &ignored))
                WriteElementMap(object, baseMap, baseOffset + e->memberOffset, writer, context);
        } else if (e->serializer) {
            e->serializer->Write(e->name, ElementMember(base, baseOffset, e), e->memberSize,
                                 ElementAux(base, baseOffset, e), writer, context, e->writeParam);
        }
    }
}

void ResetElementMap(IVOSAXEventHandler* handler, void* object, const SAXElementMapEntry* map, LONG baseOffset) {
    if (!map) return;
    for (const SAXElementMapEntry* e = map; !IsEndOfElementMap(e); ++e) {
        if (e->chain) {
            LONG ignored = 0;
            const SAXElementMapEntry* baseMap = e->chain(nullptr, &ignored);
            // Without a handler the base parts are left as they are and this map's own entries
            // alone are reset.
            if (baseMap && handler) {
                HRESULT hr = handler->ResetElements(const_cast<SAXElementMapEntry*>(baseMap), baseOffset + e->memberOffset);
                if (FAILED(hr)) _com_issue_error(hr);
            }
        } else if (e->serializer) {
            e->serializer->Reset(e->name, ElementMember(object, baseOffset, e), e->memberSize,
                                 ElementAux(object, baseOffset, e));
        }
    }
}

namespace {

// Base parts nest a few levels deep; the limit only guards against a map that chains to itself.
constexpr int kMaxChainDepth = 32;

bool IsOfChain(const SAXElementMapEntry* root, LONG rootOffset, const void* map, LONG baseOffset, int depth) noexcept {
    if (!root) return false;
    // Both map and offset have to agree, since one base part's map can be reached at more than one
    // offset within a class.
    if (root == map && rootOffset == baseOffset) return true;
    if (depth >= kMaxChainDepth) return false;
    for (const SAXElementMapEntry* e = root; !IsEndOfElementMap(e); ++e) {
        if (!e->chain) continue;
        LONG ignored = 0;
        const SAXElementMapEntry* baseMap = nullptr;
        // The function is noexcept, so an exception from a chain function would end the process.
        // It counts as a chain entry that leads nowhere, and the search goes on with the next one.
        try {
            baseMap = e->chain(nullptr, &ignored);
        } catch (...) {
            baseMap = nullptr;
        }
        if (IsOfChain(baseMap, rootOffset + e->memberOffset, map, baseOffset, depth + 1)) return true;
    }
    return false;
}

}  // namespace

bool IsElementMapOfChain(const SAXElementMapEntry* root, LONG rootOffset, const void* map, LONG baseOffset) noexcept {
    return IsOfChain(root, rootOffset, map, baseOffset, 0);
}
